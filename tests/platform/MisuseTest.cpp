// What a program of its own may do in its handlers, under the sanitizers:
// destroy the sender (a control, a timer, a form) within its own event,
// change the lists the library is going through, repaint from a paint pass,
// destroy the main form instead of closing it, and hand over extreme values.
// Each case checks the outcome, not only that nothing breaks.
#include "FormRig.h"
#include "Pictures.h"

#include <mapgame/platform/DXClass.h>
#include <mapgame/component/MapGameComponent.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <fstream>

using namespace mapgame;

namespace {

// A control that paints through a handler of the test.
struct TPaintProbe : TControl {
    using TControl::TControl;
    std::function<void()> OnPaint;
    void Paint() override {
        if (OnPaint) OnPaint();
    }
};

// A shown 400 x 300 form with a 40 x 40 map at (0, 0), 200 x 100 (6 x 3
// cells of 32 x 32), its drawing system started.
class TMisuseTest : public testing::Test {
protected:
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        Build();
    }
    // A fresh application with the form and the map, for each case of a table.
    void Build() {
        Form = nullptr;
        Map = nullptr;
        App.reset();
        Reports.clear();
        FormMoves.clear();
        App = std::make_unique<TApplication>();
        App->OnException = [this](const std::string&, const std::string& Message) {
            Reports.push_back(Message);
        };
        App->Initialize();
        Form = App->CreateForm<TForm>();
        Form->SetBounds(0, 0, 400, 300);
        Map = new TMapGame(Form);
        Map->SetParent(Form);
        Map->SetBounds(0, 0, 200, 100);
        Form->OnMouseMove = [this](TComponent*, TShiftState, int32_t X, int32_t Y) {
            FormMoves.emplace_back(X, Y);
        };
        Form->Show();
        HandleWaitingEvents();
        ASSERT_TRUE(Map->GetInitialized());
    }
    void TearDown() override { ClearFaults(); }

    void HandleWaitingEvents() {
        while (App->ProcessMessage()) {
        }
    }
    void PushMotion(int32_t X, int32_t Y) {
        SDL_Event E{};
        E.type = SDL_MOUSEMOTION;
        E.motion.windowID = Form->GetWindowID();
        E.motion.x = X;
        E.motion.y = Y;
        ASSERT_EQ(SDL_PushEvent(&E), 1) << SDL_GetError();
    }
    // A frame timer on a fake clock, due at the next idle step.
    TDXTimer* MakeDueTimer() {
        auto* Timer = new TDXTimer(nullptr);
        Timer->SetClock([this] { return Now; });
        Timer->SetInterval(10);
        Timer->SetEnabled(true);
        return Timer;
    }

    std::unique_ptr<TApplication> App;
    std::vector<std::string> Reports;
    TForm* Form = nullptr;
    TMapGame* Map = nullptr;
    std::vector<std::pair<int32_t, int32_t>> FormMoves;
    uint32_t Now = 1000;
};

TEST_F(TMisuseTest, AControlDestroyedWhileCapturingReleasesTheCapture) {
    int32_t Selects = 0;
    Map->MouseSelect = [&](TMouseButton, int32_t, int32_t, int32_t, int32_t) { ++Selects; };
    ASSERT_TRUE(PushMouseButton(*Form, SDL_BUTTON_LEFT, true, 50, 50)); // captures the map
    HandleWaitingEvents();
    ASSERT_EQ(Selects, 2);
    delete Map;
    PushMotion(60, 70);
    ASSERT_TRUE(PushMouseButton(*Form, SDL_BUTTON_LEFT, false, 60, 70));
    HandleWaitingEvents();
    EXPECT_EQ(Form->GetControlCount(), 0);
    // The form forgot the map: the move reaches the form itself.
    ASSERT_EQ(FormMoves.size(), 1u);
    EXPECT_EQ(FormMoves[0], std::make_pair(60, 70));
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TMisuseTest, DestroyingTheMapOrItsFormInMouseSelectEndsThePress) {
    struct TCase {
        const char* Name;
        uint8_t Button;
        bool Form; // the form is destroyed, else the map
    } Cases[] = {
        {"map, left", SDL_BUTTON_LEFT, false},
        {"map, right", SDL_BUTTON_RIGHT, false},
        {"form, left", SDL_BUTTON_LEFT, true},
        {"form, right", SDL_BUTTON_RIGHT, true},
    };
    for (const TCase& C : Cases) {
        Build();
        int32_t Selects = 0;
        // The handler is the map's: destroying the map destroys it too, so
        // destroying is the last thing it does.
        Map->MouseSelect = [&](TMouseButton, int32_t, int32_t, int32_t, int32_t) {
            ++Selects;
            delete (C.Form ? static_cast<TComponent*>(Form) : Map);
        };
        ASSERT_TRUE(PushMouseButton(*Form, C.Button, true, 50, 50));
        HandleWaitingEvents();
        if (C.Form) Form = nullptr;
        Map = nullptr;
        EXPECT_EQ(Selects, 1) << C.Name << ": the second report comes from a destroyed map";
        if (C.Form) {
            EXPECT_EQ(App->GetMainForm(), nullptr) << C.Name;
            EXPECT_TRUE(App->Terminated()) << C.Name;
        } else {
            EXPECT_EQ(Form->GetControlCount(), 0) << C.Name;
            // No capture is left behind.
            PushMotion(70, 80);
            HandleWaitingEvents();
            ASSERT_EQ(FormMoves.size(), 1u) << C.Name;
            EXPECT_EQ(FormMoves[0], std::make_pair(70, 80)) << C.Name;
        }
        EXPECT_TRUE(Reports.empty()) << C.Name;
    }
}

