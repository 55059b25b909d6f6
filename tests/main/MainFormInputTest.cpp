// The main form's input as stored: its letter keys follow the keyboard
// layout, its joystick reads with the stored range and dead zone, and a
// tilted joystick moves the view on the frame tick as the keys do.
#include "MainFormFixture.h"
#include "VirtualJoystick.h"

#include "window/InputAccess.h"

#include <initializer_list>
#include <map>

using namespace mapgame;

namespace {

using TMainFormKeyboardTest = TMainFormTest;

TEST_F(TMainFormKeyboardTest, TheStoredLettersFollowTheLayout) {
    // Dvorak, as US key positions of the letters the stored keys name.
    const std::map<char, int32_t> Dvorak = {
        {'h', SDL_SCANCODE_J}, {'j', SDL_SCANCODE_C},     {'k', SDL_SCANCODE_V},
        {'l', SDL_SCANCODE_P}, {'z', SDL_SCANCODE_SLASH}, {'x', SDL_SCANCODE_B},
    };
    priv::TInputAccess::SetLayoutSource(*Form->DXInput1, [&Dvorak](char Character) {
        auto Found = Dvorak.find(Character);
        return Found == Dvorak.end() ? 0 : Found->second;
    });
    struct TCase {
        SDL_Scancode Key; // by US position
        std::initializer_list<TDXInputState> States;
    } Cases[] = {
        {SDL_SCANCODE_J, {isLeft}},
        {SDL_SCANCODE_C, {isDown}},
        {SDL_SCANCODE_V, {isUp}},
        {SDL_SCANCODE_P, {isRight}},
        {SDL_SCANCODE_SLASH, {isButton1}},
        {SDL_SCANCODE_B, {isButton2}},
        {SDL_SCANCODE_H, {}},
        {SDL_SCANCODE_K, {}},
        {SDL_SCANCODE_UP, {isUp}},
        {SDL_SCANCODE_F2, {isButton9}},
    };
    for (const TCase& C : Cases) {
        HeldKeys = {C.Key};
        Form->DXInput1->Update();
        EXPECT_EQ(StatesText(Form->DXInput1->GetStates()), StatesText(TDXInputStates(C.States)))
            << SDL_GetScancodeName(C.Key);
    }
}

class TMainFormJoystickTest : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        Stick.Start();
        if (TVirtualJoystick::RealOneAttached())
            GTEST_SKIP() << "a real joystick is attached; these tests need none";
    }
    void TearDown() override {
        // The form first: its input still holds the joystick open.
        delete Form;
        Form = nullptr;
        Stick.Stop();
        TMainFormTest::TearDown();
    }
    const TDXInputStates& States() const { return Form->DXInput1->GetStates(); }

    TVirtualJoystick Stick;
};

TEST_F(TMainFormJoystickTest, AxesReadWithTheStoredRangeAndDeadZone) {
    // Range 1000, dead zone 50 %: pushed beyond 500 of the scaled travel.
    struct TCase {
        int Axis;
        Sint16 Value;
        std::initializer_list<TDXInputState> States;
    } Cases[] = {
        {0, 16500, {isRight}}, {0, -16000, {}}, {1, 17000, {isDown}},
        {1, -16000, {}},       {2, 32767, {}},
    };
    Start();
    Stick.PlugIn();
    for (const TCase& C : Cases) {
        Stick.Rest();
        Stick.SetAxis(C.Axis, C.Value);
        Tick();
        EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates(C.States)))
            << "axis " << C.Axis << " at " << C.Value;
    }
}

TEST_F(TMainFormJoystickTest, TiltingMovesTheViewAndJoinsTheKeys) {
    Start();
    Stick.PlugIn();
    Stick.SetAxis(0, 32767);
    Stick.SetAxis(1, 32767);
    Tick();
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 1);
    EXPECT_EQ(Form->MapGame1->GetOffsetY(), 1);

    // Keyboard and joystick together: the union of both.
    Stick.SetAxis(1, 0);
    HeldKeys = {SDL_SCANCODE_Z};
    Tick();
    EXPECT_EQ(StatesText(States()), StatesText(TDXInputStates{isRight, isButton1}));
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 2);
    EXPECT_EQ(Form->MapGame1->GetOffsetY(), 1);
}

TEST_F(TMainFormJoystickTest, AnUnfocusedJoystickLeavesTheViewAlone) {
    Start();
    Stick.PlugIn();
    Stick.SetAxis(0, 32767);
    Stick.SetButton(3, true);
    Focused = false;
    Tick();
    EXPECT_TRUE(States().Empty()) << StatesText(States());
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 0);
}

} // namespace
