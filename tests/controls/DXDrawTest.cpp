// The drawing control on a recording device (tests/support/RecordingDevice.h),
// with no window system: what reaches the device for each start, draw,
// flip and paint of the control and its surfaces. Clipping of copies and
// fills to both surfaces, flipped and turned copies, which surfaces take
// which draws, where the placer says a surface shows, and the failed steps.
#include "DXDrawAccess.h"
#include "RecordingDevice.h"

#include <mapgame/controls/Controls.h>
#include <mapgame/controls/DXDraws.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mapgame {
namespace {

// A container standing in for a form: the controls only ask whether there
// is one and for its window, and never use either.
class TStandInForm : public TWinControl {
public:
    using TWinControl::TWinControl;
    // Passes a notice to the controls placed on this container, so a test can play the part of the
    // form's window events.
    void Tell(TFormNotice Notice) { NotifyControls(Notice); }

private:
    // A non-null answer is what tells the controls that a form lies above them.
    TForm* AsForm() override { return reinterpret_cast<TForm*>(this); }
    // Gives this container as its window, where a container off a form would give none.
    TWindowHandle WindowNeeded() override { return this; }
};

// Colours are 0x00BBGGRR, so red sits in the low byte and blue in the high one.
constexpr TColor kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000;

// A plain container, used as a panel that lies between the form and the drawing control.
class TBox : public TWinControl {
public:
    using TWinControl::TWinControl;
};

// All four fields must match, so recorded rectangles can be checked with EXPECT_TRUE.
bool operator==(const TDeviceRect& A, const TDeviceRect& B) {
    return A.X == B.X && A.Y == B.Y && A.W == B.W && A.H == B.H;
}

// Prints a rectangle for failure messages, e.g. {10, 20, 100, 50}.
std::string Show(const TDeviceRect& R) {
    return "{" + std::to_string(R.X) + ", " + std::to_string(R.Y) + ", " + std::to_string(R.W) +
           ", " + std::to_string(R.H) + "}";
}

// A drawing control of 100 x 50 at (10, 20) on a stand-in form, on the
// recording device, with two pictures of 10 x 8 and 4 x 6 (no pixels: the
// device gives them their sizes).
class TDXDrawTest : public testing::Test {
protected:
    // The recording device is installed before the control is made, so every device call the
    // control makes lands in Log.
    TDXDrawTest() : Form(nullptr) {
        InstallRecordingDevice(Log);
        // The sizes the device reports for the pictures, in the order the pictures are listed.
        Log.PictureSizes = {TDeviceRect{0, 0, 10, 8}, TDeviceRect{0, 0, 4, 6}};
        Form.SetBounds(0, 0, 300, 200);
        Draw = new TDXDraw(&Form);
        Draw->SetParent(&Form);
        Draw->SetBounds(10, 20, 100, 50);
        // With this off, each test starts the drawing system itself, through Initialize or Start.
        Draw->SetAutoInitialize(false);
    }
    // Picture surfaces go before the control that cut them, and the control before the device is
    // removed. Deleting Draw here also takes it off Form's list, so Form's own destructor does not
    // meet it again.
    ~TDXDrawTest() override {
        Pictures.clear();
        delete Draw;
        UninstallRecordingDevice();
    }
    // Starts the drawing system and cuts the two pictures' surfaces.
    void Start() {
        Draw->Initialize();
        // Two default pictures; the device gives them 10 x 8 and 4 x 6 from PictureSizes.
        const std::vector<TSheetPicture> List(2);
        Pictures = priv::TDXDrawAccess::MakePictureSurfaces(*Draw, List);
        ASSERT_EQ(Pictures.size(), 2u);
        // Cleared so that each test sees only the calls its own steps make.
        Log.Clear();
    }
    TDirectDrawSurface& Surface() const { return *Draw->GetSurface(); }