TEST_F(TMisuseTest, ATimerDestroyedInItsOwnTickStopsTicking) {
    TDXTimer* Timer = MakeDueTimer();
    int32_t Ticks = 0;
    Timer->OnTimer = [&](TComponent* Sender, int32_t) {
        ++Ticks;
        delete Sender;
    };
    Now += 10;
    App->Idle();
    EXPECT_EQ(Ticks, 1);
    Now += 10;
    EXPECT_EQ(App->Idle(), -1) << "a destroyed timer still asks for idle time";
    EXPECT_EQ(Ticks, 1);
}

TEST_F(TMisuseTest, ATimerDestroyedByAnotherTimersTickIsNotCalled) {
    TDXTimer* A = MakeDueTimer();
    TDXTimer* B = MakeDueTimer();
    int32_t ATicks = 0, BTicks = 0;
    A->OnTimer = [&](TComponent*, int32_t) {
        ++ATicks;
        delete B;
        B = nullptr;
    };
    B->OnTimer = [&](TComponent*, int32_t) { ++BTicks; };
    Now += 10;
    App->Idle();
    Now += 10;
    App->Idle();
    EXPECT_EQ(ATicks, 2);
    EXPECT_EQ(BTicks, 0);
    delete A;
}

TEST_F(TMisuseTest, ControlsAddedDuringAnExposurePaintJoinTheNextOne) {
    std::vector<int32_t> Paints(3, 0);
    std::vector<TPaintProbe*> Probes;
    for (int32_t I = 0; I < 3; ++I) {
        auto* P = new TPaintProbe(Form);
        P->SetParent(Form);
        P->SetBounds(0, 120 + 10 * I, 10, 10);
        P->OnPaint = [&, I] {
            ++Paints[static_cast<std::size_t>(I)];
            if (I != 0 || Paints[0] > 1) return;
            // Enough new controls to move the form's list elsewhere.
            for (int32_t N = 0; N < 40; ++N)
                (new TPaintProbe(Form))->SetParent(Form);
        };
        Probes.push_back(P);
    }
    ASSERT_TRUE(PushWindowEvent(*Form, SDL_WINDOWEVENT_EXPOSED));
    HandleWaitingEvents();
    EXPECT_EQ(Paints, (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(Form->GetControlCount(), 1 + 3 + 40);
    ASSERT_TRUE(PushWindowEvent(*Form, SDL_WINDOWEVENT_EXPOSED));
    HandleWaitingEvents();
    EXPECT_EQ(Paints, (std::vector<int32_t>{2, 2, 2}));
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TMisuseTest, DestroyingTheMapOrItsFormInDrawItemEndsThePass) {
    struct TCase {
        const char* Name;
        bool Form;     // the form is destroyed, else the map
        bool Exposure; // painted on exposure, else by a setter's repaint
    } Cases[] = {
        {"map, exposure", false, true},
        {"map, setter", false, false},
        {"form, exposure", true, true},
        {"form, setter", true, false},
    };
    for (const TCase& C : Cases) {
        Build();
        int32_t Draws = 0;
        auto* After = new TPaintProbe(Form); // painted after the map on exposure
        After->SetParent(Form);
        int32_t AfterPaints = 0;
        After->OnPaint = [&] { ++AfterPaints; };
        Map->DrawItem = [&](int32_t, int32_t, int32_t, int32_t, int32_t) {
            ++Draws;
            delete (C.Form ? static_cast<TComponent*>(Form) : Map); // the last thing it does
        };
        if (C.Exposure) {
            ASSERT_TRUE(PushWindowEvent(*Form, SDL_WINDOWEVENT_EXPOSED));
            HandleWaitingEvents();
        } else {
            Map->SetOffsetX(3);
        }
        if (C.Form) Form = nullptr;
        Map = nullptr;
        EXPECT_EQ(Draws, 1) << C.Name;
        if (C.Form) {
            EXPECT_TRUE(App->Terminated()) << C.Name;
        } else {
            ASSERT_EQ(Form->GetControlCount(), 1) << C.Name;
            EXPECT_EQ(Form->GetControl(0), After) << C.Name;
            EXPECT_EQ(AfterPaints, C.Exposure ? 1 : 0) << C.Name;
        }
        EXPECT_TRUE(Reports.empty()) << C.Name;
    }
}

TEST_F(TMisuseTest, ARepaintAskedForDuringAPassFollowsItOnce) {
    // Nesting depth of the handlers and the passes they saw (a pass starts
    // at the top-left cell).
    int32_t Depth = 0, MaxDepth = 0, Passes = 0;
    auto Enter = [&](int32_t X, int32_t Y) {
        MaxDepth = std::max(MaxDepth, ++Depth);
        if (X == 0 && Y == 0) ++Passes;
    };
    struct TCase {
        const char* Name;
        std::function<void(int32_t X, int32_t Y)> Before, Draw;
        int32_t Passes;
    } Cases[] = {
        {"SetOffsetX in DrawItem, wrapping", nullptr,
         [&](int32_t X, int32_t Y) {
             Enter(X, Y);
             Map->SetOffsetX(Map->GetOffsetX() + 1);
             --Depth;
         },
         2},
        {"SetMapWidth toggling in DrawItem", nullptr,
         [&](int32_t X, int32_t Y) {
             Enter(X, Y);
             Map->SetMapWidth(Map->GetMapWidth() == 40 ? 41 : 40);
             --Depth;
         },
         2},
        {"SetMapHeight in DrawItemBefore",
         [&](int32_t X, int32_t Y) {
             Enter(X, Y);
             Map->SetMapHeight(Map->GetMapHeight() + 1);
             --Depth;
         },
         nullptr, 2},
        {"Paint in DrawItem", nullptr,
         [&](int32_t X, int32_t Y) {
             Enter(X, Y);
             Map->Paint();
             --Depth;
         },
         2},
        {"nothing asked for", nullptr,
         [&](int32_t X, int32_t Y) {
             Enter(X, Y);
             --Depth;
         },
         1},
    };
    for (const TCase& C : Cases) {
        Map->SetRecicled(true);
        Depth = MaxDepth = Passes = 0;
        int32_t Calls = 0;
        Map->DrawItemBefore = [&](int32_t X, int32_t Y, int32_t, int32_t, int32_t) {
            if (C.Before) C.Before(X, Y);
        };
        Map->DrawItem = [&](int32_t X, int32_t Y, int32_t, int32_t, int32_t) {
            ++Calls;
            if (C.Draw) C.Draw(X, Y);
        };
        const int32_t Offset = Map->GetOffsetX();
        Map->SetOffsetX(Offset + 5); // the immediate repaint outside a pass
        EXPECT_EQ(MaxDepth, 1) << C.Name << ": a repaint recursed";
        EXPECT_EQ(Passes, C.Passes) << C.Name;
        EXPECT_FALSE(Map->GetPainting()) << C.Name;
        if (std::string(C.Name).rfind("SetOffsetX", 0) == 0) {
            // Every call moved the view by one; the second pass showed the
            // view as the first had left it.
            EXPECT_EQ(Map->GetOffsetX(), (Offset + 5 + Calls) % Map->GetMapWidth()) << C.Name;
        }
        Map->DrawItemBefore = nullptr;
        Map->DrawItem = nullptr;
        // The immediate repaint still holds once the handlers are quiet.
        Passes = 0;
        Map->DrawItem = [&](int32_t X, int32_t Y, int32_t, int32_t, int32_t) {
            Enter(X, Y);
            --Depth;
        };
        Map->SetOffsetY(Map->GetOffsetY() + 1);
        EXPECT_EQ(Passes, 1) << C.Name;
    }
    EXPECT_TRUE(Reports.empty());
}

double ProcessCpuSeconds() {
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) / 1e9;
}

TEST_F(TMisuseTest, DestroyingTheMainFormEndsTheLoopAndTheLoopThenSleeps) {
    // A tick of a timer on the form destroys the form, timer and all.
    auto* Timer = new TDXTimer(Form);
    Timer->SetInterval(1);
    Timer->SetActiveOnly(false);
    int32_t Ticks = 0;
    Timer->OnTimer = [&](TComponent*, int32_t) {
        ++Ticks;
        delete Form; // the last thing it does: the handler goes with the timer
    };
    Timer->SetEnabled(true);
    App->Run(); // returns, as after a close
    Form = nullptr;
    Map = nullptr;
    EXPECT_EQ(Ticks, 1);
    EXPECT_EQ(App->GetMainForm(), nullptr);
    EXPECT_TRUE(App->Terminated());
    EXPECT_TRUE(Reports.empty());

    // No window system runs any more: a loop that goes on (here one of a
    // new application) sleeps while it waits for events.
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    App.reset();
    App = std::make_unique<TApplication>();
    App->Initialize();
    double Cpu = ProcessCpuSeconds();
    auto Start = std::chrono::steady_clock::now();
    for (int32_t I = 0; I < 20; ++I)
        App->HandleMessage();
    double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    EXPECT_GE(Seconds, 0.1);
    EXPECT_LT(ProcessCpuSeconds() - Cpu, 0.5 * Seconds) << "the loop keeps the processor busy";
}

TEST_F(TMisuseTest, TheSurfaceFetchedAfterAResizeHasTheNewSize) {
    ASSERT_NE(Map->GetSurface(), nullptr);
    Map->SetBounds(0, 0, 300, 150); // the surface is made anew: a kept pointer is stale
    TDirectDrawSurface* Surface = Map->GetSurface();
    ASSERT_NE(Surface, nullptr);
    EXPECT_EQ(Surface->GetWidth(), 300);
    EXPECT_EQ(Surface->GetHeight(), 150);
    Surface->Fill(0x0000FF); // red
    EXPECT_TRUE(AllPixels(ReadBack(*Surface), 0xFFFF0000u));
    EXPECT_TRUE(Reports.empty());
}

TEST(TMisuseExtremeValuesTest, PatternRectanglesWithHugeSkipsStayInThePicture) {
    ClearFaults();
    // A list of its own holding the 16 x 16 picture of assets/0.bmp.
    std::ifstream In(std::string(MAPGAME_ASSET_DIR) + "/0.bmp", std::ios::binary);
    std::string Bytes(std::istreambuf_iterator<char>(In), {});
    ASSERT_FALSE(Bytes.empty());
    TDXImageList List(nullptr);
    TPictureCollectionItem& Item = List.Items().Add();
    Item.Picture.LoadFromMemory(Bytes.data(), Bytes.size());
    ASSERT_EQ(Item.Picture.GetWidth(), 16);
    ASSERT_EQ(Item.Picture.GetHeight(), 16);
    struct TCase {
        int32_t PatternWidth, PatternHeight, SkipWidth, SkipHeight;
        int32_t Count;
        TRect First;
    } Cases[] = {
        {8, 0, INT32_MAX, 0, 1, {0, 0, 8, 16}},
        {0, 8, 0, INT32_MAX, 1, {0, 0, 16, 8}},
        {8, 8, INT32_MAX, INT32_MAX, 1, {0, 0, 8, 8}},
        {8, 8, 0, 0, 4, {0, 0, 8, 8}},
    };
    for (const TCase& C : Cases) {
        Item.PatternWidth = C.PatternWidth;
        Item.PatternHeight = C.PatternHeight;
        Item.SkipWidth = C.SkipWidth;
        Item.SkipHeight = C.SkipHeight;
        EXPECT_EQ(Item.GetPatternCount(), C.Count) << C.SkipWidth << " " << C.SkipHeight;
        TRect R = Item.GetPatternRect(0);
        EXPECT_EQ(std::make_tuple(R.Left, R.Top, R.Right, R.Bottom),
                  std::make_tuple(C.First.Left, C.First.Top, C.First.Right, C.First.Bottom))
            << C.SkipWidth << " " << C.SkipHeight;
        TRect Past = Item.GetPatternRect(C.Count);
        EXPECT_EQ(Past.Width(), 0);
    }
}

TEST_F(TMisuseTest, AControlReachingPastTheLargestWidthTakesItsPresses) {
    auto* Wide = new TControl(Form);
    Wide->SetParent(Form);
    Wide->SetBounds(10, 150, INT32_MAX, 50);
    std::vector<std::pair<int32_t, int32_t>> Presses;
    Wide->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        Presses.emplace_back(X, Y);
    };
    EXPECT_EQ(Form->ControlAtPos(10, 150), Wide);
    EXPECT_EQ(Form->ControlAtPos(399, 199), Wide);
    EXPECT_EQ(Form->ControlAtPos(INT32_MAX - 1, 160), Wide);
    EXPECT_EQ(Form->ControlAtPos(9, 160), nullptr);
    EXPECT_EQ(Form->ControlAtPos(20, 200), nullptr);
    ASSERT_TRUE(PushMouseButton(*Form, SDL_BUTTON_RIGHT, true, 300, 170));
    HandleWaitingEvents();
    ASSERT_EQ(Presses.size(), 1u);
    EXPECT_EQ(Presses[0], std::make_pair(290, 20));
    EXPECT_TRUE(Reports.empty());
}

