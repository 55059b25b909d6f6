// The keyboard path of the input component under other keyboard layouts:
// letter and digit assignments follow the key that types them, every other
// key stays where it is, and a layout change counts from the next poll.
#include "FormRig.h"
#include "Pictures.h"

#include "window/InputAccess.h"

#include <initializer_list>
#include <map>

using namespace mapgame;

namespace {

// Where the Dvorak layout puts some letters, as US key positions.
const std::map<char, int32_t> kDvorak = {
    {'h', SDL_SCANCODE_J},     {'j', SDL_SCANCODE_C}, {'k', SDL_SCANCODE_V}, {'l', SDL_SCANCODE_P},
    {'z', SDL_SCANCODE_SLASH}, {'x', SDL_SCANCODE_B}, {'d', SDL_SCANCODE_H}, {'t', SDL_SCANCODE_K},
    {'n', SDL_SCANCODE_L},     {'1', SDL_SCANCODE_1},
};

// The test's key assignments: letters, arrows, the numeric pad and a
// function key.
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

// A form of the test's own with an input reading those assignments, the
// keyboard layout under the test's control (Dvorak to begin with).
class TKeyboardLayoutTest : public testing::Test, protected TPlainFormRig {
protected:
    TKeyboardLayoutTest() : TPlainFormRig(200, 100) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        Input = AddInput();
        Input->Keyboard.KeyAssigns = KeyAssigns();
        priv::TInputAccess::SetLayoutSource(*Input, [this](char Character) {
            auto Found = Layout.find(Character);
            return Found == Layout.end() ? 0 : Found->second;
        });
    }
    void TearDown() override { ClearFaults(); }
    std::string StatesWhileHeld(SDL_Scancode Key) {
        HeldKeys = {Key};
        Input->Update();
        return StatesText(Input->GetStates());
    }

    std::map<char, int32_t> Layout = kDvorak;
    TDXInput* Input = nullptr;
};

TEST_F(TKeyboardLayoutTest, LettersFollowTheLayoutAndOtherKeysTheirPosition) {
    struct TCase {
        SDL_Scancode Key; // by US position
        std::initializer_list<TDXInputState> States;
    } Cases[] = {
        {SDL_SCANCODE_J, {isLeft}},        // types h
        {SDL_SCANCODE_C, {isDown}},        // types j
        {SDL_SCANCODE_V, {isUp}},          // types k
        {SDL_SCANCODE_P, {isRight}},       // types l
        {SDL_SCANCODE_SLASH, {isButton1}}, // types z
        {SDL_SCANCODE_B, {isButton2}},     // types x
        {SDL_SCANCODE_H, {}},              // types d
        {SDL_SCANCODE_K, {}},              // types t
        {SDL_SCANCODE_L, {}},              // types n
        {SDL_SCANCODE_Z, {}},              // types ;
        {SDL_SCANCODE_UP, {isUp}},
        {SDL_SCANCODE_DOWN, {isDown}},
        {SDL_SCANCODE_LEFT, {isLeft}},
        {SDL_SCANCODE_RIGHT, {isRight}},
        {SDL_SCANCODE_KP_8, {isUp}},
        {SDL_SCANCODE_KP_2, {isDown}},
        {SDL_SCANCODE_KP_4, {isLeft}},
        {SDL_SCANCODE_KP_6, {isRight}},
        {SDL_SCANCODE_SPACE, {isButton1}},
        {SDL_SCANCODE_RETURN, {isButton2}},
        {SDL_SCANCODE_F2, {isButton9}},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(StatesWhileHeld(C.Key), StatesText(TDXInputStates(C.States)))
            << SDL_GetScancodeName(C.Key);
    EXPECT_EQ(priv::TInputAccess::ScancodeOfVirtualKey(*Input, 'H'), SDL_SCANCODE_J);
    EXPECT_EQ(priv::TInputAccess::ScancodeOfVirtualKey(*Input, '1'), SDL_SCANCODE_1);
    EXPECT_EQ(priv::TInputAccess::ScancodeOfVirtualKey(*Input, VK::Numpad8), SDL_SCANCODE_KP_8);
}

TEST_F(TKeyboardLayoutTest, EveryKeyAKeyEventNamesCanBeAssigned) {
    // Keys by their place that only key events named before: Caps Lock,
    // Num Lock, the semicolon key and the Windows key.
    Input->Keyboard.KeyAssigns[isButton3] = {0x14, 0x90, 0xBA};
    Input->Keyboard.KeyAssigns[isButton4] = {0x5B, 0, 0};
    struct TCase {
        SDL_Scancode Key;
        std::initializer_list<TDXInputState> States;
    } Cases[] = {
        {SDL_SCANCODE_CAPSLOCK, {isButton3}},
        {SDL_SCANCODE_NUMLOCKCLEAR, {isButton3}},
        {SDL_SCANCODE_SEMICOLON, {isButton3}},
        {SDL_SCANCODE_LGUI, {isButton4}},
        {SDL_SCANCODE_RGUI, {}},
        {SDL_SCANCODE_SCROLLLOCK, {}},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(StatesWhileHeld(C.Key), StatesText(TDXInputStates(C.States)))
            << SDL_GetScancodeName(C.Key);
}

TEST_F(TKeyboardLayoutTest, ALayoutChangeCountsFromTheNextPoll) {
    EXPECT_EQ(StatesWhileHeld(SDL_SCANCODE_J), StatesText(TDXInputStates{isLeft}));
    Layout.clear(); // say, back to US: every letter at its own position
    for (char C = 'a'; C <= 'z'; ++C)
        Layout[C] = SDL_SCANCODE_A + (C - 'a');
    EXPECT_EQ(StatesWhileHeld(SDL_SCANCODE_J), StatesText(TDXInputStates{isDown}));
    EXPECT_EQ(StatesWhileHeld(SDL_SCANCODE_H), StatesText(TDXInputStates{isLeft}));
}

TEST_F(TKeyboardLayoutTest, ALetterNoKeyTypesKeepsItsUSPosition) {
    Layout.clear(); // a layout without Latin letters (Cyrillic, Greek ...)
    EXPECT_EQ(StatesWhileHeld(SDL_SCANCODE_H), StatesText(TDXInputStates{isLeft}));
    EXPECT_EQ(StatesWhileHeld(SDL_SCANCODE_K), StatesText(TDXInputStates{isUp}));
}

TEST_F(TKeyboardLayoutTest, WithoutTheSeamSDLsLayoutDecides) {
    // The dummy driver's layout is SDL's default, US.
    priv::TInputAccess::SetLayoutSource(*Input, nullptr);
    Show();
    ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    for (char C = 'A'; C <= 'Z'; ++C)
        EXPECT_EQ(priv::TInputAccess::ScancodeOfVirtualKey(*Input, static_cast<uint8_t>(C)),
                  SDL_GetScancodeFromKey(SDL_Keycode(C - 'A' + 'a')))
            << C;
    EXPECT_EQ(priv::TInputAccess::ScancodeOfVirtualKey(*Input, 'H'), SDL_SCANCODE_H);
    EXPECT_EQ(priv::TInputAccess::ScancodeOfVirtualKey(*Input, '0'), SDL_SCANCODE_0);
    EXPECT_EQ(StatesWhileHeld(SDL_SCANCODE_H), StatesText(TDXInputStates{isLeft}));
}

} // namespace
