// The drawing system of a map on a form: its start and its failures, the
// drawing surface, the picture list and lost surfaces, read back as pixels.
#include "MapFormFixture.h"

#include <mapgame/controls/DXDraws.h>
#include <mapgame/platform/DXImageList.h>

#include "DXDrawAccess.h"

#include <algorithm>
#include <climits>
#include <functional>

using namespace mapgame;

namespace {

// True for the blank surface a drawing control gives while it has none of
// its own (no drawing system): 0 x 0, drawing nothing.
bool IsBlank(const TDirectDrawSurface* Surface) {
    // A null pointer gives false here, so a missing surface is never taken for the blank one.
    return Surface && Surface->GetWidth() == 0 && Surface->GetHeight() == 0;
}

using TDrawingTest = TMapFormTest;

// After Start the map's surface matches its 536 x 348 size, holds only black pixels, and the map
// reports it can draw.
TEST_F(TDrawingTest, SurfaceStartsBlackAtTheControlSize) {
    Start();
    EXPECT_EQ(Map->GetWidth(), 536);
    EXPECT_EQ(Map->GetHeight(), 348);
    TImage Surface = ReadBack(*Map->GetSurface());
    EXPECT_EQ(Surface.Width, 536);
    EXPECT_EQ(Surface.Height, 348);
    EXPECT_TRUE(AllPixels(Surface, kBlack));
    EXPECT_TRUE(Map->CanDraw());
}

// Item 2 is drawn at 64, 32, and the whole surface is compared with a black image that has the
// picture pasted at the same place.
TEST_F(TDrawingTest, DrawItemCopiesThePictureOpaqueAndLeavesTheCellBlack) {
    Start();
    const TImage& Clipboard = Picture(2);
    // These checks guard the test itself: a 16 x 16 picture fills only the top-left quarter of a
    // 32 x 32 cell, and without magenta pixels the opacity check below would prove nothing.
    ASSERT_EQ(Clipboard.Width, 16);
    ASSERT_EQ(Clipboard.Height, 16);
    ASSERT_GT(std::count(Clipboard.Pixels.begin(), Clipboard.Pixels.end(), kMagenta), 0)
        << "the picture has no magenta background";

    DrawItem(64, 32, 2);

    TImage Expected = SolidImage(536, 348, kBlack);
    Paste(Expected, Clipboard, 64, 32);
    TImage Surface = ReadBack(*Map->GetSurface());
    // Zero differing pixels means an exact match over the whole surface, not just inside the cell.
    EXPECT_EQ(DifferingPixels(Surface, Expected), 0u);
    // Magenta stays magenta: the copy is opaque.
    EXPECT_EQ(Surface.At(64, 32), Clipboard.At(0, 0));
    // The other three quarters of the 32 x 32 cell are untouched.
    for (int32_t Y = 32; Y < 64; ++Y)
        for (int32_t X = 64; X < 96; ++X)
            if (X >= 80 || Y >= 48) {
                // Only 64..79 by 32..47 holds the picture. A pixel with X >= 80 or Y >= 48 lies in
                // the rest of the cell, and ASSERT stops the loops at the first wrong pixel.
                ASSERT_EQ(Surface.At(X, Y), kBlack) << X << ", " << Y;
            }
}

// The item's settings are changed before Start, so they are in place when the drawing system
// starts.
TEST_F(TDrawingTest, TransparentPictureLeavesItsKeyColourOut) {
    // The same picture as a transparent item keyed on its magenta ground,
    // drawn twice over white: the ground shows white, and drawing the same
    // frame again changes nothing.
    TPictureCollectionItem& Item = Images->Items().GetItem(2);
    Item.Transparent = true;
    Item.TransparentColor = 0xFF00FF; // magenta as 0x00BBGGRR
    Start();
    TDirectDrawSurface& Surface = *Map->GetSurface();
    // The expected white is written with all four bytes set, while the fill below takes the colour
    // without its top byte.
    TImage Expected = SolidImage(536, 348, 0xFFFFFFFFu);
    const TImage& Clipboard = Picture(2);
    for (int32_t Y = 0; Y < 16; ++Y)
        for (int32_t X = 0; X < 16; ++X)
            if (Clipboard.At(X, Y) != kMagenta) Expected.At(10 + X, 20 + Y) = Clipboard.At(X, Y);
    for (int Pass = 0; Pass < 2; ++Pass) {
        Surface.Fill(0xFFFFFF);
        // The item is drawn straight through its own Draw rather than through DrawItem.
        Item.Draw(&Surface, 10, 20, 0);
        EXPECT_EQ(DifferingPixels(ReadBack(Surface), Expected), 0u) << "pass " << Pass;
    }
}

// The picture is 16 wide. At 528, 340 half of it hangs past the right and bottom edges, and at -8,
// -8 half lies above and left. The cases at 536, 0, at 0, 348 and at -16, 0 lie wholly outside, so
// Paste has to clip the same way for the expected image to match.
TEST_F(TDrawingTest, DrawItemIsClippedToTheSurface) {
    Start();
    struct TCase {
        int32_t X, Y;
    };
    for (TCase C : {TCase{528, 340}, TCase{-8, -8}, TCase{536, 0}, TCase{0, 348}, TCase{-16, 0}}) {
        // The fill clears each case's draw so it cannot show up in the next case's comparison.
        Map->GetSurface()->Fill(clBlack);
        DrawItem(C.X, C.Y, 1);
        TImage Expected = SolidImage(536, 348, kBlack);
        Paste(Expected, Picture(1), C.X, C.Y);
        EXPECT_EQ(DifferingPixels(ReadBack(*Map->GetSurface()), Expected), 0u)
            << "at " << C.X << ", " << C.Y;
    }
}

TEST_F(TDrawingTest, PaintShowsEveryVisibleCellsPicture) {
    Start();
    FillMapWithPattern();
    // One paint pass draws the picture of each visible cell at the map's origin.
    Map->Paint();
    EXPECT_EQ(DifferingPixels(ReadBack(*Map->GetSurface()), ExpectedFrameAtOrigin()), 0u);
}

TEST_F(TDrawingTest, NothingHappensBeforeTheStart) {
    // Draw counting starts here, before any start, so every draw the calls below report is
    // counted.
    CountDraws();
    EXPECT_TRUE(IsBlank(Map->GetSurface()));
    EXPECT_FALSE(Map->GetInitialized());
    EXPECT_NO_THROW(DrawItem(64, 32, 2));
    EXPECT_NO_THROW(Map->Repaint());
    // Repaint reports no draws at all, while the Paint below reports one for each cell.
    EXPECT_EQ(Draws, 0) << "a repaint without a window painted";
    EXPECT_NO_THROW(Map->Flip());
    EXPECT_NO_THROW(Map->Present());
    EXPECT_NO_THROW(Map->SetOffsetX(3));
    EXPECT_FALSE(Map->CanDraw());
    EXPECT_NO_THROW(Map->Paint());
    // The pass reports its cells whatever the drawing system's state; they
    // draw nothing.
    EXPECT_EQ(Draws, 18 * 12) << "a paint pass before the start did not report its cells";
    EXPECT_TRUE(IsBlank(Map->GetSurface()));
    // None of these calls before the start left a report behind.
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TDrawingTest, ResizeRecreatesABlackSurfaceOfTheNewSize) {
    Start();
    struct TCase {
        int32_t Width, Height, SurfaceWidth, SurfaceHeight;
    };
    // A zero width or height gives a surface of 1 in that direction: 0 x 0 becomes 1 x 1 and 0 x
    // 40 becomes 1 x 40. The last case restores the first size, so the final check can use a 536 x
    // 348 image.
    for (TCase C : {TCase{300, 200, 300, 200}, TCase{640, 480, 640, 480}, TCase{0, 0, 1, 1},
                    TCase{0, 40, 1, 40}, TCase{536, 348, 536, 348}}) {
        // The draw before each resize means the black check only passes if the surface was really
        // made anew.
        DrawItem(0, 0, 2);
        // The map takes the form's new size, as the surface sizes checked below show.
        Form->SetBounds(Form->GetLeft(), Form->GetTop(), C.Width, C.Height);
        ASSERT_NE(Map->GetSurface(), nullptr);
        TImage Surface = ReadBack(*Map->GetSurface());
        EXPECT_EQ(Surface.Width, C.SurfaceWidth) << C.Width << " x " << C.Height;
        EXPECT_EQ(Surface.Height, C.SurfaceHeight) << C.Width << " x " << C.Height;
        EXPECT_TRUE(AllPixels(Surface, kBlack)) << C.Width << " x " << C.Height;
    }
    // The recreated surface is drawn on as before.
    DrawItem(64, 32, 2);
    TImage Expected = SolidImage(536, 348, kBlack);
    Paste(Expected, Picture(2), 64, 32);
    EXPECT_EQ(DifferingPixels(ReadBack(*Map->GetSurface()), Expected), 0u);
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TDrawingTest, PictureIndexOutsideTheListRaises) {
    Start();
    // There are six pictures, 0 to 5, so 6 is the first index past the end. The message carries
    // the index as given, INT32_MIN included.
    for (int32_t Item : {6, -1, 1000, INT32_MIN}) {
        try {
            DrawItem(0, 0, Item);
            ADD_FAILURE() << "no error for item " << Item;
        } catch (const EListError& E) {
            EXPECT_EQ(std::string(E.what()), Format("List index out of bounds (%d)", Item));
        }
    }
    // A failing index draws nothing before raising.
    EXPECT_TRUE(AllPixels(ReadBack(*Map->GetSurface()), kBlack));
}

// --- The window's output ------------------------------------------------------

TEST_F(TDrawingTest, TheWindowShowsWhatTheSurfaceHoldsFrameAfterFrame) {
    // Frames drawn at the places of the last one, frames that leave earlier
    // draws showing, and a fill that clears them: the window shows the
    // surface's contents each time, and the surface keeps what earlier
    // passes drew.
    Start();
    FillMapWithPattern();
    TImage Frame = ExpectedFrameAtOrigin();
    // Expected is captured by reference. Each step's Expect brings it up to date with what the
    // window should show after that step's Draw.
    TImage Expected = Frame;
    struct TStep {
        const char* Name;
        std::function<void()> Draw;
        std::function<void()> Expect;
    } Steps[] = {
        {"a frame", [&] { Map->Paint(); }, [] {}},
        {"the same frame", [&] { Map->Paint(); }, [] {}},
        {"a picture off the cells' places", [&] { DrawItem(8, 8, 2); },
         [&] { Paste(Expected, Picture(2), 8, 8); }},
        {"a frame over it", [&] { Map->Paint(); },
         [&] {
             // The cells are pasted over the earlier picture at 8, 8 instead of resetting to
             // Frame, so the parts of that picture the 16 x 16 cell pictures leave uncovered stay
             // expected.
             for (int32_t Y = 0; Y < Expected.Height; Y += 32)
                 for (int32_t X = 0; X < Expected.Width; X += 32)
                     Paste(Expected, Picture(Map->GetItem(X / 32, Y / 32)), X, Y);
         }},
        {"a fill and a frame",
         [&] {
             // The fill wipes the stray picture, so after this paint the expected image is the
             // plain frame again.
             Map->GetSurface()->Fill(clBlack);
             Map->Paint();
         },
         [&] { Expected = Frame; }},
        {"another frame", [&] { Map->Paint(); }, [] {}},
    };
    for (const TStep& Step : Steps) {
        Step.Draw();
        Step.Expect();
        // Present comes before each window read, so the window shows the step just drawn.
        Map->Present();
        EXPECT_EQ(DifferingPixels(WindowPixels(*Form, *Map), Expected), 0u) << Step.Name;
    }
    EXPECT_EQ(DifferingPixels(ReadBack(*Map->GetSurface()), Expected), 0u);
    // A paint and present after the read-back must still give the same window, so reading the
    // surface back does not disturb later output.
    Map->Paint();
    Map->Present();
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form, *Map), Expected), 0u) << "after a read";
    EXPECT_TRUE(Reports.empty());
}

