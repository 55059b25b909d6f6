// Forms and drawing controls coming and going: a form closed and shown
// again draws again, Release destroys a control or form once its handler
// has returned, the drawing control's own events may destroy it or its
// form, a drawing control taken off a form leaves what is under it, and a
// map paints (draws nothing) before its drawing system has started. Read
// back from the window's pixels under SDL's dummy driver.
#include "FormRig.h"
#include "Pictures.h"

#include <MapGame.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

using namespace mapgame;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
constexpr TColor cRed = 0x0000FF, cBlue = 0xFF0000; // as 0x00BBGGRR
constexpr uint32_t kFace = 0xFFC0C0C0u;             // clBtnFace, the form's colour

class TFormLifetimeTest : public testing::Test, protected TPlainFormRig {
protected:
    TFormLifetimeTest() : TPlainFormRig(200, 100) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
    }
    void TearDown() override { ClearFaults(); }

    TDXDraw* AddDraw(int32_t L, int32_t T, int32_t W, int32_t H) {
        auto* Draw = new TDXDraw(Form);
        Draw->SetParent(Form);
        Draw->SetBounds(L, T, W, H);
        return Draw;
    }
    // One frame of Color on Draw, flipped.
    static void Frame(TDXDraw& Draw, TColor Color) {
        ASSERT_TRUE(Draw.CanDraw());
        Draw.GetSurface()->Fill(Color);
        Draw.Flip();
    }
};

TEST_F(TFormLifetimeTest, AFormClosedAndShownAgainDrawsAgain) {
    TDXDraw* Draw = AddDraw(0, 0, 200, 100);
    int Starts = 0;
    Draw->OnInitialize = [&](TComponent*) { ++Starts; };
    Show();
    Frame(*Draw, cRed);
    for (int Round = 1; Round <= 3; ++Round) {
        Form->Close();
        EXPECT_FALSE(Draw->GetInitialized()) << "round " << Round;
        Show();
        ASSERT_TRUE(Draw->GetInitialized()) << "round " << Round;
        EXPECT_EQ(Starts, Round + 1);
        const TColor Color = Round % 2 ? cBlue : cRed;
        Frame(*Draw, Color);
        EXPECT_EQ(
            DifferingPixels(WindowPixels(*Form), SolidImage(200, 100, Round % 2 ? kBlue : kRed)),
            0u)
            << "round " << Round;
    }
    EXPECT_TRUE(Reports.empty()) << Reports.front().Message;
    // One stopped by the program stays stopped when the form is shown again.
    Draw->Finalize();
    Form->Close();
    Show();
    EXPECT_FALSE(Draw->GetInitialized());
}

TEST_F(TFormLifetimeTest, ReleaseDestroysAControlOrFormAfterItsHandler) {
    struct TCase {
        const char* What;
        bool ReleaseForm; // a second form rather than a control on the main one
        bool AlsoDelete;  // deleted by the program before the loop comes to it
    };
    for (const TCase& C : {TCase{"a control", false, false}, TCase{"a form", true, false},
                           TCase{"a control deleted meanwhile", false, true}}) {
        TForm* Owner = Form;
        if (C.ReleaseForm) {
            Owner = App->CreateForm<TForm>();
            Owner->SetBounds(0, 0, 100, 100);
            Owner->Show();
        }
        auto* Target = new TControl(Owner);
        Target->SetParent(Owner);
        Target->SetBounds(0, 0, 100, 100);
        if (!C.ReleaseForm) Show();
        TControl* Released = C.ReleaseForm ? static_cast<TControl*>(Owner) : Target;
        TDestroyWatch Watch(Released);
        HandleWaitingEvents();
        if (C.AlsoDelete) {
            Released->Release();
            delete Released;
        } else {
            bool TouchedAfter = false;
            Target->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int32_t, int32_t) {
                Released->Release();
                Released->Release(); // twice counts once
                // Still whole until the handler and its callers are done.
                TouchedAfter = !Watch.Destroyed() && Target->GetWidth() == 100;
            };
            ASSERT_TRUE(Target->HandleAllocated()) << C.What;
            ASSERT_TRUE(PushMouseButton(*Owner, SDL_BUTTON_LEFT, true, 10, 10)) << SDL_GetError();
            HandleWaitingEvents();
            EXPECT_TRUE(TouchedAfter) << C.What;
        }
        App->Idle();
        EXPECT_TRUE(Watch.Destroyed()) << C.What << " was not destroyed";
    }
    EXPECT_EQ(App->GetMainForm(), Form);
    EXPECT_TRUE(Reports.empty()) << Reports.front().Message;
}

