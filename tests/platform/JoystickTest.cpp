// The joystick path of the input component, through SDL's virtual joystick:
// axes beyond and within the dead zone, buttons, the keyboard joined in, a
// joystick plugged in after the start, and none at all.
#include "FormRig.h"
#include "Pictures.h"
#include "VirtualJoystick.h"

#include <initializer_list>

using namespace mapgame;

namespace {

// A shown form of the test's own with an input: its joystick reads axes as
// -1000 .. 1000 with a dead zone of 50 %, Z and Down are keys of its own.
class TJoystickTest : public testing::Test, protected TPlainFormRig {
protected:
    TJoystickTest() : TPlainFormRig(200, 100) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        Stick.Start();
        if (TVirtualJoystick::RealOneAttached())
            GTEST_SKIP() << "a real joystick is attached; these tests need none";
        Input = AddInput();
        Input->Keyboard.KeyAssigns[isButton1] = {'Z', 0, 0};
        Input->Keyboard.KeyAssigns[isDown] = {VK::Down, 0, 0};
        Input->Joystick.RangeX = Input->Joystick.RangeY = Input->Joystick.RangeZ = 1000;
        Input->Joystick.DeadZoneX = Input->Joystick.DeadZoneY = Input->Joystick.DeadZoneZ = 50;
        Show();
        ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    }
    void TearDown() override {
        // The form first: its input still holds the joystick open.
        delete Form;
        Form = nullptr;
        Stick.Stop();
        ClearFaults();
    }
    const TDXInputStates& States() const { return Input->GetStates(); }

    TVirtualJoystick Stick;
    TDXInput* Input = nullptr;
};

TEST_F(TJoystickTest, AxesCountBeyondTheDeadZone) {
    // Range 1000, dead zone 50 %: pushed beyond 500 of the scaled travel.
    struct TCase {
        int Axis;
        Sint16 Value;
        std::initializer_list<TDXInputState> States;
    } Cases[] = {
        {0, 32767, {isRight}},
        {0, -32768, {isLeft}},
        {0, 16500, {isRight}},
        {0, -16500, {isLeft}},
        {0, 16000, {}},
        {0, -16000, {}},
        {0, 0, {}},
        {1, -32768, {isUp}},
        {1, 32767, {isDown}},
        {1, 17000, {isDown}},
        {1, -16000, {}},
        {2, 32767, {}},
        {2, -32768, {}},
    };
    Stick.PlugIn();
    for (const TCase& C : Cases) {
        Stick.Rest();
        Stick.SetAxis(C.Axis, C.Value);
        Input->Update();
        EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates(C.States)))
            << "axis " << C.Axis << " at " << C.Value;
    }
}

TEST_F(TJoystickTest, ButtonNSetsState4PlusN) {
    Stick.PlugIn();
    for (int Button : {0, 1, 8, 20, 31}) {
        Stick.Rest();
        Stick.SetButton(Button, true);
        Input->Update();
        EXPECT_EQ(StatesText(States()),
                  StatesText(TDXInputStates{static_cast<TDXInputState>(isButton1 + Button)}))
            << "button " << Button;
    }
    Stick.Rest();
    Input->Update();
    EXPECT_TRUE(States().Empty());
}

TEST_F(TJoystickTest, KeyboardAndJoystickTogetherGiveTheUnionOfBoth) {
    Stick.PlugIn();
    Stick.SetAxis(0, 32767);
    HeldKeys = {SDL_SCANCODE_Z};
    Input->Update();
    EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates{isRight, isButton1}));
    Stick.SetAxis(1, 32767);
    HeldKeys = {SDL_SCANCODE_Z, SDL_SCANCODE_DOWN};
    Input->Update();
    EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates{isRight, isDown, isButton1}));
}

TEST_F(TJoystickTest, UnfocusedJoystickReadsReleased) {
    Stick.PlugIn();
    Stick.SetAxis(0, 32767);
    Stick.SetButton(3, true);
    Focused = false;
    Input->Update();
    EXPECT_TRUE(States().Empty()) << StatesText(States());
    Focused = true;
    Input->Update();
    EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates{isRight, isButton4}));
}

TEST_F(TJoystickTest, NoneAttachedRaisesNothingAndOnePluggedInLaterIsPickedUp) {
    HeldKeys = {SDL_SCANCODE_DOWN};
    EXPECT_NO_THROW(Input->Update());
    EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates{isDown}));
    EXPECT_NO_THROW(Input->Update());

    HeldKeys.clear();
    Stick.PlugIn();
    Stick.SetAxis(0, -32768);
    Input->Update();
    EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates{isLeft}));

    // Unplugged again: nothing, and nothing raised.
    Stick.Unplug();
    EXPECT_NO_THROW(Input->Update());
    EXPECT_TRUE(States().Empty()) << StatesText(States());
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TJoystickTest, DisabledJoystickContributesNothing) {
    Stick.PlugIn();
    Stick.SetAxis(0, 32767);
    Input->Joystick.Enabled = false;
    Input->Update();
    EXPECT_TRUE(States().Empty());
    Input->Joystick.Enabled = true;
    Input->Joystick.BindInputStates = false;
    Input->Update();
    EXPECT_TRUE(States().Empty());
}

} // namespace