    TRecording Log;
    TStandInForm Form;
    TDXDraw* Draw = nullptr;
    std::vector<std::unique_ptr<TDirectDrawSurface>> Pictures;
};

TEST_F(TDXDrawTest, TheStartOpensTheDeviceAndMakesASurfaceOfTheControlsPlace) {
    Draw->Initialize();
    ASSERT_TRUE(Draw->GetInitialized());
    EXPECT_EQ(Draw->GetDrawingDevice(), "recording");
    std::vector<std::string> Names;
    for (const TRecordedCall& C : Log.Calls)
        Names.push_back(C.What);
    // The start makes exactly these three calls, in this order.
    EXPECT_EQ(Names, (std::vector<std::string>{"StartVideo", "Open", "MakeSurface"}));
    const std::vector<TRecordedCall> Made = Log.Named("MakeSurface");
    ASSERT_EQ(Made.size(), 1u);
    // The surface is made at the control's place on the form, (10, 20), at its size.
    EXPECT_TRUE(Made[0].Dst == (TDeviceRect{10, 20, 100, 50})) << Show(Made[0].Dst);
    EXPECT_EQ(Surface().GetWidth(), 100);
    EXPECT_EQ(Surface().GetHeight(), 50);
    Draw->Finalize();
    // Finalize ends with Close and leaves no device name behind.
    EXPECT_EQ(Log.Calls.back().What, "Close");
    EXPECT_EQ(Draw->GetDrawingDevice(), "");
}

TEST_F(TDXDrawTest, EachFailedStepRaisesItsMessageAndLeavesNothingStarted) {
    struct TCase {
        TDeviceStep Step;
        const char* Message;
    } Cases[] = {{TDeviceStep::Video, "DDraw.dll not loaded"},
                 {TDeviceStep::Screen, "DirectDraw cannot be initialized"},
                 {TDeviceStep::Surface, "Surface cannot be made"}};
    for (const TCase& C : Cases) {
        Log.Clear();
        Log.FailAt = C.Step;
        // Whatever a failed start writes to stderr is captured and dropped.
        testing::internal::CaptureStderr();
        try {
            Draw->Initialize();
            ADD_FAILURE() << C.Message << ": no error";
        } catch (const EDirectDrawError& E) {
            EXPECT_EQ(std::string(E.what()), C.Message);
        }
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(Draw->GetInitialized()) << C.Message;
        // Until a start succeeds the control offers only its blank 0 x 0
        // surface, on which draws do nothing.
        ASSERT_NE(Draw->GetSurface(), nullptr) << C.Message;
        EXPECT_EQ(Draw->GetSurface()->GetWidth(), 0) << C.Message;
        EXPECT_EQ(Draw->GetSurface()->GetHeight(), 0) << C.Message;
        // Even a start that fails partway ends by closing the device.
        EXPECT_EQ(Log.Calls.back().What, "Close") << C.Message;
    }
}

// TRect is left, top, right, bottom. Drawn at (-3, -2), the first 3 columns and 2 rows fall off
// the surface, so the copy takes source (3, 2) at 7 x 6 and lands at (0, 0). The second picture
// lies after the first on the sheet, so its From x 1 becomes source x 11.
TEST_F(TDXDrawTest, CopiesAreClippedToThePictureAndTheSurface) {
    Start();
    struct TCase {
        const char* Name;
        int Picture;
        int32_t X, Y;
        TRect From;
        TDeviceRect Src, Dst; // W 0: nothing reaches the device
    } Cases[] = {
        {"inside", 0, 5, 6, TRect{0, 0, 10, 8}, {0, 0, 10, 8}, {5, 6, 10, 8}},
        {"a part", 0, 5, 6, TRect{2, 1, 6, 5}, {2, 1, 4, 4}, {5, 6, 4, 4}},
        {"off the top left", 0, -3, -2, TRect{0, 0, 10, 8}, {3, 2, 7, 6}, {0, 0, 7, 6}},
        {"past the bottom right", 0, 95, 45, TRect{0, 0, 10, 8}, {0, 0, 5, 5}, {95, 45, 5, 5}},
        {"from before the picture", 0, 0, 0, TRect{-2, -1, 6, 5}, {0, 0, 6, 5}, {2, 1, 6, 5}},
        {"from past the picture", 0, 0, 0, TRect{6, 4, 16, 14}, {6, 4, 4, 4}, {0, 0, 4, 4}},
        {"the second picture", 1, 1, 1, TRect{1, 2, 4, 6}, {11, 2, 3, 4}, {1, 1, 3, 4}},
        {"off the surface", 0, 100, 0, TRect{0, 0, 10, 8}, {}, {}},
        {"far off, in 64 bits", 0, INT32_MAX, INT32_MIN, TRect{0, 0, 10, 8}, {}, {}},
    };
    for (const TCase& C : Cases) {
        Log.Clear();
        // Draw answers true even when clipping leaves nothing to copy.
        EXPECT_TRUE(Surface().Draw(C.X, C.Y, *Pictures[C.Picture], C.From, false)) << C.Name;
        const std::vector<TRecordedCall> Copies = Log.Named("Copy");
        if (C.Dst.W == 0) {
            EXPECT_TRUE(Copies.empty()) << C.Name;
            continue;
        }
        ASSERT_EQ(Copies.size(), 1u) << C.Name;
        EXPECT_TRUE(Copies[0].Src == C.Src) << C.Name << ": " << Show(Copies[0].Src);
        EXPECT_TRUE(Copies[0].Dst == C.Dst) << C.Name << ": " << Show(Copies[0].Dst);
        EXPECT_FALSE(Copies[0].Blend) << C.Name;
    }
    // A transparent draw is a blended copy.
    Log.Clear();
    Surface().Draw(0, 0, *Pictures[0], TRect{0, 0, 10, 8}, true);
    ASSERT_EQ(Log.Named("Copy").size(), 1u);
    EXPECT_TRUE(Log.Named("Copy")[0].Blend);
}

// In a mirrored copy, the columns cut off on screen are the picture's opposite ones. Upside down
// at y 45, only 5 rows fit and the picture's top 3 rows are cut, so the source starts at row 3. A
// pure turn sets no flip flag and copies from the turned picture at (0, 10).
TEST_F(TDXDrawTest, FlippedCopiesKeepThePartOfThePictureThatStaysOnTheSurface) {
    Start();
    // The first picture (10 x 8) lies at (0, 0) on its sheet, turned at
    // (0, 10) as 8 x 10.
    struct TCase {
        const char* Name;
        TPatternFlips Flips;
        int32_t X, Y;
        TDeviceRect Src, Dst;
        uint8_t Flip;
    } Cases[] = {
        {"none", TPatternFlips{}, 0, 0, {0, 0, 10, 8}, {0, 0, 10, 8}, 0},
        {"mirrored",
         TPatternFlips{pfHorizontal},
         0,
         0,
         {0, 0, 10, 8},
         {0, 0, 10, 8},
         kFlipHorizontal},
        // The columns cut off on the left are the picture's right ones.
        {"mirrored, off the left",
         TPatternFlips{pfHorizontal},
         -3,
         0,
         {0, 0, 7, 8},
         {0, 0, 7, 8},
         kFlipHorizontal},
        {"upside down, past the bottom",
         TPatternFlips{pfVertical},
         0,
         45,
         {0, 3, 10, 5},
         {0, 45, 10, 5},
         kFlipVertical},
        {"both, off the top left",
         TPatternFlips{pfHorizontal, pfVertical},
         -1,
         -2,
         {0, 0, 9, 6},
         {0, 0, 9, 6},
         kFlipHorizontal | kFlipVertical},
        // The diagonal copies from the picture turned.
        {"turned", TPatternFlips{pfDiagonal}, 0, 0, {0, 10, 8, 10}, {0, 0, 8, 10}, 0},
        {"turned and mirrored, off the left",
         TPatternFlips{pfDiagonal, pfHorizontal},
         -2,
         0,
         {0, 10, 6, 10},
         {0, 0, 6, 10},
         kFlipHorizontal},
        {"turned, past the right",
         TPatternFlips{pfDiagonal},
         95,
         0,
         {0, 10, 5, 10},
         {95, 0, 5, 10},
         0},
    };
    for (const TCase& C : Cases) {
        Log.Clear();
        EXPECT_TRUE(Surface().Draw(C.X, C.Y, *Pictures[0], TRect{0, 0, 10, 8}, false, C.Flips))
            << C.Name;
        // Flipped or turned draws reach the device as CopyFlipped, not Copy.
        const std::vector<TRecordedCall> Copies = Log.Named("CopyFlipped");
        ASSERT_EQ(Copies.size(), 1u) << C.Name;
        EXPECT_TRUE(Copies[0].Src == C.Src) << C.Name << ": " << Show(Copies[0].Src);
        EXPECT_TRUE(Copies[0].Dst == C.Dst) << C.Name << ": " << Show(Copies[0].Dst);
        EXPECT_EQ(Copies[0].Flip, C.Flip) << C.Name;
    }
}

// A picture surface refuses every draw, fill, text and read-back, and a surface cannot be drawn
// onto itself. None of these reach the device.
TEST_F(TDXDrawTest, OnlyTheDrawingSurfaceTakesDrawsAndOnlyPicturesAreDrawn) {
    Start();
    TDirectDrawSurface& Picture = *Pictures[0];
    EXPECT_FALSE(Picture.Draw(0, 0, *Pictures[1], TRect{0, 0, 4, 6}, false));
    EXPECT_FALSE(Surface().Draw(0, 0, Surface(), TRect{0, 0, 4, 6}, false));
    EXPECT_FALSE(Picture.FillRect(TRect{0, 0, 4, 4}, kWhite));
    EXPECT_FALSE(Picture.TextOut(0, 0, "A", kWhite));
    Picture.Fill(kWhite);
    std::vector<uint32_t> Pixels;
    EXPECT_FALSE(Picture.ReadPixels(Pixels));
    EXPECT_TRUE(Log.Calls.empty()) << Log.Calls.front().What;
    // A picture's surface has the picture's size.
    EXPECT_EQ(Pictures[1]->GetWidth(), 4);
    EXPECT_EQ(Pictures[1]->GetHeight(), 6);

    // Text is not clipped: it is recorded at the given point, even off the left edge, with a zero
    // size.
    EXPECT_TRUE(Surface().TextOut(-5, 7, "Hi", kRed));
    const std::vector<TRecordedCall> Texts = Log.Named("DrawText");
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_TRUE(Texts[0].Dst == (TDeviceRect{-5, 7, 0, 0}));
    EXPECT_EQ(Texts[0].Text, "Hi");
    // The width is the recording device's measure, and an empty string has none.
    EXPECT_EQ(Surface().TextExtent("Hi").Width, 12);
    EXPECT_EQ(Surface().TextExtent("").Width, 0);
}

// Right and bottom are exclusive, so {1, 2, 11, 12} fills 10 x 10. The full 32-bit range is cut to
// the whole 100 x 50 surface. A rectangle with right below left fills nothing.
TEST_F(TDXDrawTest, FillsAreClippedToTheSurface) {
    Start();
    struct TCase {
        TRect Rect;
        TDeviceRect Dst; // W 0: nothing reaches the device
    } Cases[] = {
        {TRect{1, 2, 11, 12}, {1, 2, 10, 10}},
        {TRect{-5, -5, 5, 5}, {0, 0, 5, 5}},
        {TRect{90, 40, 200, 200}, {90, 40, 10, 10}},
        {TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 100, 50}},
        {TRect{5, 5, 5, 9}, {}},      // empty
        {TRect{10, 10, 5, 15}, {}},   // upside down
        {TRect{100, 0, 120, 10}, {}}, // off the surface
    };
    for (const TCase& C : Cases) {
        Log.Clear();
        EXPECT_TRUE(Surface().FillRect(C.Rect, kBlue));
        const std::vector<TRecordedCall> Fills = Log.Named("FillRect");
        if (C.Dst.W == 0) {
            EXPECT_TRUE(Fills.empty()) << Show(Fills.front().Dst);
            continue;
        }
        ASSERT_EQ(Fills.size(), 1u);
        EXPECT_TRUE(Fills[0].Dst == C.Dst) << Show(Fills[0].Dst);
        EXPECT_EQ(Fills[0].Color, kBlue);
    }
}

