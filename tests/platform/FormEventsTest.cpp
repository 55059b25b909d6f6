// The events a program of its own handles, pushed through SDL's event queue:
// keys with their virtual-key codes, shift states and repeats, typed text,
// the wheel (offered up the parents) and pointer motion to the deepest
// control; error streaks per source; repaints queued for the loop; further
// forms in the same loop; the program's arguments.
#include "FormRig.h"

#include <mapgame/platform/DXClass.h>
#include <mapgame/platform/DXInput.h>
#include <mapgame/component/MapGameComponent.h>
#include <mapgame/controls/SysUtils.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mapgame;

namespace {

std::string ShiftText(TShiftState Shift) {
    std::string Text;
    const std::pair<TShiftStateFlag, const char*> Names[] = {
        {ssShift, "S"}, {ssAlt, "A"}, {ssCtrl, "C"}, {ssLeft, "L"}, {ssRight, "R"}};
    for (const auto& [Flag, Name] : Names)
        if (Shift.Contains(Flag)) Text += Name;
    return Text.empty() ? "-" : Text;
}

// A 400 x 300 form with a panel at (20, 180), 150 x 100, holding a control
// at (30, 40), 50 x 50, and a control at (100, 50), 200 x 100, straight on
// the form. Every event heard is one line of Log.
class TFormEventsTest : public testing::Test {
protected:
    TFormEventsTest() : Rig(400, 300) {
        Rig.Form->SetName("Form");
        Panel = new TWinControl(Rig.Form);
        Place(Panel, Rig.Form, "Panel", 20, 180, 150, 100);
        Inner = new TControl(Rig.Form);
        Place(Inner, Panel, "Inner", 30, 40, 50, 50);
        Box = new TControl(Rig.Form);
        Place(Box, Rig.Form, "Box", 100, 50, 200, 100);
        TForm* Form = Rig.Form;
        Form->OnKeyDown = [this](TComponent*, uint16_t Key, TShiftState Shift, bool Repeat) {
            Log.push_back("down " + std::to_string(Key) + " " + ShiftText(Shift) +
                          (Repeat ? " repeat" : ""));
        };
        Form->OnKeyUp = [this](TComponent*, uint16_t Key, TShiftState Shift, bool Repeat) {
            Log.push_back("up " + std::to_string(Key) + " " + ShiftText(Shift) +
                          (Repeat ? " repeat" : ""));
        };
        Form->OnKeyPress = [this](TComponent*, const std::string& Text) {
            Log.push_back("text " + Text);
        };
        Listen(Form);
        Rig.Show();
        Log.clear();
    }

    void Place(TControl* C, TWinControl* Parent, const char* Name, int32_t L, int32_t T, int32_t W,
               int32_t H) {
        C->SetName(Name);
        C->SetParent(Parent);
        C->SetBounds(L, T, W, H);
        Listen(C);
    }
    void Listen(TControl* C) {
        C->OnMouseMove = [this](TComponent* S, TShiftState, int32_t X, int32_t Y) {
            Log.push_back("move " + S->GetName() + " " + std::to_string(X) + " " +
                          std::to_string(Y));
        };
        C->OnMouseWheel = [this](TComponent* S, TShiftState, int32_t Steps, int32_t X, int32_t Y) {
            Log.push_back("wheel " + S->GetName() + " " + std::to_string(Steps) + " " +
                          std::to_string(X) + " " + std::to_string(Y));
        };
    }
    void Handle() { Rig.HandleWaitingEvents(); }

    TPlainFormRig Rig;
    TWinControl* Panel = nullptr;
    TControl* Inner = nullptr;
    TControl* Box = nullptr;
    std::vector<std::string> Log;
};

TEST_F(TFormEventsTest, KeysAndTextReachTheFormInOrderWithTheirValues) {
    const TForm& F = *Rig.Form;
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT));
    ASSERT_TRUE(PushText(F, "A"));
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, true));
    ASSERT_TRUE(PushText(F, "A"));
    ASSERT_TRUE(PushKey(F, false, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT));
    ASSERT_TRUE(PushKey(F, false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    // Letters by what the key types (Q where the US layout has A), other
    // keys by their place.
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_A, SDLK_q));
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL | KMOD_RALT));
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_KP_8, SDLK_KP_8));
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_F5, SDLK_F5));
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER));
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_7, SDLK_7));
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_2, SDLK_QUOTEDBL)); // a non-US digit row
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON));
    ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_AUDIOMUTE, SDLK_AUDIOMUTE));
    ASSERT_TRUE(PushText(F, "\xC3\xA9\xE2\x82\xAC")); // é€
    Handle();
    const std::vector<std::string> Expected = {
        "down 16 S",
        "down 65 S",
        "text A",
        "down 65 S repeat",
        "text A",
        "up 65 S",
        "up 16 -",
        "down 81 -",
        "down " + std::to_string(VK::Left) + " AC",
        "down " + std::to_string(VK::Numpad8) + " -",
        "down 116 -",
        "down " + std::to_string(VK::Return) + " -",
        "down 55 -",
        "down 50 -",
        "down 186 -",
        "down 0 -",
        "text \xC3\xA9\xE2\x82\xAC",
    };
    EXPECT_EQ(Log, Expected);
}