// Each of the drawing control's events may destroy the control or its
// form; nothing of them is touched afterwards (the sanitizer tells).
TEST_F(TFormLifetimeTest, TheDrawingControlsEventsMayDestroyItOrItsForm) {
    using TSlot = TNotifyEvent TDXDraw::*;
    struct TEvent {
        const char* Name;
        TSlot Slot;
    };
    const TEvent Events[] = {{"OnInitializing", &TDXDraw::OnInitializing},
                             {"OnInitialize", &TDXDraw::OnInitialize},
                             {"OnInitializeSurface", &TDXDraw::OnInitializeSurface},
                             {"OnRestoreSurface", &TDXDraw::OnRestoreSurface},
                             {"OnFinalize", &TDXDraw::OnFinalize}};
    for (const TEvent& E : Events) {
        for (bool WholeForm : {false, true}) {
            const std::string What = std::string(E.Name) + (WholeForm ? ", form" : ", control");
            TForm* Victim = App->CreateForm<TForm>();
            Victim->SetBounds(0, 0, 100, 100);
            auto* Draw = new TDXDraw(Victim);
            Draw->SetParent(Victim);
            Draw->SetBounds(0, 0, 100, 100);
            auto* List = new TDXImageList(Victim);
            List->SetDXDraw(Draw);
            TDestroyWatch Watch(WholeForm ? static_cast<TComponent*>(Victim) : Draw);
            int Fired = 0;
            (Draw->*E.Slot) = [&, WholeForm](TComponent* Sender) {
                ++Fired;
                if (WholeForm)
                    delete Victim;
                else
                    delete Sender;
            };
            Victim->Show();
            if (!Watch.Destroyed() && E.Slot == &TDXDraw::OnRestoreSurface) {
                ADD_FAILURE() << What << ": the start fired no OnRestoreSurface";
            }
            if (!Watch.Destroyed()) {
                Victim->Close();
            }
            EXPECT_TRUE(Watch.Destroyed()) << What;
            EXPECT_EQ(Fired, 1) << What;
            if (!WholeForm) {
                // The form goes on without the control.
                TDestroyWatch FormWatch(Victim);
                Victim->Show();
                Victim->Close();
                ASSERT_FALSE(FormWatch.Destroyed()) << What;
                delete Victim;
            }
        }
    }
    // A restore of lost surfaces.
    TDXDraw* Draw = AddDraw(0, 0, 100, 100);
    Show();
    TDestroyWatch Watch(Draw);
    Draw->OnRestoreSurface = [](TComponent* Sender) { delete Sender; };
    SDL_Event Reset{};
    Reset.type = SDL_RENDER_TARGETS_RESET;
    ASSERT_EQ(SDL_PushEvent(&Reset), 1) << SDL_GetError();
    HandleWaitingEvents();
    EXPECT_FALSE(Draw->CanDraw());
    EXPECT_TRUE(Watch.Destroyed());
    EXPECT_TRUE(Reports.empty()) << Reports.front().Message;
}

// A form deleted by its drawing control's OnFinalize as the application
// ends: deleted once, the drawing system stopped while everything still
// exists.
int GCountedFormsDestroyed = 0;
struct TCountedForm : TForm {
    using TForm::TForm;
    ~TCountedForm() override { ++GCountedFormsDestroyed; }
};

