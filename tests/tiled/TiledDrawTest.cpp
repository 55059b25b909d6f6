// The Tiled drawer on the dummy video driver: a map and a PNG tileset (with
// margin and spacing) written by the test, every flip combination, layer
// order and hidden layers, animation frames, read back as pixels.
#include "MainFormFixture.h"

#include <mapgame/controls/DXDraws.h>
#include <mapgame/tileddraw/TiledDraw.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace mapgame;

namespace {

constexpr int32_t kTile = 4;               // pixels, map and tileset alike
constexpr uint32_t kGap = 0xFFFF00FFu;     // the margin and spacing of the tileset picture
constexpr int32_t kColumns = 2, kRows = 2; // tiles of the tileset
constexpr int32_t kMargin = 1, kSpacing = 1;

// Tile T's pixel (X, Y): opaque and different for every tile and place.
uint32_t TilePixel(int32_t T, int32_t X, int32_t Y) {
    return 0xFF000000u | static_cast<uint32_t>(T + 1) << 20 | static_cast<uint32_t>(X) << 12 |
           static_cast<uint32_t>(Y) << 4;
}

TImage Tile(int32_t T) {
    TImage I = SolidImage(kTile, kTile, 0);
    for (int32_t Y = 0; Y < kTile; ++Y)
        for (int32_t X = 0; X < kTile; ++X)
            I.At(X, Y) = TilePixel(T, X, Y);
    return I;
}


// The tileset picture: kColumns x kRows tiles, kMargin before them (none
// after: Tiled does not ask for it), kSpacing between, the gaps kGap so
// that a wrong cut shows.
void WriteTilesetPng(const std::string& Path) {
    const int32_t Side = kMargin + kColumns * kTile + (kColumns - 1) * kSpacing;
    SDL_Surface* S = SDL_CreateRGBSurfaceWithFormat(0, Side, Side, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(S, nullptr) << SDL_GetError();
    auto* P = static_cast<uint32_t*>(S->pixels);
    for (int32_t Y = 0; Y < Side; ++Y)
        for (int32_t X = 0; X < Side; ++X)
            P[Y * (S->pitch / 4) + X] = kGap;
    for (int32_t T = 0; T < kColumns * kRows; ++T)
        for (int32_t Y = 0; Y < kTile; ++Y)
            for (int32_t X = 0; X < kTile; ++X) {
                const int32_t PX = kMargin + (T % kColumns) * (kTile + kSpacing) + X;
                const int32_t PY = kMargin + (T / kColumns) * (kTile + kSpacing) + Y;
                P[PY * (S->pitch / 4) + PX] = TilePixel(T, X, Y);
            }
    EXPECT_EQ(IMG_SavePNG(S, Path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(S);
}

std::string Csv(const std::vector<uint32_t>& Cells) {
    std::string S;
    for (std::size_t I = 0; I < Cells.size(); ++I)
        S += (I ? "," : "") + std::to_string(Cells[I]);
    return S;
}

std::string Layer(const std::string& Name, const std::vector<uint32_t>& Cells,
                  const std::string& Extra = {}) {
    return " <layer name=\"" + Name + "\" width=\"8\" height=\"2\" " + Extra +
           "><data encoding=\"csv\">" + Csv(Cells) + "</data></layer>\n";
}

constexpr uint32_t H = TiledFlippedHorizontally, V = TiledFlippedVertically,
                   D = TiledFlippedDiagonally, Hex = TiledRotatedHexagonal120;

// An 8 x 2 map. Row 0: tile 1 in every flip combination (the hexagonal bit
// on two of them, ignored). Row 1: "ground" tiles 0, 0 and the animated
// tile 3 (tile 0 for 100 ms, tile 1 for 50 ms); "over" puts tile 2 on the
// first; the hidden layer's tile 1 on the second never shows.
std::string MapText() {
    std::vector<uint32_t> Flips(16, 0);
    for (uint32_t I = 0; I < 8; ++I)
        Flips[I] =
            2u | (I & 1 ? H : 0) | (I & 2 ? V : 0) | (I & 4 ? D : 0) | (I == 3 || I == 6 ? Hex : 0);
    std::vector<uint32_t> Ground(16, 0), Over(16, 0), Hidden(16, 0);
    Ground[8] = 1;
    Ground[9] = 1;
    Ground[10] = 4;
    Over[8] = 3;
    Hidden[9] = 2;
    const std::string T = std::to_string(kTile);
    const int32_t Side = kMargin + kColumns * kTile + (kColumns - 1) * kSpacing;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" "
           "width=\"8\" height=\"2\" tilewidth=\"" +
           T + "\" tileheight=\"" + T +
           "\">\n"
           " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"" +
           T + "\" tileheight=\"" + T + "\" spacing=\"" + std::to_string(kSpacing) +
           "\" margin=\"" + std::to_string(kMargin) + "\" tilecount=\"4\" columns=\"2\">\n" +
           "  <image source=\"../art/tiles.png\" width=\"" + std::to_string(Side) + "\" height=\"" +
           std::to_string(Side) +
           "\"/>\n"
           "  <tile id=\"3\"><animation><frame tileid=\"0\" duration=\"100\"/>"
           "<frame tileid=\"1\" duration=\"50\"/></animation></tile>\n"
           " </tileset>\n" +
           Layer("flips", Flips) + Layer("ground", Ground) + Layer("over", Over) +
           Layer("hidden", Hidden, "visible=\"0\"") + "</map>\n";
}

class TTiledDrawTest : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        FDir = std::filesystem::temp_directory_path() /
               ("mapgame-tiled-draw-" + std::to_string(::getpid()));
        std::filesystem::create_directories(FDir / "art");
        std::filesystem::create_directories(FDir / "maps");
        WriteTilesetPng((FDir / "art" / "tiles.png").string());
        MapFile = (FDir / "maps" / "map.tmx").string();
        std::ofstream(MapFile, std::ios::binary) << MapText();
    }
    void TearDown() override {
        TMainFormTest::TearDown();
        std::filesystem::remove_all(FDir);
    }
    TDirectDrawSurface& Surface() { return *Form->MapGame1->GetSurface(); }

    // Every cell of the map drawn at (Cell * kTile) over black, at TimeMs.
    TImage DrawAll(const TTiledDrawer& Drawer, uint64_t TimeMs) {
        Surface().Fill(0);
        for (int32_t LY = 0; LY < 2; ++LY)
            for (int32_t LX = 0; LX < 8; ++LX)
                Drawer.DrawCell(&Surface(), LX, LY, LX * kTile, LY * kTile, TimeMs);
        return ReadBack(Surface());
    }
    // The surface's pixels that cell (LX, LY) covers.
    static TImage CellOf(const TImage& Read, int32_t LX, int32_t LY) {
        TImage C = SolidImage(kTile, kTile, 0);
        for (int32_t Y = 0; Y < kTile; ++Y)
            for (int32_t X = 0; X < kTile; ++X)
                C.At(X, Y) = Read.At(LX * kTile + X, LY * kTile + Y);
        return C;
    }

    std::filesystem::path FDir;
    std::string MapFile;
};

TEST_F(TTiledDrawTest, FlipsLayersAndAnimationFramesShowAsTiledShowsThem) {
    const TTiledMap Map = LoadTiledMap(MapFile);
    TTiledDrawer Drawer(Map, *Form->DXImageList1);
    ASSERT_GE(Drawer.ItemOf(0), 0);
    Start();

    const TImage Read = DrawAll(Drawer, 0);
    for (int32_t I = 0; I < 8; ++I)
        EXPECT_EQ(DifferingPixels(CellOf(Read, I, 0), Oriented(Tile(1), I & 1, I & 2, I & 4)), 0u)
            << "flips H " << (I & 1) << " V " << (I & 2) << " D " << (I & 4);
    EXPECT_EQ(DifferingPixels(CellOf(Read, 0, 1), Tile(2)), 0u) << "the upper layer covers";
    EXPECT_EQ(DifferingPixels(CellOf(Read, 1, 1), Tile(0)), 0u) << "a hidden layer draws nothing";
    EXPECT_TRUE(AllPixels(CellOf(Read, 3, 1), kBlack)) << "a cell without tiles";

    struct TFrameCase {
        uint64_t TimeMs;
        int32_t Shown;
    };
    const TFrameCase Frames[] = {{0, 0},   {99, 0},   {100, 1},  {149, 1},
                                 {150, 0}, {1149, 0}, {1300, 1}, {UINT64_MAX, 0}};
    for (const TFrameCase& F : Frames) {
        // 1149 % 150 = 99, 1300 % 150 = 100; UINT64_MAX % 150 = 15.
        const TImage At = DrawAll(Drawer, F.TimeMs);
        EXPECT_EQ(DifferingPixels(CellOf(At, 2, 1), Tile(F.Shown)), 0u)
            << "at " << F.TimeMs << " ms";
    }
    // Cells outside the map, and a null surface, draw nothing.
    Surface().Fill(0);
    Drawer.DrawCell(&Surface(), -1, 0, 0, 0, 0);
    Drawer.DrawCell(&Surface(), 8, 1, 0, 0, 0);
    Drawer.DrawCell(&Surface(), INT32_MIN, INT32_MAX, 0, 0, 0);
    Drawer.DrawCell(nullptr, 0, 0, 0, 0, 0);
    EXPECT_TRUE(AllPixels(ReadBack(Surface()), kBlack));
}

TEST_F(TTiledDrawTest, ATallTileStandsOnItsCellAndOffsetsShiftItsLayer) {
    // A second tileset of one 4 x 8 tile (top half kTall, bottom kLow), on a
    // layer shifted by (1, -2) pixels, at cell (1, 1) of a 3 x 3 map.
    constexpr uint32_t kTall = 0xFF2040C0u, kLow = 0xFF30A050u;
    SDL_Surface* S =
        SDL_CreateRGBSurfaceWithFormat(0, kTile, 2 * kTile, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(S, nullptr) << SDL_GetError();
    for (int32_t Y = 0; Y < 2 * kTile; ++Y)
        for (int32_t X = 0; X < kTile; ++X)
            static_cast<uint32_t*>(S->pixels)[Y * (S->pitch / 4) + X] = Y < kTile ? kTall : kLow;
    ASSERT_EQ(IMG_SavePNG(S, (FDir / "art" / "tall.png").string().c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(S);
    const std::string T = std::to_string(kTile);
    const std::string Text =
        "<map orientation=\"orthogonal\" width=\"3\" height=\"3\" tilewidth=\"" + T +
        "\" tileheight=\"" + T + "\">\n <tileset firstgid=\"1\" name=\"tall\" tilewidth=\"" + T +
        "\" tileheight=\"" + std::to_string(2 * kTile) +
        "\" tilecount=\"1\" columns=\"1\"><image source=\"../art/tall.png\"/></tileset>\n"
        " <layer name=\"up\" width=\"3\" height=\"3\" offsetx=\"1\" offsety=\"-2\">"
        "<data encoding=\"csv\">0,0,0,0,1,0,0,0,0</data></layer>\n</map>\n";
    const std::string File = (FDir / "maps" / "tall.tmx").string();
    std::ofstream(File, std::ios::binary) << Text;
    const TTiledMap Map = LoadTiledMap(File);
    TTiledDrawer Drawer(Map, *Form->DXImageList1);
    Start();

    Surface().Fill(0);
    Drawer.DrawCell(&Surface(), 1, 1, 10 * kTile, 10 * kTile, 0);
    const TImage Read = ReadBack(Surface());
    // The tile's bottom on the cell's bottom, one cell above it too; then
    // shifted right by 1 and up by 2.
    const int32_t Left = 10 * kTile + 1, Top = 9 * kTile - 2;
    TImage Expected = SolidImage(Read.Width, Read.Height, kBlack);
    for (int32_t Y = 0; Y < 2 * kTile; ++Y)
        for (int32_t X = 0; X < kTile; ++X)
            Expected.At(Left + X, Top + Y) = Y < kTile ? kTall : kLow;
    EXPECT_EQ(DifferingPixels(Read, Expected), 0u);
}

TEST_F(TTiledDrawTest, TilesetsNamingOnePictureShareItsDecodingAndTheirItem) {
    // The map's tileset again at first global IDs 5 to 40 (each cut as the
    // first), and once cut with 4-pixel tiles from 2-pixel ones: one item
    // for the 37 alike, one for the other.
    std::string Text = MapText();
    const std::size_t From = Text.find(" <tileset firstgid=\"1\"");
    const std::size_t To = Text.find("</tileset>\n", From) + 11;
    const std::string Set = Text.substr(From, To - From);
    std::string More;
    for (int32_t I = 1; I <= 9; ++I) {
        std::string Copy = Set;
        Copy.replace(Copy.find("firstgid=\"1\""), 12,
                     "firstgid=\"" + std::to_string(1 + 4 * I) + "\"");
        More += Copy;
    }
    std::string Other = Set;
    Other.replace(Other.find("firstgid=\"1\""), 12, "firstgid=\"100\"");
    Other.replace(Other.find("margin=\"1\""), 10, "margin=\"0\"");
    More += Other;
    Text.insert(To, More);
    const std::string File = (FDir / "maps" / "shared.tmx").string();
    std::ofstream(File, std::ios::binary) << Text;
    const TTiledMap Map = LoadTiledMap(File);
    ASSERT_EQ(Map.Tilesets.size(), 11u);
    const int32_t Before = Form->DXImageList1->Items().GetCount();
    TTiledDrawer Drawer(Map, *Form->DXImageList1);
    EXPECT_EQ(Form->DXImageList1->Items().GetCount(), Before + 2);
    for (std::size_t I = 1; I < 10; ++I)
        EXPECT_EQ(Drawer.ItemOf(I), Drawer.ItemOf(0)) << "tileset " << I;
    EXPECT_NE(Drawer.ItemOf(10), Drawer.ItemOf(0));
    EXPECT_GE(Drawer.ItemOf(10), 0);
    Start();
    // The shared item draws the first tileset's tiles: cell (0, 0) is tile 1.
    Surface().Fill(0);
    Drawer.DrawCell(&Surface(), 0, 0, 0, 0, 0);
    const TImage First = CellOf(ReadBack(Surface()), 0, 0);
    EXPECT_EQ(DifferingPixels(First, Oriented(Tile(1), false, false, false)), 0u);
}

TEST_F(TTiledDrawTest, AMissingTilesetPictureIsReportedWithTheMap) {
    std::filesystem::remove(FDir / "art" / "tiles.png");
    const TTiledMap Map = LoadTiledMap(MapFile);
    try {
        TTiledDrawer Drawer(Map, *Form->DXImageList1);
        FAIL() << "no error";
    } catch (const ETiledError& E) {
        const std::string Message = E.what();
        EXPECT_NE(Message.find(MapFile), std::string::npos) << Message;
        EXPECT_NE(Message.find("tiles.png"), std::string::npos) << Message;
    }
}

} // namespace
