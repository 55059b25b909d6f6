// Several drawing controls on one form, straight on it and in containers:
// each presented at its place in the window, clipped to its parents, later
// siblings over earlier ones, sharing the window's renderer and picture
// sheets; a hidden, moved or removed one leaves no pixels behind; one whose
// start fails keeps none of the others from drawing. Read back from the
// window's pixels under SDL's dummy driver.
#include "FormRig.h"
#include "Pictures.h"

#include <MapGame.h>

#include <cstdint>
#include <string>

using namespace mapgame;

namespace {

// True for the blank surface a drawing control gives while it has none of
// its own (no drawing system): 0 x 0, drawing nothing.
bool IsBlank(const TDirectDrawSurface* Surface) {
    return Surface && Surface->GetWidth() == 0 && Surface->GetHeight() == 0;
}

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;
constexpr TColor cRed = 0x0000FF, cBlue = 0xFF0000, cGreen = 0x00FF00; // as 0x00BBGGRR
constexpr uint32_t kFace = 0xFFC0C0C0u; // clBtnFace, around the controls

// A 300 x 200 form holding drawing control A at (10, 10), 100 x 80, and a
// container at (150, 40), 120 x 120, holding drawing control B at (10, 20),
// 80 x 60 (so at (160, 60) in the window).
class TSeveralDrawingControlsTest : public testing::Test, protected TPlainFormRig {
public: // the cases' lambdas reach the controls
    TSeveralDrawingControlsTest() : TPlainFormRig(300, 200) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        A = new TDXDraw(Form);
        A->SetParent(Form);
        A->SetBounds(10, 10, 100, 80);
        Box = new TWinControl(Form);
        Box->SetParent(Form);
        Box->SetBounds(150, 40, 120, 120);
        B = new TDXDraw(Form);
        B->SetParent(Box);
        B->SetBounds(10, 20, 80, 60);
    }
    void TearDown() override { ClearFaults(); }

    void Started() {
        Show();
        ASSERT_TRUE(A->GetInitialized());
        ASSERT_TRUE(B->GetInitialized());
        ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    }
    // One tick: each control filled with its colour, then both flipped.
    static void Frame(TDXDraw& Draw, TColor Color) {
        ASSERT_TRUE(Draw.CanDraw());
        Draw.GetSurface()->Fill(Color);
    }
    void Tick() {
        Frame(*A, cRed);
        Frame(*B, cBlue);
        A->Flip();
        B->Flip();
    }
    // The window as it should be: the face colour with A and B at their
    // window places.
    TImage Expected(bool WithA = true, bool WithB = true, int32_t BX = 160, int32_t BY = 60) const {
        TImage Window = SolidImage(300, 200, kFace);
        if (WithA) Paste(Window, SolidImage(100, 80, kRed), 10, 10);
        if (WithB) Paste(Window, SolidImage(80, 60, kBlue), BX, BY);
        return Window;
    }

    TDXDraw* A = nullptr;
    TWinControl* Box = nullptr;
    TDXDraw* B = nullptr;
};

TEST_F(TSeveralDrawingControlsTest, EachShowsAtItsPlaceInTheWindow) {
    Started();
    Tick();
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Expected()), 0u);
    // Either present shows the whole window: B alone presenting again
    // keeps A on it.
    Frame(*B, cBlue);
    B->Present();
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Expected()), 0u);
}

TEST_F(TSeveralDrawingControlsTest, AControlIsClippedToItsParents) {
    // B reaches 30 pixels past the container's right edge and 20 past its
    // bottom: those parts are not drawn.
    B->SetBounds(70, 80, 80, 60);
    Started();
    Tick();
    TImage Window = SolidImage(300, 200, kFace);
    Paste(Window, SolidImage(100, 80, kRed), 10, 10);
    Paste(Window, SolidImage(50, 40, kBlue), 220, 120);
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Window), 0u);

    // Two levels deep: an inner container clips as well as the outer one.
    auto* Inner = new TWinControl(Form);
    Inner->SetParent(Box);
    Inner->SetBounds(0, 0, 40, 40);
    B->SetParent(Inner);
    B->SetBounds(20, 20, 80, 60); // at (170, 60), the inner one ends at 190, 80
    Tick();
    Window = SolidImage(300, 200, kFace);
    Paste(Window, SolidImage(100, 80, kRed), 10, 10);
    Paste(Window, SolidImage(20, 20, kBlue), 170, 60);
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Window), 0u);
}

