// Pictures beyond the program's own: files of every common format, alpha
// blending, pictures from pixels, flipped and turned draws, and text on the
// drawing surface, read back as pixels; with every error they raise.
#include "MapFormFixture.h"
#include "Pictures.h"

#include <mapgame/controls/DXDraws.h>
#include <mapgame/platform/DXImageList.h>

#include <SDL_image.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace mapgame;

namespace {

constexpr int32_t kSurfaceW = 536, kSurfaceH = 348;
constexpr TColor kWhite = 0xFFFFFF;
constexpr uint32_t kBlendTolerance = 3;

// A folder of files written by one test, removed after it.
class TScratchFolder {
public:
    TScratchFolder() {
        FDir = std::filesystem::temp_directory_path() /
               ("mapgame-pictures-text-" + std::to_string(::getpid()));
        std::filesystem::create_directories(FDir);
    }
    ~TScratchFolder() { std::filesystem::remove_all(FDir); }
    std::string Path(const std::string& Name) const { return (FDir / Name).string(); }
    std::string Write(const std::string& Name, const std::string& Bytes) const {
        std::ofstream(Path(Name), std::ios::binary) << Bytes;
        return Path(Name);
    }
    std::string Dir() const { return FDir.string(); }

private:
    std::filesystem::path FDir;
};

// An SDL surface holding Image (0xAARRGGBB), freed by the caller.
SDL_Surface* ToSurface(const TImage& Image) {
    SDL_Surface* S =
        SDL_CreateRGBSurfaceWithFormat(0, Image.Width, Image.Height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!S) return nullptr;
    for (int32_t Y = 0; Y < Image.Height; ++Y)
        for (int32_t X = 0; X < Image.Width; ++X)
            static_cast<uint32_t*>(S->pixels)[Y * (S->pitch / 4) + X] = Image.At(X, Y);
    return S;
}

// The image written as a PNG file: with its alpha, or (Opaque) as RGB.
std::string WritePng(const TScratchFolder& Folder, const std::string& Name, const TImage& Image,
                     bool Opaque = false) {
    SDL_Surface* S = ToSurface(Image);
    if (Opaque && S) {
        SDL_Surface* Rgb = SDL_ConvertSurfaceFormat(S, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(S);
        S = Rgb;
    }
    EXPECT_NE(S, nullptr) << SDL_GetError();
    const std::string Path = Folder.Path(Name);
    EXPECT_EQ(IMG_SavePNG(S, Path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(S);
    return Path;
}

// An uncompressed true-colour TGA of the image, 32 bits with alpha, rows
// from the top.
std::string TgaBytes(const TImage& Image) {
    std::string Bytes(18, '\0');
    Bytes[2] = 2; // uncompressed true colour
    Bytes[12] = static_cast<char>(Image.Width & 0xFF);
    Bytes[13] = static_cast<char>(Image.Width >> 8);
    Bytes[14] = static_cast<char>(Image.Height & 0xFF);
    Bytes[15] = static_cast<char>(Image.Height >> 8);
    Bytes[16] = 32;
    Bytes[17] = 0x28; // 8 bits of alpha, top-left origin
    for (uint32_t P : Image.Pixels)
        for (int Shift : {0, 8, 16, 24}) // B, G, R, A
            Bytes += static_cast<char>((P >> Shift) & 0xFF);
    return Bytes;
}

// A 1 x 1 GIF whose one pixel is its transparent colour: a two-colour
// global table (white, black), a graphic control block naming index 0
// transparent, and the image's LZW data (minimum code size 2: clear, 0, end).
std::string TransparentGif() {
    const unsigned char Bytes[] = {'G',  'I',  'F',  '8',  '9', 'a', 1, 0, 1, 0,
                                   0x80, 0,    0,                                // header
                                   0xFF, 0xFF, 0xFF, 0,    0,   0,               // colours
                                   0x21, 0xF9, 4,    1,    0,   0,   0, 0,       // control
                                   0x2C, 0,    0,    0,    0,   1,   0, 1, 0, 0, // image
                                   2,    2,    0x44, 0x01, 0,                    // data
                                   0x3B};
    return std::string(reinterpret_cast<const char*>(Bytes), sizeof Bytes);
}

std::string Be32(uint32_t V) {
    return {static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8),
            static_cast<char>(V)};
}
std::string Le16(uint32_t V) {
    return {static_cast<char>(V), static_cast<char>(V >> 8)};
}
std::string Le32(uint32_t V) {
    return Le16(V & 0xFFFF) + Le16(V >> 16);
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
std::string PngChunk(const std::string& Type, const std::string& Data) {
    uint32_t Crc = 0xFFFFFFFFu;
    for (unsigned char C : Type + Data) {
        Crc ^= C;
        for (int K = 0; K < 8; ++K)
            Crc = (Crc & 1) ? 0xEDB88320u ^ (Crc >> 1) : Crc >> 1;
    }
    return Be32(static_cast<uint32_t>(Data.size())) + Type + Data + Be32(~Crc);
}

// A small, well-formed PNG that states W x H pixels (8-bit RGBA) and holds
// the start of a zlib stream of nothing but zeros: 69 bytes.
std::string PngStating(uint32_t W, uint32_t H) {
    const std::string Ihdr = Be32(W) + Be32(H) + std::string("\x08\x06\x00\x00\x00", 5);
    const std::string Zeros("\x78\x9c\xed\xc1\x01\x0d\x00\x00\x00\xc2\xa0\xf7", 12);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", Ihdr) + PngChunk("IDAT", Zeros) +
           PngChunk("IEND", "");
}

uint32_t Channel(uint32_t P, int Shift) {
    return (P >> Shift) & 0xFF;
}

// True when A and B differ by at most Tolerance in every colour channel.
// SDL's software renderer blends with shifts for divisions: up to 3 off.
bool Near(uint32_t A, uint32_t B, uint32_t Tolerance) {
    for (int Shift : {0, 8, 16}) {
        const uint32_t X = Channel(A, Shift), Y = Channel(B, Shift);
        if ((X > Y ? X - Y : Y - X) > Tolerance) return false;
    }
    return true;
}

TImage MakeImage(int32_t W, int32_t H, std::initializer_list<uint32_t> Pixels) {
    TImage Image{W, H, Pixels};
    return Image;
}

// A picture with distinct pixels: every orientation of it differs.
TImage Asymmetric() {
    return MakeImage(
        3, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu});
}

// The image as a tile editor's flips show it: transposed first (diagonal),
// then mirrored left to right and top to bottom.
TImage Oriented(const TImage& Source, bool H, bool V, bool D) {
    TImage T = D ? TImage{Source.Height, Source.Width, Source.Pixels} : Source;
    if (D)
        for (int32_t Y = 0; Y < T.Height; ++Y)
            for (int32_t X = 0; X < T.Width; ++X)
                T.At(X, Y) = Source.At(Y, X);
    TImage R = T;
    for (int32_t Y = 0; Y < T.Height; ++Y)
        for (int32_t X = 0; X < T.Width; ++X)
            R.At(X, Y) = T.At(H ? T.Width - 1 - X : X, V ? T.Height - 1 - Y : Y);
    return R;
}

// The map form with pictures of the test's own appended to its list, each
// started with the form.
class TPicturesTest : public TMapFormTest {
protected:
    // Appends a picture (made from Image's pixels) to the list; its index.
    int32_t AddPicture(const TImage& Image, bool Transparent = false, TColor Key = clBlack) {
        TPictureCollectionItem& Item = Images->Items().Add();
        Item.Picture.LoadFromPixels(Image.Width, Image.Height, Image.Pixels.data());
        Item.Transparent = Transparent;
        Item.TransparentColor = Key;
        return Images->Items().GetCount() - 1;
    }
    TPictureCollectionItem& Item(int32_t Index) { return Images->Items()[Index]; }
    TDirectDrawSurface& Surface() { return *Map->GetSurface(); }
    TScratchFolder Folder;
};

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

TEST_F(TPicturesTest, EveryCommonFormatLoadsWithItsPixels) {
    const TImage Image = MakeImage(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    SDL_Surface* S = ToSurface(Image);
    ASSERT_NE(S, nullptr);
    const std::string Bmp = Folder.Path("p.bmp");
    ASSERT_EQ(SDL_SaveBMP(S, Bmp.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(S);
    struct TCase {
        const char* Name;
        std::string Path;
    };
    const TCase Cases[] = {
        {"PNG", WritePng(Folder, "p.png", Image, true)},
        {"BMP", Bmp},
        {"TGA", Folder.Write("p.tga", TgaBytes(Image))},
    };
    for (const TCase& C : Cases) {
        TPicture P;
        P.LoadFromFile(C.Path);
        ASSERT_EQ(P.GetWidth(), 2) << C.Name;
        ASSERT_EQ(P.GetHeight(), 2) << C.Name;
        EXPECT_FALSE(P.HasAlpha()) << C.Name;
        EXPECT_EQ(P.GetPixels(), Image.Pixels) << C.Name;
    }
    // JPEG is lossy and shares colour between neighbours: four 8 x 8
    // blocks of the colours, each near its colour in its middle.
    TImage Blocks = SolidImage(16, 16, 0);
    for (int32_t Y = 0; Y < 16; ++Y)
        for (int32_t X = 0; X < 16; ++X)
            Blocks.At(X, Y) = Image.At(X / 8, Y / 8);
    S = ToSurface(Blocks);
    ASSERT_NE(S, nullptr);
    const std::string Jpeg = Folder.Path("p.jpg");
    ASSERT_EQ(IMG_SaveJPG(S, Jpeg.c_str(), 95), 0) << SDL_GetError();
    SDL_FreeSurface(S);
    TPicture FromJpeg;
    FromJpeg.LoadFromFile(Jpeg);
    ASSERT_EQ(FromJpeg.GetWidth(), 16);
    EXPECT_FALSE(FromJpeg.HasAlpha());
    for (int32_t I = 0; I < 4; ++I) {
        const uint32_t P = FromJpeg.GetPixels()[static_cast<std::size_t>((I / 2) * 8 + 4) * 16 +
                                                static_cast<std::size_t>((I % 2) * 8 + 4)];
        EXPECT_TRUE(Near(P, Image.Pixels[static_cast<std::size_t>(I)], 24))
            << "JPEG block " << I << ": " << std::hex << P;
    }
    // A GIF's transparent colour is alpha.
    TPicture Gif;
    Gif.LoadFromFile(Folder.Write("t.gif", TransparentGif()));
    EXPECT_EQ(Gif.GetWidth(), 1);
    EXPECT_TRUE(Gif.HasAlpha());
    EXPECT_EQ(Gif.GetPixels()[0] >> 24, 0u);
    // From memory alike.
    const std::string Tga = TgaBytes(Image);
    TPicture FromMemory;
    FromMemory.LoadFromMemory(Tga.data(), Tga.size());
    EXPECT_EQ(FromMemory.GetPixels(), Image.Pixels);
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

TEST_F(TPicturesTest, TheProgramsPicturesStayOpaque) {
    for (int32_t I = 0; I < 6; ++I)
        EXPECT_FALSE(Item(I).Picture.HasAlpha()) << "picture " << I;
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

TEST(TPictureFromPixelsTest, ABadSizeOrNoPixelsRaiseAndKeepThePicture) {
    const uint32_t Pixels[4] = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu};
    struct TCase {
        int32_t W, H;
        const uint32_t* Pixels;
        const char* Message;
    };
    const TCase Cases[] = {
        {0, 2, Pixels, "Picture size 0x2 is not valid"},
        {2, -1, Pixels, "Picture size 2x-1 is not valid"},
        {INT32_MAX, INT32_MAX, Pixels, "Picture size 2147483647x2147483647 is not valid"},
        {32769, 1, Pixels, "Picture size 32769x1 is not valid"},
        {8193, 8192, Pixels, "Picture size 8193x8192 is not valid"},
        {2, 2, nullptr, "Picture pixels are missing"},
    };
    for (const TCase& C : Cases) {
        TPicture P;
        P.LoadFromPixels(1, 1, Pixels);
        try {
            P.LoadFromPixels(C.W, C.H, C.Pixels);
            ADD_FAILURE() << C.Message << ": no error";
        } catch (const Exception& E) {
            EXPECT_STREQ(E.what(), C.Message);
        }
        EXPECT_EQ(P.GetWidth(), 1) << C.Message;
        EXPECT_EQ(P.GetPixels(), std::vector<uint32_t>{0xFF112233u}) << C.Message;
    }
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

// --- Text ------------------------------------------------------------------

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

// --- Errors ----------------------------------------------------------------

// Headers that state sizes beyond the limit, each a few bytes: refused from
// the header, before anything is decoded.
TEST_F(TPicturesTest, APictureStatingASizeBeyondTheLimitFailsFromItsHeader) {
    auto Gif = [](uint32_t ScreenW, uint32_t ScreenH, uint32_t ImageW, uint32_t ImageH) {
        return "GIF89a" + Le16(ScreenW) + Le16(ScreenH) + std::string("\0\0\0", 3) + "\x2C" +
               Le16(0) + Le16(0) + Le16(ImageW) + Le16(ImageH) +
               std::string("\0\x02\x02\x44\x01\0;", 7);
    };
    auto Bmp = [](int32_t W, int32_t H) {
        return "BM" + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(static_cast<uint32_t>(W)) +
               Le32(static_cast<uint32_t>(H)) + Le16(1) + Le16(32) + std::string(24, '\0');
    };
    auto Jpeg = [](uint32_t W, uint32_t H) {
        // Start of image, an application block, then a baseline frame.
        return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20) +
               std::string("\xFF\xC0\x00\x11\x08", 5) + Be32(H).substr(2) + Be32(W).substr(2) +
               std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    };
    auto Tga = [](uint32_t W, uint32_t H) {
        return std::string("\0\0\x02", 3) + std::string(9, '\0') + Le16(W) + Le16(H) + "\x20\x28";
    };
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Size; // as the message gives it
    };
    const TCase Cases[] = {
        {"PNG of 40000 x 40000", PngStating(40000, 40000), "PNG picture of 40000x40000 pixels"},
        {"PNG of 16384 x 16384", PngStating(16384, 16384), "PNG picture of 16384x16384 pixels"},
        {"PNG one row too wide", PngStating(32769, 1), "PNG picture of 32769x1 pixels"},
        {"PNG of 2^31 a side", PngStating(0x80000000u, 0x80000000u),
         "PNG picture of 2147483648x2147483648 pixels"},
        {"GIF screen", Gif(65535, 65535, 1, 1), "GIF picture of 65535x65535 pixels"},
        {"GIF image past its screen", Gif(1, 1, 20000, 20000), "GIF picture of 20000x20000 pixels"},
        {"BMP", Bmp(40000, 40000), "BMP picture of 40000x40000 pixels"},
        {"BMP from the top", Bmp(30000, -30000), "BMP picture of 30000x30000 pixels"},
        {"JPEG", Jpeg(65000, 65000), "JPEG picture of 65000x65000 pixels"},
        {"TGA", Tga(65535, 65535), "TGA picture of 65535x65535 pixels"},
        {"PNM", "P6\n# made by hand\n40000 40000\n255\n", "PNM picture of 40000x40000 pixels"},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"/>",
         "SVG picture of 100000x100000 pixels"},
        {"SVG in inches", "<svg width='100in' height='100in'></svg>",
         "SVG picture of 9600x9600 pixels"},
        {"SVG by its view box", "<svg viewBox=\"0 0 50000 50000\"></svg>",
         "SVG picture of 50000x50000 pixels"},
        {"XPM", "/* XPM */\nstatic char *x[] = {\n\"40000 40000 1 1\",\n\"a c #000000\",\n};\n",
         "XPM picture of 40000x40000 pixels"},
        {"XCF",
         std::string("gimp xcf v001\0", 14) + Be32(40000) + Be32(40000) + std::string(16, '\0'),
         "XCF picture of 40000x40000 pixels"},
    };
    const std::string Limit =
        "is larger than pictures may be (32768 a side, 67108864 pixels in all)";
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPicture P;
        P.LoadFromPixels(1, 1, std::vector<uint32_t>{0xFF123456u}.data());
        try {
            P.LoadFromMemory(C.Bytes.data(), C.Bytes.size());
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(std::string(E.what()),
                      "Bitmap image is not valid (" + C.Size + " " + Limit + ")");
        }
        const std::string File = Folder.Write("bomb", C.Bytes);
        try {
            P.LoadFromFile(File);
            ADD_FAILURE() << "no error from the file";
        } catch (const Exception& E) {
            EXPECT_EQ(std::string(E.what()),
                      "Cannot load picture \"" + File + "\" (" + C.Size + " " + Limit + ")");
        }
        EXPECT_EQ(P.GetWidth(), 1); // the picture before stays
    }
    // Within the limit, the formats decode as before.
    {
        TPicture Svg;
        const std::string Red =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" "
            "height=\"3\"><rect width=\"4\" height=\"3\" fill=\"#ff0000\"/></svg>";
        Svg.LoadFromMemory(Red.data(), Red.size());
        EXPECT_EQ(Svg.GetWidth(), 4);
        EXPECT_EQ(Svg.GetHeight(), 3);
    }
    // Within the limit, the same PNG header goes on to the decoder, which
    // finds its data short.
    TPicture P;
    const std::string Small = PngStating(64, 64);
    try {
        P.LoadFromMemory(Small.data(), Small.size());
    } catch (const Exception& E) {
        EXPECT_EQ(std::string(E.what()).find("larger than"), std::string::npos) << E.what();
    }
}

TEST_F(TPicturesTest, EveryLoadErrorSaysWhatHappened) {
    const std::string Missing = Folder.Path("no such file.png");
    const std::string NoPicture = Folder.Write("notes.png", "this is no picture\n");
    // A pipe no one writes to: refused at once, not waited on.
    const std::string Pipe = Folder.Path("pipe.png");
    ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
    struct TCase {
        const char* Name;
        std::function<void()> Load;
        std::string Message; // whole, or its start when Prefix
        bool Prefix;
    };
    TPicture P;
    const TCase Cases[] = {
        {"missing picture", [&] { P.LoadFromFile(Missing); },
         "Cannot load picture \"" + Missing + "\" (No such file or directory)", false},
        {"a folder as picture", [&] { P.LoadFromFile(Folder.Dir()); },
         "Cannot load picture \"" + Folder.Dir() + "\" (Is a directory)", false},
        {"no picture", [&] { P.LoadFromFile(NoPicture); },
         "Cannot load picture \"" + NoPicture + "\" (", true},
        {"no picture in memory", [&] { P.LoadFromMemory("nothing", 7); },
         "Bitmap image is not valid (", true},
        {"a device as picture", [&] { P.LoadFromFile("/dev/zero"); },
         "Cannot load picture \"/dev/zero\" (Is a device, not a file)", false},
        {"a pipe as picture", [&] { P.LoadFromFile(Pipe); },
         "Cannot load picture \"" + Pipe + "\" (Is a pipe, not a file)", false},
        {"a device as font", [&] { Map->SetFont("/dev/zero", 12); },
         "Cannot load font \"/dev/zero\" (Is a device, not a file)", false},
        {"a pipe as font", [&] { Map->SetFont(Pipe, 12); },
         "Cannot load font \"" + Pipe + "\" (Is a pipe, not a file)", false},
        {"missing font", [&] { Map->SetFont(Missing, 12); },
         "Cannot load font \"" + Missing + "\" (No such file or directory)", false},
        {"a folder as font", [&] { Map->SetFont(Folder.Dir(), 12); },
         "Cannot load font \"" + Folder.Dir() + "\" (Is a directory)", false},
        {"no font", [&] { Map->SetFont(NoPicture, 12); },
         "Cannot load font \"" + NoPicture + "\" (", true},
        {"font size", [&] { Map->SetFont("", 0); }, "Font size 0 is not valid", false},
    };
    Start();
    const TTextExtent Before = Surface().TextExtent("kept");
    for (const TCase& C : Cases) {
        try {
            C.Load();
            ADD_FAILURE() << C.Name << ": no error";
        } catch (const Exception& E) {
            const std::string Message = E.what();
            if (C.Prefix) {
                EXPECT_EQ(Message.rfind(C.Message, 0), 0u) << C.Name << ": " << Message;
                EXPECT_GT(Message.size(), C.Message.size() + 1) << C.Name << ": " << Message;
                EXPECT_EQ(Message.back(), ')') << C.Name;
            } else {
                EXPECT_EQ(Message, C.Message) << C.Name;
            }
        }
    }
    // The font chosen before stays.
    EXPECT_EQ(Surface().TextExtent("kept").Width, Before.Width);
}

} // namespace
