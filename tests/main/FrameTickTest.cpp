// The main form's frame tick with the keyboard under the test's control: the
// stored key assignments, the moves, the stops at the map's edge, how often a
// tick paints, unfocused input and ticks that find no surface ready.
#include "MainFormFixture.h"

#include <initializer_list>

using namespace mapgame;

namespace {

using TFrameTickTest = TMainFormTest;

// Each case holds one key alone, because HeldKeys is replaced rather than added to, and compares
// the whole state set after one poll, so a key that also set some other state fails too. The empty
// cases check that unassigned keys, such as A, keypad 5, the digit 8 and F1, set nothing.
TEST_F(TFrameTickTest, EveryAssignedKeySetsItsStateAndNoOther) {
    struct TCase {
        SDL_Scancode Key;
        std::initializer_list<TDXInputState> States;
    } Cases[] = {
        {SDL_SCANCODE_K, {isUp}},
        {SDL_SCANCODE_UP, {isUp}},
        {SDL_SCANCODE_KP_8, {isUp}},
        {SDL_SCANCODE_J, {isDown}},
        {SDL_SCANCODE_DOWN, {isDown}},
        {SDL_SCANCODE_KP_2, {isDown}},
        {SDL_SCANCODE_H, {isLeft}},
        {SDL_SCANCODE_LEFT, {isLeft}},
        {SDL_SCANCODE_KP_4, {isLeft}},
        {SDL_SCANCODE_L, {isRight}},
        {SDL_SCANCODE_RIGHT, {isRight}},
        {SDL_SCANCODE_KP_6, {isRight}},
        {SDL_SCANCODE_Z, {isButton1}},
        {SDL_SCANCODE_SPACE, {isButton1}},
        {SDL_SCANCODE_X, {isButton2}},
        {SDL_SCANCODE_RETURN, {isButton2}},
        {SDL_SCANCODE_KP_ENTER, {isButton2}},
        {SDL_SCANCODE_F2, {isButton9}},
        {SDL_SCANCODE_A, {}},
        {SDL_SCANCODE_KP_5, {}},
        {SDL_SCANCODE_8, {}},
        {SDL_SCANCODE_F1, {}},
    };
    for (const TCase& C : Cases) {
        HeldKeys = {C.Key};
        Form->DXInput1->Update();
        // The sets are compared as text so that a failure prints both sets readably, and the
        // streamed scancode name tells which case failed.
        EXPECT_EQ(StatesText(Form->DXInput1->GetStates()), StatesText(TDXInputStates(C.States)))
            << SDL_GetScancodeName(C.Key);
    }
    // Released keys read released at the next poll.
    HeldKeys.clear();
    // Clearing the held keys and polling once more checks that no state outlives its key.
    Form->DXInput1->Update();
    EXPECT_TRUE(Form->DXInput1->GetStates().Empty());
}

// Paints counts one paint per applied direction plus one for the tick itself, whether or not the
// moves cancel. For example, all four keys at (5,5) apply four moves with no net change, giving 4
// + 1 = 5 paints. "Left and right at 0" gives 2, because the blocked left adds nothing.
TEST_F(TFrameTickTest, MovesOneCellPerDirectionAndPaintsOncePerChangeAndOnceMore) {
    struct TCase {
        const char* Name;
        std::initializer_list<SDL_Scancode> Keys;
        int32_t FromX, FromY, ToX, ToY;
        int32_t Paints;
    } Cases[] = {
        {"nothing held", {}, 5, 5, 5, 5, 1},
        {"right", {SDL_SCANCODE_RIGHT}, 0, 0, 1, 0, 2},
        {"left", {SDL_SCANCODE_H}, 5, 5, 4, 5, 2},
        {"left at the edge", {SDL_SCANCODE_LEFT}, 0, 0, 0, 0, 1},
        {"left and right", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, 5, 5, 5, 5, 3},
        {"left and right at 0", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, 0, 0, 1, 0, 2},
        {"up and down", {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN}, 5, 5, 5, 5, 3},
        {"up and down at 0", {SDL_SCANCODE_K, SDL_SCANCODE_J}, 0, 0, 0, 1, 2},
        {"left and up", {SDL_SCANCODE_LEFT, SDL_SCANCODE_UP}, 5, 5, 4, 4, 3},
        {"right and down", {SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_2}, 0, 0, 1, 1, 3},
        {"right and down at the far edges", {SDL_SCANCODE_L, SDL_SCANCODE_J}, 23, 29, 23, 29, 1},
        {"all four",
         {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN},
         5,
         5,
         5,
         5,
         5},
    };
    Start();
    // Draws counts from here on, and each paint is expected to cost kDrawsPerPaint draws.
    CountDraws();
    for (const TCase& C : Cases) {
        Form->MapGame1->SetOffsetX(C.FromX);
        Form->MapGame1->SetOffsetY(C.FromY);
        // Asserting that the starting offsets took keeps a clamping setter from being mistaken for
        // a move made by the tick.
        ASSERT_EQ(Form->MapGame1->GetOffsetX(), C.FromX);
        ASSERT_EQ(Form->MapGame1->GetOffsetY(), C.FromY);
        HeldKeys = std::set<int32_t>(C.Keys.begin(), C.Keys.end());
        // Draws is reset per case, so only this case's single tick is counted.
        Draws = 0;
        Tick();
        EXPECT_EQ(Form->MapGame1->GetOffsetX(), C.ToX) << C.Name;
        EXPECT_EQ(Form->MapGame1->GetOffsetY(), C.ToY) << C.Name;
        EXPECT_EQ(Draws, C.Paints * kDrawsPerPaint) << C.Name;
    }
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TFrameTickTest, HoldingADirectionStopsAtTheMapsEdge) {
    struct TCase {
        SDL_Scancode Key;
        bool Horizontal;
        int32_t Stop;
    } Cases[] = {{SDL_SCANCODE_RIGHT, true, 23}, {SDL_SCANCODE_DOWN, false, 29}};
    Start();
    for (const TCase& C : Cases) {
        Form->MapGame1->SetOffsetX(0);
        Form->MapGame1->SetOffsetY(0);
        HeldKeys = {C.Key};
        for (int32_t I = 1; I <= 40; ++I) {
            Tick();
            int32_t Moved =
                C.Horizontal ? Form->MapGame1->GetOffsetX() : Form->MapGame1->GetOffsetY();
            int32_t Still =
                C.Horizontal ? Form->MapGame1->GetOffsetY() : Form->MapGame1->GetOffsetX();
            ASSERT_EQ(Moved, std::min(I, C.Stop)) << SDL_GetScancodeName(C.Key) << ", tick " << I;
            ASSERT_EQ(Still, 0);
        }
    }
}

TEST_F(TFrameTickTest, UnfocusedKeysReadReleased) {
    Start();
    CountDraws();
    HeldKeys = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_Z};
    // With the stored ActiveOnly in force, an unfocused form reads every key as released. The tick
    // still paints once but moves nothing.
    Focused = false;
    Tick();
    EXPECT_TRUE(Form->DXInput1->GetStates().Empty()) << StatesText(Form->DXInput1->GetStates());
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 0);
    EXPECT_EQ(Form->MapGame1->GetOffsetY(), 0);
    EXPECT_EQ(Draws, kDrawsPerPaint);

    Focused = true;
    // Once focused, right and down each move one cell, and Z sets a button without moving.
    Tick();
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 1);
    EXPECT_EQ(Form->MapGame1->GetOffsetY(), 1);

    // Without ActiveOnly the keys count without the focus.
    Focused = false;
    Form->DXInput1->SetActiveOnly(false);
    Tick();
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 2);
}

