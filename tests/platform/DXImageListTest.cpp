// The picture list's items drawn on the map's surface, read back as pixels:
// alpha blending, the colour key, pictures from pixels, and flipped and
// turned draws.
#include "PictureFixture.h"

using namespace mapgame;

namespace {

constexpr uint32_t kBlendTolerance = 3;

// A picture with distinct pixels: every orientation of it differs.
TImage Asymmetric() {
    return MakeImage(
        3, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu});
}


// --- Formats and alpha -----------------------------------------------------

TEST_F(TPicturesTest, AHalfTransparentPngBlendsOverTheFill) {
    // Left to right: opaque red, half-transparent red, fully transparent.
    const TImage Png = MakeImage(3, 1, {0xFFFF0000u, 0x80FF0000u, 0x00FF0000u});
    TPictureCollectionItem& Added = Images->Items().Add();
    Added.Picture.LoadFromFile(WritePng(Folder, "half.png", Png));
    EXPECT_TRUE(Added.Picture.HasAlpha());
    Added.Transparent = false; // alpha blends whatever the key says
    const int32_t Index = Images->Items().GetCount() - 1;
    Start();

    // Over white: red, pink (half of each), white. The same frame twice
    // gives the same pixels.
    for (int Pass = 0; Pass < 2; ++Pass) {
        Surface().Fill(0xFFFFFF);
        Item(Index).Draw(&Surface(), 100, 50, 0);
        TImage Read = ReadBack(Surface());
        EXPECT_EQ(Read.At(100, 50), 0xFFFF0000u) << "pass " << Pass;
        EXPECT_TRUE(Near(Read.At(101, 50), 0xFFFF7F7Fu, kBlendTolerance))
            << std::hex << Read.At(101, 50);
        EXPECT_EQ(Read.At(102, 50), 0xFFFFFFFFu) << "pass " << Pass;
        EXPECT_EQ(Read.At(103, 50), 0xFFFFFFFFu) << "pass " << Pass;
    }
    // Drawn again without a fill, it blends over itself: each draw halves
    // what is left of the white.
    const uint32_t Left[] = {0x3F, 0x1F};
    for (uint32_t Expected : Left) {
        Item(Index).Draw(&Surface(), 100, 50, 0);
        const uint32_t P = ReadBack(Surface()).At(101, 50);
        EXPECT_NEAR(static_cast<int>(Channel(P, 16)), 0xFF, 2 * kBlendTolerance);
        EXPECT_NEAR(static_cast<int>(Channel(P, 8)), static_cast<int>(Expected),
                    2 * kBlendTolerance)
            << std::hex << P;
    }
}

TEST_F(TPicturesTest, AnOpaquePngKeepsTheColourKey) {
    // No alpha channel: drawn as the program's pictures are, keyed on black.
    const TImage Png = MakeImage(2, 1, {0xFF000000u, 0xFF00FF00u});
    TPictureCollectionItem& Added = Images->Items().Add();
    Added.Picture.LoadFromFile(WritePng(Folder, "opaque.png", Png, true));
    EXPECT_FALSE(Added.Picture.HasAlpha());
    Added.Transparent = true;
    Added.TransparentColor = clBlack;
    const int32_t Index = Images->Items().GetCount() - 1;
    Start();
    Surface().Fill(0xFFFFFF);
    Item(Index).Draw(&Surface(), 0, 0, 0);
    TImage Read = ReadBack(Surface());
    EXPECT_EQ(Read.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Read.At(1, 0), 0xFF00FF00u);
}

// --- Pictures from pixels --------------------------------------------------

TEST_F(TPicturesTest, APictureFromPixelsDrawsThem) {
    const TImage Opaque = Asymmetric();
    const TImage Translucent = MakeImage(2, 1, {0x800000FFu, 0xFF00FF00u});
    const int32_t A = AddPicture(Opaque), B = AddPicture(Translucent);
    EXPECT_FALSE(Item(A).Picture.HasAlpha());
    EXPECT_TRUE(Item(B).Picture.HasAlpha());
    EXPECT_EQ(Item(A).Picture.GetPixels(), Opaque.Pixels);
    Start();
    Surface().Fill(clBlack);
    Item(A).Draw(&Surface(), 5, 6, 0);
    Item(B).Draw(&Surface(), 20, 6, 0);
    TImage Expected = SolidImage(kSurfaceW, kSurfaceH, kBlack);
    Paste(Expected, Opaque, 5, 6);
    TImage Read = ReadBack(Surface());
    Expected.At(20, 6) = Read.At(20, 6); // blended: checked below
    Expected.At(21, 6) = 0xFF00FF00u;
    EXPECT_EQ(DifferingPixels(Read, Expected), 0u);
    EXPECT_TRUE(Near(Read.At(20, 6), 0xFF000080u, kBlendTolerance)) << std::hex << Read.At(20, 6);
}

// --- Flips -----------------------------------------------------------------

