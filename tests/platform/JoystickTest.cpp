// The joystick path of the main form's input, through SDL's virtual joystick:
// axes beyond and within the dead zone, buttons, a joystick plugged in after
// the start, and none at all.
#include "MainFormFixture.h"

using namespace mapgame;

namespace {

class TJoystickTest : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        JoystickUp = true;
        if (SDL_NumJoysticks() != 0)
            GTEST_SKIP() << "a real joystick is attached; these tests need none";
    }
    void TearDown() override {
        // The form first: its input still holds the joystick open.
        delete Form;
        Form = nullptr;
        if (Joystick) SDL_JoystickClose(Joystick);
        if (Attached >= 0) SDL_JoystickDetachVirtual(Attached);
        if (JoystickUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        TMainFormTest::TearDown();
    }
    // Plugs in a virtual joystick with three axes and 32 buttons, all at rest.
    void PlugIn() {
        Attached = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 32, 0);
        ASSERT_EQ(Attached, 0) << SDL_GetError();
        Joystick = SDL_JoystickOpen(Attached);
        ASSERT_NE(Joystick, nullptr) << SDL_GetError();
    }
    void SetAxis(int Axis, Sint16 Value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(Joystick, Axis, Value), 0) << SDL_GetError();
    }
    void SetButton(int Button, bool Down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(Joystick, Button, Down ? SDL_PRESSED : SDL_RELEASED),
                  0)
            << SDL_GetError();
    }
    void Rest() {
        for (int A = 0; A < 3; ++A)
            SetAxis(A, 0);
        for (int B = 0; B < 32; ++B)
            SetButton(B, false);
    }
    const TDXInputStates& States() const { return Form->DXInput1->GetStates(); }

    bool JoystickUp = false;
    int Attached = -1;
    SDL_Joystick* Joystick = nullptr;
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
    Start();
    PlugIn();
    for (const TCase& C : Cases) {
        Rest();
        SetAxis(C.Axis, C.Value);
        Tick();
        EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates(C.States)))
            << "axis " << C.Axis << " at " << C.Value;
    }
}

TEST_F(TJoystickTest, ButtonNSetsState4PlusN) {
    Start();
    PlugIn();
    for (int Button : {0, 1, 8, 20, 31}) {
        Rest();
        SetButton(Button, true);
        Tick();
        EXPECT_EQ(StatesText(States()),
                  StatesText(TDXInputStates{static_cast<TDXInputState>(isButton1 + Button)}))
            << "button " << Button;
    }
    Rest();
    Tick();
    EXPECT_TRUE(States().Empty());
}

TEST_F(TJoystickTest, TiltingMovesTheViewAndJoinsTheKeys) {
    Start();
    PlugIn();
    SetAxis(0, 32767);
    SetAxis(1, 32767);
    Tick();
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 1);
    EXPECT_EQ(Form->MapGame1->GetOffsetY(), 1);

    // Keyboard and joystick together: the union of both.
    SetAxis(1, 0);
    HeldKeys = {SDL_SCANCODE_Z};
    Tick();
    EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates{isRight, isButton1}));
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 2);
    EXPECT_EQ(Form->MapGame1->GetOffsetY(), 1);
}

TEST_F(TJoystickTest, UnfocusedJoystickReadsReleased) {
    Start();
    PlugIn();
    SetAxis(0, 32767);
    SetButton(3, true);
    Focused = false;
    Tick();
    EXPECT_TRUE(States().Empty()) << StatesText(States());
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 0);
}

TEST_F(TJoystickTest, NoneAttachedRaisesNothingAndOnePluggedInLaterIsPickedUp) {
    Start();
    HeldKeys = {SDL_SCANCODE_DOWN};
    EXPECT_NO_THROW(Tick());
    EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates{isDown}));
    EXPECT_NO_THROW(Tick());

    HeldKeys.clear();
    PlugIn();
    SetAxis(0, -32768);
    Tick();
    EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates{isLeft}));

    // Unplugged again: nothing, and nothing raised.
    SDL_JoystickClose(Joystick);
    Joystick = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(Attached), 0) << SDL_GetError();
    Attached = -1;
    EXPECT_NO_THROW(Tick());
    EXPECT_TRUE(States().Empty()) << StatesText(States());
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TJoystickTest, DisabledJoystickContributesNothing) {
    Start();
    PlugIn();
    SetAxis(0, 32767);
    Form->DXInput1->Joystick.Enabled = false;
    Tick();
    EXPECT_TRUE(States().Empty());
    Form->DXInput1->Joystick.Enabled = true;
    Form->DXInput1->Joystick.BindInputStates = false;
    Tick();
    EXPECT_TRUE(States().Empty());
}

} // namespace
