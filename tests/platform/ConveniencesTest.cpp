// Drawing conveniences: rectangles filled on the drawing surface (not on a
// picture's, and from a map's paint pass), and pictures loaded from BMP
// files, with their errors.
#include "FormRig.h"
#include "Pictures.h"

#include <mapgame/controls/DXDraws.h>
#include <mapgame/platform/DXImageList.h>
#include <mapgame/component/MapGameComponent.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace mapgame;

namespace {

// The bytes of picture file Index under assets/ (empty when unreadable).
std::string ReadAsset(int32_t Index) {
    std::ifstream In(std::string(MAPGAME_ASSET_DIR) + "/" + std::to_string(Index) + ".bmp",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// A rectangle filled on an image the way the drawing surface should.
void FillExpected(TImage& Image, int64_t Left, int64_t Top, int64_t Right, int64_t Bottom,
                  uint32_t Color) {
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
        FillExpected(Expected, C.Rect.Left, C.Rect.Top, C.Rect.Right, C.Rect.Bottom, 0xFF00FF00u);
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
            ASSERT_FALSE(Bytes.empty()) << Index;
            Item.Picture.LoadFromMemory(Bytes.data(), Bytes.size());
        }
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
    EXPECT_FALSE(Picture->FillRect({0, 0, 4, 4}, 0xFFFFFF));
    // The picture draws as before.
    TDirectDrawSurface& Surface = *Draw->GetSurface();
    Surface.Fill(clBlack);
    List->Items()[1].Draw(&Surface, 0, 0, 0);
    TImage Expected = SolidImage(536, 348, kBlack);
    Paste(Expected, mapgame::Picture(1), 0, 0);
    EXPECT_EQ(DifferingPixels(ReadBack(Surface), Expected), 0u);
}

// A form of the test's own with a 536 x 348 map (40 x 40 cells of 32 x 32),
// started.
class TPaintPassFillTest : public testing::Test, protected TPlainFormRig {
protected:
    TPaintPassFillTest() : TPlainFormRig(600, 400) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        MapGame = new TMapGame(Form);
        MapGame->SetParent(Form);
        MapGame->SetBounds(0, 0, 536, 348);
        Show();
        ASSERT_NE(MapGame->GetSurface(), nullptr);
        ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    }
    void TearDown() override { ClearFaults(); }

    TMapGame* MapGame = nullptr;
};

TEST_F(TPaintPassFillTest, ColoursTheCellsOfAPaintPass) {
    TMapGame& Map = *MapGame;
    ASSERT_EQ(Map.GetMapWidth(), 40);
    ASSERT_EQ(Map.GetItemWidth(), 32);
    ASSERT_EQ(Map.GetItemHeight(), 32);
    Map.DrawItem = [&Map](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
        Map.GetSurface()->FillRect({X, Y, X + 32, Y + 32}, Item % 2 ? 0xFFFFFF : 0x800000);
    };
    for (int32_t LY = 0; LY < Map.GetMapHeight(); ++LY)
        for (int32_t LX = 0; LX < Map.GetMapWidth(); ++LX)
            Map.SetItem(LX, LY, LX == 0 && LY == 0 ? 1 : 0);
    Map.Paint();
    TImage Surface = ReadBack(*Map.GetSurface());
    EXPECT_EQ(Surface.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Surface.At(31, 31), 0xFFFFFFFFu);
    EXPECT_EQ(Surface.At(32, 0), 0xFF000080u);
    EXPECT_EQ(Surface.At(535, 347), 0xFF000080u);
}

// --- Pictures from files ---------------------------------------------------

class TPictureFileTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() /
              ("mapgame-pictures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Write(const std::string& Name, const std::string& Bytes) {
        std::string Path = (Dir / Name).string();
        std::ofstream(Path, std::ios::binary) << Bytes;
        return Path;
    }
    std::filesystem::path Dir;
};

TEST_F(TPictureFileTest, LoadsTheSamePixelsAsFromMemory) {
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
            EXPECT_EQ(Message.rfind(Start, 0), 0u) << C.Name << ": " << Message;
            // SDL's reason follows in brackets.
            EXPECT_GT(Message.size(), Start.size() + 1) << C.Name << ": " << Message;
            EXPECT_EQ(Message.back(), ')') << C.Name << ": " << Message;
        }
        EXPECT_EQ(Held.GetWidth(), 16) << C.Name;
        EXPECT_EQ(Held.GetPixels().size(), 256u) << C.Name;
    }
}

} // namespace
