// TDirectDrawSurface read back as pixels: rectangles filled (not on a
// picture's surface), and text: where it lights, its extent, clipping at
// the edges, and another font.
#include "PictureFixture.h"

#include <algorithm>
#include <climits>
#include <filesystem>

using namespace mapgame;

namespace {

// White in the 0x00BBGGRR form the drawing calls take; all three channels are equal, so either
// byte order gives the same colour.
constexpr TColor kWhite = 0xFFFFFF;

// The box of the pixels that differ from Ground; empty (Right 0) when none.
TRect LitBox(const TImage& Image, uint32_t Ground) {
    // The box starts inverted (Left at the width, Right at 0) so the first differing pixel sets
    // all four sides; when no pixel differs, Right stays 0, which callers test as nothing lit.
    TRect Box{Image.Width, Image.Height, 0, 0};
    for (int32_t Y = 0; Y < Image.Height; ++Y)
        for (int32_t X = 0; X < Image.Width; ++X)
            if (Image.At(X, Y) != Ground) {
                Box.Left = std::min(Box.Left, X);
                Box.Top = std::min(Box.Top, Y);
                // Right and Bottom are one past the last lit pixel, so a single lit pixel at (5,
                // 7) gives the box {5, 7, 6, 8}.
                Box.Right = std::max(Box.Right, X + 1);
                Box.Bottom = std::max(Box.Bottom, Y + 1);
            }
    return Box;
}

using TTextTest = TPicturesTest;

TEST_F(TTextTest, TextLightsPixelsOnlyInsideItsExtent) {
    Start();
    // Plain text, letters reaching below the line and a bar, accented letters in UTF-8, one wide
    // letter, and bytes that no UTF-8 text holds; each must measure above zero and light
    // something.
    const char* Texts[] = {"Hello, map", "jgyQ|", "Ünïcödé ÆØÅ €", "W", "\xff\xfe bad bytes"};
    for (const char* Text : Texts) {
        const TTextExtent Extent = Surface().TextExtent(Text);
        EXPECT_GT(Extent.Width, 0) << Text;
        EXPECT_GT(Extent.Height, 0) << Text;
        Surface().Fill(clBlack);
        EXPECT_TRUE(Surface().TextOut(30, 40, Text, 0x00FFFF)); // yellow as 0x00BBGGRR
        const TImage Read = ReadBack(Surface());
        // Every lit pixel must lie within the extent measured for the same text, placed at (30,
        // 40).
        const TRect Box = LitBox(Read, kBlack);
        // ASSERT ends the test here, since the bounds checks below are meaningless for an empty
        // box.
        ASSERT_GT(Box.Right, 0) << Text << ": nothing lit";
        EXPECT_GE(Box.Left, 30) << Text;
        EXPECT_GE(Box.Top, 40) << Text;
        EXPECT_LE(Box.Right, 30 + Extent.Width) << Text;
        EXPECT_LE(Box.Bottom, 40 + Extent.Height) << Text;
        // Yellow anti-aliased over black: never any blue.
        for (uint32_t P : Read.Pixels)
            ASSERT_EQ(Channel(P, 0), 0u) << Text << ": " << std::hex << P;
    }
}

TEST_F(TTextTest, DifferentStringsHaveDifferentExtents) {
    Start();
    const TTextExtent One = Surface().TextExtent("i");
    const TTextExtent Four = Surface().TextExtent("iiii");
    const TTextExtent Wide = Surface().TextExtent("WWWW");
    EXPECT_GT(Four.Width, One.Width);
    EXPECT_GT(Wide.Width, Four.Width);
    // The height does not depend on the letters: "i" and "WWWW" measure equally tall.
    EXPECT_EQ(One.Height, Wide.Height);
    // An empty string measures 0 wide.
    EXPECT_EQ(Surface().TextExtent("").Width, 0);
    // A picture's surface takes no text.
    TDirectDrawSurface* Picture = Item(0).GetPatternSurface();
    ASSERT_NE(Picture, nullptr);
    // On a picture's surface, TextOut answers false and TextExtent gives width 0.
    EXPECT_FALSE(Picture->TextOut(0, 0, "x", kWhite));
    EXPECT_EQ(Picture->TextExtent("x").Width, 0);
}

TEST_F(TTextTest, TextOverTheEdgesIsClipped) {
    Start();
    const std::string Text = "Edge of the map";
    const TTextExtent Extent = Surface().TextExtent(Text);
    struct TPlace {
        int32_t X, Y;
    };
    // Half over the top-left corner, half over the bottom-right one, and two places at opposite
    // ends of the 32-bit range, where the text lies wholly or mostly off the surface.
    for (TPlace P : {TPlace{-Extent.Width / 2, -Extent.Height / 2},
                     TPlace{kSurfaceW - Extent.Width / 2, kSurfaceH - Extent.Height / 2},
                     TPlace{INT32_MIN, INT32_MAX}, TPlace{INT32_MAX, INT32_MIN}}) {
        Surface().Fill(clBlack);
        Surface().TextOut(P.X, P.Y, Text, kWhite);
        const TRect Box = LitBox(ReadBack(Surface()), kBlack);
        // Text placed far off the surface may light nothing; then there is no box to check.
        if (Box.Right == 0) continue;
        // Compared in 64 bits: with P.X at INT32_MAX, P.X + Extent.Width passes the 32-bit range.
        EXPECT_GE(int64_t{Box.Left}, std::max<int64_t>(0, P.X)) << P.X;
        EXPECT_LE(int64_t{Box.Right}, int64_t{P.X} + Extent.Width) << P.X;
    }
}

// The ground is filled before each draw, so anti-aliased edges never land on the previous frame's
// text; all three frames must match the first pixel for pixel.
TEST_F(TTextTest, AStatusLineRedrawnEachFrameGivesTheSameFrame) {
    Start();
    TImage First;
    for (int Frame = 0; Frame < 3; ++Frame) {
        Surface().Fill(0x404040);
        Surface().TextOut(4, 4, "Frame status: 17 x 11 cells, 8 sprites", kWhite);
        TImage Read = ReadBack(Surface());
        if (Frame == 0)
            First = Read;
        else
            EXPECT_EQ(DifferingPixels(Read, First), 0u) << "frame " << Frame;
    }
}

TEST_F(TTextTest, AnotherFontBySizeAndFile) {
    Start();
    const TTextExtent Default = Surface().TextExtent("Status");
    // An empty file name with size 28 must give text both taller and wider than the default size.
    Map->SetFont("", 28);
    const TTextExtent Large = Surface().TextExtent("Status");
    EXPECT_GT(Large.Height, Default.Height);
    EXPECT_GT(Large.Width, Default.Width);
    const std::string Mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // The font file is used only where it is installed; elsewhere the test rests on the size check
    // above.
    if (std::filesystem::exists(Mono)) {
        Map->SetFont(Mono, 14);
        // A monospaced font: every character as wide as the others.
        EXPECT_NEAR(Surface().TextExtent("iiii").Width, Surface().TextExtent("WWWW").Width, 2);
        Surface().Fill(clBlack);
        Surface().TextOut(0, 0, "mono", kWhite);
        EXPECT_GT(LitBox(ReadBack(Surface()), kBlack).Right, 0);
    }
}

TEST_F(TTextTest, AWidthPastTheIntegerRangeSaturates) {
    Start();
    Map->SetFont("", 1000);
    // With each W wider than 976 pixels at size 1000, 2,200,000 of them come to more than 2^31 =
    // 2,147,483,648 pixels; the width must stop at INT32_MAX and not wrap to a negative value.
    const std::string Long(2200000, 'W'); // more than 2^31 pixels wide
    const TTextExtent Extent = Surface().TextExtent(Long);
    EXPECT_EQ(Extent.Width, INT32_MAX);
    EXPECT_GT(Extent.Height, 0);
    const TTextExtent One = Surface().TextExtent("W");
    EXPECT_GT(One.Width, 900); // each W is wider than 976 pixels
    Surface().Fill(clBlack);
    // Text wider than the 32-bit range still draws, and its start lights pixels on the surface.
    EXPECT_TRUE(Surface().TextOut(0, 0, Long, kWhite));
    EXPECT_GT(LitBox(ReadBack(Surface()), kBlack).Right, 0);
}

// --- Fills -------------------------------------------------------------------

// A rectangle filled on an image the way the drawing surface should.
void FillExpected(TImage& Image, int64_t Left, int64_t Top, int64_t Right, int64_t Bottom,
                  uint32_t Color) {
    // Bounds are clamped to the image in 64 bits, so rectangles at INT32_MIN or INT32_MAX need no
    // overflow care; an empty or inverted rectangle (Left >= Right or Top >= Bottom) runs a loop
    // zero times and leaves the image as it is.
    for (int64_t Y = std::max<int64_t>(Top, 0); Y < std::min<int64_t>(Bottom, Image.Height); ++Y)
        for (int64_t X = std::max<int64_t>(Left, 0); X < std::min<int64_t>(Right, Image.Width); ++X)
            Image.At(static_cast<int32_t>(X), static_cast<int32_t>(Y)) = Color;
}

// A form of the test's own with a 536 x 348 drawing control, started.
class TSurfaceFillTest : public testing::Test, protected TPlainFormRig {
protected:
    TSurfaceFillTest() : TPlainFormRig(600, 400) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        Draw = new TDXDraw(Form);
        Draw->SetParent(Form);
        Draw->SetBounds(0, 0, 536, 348);
        Show();
        // Show must have started the drawing control, otherwise GetSurface below has nothing to
        // fill.
        ASSERT_TRUE(Draw->GetInitialized());
        ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    }
    void TearDown() override { ClearFaults(); }

