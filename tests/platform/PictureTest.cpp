// TPicture: files of every common format and from memory, the program's
// pictures from their files, pictures from pixels, and every error of a
// file that cannot be loaded or states a size beyond the limit.
#include "PictureFixture.h"

#include <climits>
#include <cstdlib>

using namespace mapgame;

namespace {

// An uncompressed true-colour TGA of the image, 32 bits with alpha, rows
// from the top.
std::string TgaBytes(const TImage& Image) {
    // The 18-byte header stores width and height as 16-bit little-endian values, so sizes above
    // 65535 would lose their high bits. Each 0xAARRGGBB pixel is written from the low byte up:
    // 0xFFFF0000 becomes 00 00 FF FF.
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
    // The length is given explicitly because the bytes contain zeros, which would end a string
    // built from a plain char pointer.
    return std::string(reinterpret_cast<const char*>(Bytes), sizeof Bytes);
}

// Writes most significant byte first, as PNG and JPEG store sizes. For example, 40000 becomes 00
// 00 9C 40.
std::string Be32(uint32_t V) {
    return {static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8),
            static_cast<char>(V)};
}
// Writes least significant byte first. Bits above 16 are dropped by the char conversions.
std::string Le16(uint32_t V) {
    return {static_cast<char>(V), static_cast<char>(V >> 8)};
}
std::string Le32(uint32_t V) {
    return Le16(V & 0xFFFF) + Le16(V >> 16);
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
std::string PngChunk(const std::string& Type, const std::string& Data) {
    // Computes the bitwise reflected CRC-32, starting from all ones and complemented at the end.
    // As PNG requires, it covers type and data but not the length.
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
    // After width and height come bit depth 8, colour type 6 (RGBA), then compression, filter and
    // interlace, all 0.
    const std::string Ihdr = Be32(W) + Be32(H) + std::string("\x08\x06\x00\x00\x00", 5);
    const std::string Zeros("\x78\x9c\xed\xc1\x01\x0d\x00\x00\x00\xc2\xa0\xf7", 12);
    // Sizes are 8 for the signature, 25 for IHDR (12 + 13), 24 for IDAT (12 + 12) and 12 for IEND,
    // giving 69 bytes.
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", Ihdr) + PngChunk("IDAT", Zeros) +
           PngChunk("IEND", "");
}

// --- Formats and alpha -----------------------------------------------------

TEST_F(TPicturesTest, EveryCommonFormatLoadsWithItsPixels) {
    // The four pixels are opaque red, green, blue and white. The PNG is saved as RGB, the BMP
    // through SDL, and the TGA by hand. HasAlpha must be false for all three, even for the 32-bit
    // TGA whose alpha bytes are all 0xFF.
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
    // Each 8 x 8 quadrant takes the pixel (X/8, Y/8). For example, (12, 3) takes Image.At(1, 0),
    // which is green.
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
        // Samples row (I/2)*8 + 4 and column (I%2)*8 + 4, inside each block away from its edges.
        // For I = 3 that is 12*16 + 12 = 204, which is white. The tolerance of 24 allows for
        // JPEG's loss.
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
    // The top byte is the alpha, so 0 means fully transparent.
    EXPECT_EQ(Gif.GetPixels()[0] >> 24, 0u);
    // From memory alike.
    const std::string Tga = TgaBytes(Image);
    TPicture FromMemory;
    FromMemory.LoadFromMemory(Tga.data(), Tga.size());
    EXPECT_EQ(FromMemory.GetPixels(), Image.Pixels);
}

// The first six list items are the program's own pictures, loaded by the fixture.
TEST_F(TPicturesTest, TheProgramsPicturesStayOpaque) {
    for (int32_t I = 0; I < 6; ++I)
        EXPECT_FALSE(Item(I).Picture.HasAlpha()) << "picture " << I;
}

// --- Pictures from pixels --------------------------------------------------

TEST(TPictureFromPixelsTest, ABadSizeOrNoPixelsRaiseAndKeepThePicture) {
    // Each picture first holds one known pixel, so every failing load can be shown to leave it
    // intact. 32769 passes the 32768-a-side limit. 8193 x 8192 = 67117056 passes the
    // 67108864-pixel total, which equals 8192 x 8192.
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

// --- Errors ----------------------------------------------------------------

// Headers that state sizes beyond the limit, each a few bytes: refused from
// the header, before anything is decoded.
TEST_F(TPicturesTest, APictureStatingASizeBeyondTheLimitFailsFromItsHeader) {
    // Builds a header with screen size and image descriptor, followed by minimal image data and a
    // trailer.
    auto Gif = [](uint32_t ScreenW, uint32_t ScreenH, uint32_t ImageW, uint32_t ImageH) {
        return "GIF89a" + Le16(ScreenW) + Le16(ScreenH) + std::string("\0\0\0", 3) + "\x2C" +
               Le16(0) + Le16(0) + Le16(ImageW) + Le16(ImageH) +
               std::string("\0\x02\x02\x44\x01\0;", 7);
    };
    // A 14-byte file header plus a 40-byte info header. The height goes in as a signed value, so a
    // negative height (rows from the top) still reports its magnitude, as the 30000 x -30000 case
    // expects.
    auto Bmp = [](int32_t W, int32_t H) {
        return "BM" + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(static_cast<uint32_t>(W)) +
               Le32(static_cast<uint32_t>(H)) + Le16(1) + Le16(32) + std::string(24, '\0');
    };
    // The frame stores height before width, each as two big-endian bytes taken from the low half
    // of Be32.
    auto Jpeg = [](uint32_t W, uint32_t H) {
        // Start of image, an application block, then a baseline frame.
        return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20) +
               std::string("\xFF\xC0\x00\x11\x08", 5) + Be32(H).substr(2) + Be32(W).substr(2) +
               std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    };
    // Width and height are 16-bit little-endian, so 65535 is the largest a side can state.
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
    // Some cases stay within the side limit but pass the total. For example, 16384 x 16384 =
    // 268435456 pixels. The inch case expects 100in to mean 9600 pixels, that is 96 per inch.
    const std::string Limit =
        "is larger than pictures may be (32768 a side, 67108864 pixels in all)";
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPicture P;
        // The temporary vector lives until the end of the full expression, so its data pointer is
        // valid for the whole call.
        P.LoadFromPixels(1, 1, std::vector<uint32_t>{0xFF123456u}.data());
        try {
            P.LoadFromMemory(C.Bytes.data(), C.Bytes.size());
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(std::string(E.what()),
                      "Bitmap image is not valid (" + C.Size + " " + Limit + ")");
        }
        // The same bytes are loaded again from a file, whose message names the path instead. The
        // file "bomb" is overwritten by each case.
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
        // An SVG stating a small size must decode to exactly that size.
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
    // Either outcome passes here: success, or an error from the decoder. What may not happen is a
    // size refusal, since 64 x 64 is within the limit.
    const std::string Small = PngStating(64, 64);
    try {
        P.LoadFromMemory(Small.data(), Small.size());
    } catch (const Exception& E) {
        EXPECT_EQ(std::string(E.what()).find("larger than"), std::string::npos) << E.what();
    }
}

// --- Pictures from files ---------------------------------------------------

class TPictureFileTest : public testing::Test {
protected:
    // The folder name differs from the scratch folder's, and each process gets its own through the
    // pid.
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() /
              ("mapgame-pictures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Write(const std::string& Name, const std::string& Bytes) {
        std::string Path = (Dir / Name).string();
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the path returns.
        std::ofstream(Path, std::ios::binary) << Bytes;
        return Path;
    }
    std::filesystem::path Dir;
};

TEST_F(TPictureFileTest, LoadsTheSamePixelsAsFromMemory) {
    // Each asset must be 16 x 16 and load the same pixels from a file as from memory. Only the
    // colour is compared with the reference Picture(Index), since the alpha byte is forced to 0xFF
    // first.
    for (int32_t Index = 0; Index < 6; ++Index) {
        std::string Bytes = ReadAsset(Index);
        ASSERT_FALSE(Bytes.empty());
        TPicture FromMemory, FromFile;
        FromMemory.LoadFromMemory(Bytes.data(), Bytes.size());
        FromFile.LoadFromFile(Write("picture " + std::to_string(Index) + ".bmp", Bytes));
        EXPECT_EQ(FromFile.GetWidth(), 16) << Index;
        EXPECT_EQ(FromFile.GetHeight(), 16) << Index;
        EXPECT_EQ(FromFile.GetPixels(), FromMemory.GetPixels()) << Index;
        std::vector<uint32_t> Opaque = FromFile.GetPixels();
        for (uint32_t& P : Opaque)
            P |= 0xFF000000u;
        EXPECT_EQ(Opaque, Picture(Index).Pixels) << Index;
    }
}

// The cases cover a missing file, a directory, empty and non-picture files, a file cut to 60
// bytes, a corrupt header, printf-like specifiers that must reach the message verbatim, and an
// empty path. Each must raise and leave the 16 x 16 picture intact.
TEST_F(TPictureFileTest, AFileThatCannotBeLoadedRaisesWithItsPathAndKeepsThePicture) {
    std::string Good = ReadAsset(3);
    struct TCase {
        const char* Name;
        std::string Path;
    };
    const TCase Cases[] = {
        {"missing", (Dir / "no such picture.bmp").string()},
        {"a directory", Dir.string()},
        {"empty", Write("empty.bmp", "")},
        {"not a BMP", Write("text.bmp", "this is no picture\n")},
        {"truncated", Write("truncated.bmp", Good.substr(0, 60))},
        {"bad header", Write("header.bmp", "BM" + std::string(60, '\xff'))},
        {"a name with %s and %d", Write("odd %s %d.bmp", "BM")},
        {"no name", ""},
    };
    for (const TCase& C : Cases) {
        TPicture Held;
        Held.LoadFromMemory(Good.data(), Good.size());
        try {
            Held.LoadFromFile(C.Path);
            ADD_FAILURE() << C.Name << ": no error";
        } catch (const Exception& E) {
            std::string Message = E.what();
            std::string Start = "Cannot load picture \"" + C.Path + "\" (";
            // rfind with position 0 tests whether the message starts with Start. The size check
            // then requires at least one character of reason before the closing bracket.
            EXPECT_EQ(Message.rfind(Start, 0), 0u) << C.Name << ": " << Message;
            // SDL's reason follows in brackets.
            EXPECT_GT(Message.size(), Start.size() + 1) << C.Name << ": " << Message;
            EXPECT_EQ(Message.back(), ')') << C.Name << ": " << Message;
        }
        EXPECT_EQ(Held.GetWidth(), 16) << C.Name;
        // 16 x 16 gives 256 pixels, so both the size and the pixel count of the held picture must
        // survive.
        EXPECT_EQ(Held.GetPixels().size(), 256u) << C.Name;
    }
}

} // namespace