TEST_F(TDrawingTest, PictureSurfacesKeptPastTheStopDrawNothingAndGoSafely) {
    Start();
    const TPicture& Picture = Images->Items().GetItem(2).Picture;
    const TSheetPicture Sheet{
        Picture.GetPixels().data(), Picture.GetWidth(), Picture.GetHeight(), false, clBlack, false};
    // One picture surface is made from a sheet over item 2's pixels, and it outlives the Finalize
    // and Initialize below.
    std::vector<std::unique_ptr<TDirectDrawSurface>> Kept =
        priv::TDXDrawAccess::MakePictureSurfaces(*Map, {Sheet});
    ASSERT_EQ(Kept.size(), 1u);
    EXPECT_EQ(Kept[0]->GetWidth(), 16);
    Map->Finalize();
    Map->Initialize();
    TDirectDrawSurface& Surface = *Map->GetSurface();
    // Drawing from a surface made by the stopped renderer returns false and leaves the new surface
    // black.
    EXPECT_FALSE(Surface.Draw(0, 0, *Kept[0], TRect{0, 0, 16, 16}, false));
    EXPECT_TRUE(AllPixels(ReadBack(Surface), kBlack));
    Kept.clear(); // after the renderer that made it
    EXPECT_TRUE(AllPixels(ReadBack(Surface), kBlack));
    EXPECT_TRUE(Reports.empty());
}