// Not misuse, but what a window too large for the renderer brings: the same
// failure on every resize and every frame's surface-ready test.
TEST_F(TMisuseTest, ARepeatedDrawingFailureIsReportedOnceUntilItsCauseHasGone) {
    Map->SetAlign(alClient);
    auto Lines = [](const std::string& Text) {
        std::size_t N = 0;
        for (std::size_t At = Text.find("Surface cannot be made"); At != std::string::npos;
             At = Text.find("Surface cannot be made", At + 1))
            ++N;
        return N;
    };
    auto Resize = [&](int32_t Width) {
        ASSERT_TRUE(PushWindowEvent(*Form, SDL_WINDOWEVENT_SIZE_CHANGED, Width, 300));
        // Handled (and what they raise reported) one at a time, with the
        // events the window system sends back.
        for (SDL_PumpEvents(); SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); SDL_PumpEvents())
            App->HandleMessage();
    };
    for (int32_t Streak = 0; Streak < 2; ++Streak) {
        Reports.clear();
        SetFault(TFault::DrawingSurface, true);
        testing::internal::CaptureStderr();
        Resize(500 + Streak);
        for (int32_t Tick = 0; Tick < 10; ++Tick)
            EXPECT_FALSE(Map->CanDraw());
        Resize(510 + Streak); // the same failure again
        std::string Text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(Text), 1u) << "streak " << Streak << ":\n" << Text;
        EXPECT_EQ(Reports, std::vector<std::string>{"Surface cannot be made."})
            << "streak " << Streak;
        // The cause goes away: the next test makes the surface, and a later
        // failure starts a streak of its own.
        SetFault(TFault::DrawingSurface, false);
        EXPECT_TRUE(Map->CanDraw()) << "streak " << Streak;
        ASSERT_NE(Map->GetSurface(), nullptr);
        EXPECT_EQ(Map->GetSurface()->GetWidth(), 510 + Streak);
    }
}

