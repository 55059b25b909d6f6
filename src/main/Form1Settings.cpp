/*
 * Builds the constant settings the main form is made from, once, in a function-local static that
 * is returned by reference for the rest of the run. They cover the window's caption, place, client
 * size and colour, and the map component with a 40 x 40 map of 32 x 32 items and its file mask.
 * They also hold six pictures, 0.bmp to 5.bmp, the input set-up and the timer. Each aggregate is
 * filled in the field order of its struct in Form1Settings.h, so a reordered field there changes
 * what is stored here.
 */
#include "Form1Settings.h"

using namespace mapgame;

namespace {

// Each input state has three key slots and 0 fills an unused slot; for example, up is K, the Up
// arrow or keypad 8, and isButton9 is F2 alone.
TKeyAssignList KeyAssigns() {
    TKeyAssignList A{};
    A[isUp] = {'K', VK::Up, VK::Numpad8};
    A[isDown] = {'J', VK::Down, VK::Numpad2};
    A[isLeft] = {'H', VK::Left, VK::Numpad4};
    A[isRight] = {'L', VK::Right, VK::Numpad6};
    A[isButton1] = {'Z', VK::Space, 0};
    A[isButton2] = {'X', VK::Return, 0};
    A[isButton9] = {VK::F2, 0, 0};
    return A;
}

TStoredInput Input() {
    TStoredInput I{};
    I.ActiveOnly = true;
    I.UseDirectInput = true;
    I.Keyboard.Enabled = true;
    I.Keyboard.BindInputStates = true;
    I.Keyboard.ForceFeedback = false;
    I.Keyboard.KeyAssigns = KeyAssigns();
    I.Joystick.Enabled = true;
    I.Joystick.BindInputStates = true;
    I.Joystick.ForceFeedback = false;
    I.Joystick.ID = 0;
    I.Joystick.RangeX = I.Joystick.RangeY = I.Joystick.RangeZ = 1000;
    I.Joystick.DeadZoneX = I.Joystick.DeadZoneY = I.Joystick.DeadZoneZ = 50;
    I.Joystick.AutoCenter = true;
    I.Mouse.Enabled = false;
    I.Mouse.BindInputStates = false;
    I.Mouse.ForceFeedback = false;
    return I;
}

constexpr TStoredPicture Picture(const char* Name) {
    // Every picture takes the same values apart from its name: pattern sizes 0, skips 32, system
    // memory and transparency both off, and maroon as the transparent colour.
    return {Name, 0, 0, 32, 32, false, false, clMaroon};
}

} // namespace

const TStoredForm1& Form1Settings() {
    static const TStoredForm1 Settings{
        {"Form1", 192, 107, 536, 348, true, clBtnFace},
        {0, 0, 536, 348, alClient, clBtnFace, true, true, 536, 348,
         TDXDrawDisplay{true, true, false},
         TDXDrawOptions{doAllowReboot, doWaitVBlank, doCenter, doHardware, doRetainedMode,
                        doSelectDriver, doRGB, doMono, doDither},
         40, 40, 32, 32, "MAP0"},
        {Picture("0.bmp"), Picture("1.bmp"), Picture("2.bmp"), Picture("3.bmp"), Picture("4.bmp"),
         Picture("5.bmp")},
        Input(),
        {true, true, 1},
    };
    return Settings;
}