TEST_F(TFrameTickTest, TheFormsOwnFocusDecidesWithoutTheSeam) {
    Start();
    // Removing the focus seam leaves the decision to the form's own window focus, which only SDL
    // window events change.
    Form->DXInput1->SetFocusSource(nullptr);
    HeldKeys = {SDL_SCANCODE_RIGHT};
    Tick(); // the dummy driver never gives the window the focus
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 0);

    SDL_Event Event{};
    Event.type = SDL_WINDOWEVENT;
    Event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    // The event carries the form's window ID, so that it is routed to this form.
    Event.window.windowID = Form->GetWindowID();
    ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
    HandleWaitingEvents();
    ASSERT_TRUE(Form->Focused());
    Tick();
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 1);

    Event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
    HandleWaitingEvents();
    // Losing the focus also makes the application inactive, and the tick after it leaves the
    // offset at 1.
    EXPECT_FALSE(App->GetActive());
    Tick();
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 1);
}

// --- Ticks that find no surface ready -----------------------------------------

enum class TNotReady { StartFailed, FormClosed, RestoreFailed };

// Each parameter is one way a tick can find no drawing surface ready.
class TNotReadyTickTest : public TMainFormTest, public testing::WithParamInterface<TNotReady> {};

TEST_P(TNotReadyTickTest, PollsNothingAndPaintsNothing) {
    switch (GetParam()) {
    case TNotReady::StartFailed:
        // The surface fault makes Show throw, so the form never starts drawing.
        SetFault(TFault::DrawingSurface, true);
        EXPECT_THROW(Form->Show(), EDirectDrawError);
        break;
    case TNotReady::FormClosed:
        Start();
        Form->Close();
        break;
    case TNotReady::RestoreFailed: {
        Start();
        SDL_Event Event{};
        Event.type = SDL_RENDER_DEVICE_RESET;
        ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
        HandleWaitingEvents();
        // The fault is set only after the reset event has been handled, so that handling itself
        // runs without it.
        SetFault(TFault::DrawingSurface, true);
        break;
    }
    }
    CountDraws();
    HeldKeys = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN};
    // KeyReads is reset here, so that only reads made by the coming tick are counted.
    KeyReads = 0;
    EXPECT_NO_THROW(Tick());
    // With no surface ready, the tick neither reads the keyboard nor paints. The held right and
    // down keys therefore leave the states empty and the offsets at 0.
    EXPECT_EQ(KeyReads, 0);
    EXPECT_EQ(Draws, 0);
    EXPECT_TRUE(Form->DXInput1->GetStates().Empty());
    EXPECT_EQ(Form->MapGame1->GetOffsetX(), 0);
    EXPECT_EQ(Form->MapGame1->GetOffsetY(), 0);
}

// The names label each instantiated test by its cause. The return after the switch covers a value
// outside the enum.
std::string CauseName(const testing::TestParamInfo<TNotReady>& Info) {
    switch (Info.param) {
    case TNotReady::StartFailed:
        return "StartFailed";
    case TNotReady::FormClosed:
        return "FormClosed";
    case TNotReady::RestoreFailed:
        return "RestoreFailed";
    }
    return "Unknown";
}

// All three causes run through the same test body.
INSTANTIATE_TEST_SUITE_P(Causes, TNotReadyTickTest,
                         testing::Values(TNotReady::StartFailed, TNotReady::FormClosed,
                                         TNotReady::RestoreFailed),
                         CauseName);

} // namespace