TEST_F(TSeveralDrawingControlsTest, LaterSiblingsAreDrawnOverEarlierOnes) {
    auto* C = new TDXDraw(Form);
    C->SetParent(Form);
    C->SetBounds(60, 50, 100, 40); // the form's last child: over A's lower right
    Started();
    ASSERT_TRUE(C->GetInitialized());
    Frame(*C, cGreen);
    Tick(); // C flipped first: the order drawn is the tree's, not the flips'
    C->Flip();
    TImage Window = Expected();
    Paste(Window, SolidImage(100, 40, kGreen), 60, 50);
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Window), 0u);

    // B, in the container before C, is under C where they meet...
    B->SetBounds(0, 0, 80, 60); // at (150, 40): under C's right 10 columns
    Tick();
    Window = Expected(true, true, 150, 40);
    Paste(Window, SolidImage(100, 40, kGreen), 60, 50);
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Window), 0u);
    // ...and over it once C is put on the form before the container.
    C->SetParent(nullptr);
    Box->SetParent(nullptr);
    C->SetParent(Form);
    Box->SetParent(Form);
    Tick();
    C->Flip();
    Window = Expected(true, true, 150, 40);
    Paste(Window, SolidImage(90, 40, kGreen), 60, 50);
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Window), 0u);
}

TEST_F(TSeveralDrawingControlsTest, HiddenMovedAndRemovedControlsLeaveNoPixels) {
    Started();
    Tick();
    struct TCase {
        std::string What;
        std::function<void(TSeveralDrawingControlsTest&)> Change;
        TImage (*Expect)(const TSeveralDrawingControlsTest&);
    };
    const TCase Cases[] = {
        {"A hidden", [](auto& T) { T.A->SetVisible(false); },
         [](const auto& T) { return T.Expected(false, true); }},
        {"A shown again", [](auto& T) { T.A->SetVisible(true); },
         [](const auto& T) { return T.Expected(); }},
        {"the container hidden", [](auto& T) { T.Box->SetVisible(false); },
         [](const auto& T) { return T.Expected(true, false); }},
        {"the container shown and moved",
         [](auto& T) {
             T.Box->SetVisible(true);
             T.Box->SetBounds(100, 100, 120, 120);
         },
         [](const auto& T) { return T.Expected(true, true, 110, 120); }},
        {"B moved in it", [](auto& T) { T.B->SetBounds(30, 0, 80, 60); },
         [](const auto& T) { return T.Expected(true, true, 130, 100); }},
        {"B taken off", [](auto& T) { T.B->SetParent(nullptr); },
         [](const auto& T) { return T.Expected(true, false); }},
    };
    for (const TCase& C : Cases) {
        C.Change(*this);
        // The change shows at once, with no frame drawn...
        EXPECT_EQ(DifferingPixels(WindowPixels(*Form), C.Expect(*this)), 0u) << C.What;
        // ...and after the next tick.
        Frame(*A, cRed);
        A->Flip();
        if (B->GetParent()) {
            Frame(*B, cBlue);
            B->Flip();
        }
        EXPECT_EQ(DifferingPixels(WindowPixels(*Form), C.Expect(*this)), 0u)
            << C.What << ", a tick later";
    }
}

TEST_F(TSeveralDrawingControlsTest, APictureListDrawsOntoEveryControlOfItsWindow) {
    auto* List = new TDXImageList(Form);
    TPictureCollectionItem& Item = List->Items().Add();
    Item.Transparent = false;
    // A 4 x 4 green picture, as a BMP: 24 bits a pixel, rows of 12 bytes.
    std::vector<uint8_t> Bmp(54 + 48, 0);
    auto Put32 = [&](std::size_t At, uint32_t V) {
        for (int I = 0; I < 4; ++I)
            Bmp[At + I] = static_cast<uint8_t>(V >> (8 * I));
    };
    Bmp[0] = 'B';
    Bmp[1] = 'M';
    Put32(2, static_cast<uint32_t>(Bmp.size()));
    Put32(10, 54);
    Put32(14, 40);
    Put32(18, 4);
    Put32(22, 4);
    Bmp[26] = 1;
    Bmp[28] = 24;
    for (std::size_t P = 54; P < Bmp.size(); P += 3)
        Bmp[P + 1] = 0xFF; // B, G, R
    Item.Picture.LoadFromMemory(Bmp.data(), Bmp.size());
    List->SetDXDraw(A); // built on A's start, on the window's renderer
    Started();
    ASSERT_NE(Item.GetPatternSurface(), nullptr);
    Frame(*A, cRed);
    Frame(*B, cBlue);
    Item.Draw(A->GetSurface(), 0, 0, 0);
    Item.Draw(B->GetSurface(), 8, 4, 0); // the same sheet, on B
    A->Flip();
    B->Flip();
    TImage Window = Expected();
    Paste(Window, SolidImage(4, 4, kGreen), 10, 10);
    Paste(Window, SolidImage(4, 4, kGreen), 168, 64);
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Window), 0u);
}