TEST_F(TPicturesTest, EachOfTheEightOrientationsDrawsAsATileEditorShowsIt) {
    const TImage Source = Asymmetric();
    const int32_t Index = AddPicture(Source);
    Start();
    for (int Bits = 0; Bits < 8; ++Bits) {
        const bool H = Bits & 1, V = Bits & 2, D = Bits & 4;
        TPatternFlips Flips;
        if (H) Flips.Include(pfHorizontal);
        if (V) Flips.Include(pfVertical);
        if (D) Flips.Include(pfDiagonal);
        const TImage Want = Oriented(Source, H, V, D);
        // Inside the surface, and over each corner (clipped).
        struct TPlace {
            int32_t X, Y;
        };
        for (TPlace P : {TPlace{40, 30}, TPlace{-1, -1}, TPlace{kSurfaceW - 1, kSurfaceH - 1},
                         TPlace{-2, kSurfaceH - 2}}) {
            Surface().Fill(clBlack);
            Item(Index).Draw(&Surface(), P.X, P.Y, 0, Flips);
            TImage Expected = SolidImage(kSurfaceW, kSurfaceH, kBlack);
            Paste(Expected, Want, P.X, P.Y);
            // Drawn straight into the window, and read back from the surface.
            Map->Present();
            EXPECT_EQ(DifferingPixels(WindowPixels(*Form, *Map), Expected), 0u)
                << "window: H " << H << " V " << V << " D " << D << " at " << P.X << ", " << P.Y;
            EXPECT_EQ(DifferingPixels(ReadBack(Surface()), Expected), 0u)
                << "H " << H << " V " << V << " D " << D << " at " << P.X << ", " << P.Y;
        }
    }
}

TEST_F(TPicturesTest, AFlippedPatternOfASheetDrawsOnlyThatPattern) {
    // Two 2 x 2 patterns side by side; the second drawn turned. A source
    // rectangle reaching past the picture draws only its part inside.
    const TImage Sheet = MakeImage(4, 2,
                                   {0xFF111111u, 0xFF222222u, 0xFFFF0000u, 0xFF00FF00u, //
                                    0xFF333333u, 0xFF444444u, 0xFF0000FFu, 0xFFFFFFFFu});
    const int32_t Index = AddPicture(Sheet);
    Item(Index).PatternWidth = 2;
    Item(Index).PatternHeight = 2;
    Start();
    Surface().Fill(clBlack);
    Item(Index).Draw(&Surface(), 10, 10, 1, TPatternFlips{pfDiagonal, pfHorizontal});
    const TImage Second = MakeImage(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    TImage Expected = SolidImage(kSurfaceW, kSurfaceH, kBlack);
    Paste(Expected, Oriented(Second, true, false, true), 10, 10);
    EXPECT_EQ(DifferingPixels(ReadBack(Surface()), Expected), 0u);

    // Columns 3 to 5 of a picture 4 wide: only column 3 exists, a column of
    // one pixel; mirrored it lands at the right of the 3-wide drawn
    // rectangle, turned in the bottom row of a 2 x 3 one.
    TDirectDrawSurface* Picture = Item(Index).GetPatternSurface();
    ASSERT_NE(Picture, nullptr);
    struct TCase {
        TPatternFlips Flips;
        int32_t X0, Y0, X1, Y1; // where the column's top and bottom pixel land
    };
    const TCase Cases[] = {
        {TPatternFlips{pfHorizontal}, 2, 0, 2, 1},
        {TPatternFlips{pfVertical}, 0, 1, 0, 0},
        {TPatternFlips{pfHorizontal, pfVertical}, 2, 1, 2, 0},
        {TPatternFlips{pfDiagonal}, 0, 0, 1, 0},
        {TPatternFlips{pfDiagonal, pfVertical}, 0, 2, 1, 2},
        {TPatternFlips{pfDiagonal, pfHorizontal}, 1, 0, 0, 0},
    };
    for (const TCase& C : Cases) {
        Surface().Fill(clBlack);
        EXPECT_TRUE(Surface().Draw(0, 0, *Picture, TRect{3, 0, 6, 2}, false, C.Flips));
        Expected = SolidImage(kSurfaceW, kSurfaceH, kBlack);
        Expected.At(C.X0, C.Y0) = 0xFF00FF00u;
        Expected.At(C.X1, C.Y1) = 0xFFFFFFFFu;
        Map->Present();
        EXPECT_EQ(DifferingPixels(WindowPixels(*Form, *Map), Expected), 0u)
            << "window, case " << (&C - Cases);
        EXPECT_EQ(DifferingPixels(ReadBack(Surface()), Expected), 0u) << "case " << (&C - Cases);
    }
}

TEST_F(TPicturesTest, FlippedAlphaPicturesBlendInEveryOrientation) {
    const TImage Source = MakeImage(2, 1, {0x80FF0000u, 0xFF00FF00u});
    const int32_t Index = AddPicture(Source);
    Start();
    Surface().Fill(0xFFFFFF);
    Item(Index).Draw(&Surface(), 0, 0, 0, TPatternFlips{pfHorizontal});
    Item(Index).Draw(&Surface(), 0, 4, 0, TPatternFlips{pfDiagonal, pfVertical});
    TImage Read = ReadBack(Surface());
    EXPECT_EQ(Read.At(0, 0), 0xFF00FF00u);
    EXPECT_TRUE(Near(Read.At(1, 0), 0xFFFF7F7Fu, kBlendTolerance)) << std::hex << Read.At(1, 0);
    EXPECT_EQ(Read.At(0, 4), 0xFF00FF00u);
    EXPECT_TRUE(Near(Read.At(0, 5), 0xFFFF7F7Fu, kBlendTolerance)) << std::hex << Read.At(0, 5);
}

} // namespace