// --- Start failures ----------------------------------------------------------

struct TStartFailure {
    // The fault injected for the case.
    TFault Fault;
    // The error text the start must raise for that fault.
    const char* Message;
};

class TStartFailureTest : public TMapFormTest, public testing::WithParamInterface<TStartFailure> {};

TEST_P(TStartFailureTest, RaisesItsMessageAndLeavesNothingStarted) {
    SetFault(GetParam().Fault, true);
    try {
        // Showing the form starts the drawing system, and the injected fault makes that start
        // fail.
        Form->Show();
        ADD_FAILURE() << "the start did not fail";
    } catch (const EDirectDrawError& E) {
        EXPECT_EQ(std::string(E.what()), GetParam().Message);
        // The reason the error box shows under the message.
        EXPECT_EQ(E.Detail(), "SDL: failure injected by a test");
    }
    EXPECT_TRUE(IsBlank(Map->GetSurface()));
    EXPECT_FALSE(Map->GetInitialized());
    // None of the six pictures keeps a pattern surface after the failed start.
    for (int32_t I = 0; I < 6; ++I)
        EXPECT_EQ(Images->Items()[I].GetPatternSurface(), nullptr) << "picture " << I;

    // Later draws, presents and paint passes do nothing, even once the cause is gone.
    ClearFaults();
    // With the faults cleared, only the MessageBox fault stays set while the later calls run.
    SetFault(TFault::MessageBox, true);
    CountDraws();
    EXPECT_FALSE(Map->CanDraw());
    EXPECT_NO_THROW(Map->Flip());
    EXPECT_NO_THROW(Map->Present());
    EXPECT_NO_THROW(DrawItem(64, 32, 2));
    EXPECT_NO_THROW(Map->Paint());
    // The paint pass still reports all 216 cells, but the surface stays blank.
    EXPECT_EQ(Draws, 18 * 12) << "the pass after a failed start did not report its cells";
    EXPECT_TRUE(IsBlank(Map->GetSurface()));
}