// The panel is at (5, 6), so the control shows at (15, 26) on the form. The panel ends at x 65 and
// y 46, so the clip is 50 x 20 of the control's 100 x 50.
TEST_F(TDXDrawTest, FlipsAndPaintsPresentWhereTheControlShows) {
    auto* Panel = new TBox(&Form);
    Panel->SetParent(&Form);
    Panel->SetBounds(5, 6, 60, 40);
    Draw->SetParent(Panel);
    Start();

    Draw->Flip();
    std::vector<TRecordedCall> Presents = Log.Named("Present");
    ASSERT_EQ(Presents.size(), 1u);
    // The control's default options include waiting for the vertical blank.
    EXPECT_TRUE(Presents[0].Wait) << "doWaitVBlank is on";
    const TSurfacePlace Place = Presents[0].Place;
    EXPECT_TRUE(Place.Shown);
    EXPECT_TRUE(Place.Control == (TDeviceRect{15, 26, 100, 50})) << Show(Place.Control);
    // Clipped to the panel.
    EXPECT_TRUE(Place.Clip == (TDeviceRect{15, 26, 50, 20})) << Show(Place.Clip);

    Log.Clear();
    // Empty options turn the wait off for the next flip.
    Draw->SetOptions(TDXDrawOptions{});
    Draw->Flip();
    Presents = Log.Named("Present");
    ASSERT_EQ(Presents.size(), 1u);
    EXPECT_FALSE(Presents[0].Wait);

    Log.Clear();
    Panel->SetVisible(false);
    // Cleared again after hiding, so that only the flip's own calls are counted.
    Log.Clear();
    Draw->Flip();
    Presents = Log.Named("Present");
    ASSERT_EQ(Presents.size(), 1u);
    EXPECT_FALSE(Presents[0].Place.Shown) << "its panel is hidden";

    // Uncovering the window asks for it whole.
    Log.Clear();
    // An exposure notice marks the whole screen stale once.
    Form.Tell(TFormNotice::Exposed);
    EXPECT_EQ(Log.Named("MarkScreenStale").size(), 1u);
    // The control goes back onto the form before the panel is deleted, so it still has a parent
    // when the fixture ends.
    Draw->SetParent(&Form);
    delete Panel;
}