TEST_F(TFormEventsTest, WheelAndMotionGoToTheDeepestControlInItsClientCoordinates) {
    const TForm& F = *Rig.Form;
    struct TCase {
        int32_t X, Y;
        const char* Target;
        int32_t CX, CY;
    } Cases[] = {
        {5, 5, "Form", 5, 5},        // on the form itself
        {150, 60, "Box", 50, 10},    // straight on the form
        {60, 230, "Inner", 10, 10},  // in the panel: in window coordinates
        {25, 185, "Panel", 5, 5},    // the panel beside its control
        {399, 299, "Form", 399, 299} // the last pixel
    };
    for (const TCase& C : Cases) {
        Log.clear();
        ASSERT_TRUE(PushMotion(F, C.X, C.Y));
        ASSERT_TRUE(PushWheel(F, 2, C.X, C.Y));
        ASSERT_TRUE(PushWheel(F, -1, C.X, C.Y, true)); // flipped: toward the user is away
        Handle();
        const std::string At =
            std::string(C.Target) + " " + std::to_string(C.CX) + " " + std::to_string(C.CY);
        const std::vector<std::string> Expected = {
            "move " + At,
            "wheel " + std::string(C.Target) + " 2 " + std::to_string(C.CX) + " " +
                std::to_string(C.CY),
            "wheel " + std::string(C.Target) + " 1 " + std::to_string(C.CX) + " " +
                std::to_string(C.CY)};
        EXPECT_EQ(Log, Expected) << "at " << C.X << ", " << C.Y;
    }
}

TEST_F(TFormEventsTest, AWheelTurnNoHandlerTakesGoesUpToTheParents) {
    const TForm& F = *Rig.Form;
    Inner->OnMouseWheel = nullptr;
    ASSERT_TRUE(PushWheel(F, 3, 60, 230));
    Handle();
    Panel->OnMouseWheel = nullptr;
    ASSERT_TRUE(PushWheel(F, -3, 60, 230));
    Handle();
    Rig.Form->OnMouseWheel = nullptr;
    ASSERT_TRUE(PushWheel(F, 1, 60, 230)); // no one takes it
    // A handler that destroys its control: the turn goes no further.
    Box->OnMouseWheel = [this](TComponent*, TShiftState, int32_t, int32_t, int32_t) {
        // The handler goes with the control: deleting it is the last step.
        auto* Self = this;
        TControl* Doomed = Self->Box;
        Self->Box = nullptr;
        Self->Log.push_back("box destroyed");
        delete Doomed;
    };
    ASSERT_TRUE(PushWheel(F, 1, 150, 60));
    Handle();
    const std::vector<std::string> Expected = {"wheel Panel 3 40 50", "wheel Form -3 60 230",
                                               "box destroyed"};
    EXPECT_EQ(Log, Expected);
}