TEST(FormLifetimeAtExit, AFormDeletedInOnFinalizeIsDeletedOnce) {
    ClearFaults();
    SetFault(TFault::MessageBox, true);
    for (bool Main : {true, false}) {
        GCountedFormsDestroyed = 0;
        int Finalized = 0;
        {
            TApplication App;
            App.OnException = [](const std::string&, const std::string& Message) {
                ADD_FAILURE() << Message;
            };
            App.Initialize();
            if (!Main) App.CreateForm<TForm>()->Show();
            TForm* Form = App.CreateForm<TCountedForm>();
            ASSERT_EQ(App.GetMainForm() == Form, Main);
            Form->SetBounds(0, 0, 100, 100);
            auto* Draw = new TDXDraw(Form);
            Draw->SetParent(Form);
            Draw->SetBounds(0, 0, 100, 100);
            Draw->OnFinalize = [&Finalized, Form](TComponent*) {
                ++Finalized;
                delete Form;
            };
            Form->Show();
            ASSERT_TRUE(Draw->GetInitialized());
        }
        EXPECT_EQ(GCountedFormsDestroyed, 1) << (Main ? "main form" : "further form");
        EXPECT_EQ(Finalized, 1) << (Main ? "main form" : "further form");
    }
    ClearFaults();
}

// A drawing control taken off the form leaves what is under it: the form's
// colour, or the drawing control below it.
TEST_F(TFormLifetimeTest, ADrawingControlTakenOffLeavesWhatIsUnderIt) {
    struct TCase {
        const char* What;
        bool Below; // another drawing control under it
    };
    for (const TCase& C : {TCase{"alone", false}, TCase{"over another", true}}) {
        TDXDraw* Under = C.Below ? AddDraw(0, 0, 200, 100) : nullptr;
        TDXDraw* Top = AddDraw(50, 20, 100, 60);
        Show();
        // Those put on the form after its first show start by hand.
        for (TDXDraw* Draw : {Under, Top})
            if (Draw && !Draw->GetInitialized()) Draw->Initialize();
        if (Under) Frame(*Under, cBlue);
        Frame(*Top, cRed);
        Top->SetParent(nullptr);
        const TImage Expected = SolidImage(200, 100, C.Below ? kBlue : kFace);
        EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Expected), 0u) << C.What;
        delete Top;
        delete Under;
        EXPECT_EQ(DifferingPixels(WindowPixels(*Form), SolidImage(200, 100, kFace)), 0u)
            << C.What << ", all gone";
    }
}

// A map on a form whose drawing system has not started paints its cells
// (DrawItemBefore, DrawItem) as on any form; drawn unchecked onto its
// surface, they draw nothing and break nothing.
TEST_F(TFormLifetimeTest, AMapPaintsBeforeItsDrawingSystemHasStarted) {
    auto* Map = new TMapGame(Form);
    Map->SetParent(Form);
    Map->SetBounds(0, 0, 96, 64);
    Map->SetAutoInitialize(false);
    int Before = 0, Items = 0;
    bool Drew = false;
    Map->DrawItemBefore = [&](int32_t, int32_t, int32_t, int32_t, int32_t) { ++Before; };
    Map->DrawItem = [&](int32_t X, int32_t Y, int32_t, int32_t, int32_t) {
        ++Items;
        TDirectDrawSurface* Surface = Map->GetSurface();
        Drew = Surface->FillRect({X, Y, X + 32, Y + 32}, cRed) || Drew;
        Surface->Fill(cRed);
        Drew = Surface->TextOut(X, Y, "x", cRed) || Drew;
        Drew = Surface->TextExtent("x").Width != 0 || Drew;
    };
    Show();
    EXPECT_FALSE(Map->GetInitialized());
    Before = Items = 0;
    Map->Paint();
    EXPECT_EQ(Before, 4 * 3) << "the cells of a 96 x 64 view of 32 x 32 cells";
    EXPECT_EQ(Items, 4 * 3);
    EXPECT_FALSE(Drew) << "a draw onto the blank surface answered true";
    ASSERT_NE(Map->GetSurface(), nullptr);
    EXPECT_EQ(Map->GetSurface()->GetWidth(), 0);
    EXPECT_EQ(Map->GetSurface()->GetHeight(), 0);
    Items = 0;
    Map->SetOffsetX(1); // a setter's repaint
    EXPECT_GT(Items, 0);
    // Once started, the same handlers draw.
    Map->Initialize();
    ASSERT_TRUE(Map->CanDraw());
    Map->Paint();
    EXPECT_TRUE(Drew);
    EXPECT_TRUE(Reports.empty()) << Reports.front().Message;
}

} // namespace