std::string FaultName(const testing::TestParamInfo<TStartFailure>& Info) {
    static const char* const Names[] = {"VideoInit", "Screen",         "Offscreen",     "Output",
                                        "Clip",      "DrawingSurface", "PictureSurface"};
    // The name is looked up by the fault's numeric value, so each name must sit at its fault's
    // position in TFault.
    return Names[static_cast<int>(Info.param.Fault)];
}

INSTANTIATE_TEST_SUITE_P(
    EachCause, TStartFailureTest,
    testing::Values(TStartFailure{TFault::VideoInit, "DDraw.dll not loaded"},
                    TStartFailure{TFault::Screen, "DirectDraw cannot be initialized"},
                    TStartFailure{TFault::Offscreen, "Necessary since DirectX 6"},
                    TStartFailure{TFault::Output, "Primary Surface cannot be made"},
                    TStartFailure{TFault::Clip, "Clipper cannot be made"},
                    TStartFailure{TFault::DrawingSurface, "Surface cannot be made"},
                    TStartFailure{TFault::PictureSurface, "Surface cannot be made"}),
    FaultName);

TEST_F(TDrawingTest, WithTwoStepsFailingTheEarlierStepIsReported) {
    // The start takes its steps in order: the screen surface, the clipper,
    // the drawing surface, the picture surfaces.
    struct TCase {
        TFault First, Second;
        const char* Message;
    };
    for (TCase C : {TCase{TFault::Clip, TFault::DrawingSurface, "Clipper cannot be made"},
                    TCase{TFault::Output, TFault::Clip, "Primary Surface cannot be made"},
                    TCase{TFault::DrawingSurface, TFault::PictureSurface, "Surface cannot be made"},
                    TCase{TFault::VideoInit, TFault::Screen, "DDraw.dll not loaded"}}) {
        // Faults are cleared between cases, so each case runs with only its own pair set.
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        SetFault(C.First, true);
        SetFault(C.Second, true);
        try {
            // Initialize is called straight rather than through Show, and each case repeats it on
            // the same map.
            Map->Initialize();
            ADD_FAILURE() << "the start did not fail: " << C.Message;
        } catch (const EDirectDrawError& E) {
            EXPECT_EQ(std::string(E.what()), C.Message);
        }
        EXPECT_TRUE(IsBlank(Map->GetSurface())) << C.Message;
        EXPECT_FALSE(Map->GetInitialized()) << C.Message;
    }
}

