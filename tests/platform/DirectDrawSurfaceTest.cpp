// Text on the drawing surface, read back as pixels: where it lights, its
// extent, clipping at the edges, and another font.
#include "PictureFixture.h"

#include <algorithm>
#include <climits>
#include <filesystem>

using namespace mapgame;

namespace {

constexpr TColor kWhite = 0xFFFFFF;

// The box of the pixels that differ from Ground; empty (Right 0) when none.
TRect LitBox(const TImage& Image, uint32_t Ground) {
    TRect Box{Image.Width, Image.Height, 0, 0};
    for (int32_t Y = 0; Y < Image.Height; ++Y)
        for (int32_t X = 0; X < Image.Width; ++X)
            if (Image.At(X, Y) != Ground) {
                Box.Left = std::min(Box.Left, X);
                Box.Top = std::min(Box.Top, Y);
                Box.Right = std::max(Box.Right, X + 1);
                Box.Bottom = std::max(Box.Bottom, Y + 1);
            }
    return Box;
}

using TTextTest = TPicturesTest;

TEST_F(TTextTest, TextLightsPixelsOnlyInsideItsExtent) {
    Start();
    const char* Texts[] = {"Hello, map", "jgyQ|", "Ünïcödé ÆØÅ €", "W", "\xff\xfe bad bytes"};
    for (const char* Text : Texts) {
        const TTextExtent Extent = Surface().TextExtent(Text);
        EXPECT_GT(Extent.Width, 0) << Text;
        EXPECT_GT(Extent.Height, 0) << Text;
        Surface().Fill(clBlack);
        EXPECT_TRUE(Surface().TextOut(30, 40, Text, 0x00FFFF)); // yellow as 0x00BBGGRR
        const TImage Read = ReadBack(Surface());
        const TRect Box = LitBox(Read, kBlack);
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
    EXPECT_EQ(One.Height, Wide.Height);
    EXPECT_EQ(Surface().TextExtent("").Width, 0);
    // A picture's surface takes no text.
    TDirectDrawSurface* Picture = Item(0).GetPatternSurface();
    ASSERT_NE(Picture, nullptr);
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
    for (TPlace P : {TPlace{-Extent.Width / 2, -Extent.Height / 2},
                     TPlace{kSurfaceW - Extent.Width / 2, kSurfaceH - Extent.Height / 2},
                     TPlace{INT32_MIN, INT32_MAX}, TPlace{INT32_MAX, INT32_MIN}}) {
        Surface().Fill(clBlack);
        Surface().TextOut(P.X, P.Y, Text, kWhite);
        const TRect Box = LitBox(ReadBack(Surface()), kBlack);
        if (Box.Right == 0) continue;
        EXPECT_GE(int64_t{Box.Left}, std::max<int64_t>(0, P.X)) << P.X;
        EXPECT_LE(int64_t{Box.Right}, int64_t{P.X} + Extent.Width) << P.X;
    }
}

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
    Map->SetFont("", 28);
    const TTextExtent Large = Surface().TextExtent("Status");
    EXPECT_GT(Large.Height, Default.Height);
    EXPECT_GT(Large.Width, Default.Width);
    const std::string Mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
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
    const std::string Long(2200000, 'W'); // more than 2^31 pixels wide
    const TTextExtent Extent = Surface().TextExtent(Long);
    EXPECT_EQ(Extent.Width, INT32_MAX);
    EXPECT_GT(Extent.Height, 0);
    const TTextExtent One = Surface().TextExtent("W");
    EXPECT_GT(One.Width, 900); // each W is wider than 976 pixels
    Surface().Fill(clBlack);
    EXPECT_TRUE(Surface().TextOut(0, 0, Long, kWhite));
    EXPECT_GT(LitBox(ReadBack(Surface()), kBlack).Right, 0);
}

} // namespace