// Errors raised by one source again and again: shown once per streak.
TEST_F(TFormEventsTest, AnErrorRepeatedByTheSameSourceIsShownOncePerStreak) {
    const TForm& F = *Rig.Form;
    Rig.App->SetReportStreaksOnce(true);
    std::string Failure = "Key failed";
    Rig.Form->OnKeyDown = [&Failure](TComponent*, uint16_t, TShiftState, bool) {
        if (!Failure.empty()) throw Exception(Failure);
    };
    int32_t Ticks = 0;
    auto* Timer = new TDXTimer(Rig.Form);
    Timer->SetInterval(0);
    Timer->OnTimer = [&Ticks](TComponent*, int32_t) {
        ++Ticks;
        throw Exception("Tick failed");
    };
    // Presses are handled while the application is inactive, so that the
    // timer (ActiveOnly) neither ticks nor ends its streak meanwhile; ticks
    // while it is active, with no event waiting.
    Rig.App->SetActive(false);
    auto Press = [&] {
        ASSERT_TRUE(PushKey(F, true, SDL_SCANCODE_A, SDLK_a));
        SDL_PumpEvents();
        while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            Rig.App->HandleMessage();
    };
    auto Tick = [&](int Count) {
        Rig.HandleWaitingEvents();
        Rig.App->SetActive(true);
        for (int I = 0; I < Count; ++I)
            Rig.App->HandleMessage();
        Rig.App->SetActive(false);
    };
    // Off, the default: every one is shown.
    Rig.App->SetReportStreaksOnce(false);
    Press();
    Press();
    ASSERT_EQ(Rig.Reports.size(), 2u);
    Rig.Reports.clear();
    Rig.App->SetReportStreaksOnce(true);
    auto Shown = [&] {
        std::vector<std::string> Messages;
        for (const TReport& R : Rig.Reports)
            Messages.push_back(R.Message);
        return Messages;
    };
    Press();
    Press();
    Press();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Key failed."});
    // The timer is a source of its own; its streak goes on between presses.
    Tick(5);
    Press();
    EXPECT_GE(Ticks, 5);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Key failed.", "Tick failed."}));
    // Another message from the same source is shown; so is the first one
    // again once a press has gone through without an error.
    Failure = "Key failed again";
    Press();
    Press();
    Failure.clear();
    Press();
    Failure = "Key failed again";
    Press();
    Press();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Key failed.", "Tick failed.", "Key failed again.",
                                                 "Key failed again."}));
    // A tick that goes through ends the timer's streak.
    Timer->OnTimer = [](TComponent*, int32_t) {};
    Tick(1);
    Timer->OnTimer = [](TComponent*, int32_t) { throw Exception("Tick failed"); };
    Tick(2);
    EXPECT_EQ(Shown().size(), 5u);
    EXPECT_EQ(Shown().back(), "Tick failed.");
    delete Timer;
}

// A DrawItem handler that moves the view one step per call: every step is
// painted, the last one too, from the loop, never within a pass.
TEST(QueuedRepaint, ARepaintAskedForInAFollowUpPassIsPaintedFromTheLoop) {
    TPlainFormRig Rig(320, 224);
    auto* Map = new TMapGame(Rig.Form);
    Map->SetParent(Rig.Form);
    Map->SetBounds(0, 0, 320, 224);
    Map->SetMapWidth(1000);
    Map->SetMapHeight(10);
    Map->SetItemWidth(32);
    Map->SetItemHeight(32);
    Map->SetRecicled(true);
    const int32_t Steps = 30001;
    int32_t Moved = 0, Depth = 0, MaxDepth = 0, LastPaintedOffset = -1;
    Map->DrawItem = [&](int32_t, int32_t, int32_t, int32_t, int32_t) {
        ++Depth;
        MaxDepth = std::max(MaxDepth, Depth);
        LastPaintedOffset = Map->GetOffsetX();
        if (Moved < Steps) {
            ++Moved;
            Map->SetOffsetX(Map->GetOffsetX() + 1);
        }
        --Depth;
    };
    Rig.Show();
    Map->Repaint();
    for (int I = 0; I < 10000 && Rig.App->ProcessMessage(); ++I) {
    }
    EXPECT_EQ(Moved, Steps);
    EXPECT_EQ(Map->GetOffsetX(), Steps % 1000);
    EXPECT_EQ(LastPaintedOffset, Steps % 1000) << "the last step was never painted";
    EXPECT_EQ(MaxDepth, 1) << "a paint pass ran within another";
    EXPECT_TRUE(Rig.Reports.empty());
}

TEST(QueuedRepaint, RequestsMergeAndADestroyedControlIsNotPainted) {
    TPlainFormRig Rig(100, 100);
    struct TCounting : TControl {
        using TControl::TControl;
        void Paint() override { ++Paints; }
        int Paints = 0;
    };
    auto* A = new TCounting(Rig.Form);
    A->SetParent(Rig.Form);
    auto* B = new TCounting(Rig.Form);
    B->SetParent(Rig.Form);
    auto* Unplaced = new TCounting(Rig.Form);
    Rig.Show();
    A->Paints = B->Paints = 0;
    A->Invalidate();
    A->Invalidate();
    B->Invalidate();
    Unplaced->Invalidate(); // no window: nothing
    EXPECT_EQ(A->Paints, 0) << "an invalidation paints from the loop, not at once";
    delete B;
    Rig.HandleWaitingEvents();
    EXPECT_EQ(A->Paints, 1);
    EXPECT_EQ(Unplaced->Paints, 0);
    A->Invalidate();
    A->SetParent(nullptr);
    Rig.HandleWaitingEvents();
    EXPECT_EQ(A->Paints, 1) << "a control taken off its form was painted";
}