// Two drawing controls failing the same step: each failure is the start of
// a streak of its own control, shown and written to standard error; only
// the same control's next one is a repeat.
TEST_F(TMisuseTest, EachDrawingControlKeepsItsOwnFailureStreak) {
    auto* Second = new TDXDraw(Form);
    Second->SetParent(Form);
    Second->SetBounds(200, 0, 100, 100);
    SetFault(TFault::DrawingSurface, true);
    auto Raised = [](TDXDraw& Draw) {
        try {
            Draw.Initialize();
        } catch (const EDirectDrawError& E) {
            return std::string(E.Repeated() ? "repeated" : "shown");
        }
        return std::string("none");
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(Raised(*Map), "shown");
    EXPECT_EQ(Raised(*Second), "shown");
    EXPECT_EQ(Raised(*Map), "repeated");
    EXPECT_EQ(Raised(*Second), "repeated");
    std::string Text = testing::internal::GetCapturedStderr();
    std::size_t Lines = 0;
    for (std::size_t At = Text.find("Surface cannot be made"); At != std::string::npos;
         At = Text.find("Surface cannot be made", At + 1))
        ++Lines;
    EXPECT_EQ(Lines, 2u) << Text;
    SetFault(TFault::DrawingSurface, false);
    EXPECT_EQ(Raised(*Second), "none");
    EXPECT_TRUE(Second->GetInitialized());
}

} // namespace