// The surface is lost on one flip; the next flip presents nothing. By the time CanDraw answers,
// the surface has been made again once, at the control's place, and the flip after that presents.
TEST_F(TDXDrawTest, LostContentsAreMadeAgainAtTheNextReadyTest) {
    Start();
    Log.LoseSurfaces = true;
    Draw->Flip();
    Log.LoseSurfaces = false;
    Log.Clear();
    // Lost: nothing presents until the surfaces are made again.
    Draw->Flip();
    EXPECT_TRUE(Log.Named("Present").empty());
    EXPECT_TRUE(Draw->CanDraw());
    const std::vector<TRecordedCall> Made = Log.Named("MakeSurface");
    ASSERT_EQ(Made.size(), 1u);
    EXPECT_TRUE(Made[0].Dst == (TDeviceRect{10, 20, 100, 50})) << Show(Made[0].Dst);
    Log.Clear();
    Draw->Flip();
    EXPECT_EQ(Log.Named("Present").size(), 1u);
}

TEST_F(TDXDrawTest, AResizedControlGetsASurfaceOfItsNewSize) {
    Start();
    // Resizing makes a new surface at once, at the new size.
    Draw->SetBounds(10, 20, 40, 30);
    const std::vector<TRecordedCall> Made = Log.Named("MakeSurface");
    ASSERT_EQ(Made.size(), 1u);
    EXPECT_TRUE(Made[0].Dst == (TDeviceRect{10, 20, 40, 30})) << Show(Made[0].Dst);
    EXPECT_EQ(Surface().GetWidth(), 40);
    // Draws are clipped to the new size.
    Log.Clear();
    // A 100 x 100 fill is cut to the new 40 x 30 surface.
    Surface().FillRect(TRect{0, 0, 100, 100}, kRed);
    ASSERT_EQ(Log.Named("FillRect").size(), 1u);
    EXPECT_TRUE(Log.Named("FillRect")[0].Dst == (TDeviceRect{0, 0, 40, 30}));
}

} // namespace
} // namespace mapgame