// Further forms made with CreateForm run in the same loop; only closing the
// main form ends it.
TEST(FurtherForms, RunInTheSameLoopAndOnlyTheMainFormEndsIt) {
    TPlainFormRig Rig(200, 100);
    TForm* Second = Rig.App->CreateForm<TForm>();
    Second->SetBounds(50, 50, 120, 80);
    std::vector<std::string> Log;
    Rig.Form->OnKeyDown = [&Log](TComponent*, uint16_t Key, TShiftState, bool) {
        Log.push_back("main " + std::to_string(Key));
    };
    Second->OnKeyDown = [&Log](TComponent*, uint16_t Key, TShiftState, bool) {
        Log.push_back("second " + std::to_string(Key));
    };
    int32_t SecondTicks = 0;
    auto* Timer = new TDXTimer(Second); // never enabled by hand: ticks
    Timer->SetInterval(0);
    Timer->SetActiveOnly(false);
    Timer->OnTimer = [&](TComponent*, int32_t) {
        if (++SecondTicks == 1) {
            ASSERT_TRUE(PushKey(*Second, true, SDL_SCANCODE_B, SDLK_b));
            ASSERT_TRUE(PushKey(*Rig.Form, true, SDL_SCANCODE_A, SDLK_a));
        } else if (SecondTicks == 3) {
            ASSERT_TRUE(PushWindowEvent(*Second, SDL_WINDOWEVENT_CLOSE));
        } else if (SecondTicks == 5) {
            EXPECT_FALSE(Second->GetVisible());
            ASSERT_TRUE(PushWindowEvent(*Rig.Form, SDL_WINDOWEVENT_CLOSE));
        }
    };
    EXPECT_EQ(Rig.App->GetMainForm(), Rig.Form);
    Second->Show();
    Rig.App->Run(); // shows the main form; ends when it closes
    EXPECT_EQ(Log, (std::vector<std::string>{"second 66", "main 65"}));
    EXPECT_GE(SecondTicks, 5);
    EXPECT_TRUE(Rig.App->Terminated());
    EXPECT_TRUE(Rig.Reports.empty());
}

// A main form that makes a further form in its constructor stays the main
// form.
class TToolForm : public TForm {
public:
    using TForm::TForm;
};
class TMainWithTools : public TForm {
public:
    explicit TMainWithTools(TComponent* AOwner) : TForm(AOwner) {
        Tools = Application->CreateForm<TToolForm>();
    }
    TToolForm* Tools;
};

TEST(FurtherForms, OneMadeByTheMainFormsConstructorIsNotTheMainForm) {
    TApplication App;
    App.Initialize();
    auto* Main = App.CreateForm<TMainWithTools>();
    EXPECT_EQ(App.GetMainForm(), Main);
    auto* Later = App.CreateForm<TToolForm>();
    EXPECT_EQ(App.GetMainForm(), Main);
    delete Main->Tools;
    delete Later;
    EXPECT_EQ(App.GetMainForm(), Main);
    EXPECT_FALSE(App.Terminated());
    delete Main;
    EXPECT_EQ(App.GetMainForm(), nullptr);
    EXPECT_TRUE(App.Terminated());
}

class TArgumentsForm : public TForm {
public:
    explicit TArgumentsForm(TComponent* AOwner) : TForm(AOwner) {
        Seen = Application->GetArguments();
        SetBounds(0, 0, 64, 64);
        OnShow = [this](TComponent*) { Close(); };
    }
    static inline std::vector<std::string> Seen;
};

TEST(RunApplication, TheArgumentsAreReadableFromTheFormsConstructor) {
    char Name[] = "prog", First[] = "--level", Second[] = "\xC3\xA9t\xC3\xA9";
    char* ArgV[] = {Name, First, Second, nullptr};
    EXPECT_EQ(RunApplication<TArgumentsForm>(3, ArgV), 0);
    EXPECT_EQ(TArgumentsForm::Seen,
              (std::vector<std::string>{"prog", "--level", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(RunApplication<TArgumentsForm>(), 0);
    EXPECT_TRUE(TArgumentsForm::Seen.empty());
}

} // namespace
