// A joystick of SDL's own (three axes, 32 buttons) for the input tests of
// the platform and of the program, plugged in and moved by the test.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

namespace mapgame {

class TVirtualJoystick {
public:
    // Starts SDL's joystick subsystem. A fixture skips its test when
    // RealOneAttached: a real joystick would be read in place of this one.
    void Start() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        FUp = true;
    }
    static bool RealOneAttached() { return SDL_NumJoysticks() != 0; }
    // Unplugs it and stops the subsystem; call once the inputs that hold it
    // open are gone.
    void Stop() {
        if (FJoystick) SDL_JoystickClose(FJoystick);
        FJoystick = nullptr;
        if (FAttached >= 0) SDL_JoystickDetachVirtual(FAttached);
        FAttached = -1;
        if (FUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        FUp = false;
    }

    // Plugs it in as joystick 0, every axis and button at rest.
    void PlugIn() {
        FAttached = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 32, 0);
        ASSERT_EQ(FAttached, 0) << SDL_GetError();
        FJoystick = SDL_JoystickOpen(FAttached);
        ASSERT_NE(FJoystick, nullptr) << SDL_GetError();
    }
    void Unplug() {
        SDL_JoystickClose(FJoystick);
        FJoystick = nullptr;
        ASSERT_EQ(SDL_JoystickDetachVirtual(FAttached), 0) << SDL_GetError();
        FAttached = -1;
    }
    void SetAxis(int Axis, Sint16 Value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(FJoystick, Axis, Value), 0) << SDL_GetError();
    }
    void SetButton(int Button, bool Down) {
        ASSERT_EQ(
            SDL_JoystickSetVirtualButton(FJoystick, Button, Down ? SDL_PRESSED : SDL_RELEASED), 0)
            << SDL_GetError();
    }
    // Every axis centred, every button up.
    void Rest() {
        for (int A = 0; A < 3; ++A)
            SetAxis(A, 0);
        for (int B = 0; B < 32; ++B)
            SetButton(B, false);
    }

private:
    bool FUp = false;
    int FAttached = -1;
    SDL_Joystick* FJoystick = nullptr;
};

} // namespace mapgame