// A control that switches the planted faults off when the form is first
// shown: the controls before it in the form's tree start with the faults
// on, those after it without.
class TFaultsOff : public TControl {
public:
    using TControl::TControl;

protected:
    void FormNotification(TFormNotice Notice) override {
        if (Notice == TFormNotice::FirstShown) ClearFaults();
    }
};

TEST(SeveralDrawingControls, AStartThatFailsOnOneMapLeavesTheOtherDrawing) {
    struct TCase {
        TFault Fault;
        const char* Message;
    };
    for (TCase C : {TCase{TFault::Screen, "DirectDraw cannot be initialized."},
                    TCase{TFault::Clip, "Clipper cannot be made."},
                    TCase{TFault::DrawingSurface, "Surface cannot be made."}}) {
        TPlainFormRig Rig(300, 200);
        ClearFaults();
        auto* Failing = new TMapGame(Rig.Form);
        Failing->SetParent(Rig.Form);
        Failing->SetBounds(0, 0, 100, 100);
        auto* Switch = new TFaultsOff(Rig.Form);
        Switch->SetParent(Rig.Form);
        auto* Working = new TMapGame(Rig.Form);
        Working->SetParent(Rig.Form);
        Working->SetBounds(150, 50, 64, 64);
        int FailingDraws = 0, WorkingDraws = 0;
        // The README's unchecked pattern: it would crash on a map that has no
        // surface.
        Failing->DrawItem = [&](int32_t X, int32_t Y, int32_t, int32_t, int32_t) {
            ++FailingDraws;
            Failing->GetSurface()->FillRect({X, Y, X + 32, Y + 32}, cRed);
        };
        Working->DrawItem = [&](int32_t X, int32_t Y, int32_t, int32_t, int32_t) {
            ++WorkingDraws;
            Working->GetSurface()->FillRect({X, Y, X + 32, Y + 32}, cBlue);
        };
        SetFault(TFault::MessageBox, true);
        SetFault(C.Fault, true);
        // As the application shows its main form: an error is reported.
        try {
            Rig.Form->Show();
        } catch (...) {
            Rig.App->HandleException();
        }
        ClearFaults();
        ASSERT_EQ(Rig.Reports.size(), 1u) << C.Message;
        EXPECT_EQ(Rig.Reports[0].Message, C.Message);
        EXPECT_FALSE(Failing->GetInitialized()) << C.Message;
        ASSERT_TRUE(Working->GetInitialized()) << C.Message;

        // Ticks go on: every documented call on the failed map is safe; its
        // DrawItem fires and draws nothing.
        for (int Tick = 0; Tick < 3; ++Tick) {
            EXPECT_FALSE(Failing->CanDraw());
            Failing->Paint();
            Failing->Flip();
            Failing->Present();
            Failing->Repaint();
            Failing->SetOffsetX(Tick);
            EXPECT_TRUE(IsBlank(Failing->GetSurface()));
            ASSERT_TRUE(Working->CanDraw());
            Working->Paint();
            Working->Flip();
        }
        // An exposure repaints both.
        ASSERT_TRUE(PushWindowEvent(*Rig.Form, SDL_WINDOWEVENT_EXPOSED)) << SDL_GetError();
        Rig.HandleWaitingEvents();
        EXPECT_GT(FailingDraws, 0) << C.Message;
        EXPECT_GT(WorkingDraws, 0) << C.Message;
        TImage Window = SolidImage(300, 200, kFace);
        Paste(Window, SolidImage(64, 64, kBlue), 150, 50);
        EXPECT_EQ(DifferingPixels(WindowPixels(*Rig.Form), Window), 0u) << C.Message;
        EXPECT_EQ(Rig.Reports.size(), 1u) << C.Message;
    }
}

} // namespace