    TDXDraw* Draw = nullptr;
};

TEST_F(TSurfaceFillTest, FillsTheRectangleClippedToTheSurface) {
    struct TCase {
        const char* Name;
        TRect Rect;
    };
    // Cases lie inside, across the edges, wholly outside, empty, inverted, and at the ends of
    // int32_t; FillRect must answer true for every one of them, even when no pixel changes.
    const TCase Cases[] = {
        {"inside", {10, 20, 42, 52}},
        {"one pixel", {535, 347, 536, 348}},
        {"over the left and top edges", {-8, -8, 8, 8}},
        {"over the right and bottom edges", {520, 330, 600, 400}},
        {"larger than the surface", {-100, -100, 1000, 1000}},
        {"beyond the right edge", {536, 0, 600, 10}},
        {"beyond the bottom edge", {0, 348, 10, 400}},
        {"left of the surface", {-20, 0, 0, 10}},
        {"empty", {10, 10, 10, 20}},
        {"inverted", {50, 50, 10, 10}},
        {"the widest", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
        {"inverted across the range", {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
    };
    ASSERT_NE(Draw->GetSurface(), nullptr);
    TDirectDrawSurface& Surface = *Draw->GetSurface();
    for (const TCase& C : Cases) {
        Surface.Fill(clBlack);
        EXPECT_TRUE(Surface.FillRect(C.Rect, 0x00FF00)) << C.Name; // green as 0x00BBGGRR
        // A second, smaller fill over the first in another colour.
        EXPECT_TRUE(Surface.FillRect({0, 0, 4, 2}, 0x0000FF)) << C.Name; // red
        TImage Expected = SolidImage(536, 348, kBlack);
        // Expected is built with the same clipping: "empty", "inverted" and the off-surface cases
        // fill nothing, while "the widest" fills all 536 x 348 pixels.
        FillExpected(Expected, C.Rect.Left, C.Rect.Top, C.Rect.Right, C.Rect.Bottom, 0xFF00FF00u);
        // The red rectangle is filled last, so it covers any green laid over (0, 0) to (4, 2).
        FillExpected(Expected, 0, 0, 4, 2, 0xFFFF0000u);
        EXPECT_EQ(DifferingPixels(ReadBack(Surface), Expected), 0u) << C.Name;
    }
}

// A form of the test's own with a 536 x 348 drawing control and a list of
// the six pictures under assets/ drawn on it (opaque, each one pattern),
// started.
class TPictureFillTest : public testing::Test, protected TPlainFormRig {
protected:
    TPictureFillTest() : TPlainFormRig(600, 400) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        Draw = new TDXDraw(Form);
        Draw->SetParent(Form);
        Draw->SetBounds(0, 0, 536, 348);
        List = new TDXImageList(Form);
        for (int32_t Index = 0; Index < 6; ++Index) {
            TPictureCollectionItem& Item = List->Items().Add();
            Item.SkipWidth = Item.SkipHeight = 32;
            Item.Transparent = false;
            std::string Bytes = ReadAsset(Index);
            // An ASSERT inside SetUp ends SetUp at the first asset that reads empty, and the index
            // of that asset is printed.
            ASSERT_FALSE(Bytes.empty()) << Index;
            Item.Picture.LoadFromMemory(Bytes.data(), Bytes.size());
        }
        // The list is tied to the drawing control before Show, and the test below expects a
        // picture's pattern surface to exist once the control has started.
        List->SetDXDraw(Draw);
        Show();
        ASSERT_TRUE(Draw->GetInitialized());
        ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    }
    void TearDown() override { ClearFaults(); }

    TDXDraw* Draw = nullptr;
    TDXImageList* List = nullptr;
};

TEST_F(TPictureFillTest, APictureSurfaceIsNotFilled) {
    TDirectDrawSurface* Picture = List->Items()[1].GetPatternSurface();
    ASSERT_NE(Picture, nullptr);
    // A fill on a picture's surface answers false; the draw below then shows that the picture's
    // pixels were left untouched.
    EXPECT_FALSE(Picture->FillRect({0, 0, 4, 4}, 0xFFFFFF));
    // The picture draws as before.
    TDirectDrawSurface& Surface = *Draw->GetSurface();
    Surface.Fill(clBlack);
    List->Items()[1].Draw(&Surface, 0, 0, 0);
    TImage Expected = SolidImage(536, 348, kBlack);
    // mapgame:: is needed here because the local pointer named Picture hides the helper that gives
    // asset 1's expected pixels.
    Paste(Expected, mapgame::Picture(1), 0, 0);
    EXPECT_EQ(DifferingPixels(ReadBack(Surface), Expected), 0u);
}

} // namespace