// No fixture is used: one control has no owner, and the other is owned by a form without being
// placed on it. Both must fail with the same error.
TEST(TDrawingControlTest, NotOnAFormRaisesFormNotFound) {
    ClearFaults();
    TApplication App;
    TForm* Form = App.CreateForm<TForm>();
    TDXDraw Alone(nullptr);
    auto* OwnedOnly = new TDXDraw(Form); // owned by the form, but not on it
    for (TDXDraw* Draw : {&Alone, OwnedOnly}) {
        try {
            Draw->Initialize();
            ADD_FAILURE() << "the start did not fail";
        } catch (const EDirectDrawError& E) {
            EXPECT_EQ(std::string(E.what()), "Form not found");
        }
        EXPECT_TRUE(IsBlank(Draw->GetSurface()));
        EXPECT_FALSE(Draw->GetInitialized());
        EXPECT_FALSE(Draw->CanDraw());
        EXPECT_NO_THROW(Draw->Flip());
        EXPECT_NO_THROW(Draw->Present());
    }
}

// --- Lost surfaces ------------------------------------------------------------

class TLostSurfacesTest : public TMapFormTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(TLostSurfacesTest, NextSurfaceReadyTestRestoresThem) {
    Start();
    FillMapWithPattern();
    int32_t Restores = 0;
    // Each call to the restore handler is counted, so the test can tell when the restore runs and
    // how often.
    Map->OnRestoreSurface = [&](TComponent*) { ++Restores; };
    // The draw before the loss lets the black check below show that the surface was rebuilt.
    DrawItem(64, 32, 2);

    SDL_Event Event{};
    Event.type = GetParam();
    ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
    HandleWaitingEvents();
    // Handling the reset event alone restores nothing. The restore waits for the surface-ready
    // test.
    EXPECT_EQ(Restores, 0) << "restored before the surface-ready test";

    // This CanDraw call is the one that runs the restore.
    ASSERT_TRUE(Map->CanDraw());
    EXPECT_EQ(Restores, 1);
    TImage Surface = ReadBack(*Map->GetSurface());
    EXPECT_EQ(Surface.Width, 536);
    EXPECT_EQ(Surface.Height, 348);
    EXPECT_TRUE(AllPixels(Surface, kBlack));
    for (int32_t I = 0; I < 6; ++I) {
        EXPECT_NE(Images->Items()[I].GetPatternSurface(), nullptr) << "picture " << I;
        // Each rebuilt picture gets a pattern surface again and keeps the image list as its owner.
        EXPECT_EQ(Images->Items()[I].GetOwner(), Images) << "picture " << I;
    }

    // The rebuilt pictures draw correctly, and the restore happened once.
    Map->Paint();
    EXPECT_EQ(DifferingPixels(ReadBack(*Map->GetSurface()), ExpectedFrameAtOrigin()), 0u);
    EXPECT_TRUE(Map->CanDraw());
    EXPECT_EQ(Restores, 1);
    EXPECT_TRUE(Reports.empty());
}

std::string ResetName(const testing::TestParamInfo<uint32_t>& Info) {
    // Any value other than the targets reset is named DeviceReset.
    return Info.param == SDL_RENDER_TARGETS_RESET ? "TargetsReset" : "DeviceReset";
}

INSTANTIATE_TEST_SUITE_P(ResetEvents, TLostSurfacesTest,
                         testing::Values(static_cast<uint32_t>(SDL_RENDER_TARGETS_RESET),
                                         static_cast<uint32_t>(SDL_RENDER_DEVICE_RESET)),
                         ResetName);

using TFailedRestoreTest = TMapFormTest;

TEST_F(TFailedRestoreTest, IsTriedAgainByTheNextSurfaceReadyTest) {
    Start();
    FillMapWithPattern();
    SDL_Event Event{};
    Event.type = SDL_RENDER_TARGETS_RESET;
    ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
    HandleWaitingEvents();
    // While either fault is set, each surface-ready test fails without raising. The fault is then
    // cleared, so the next test can try again.
    for (TFault Fault : {TFault::DrawingSurface, TFault::PictureSurface}) {
        SetFault(Fault, true);
        EXPECT_FALSE(Map->CanDraw());
        EXPECT_NO_THROW(Map->Flip());
        SetFault(Fault, false);
    }
    // With no fault left, this test restores the surfaces. The frame drawn next matches, and
    // nothing was reported.
    ASSERT_TRUE(Map->CanDraw());
    Map->Paint();
    EXPECT_EQ(DifferingPixels(ReadBack(*Map->GetSurface()), ExpectedFrameAtOrigin()), 0u);
    EXPECT_TRUE(Reports.empty());
}

} // namespace
