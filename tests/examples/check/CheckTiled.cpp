// The Tiled viewer run headless on a map of the check's own (JSON, a BMP
// tileset beside it): every layer drawn bottom to top, the arrows scrolling
// it by the pixel and stopping at its edges, an animated tile changing
// frames on the check's clock, and bad files ending it with status 1.
#include "Check.h"

#include "window/InputAccess.h"

#include <filesystem>
#include <fstream>
#include <set>

#define main TiledMain
#include EXAMPLE_SOURCE
#undef main

using namespace mapgame;

namespace {

uint32_t Now = 1000;

constexpr int32_t kCell = 32, kMapW = 30, kMapH = 20;
// The tiles' colours (0x00BBGGRR): 0 red, 1 green, 2 blue, 3 animated
// (tile 0 for 100 ms, then tile 1 for 100 ms).
constexpr TColor kTileColors[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};

uint32_t Ground(int32_t LX, int32_t LY) {
    return (LX + LY) % 2 ? 2 : 1; // global IDs: tile 1 or tile 0
}
uint32_t Top(int32_t LX, int32_t LY) {
    if (LX == 2 && LY == 1) return 4; // the animated tile
    return LX % 5 == 0 && LY % 3 == 0 ? 3 : 0;
}

// The tile a cell shows at TimeMs since the first frame.
int32_t Shown(int32_t LX, int32_t LY, uint32_t TimeMs) {
    const uint32_t Gid = Top(LX, LY) ? Top(LX, LY) : Ground(LX, LY);
    if (Gid == 4) return TimeMs % 200 < 100 ? 0 : 1;
    return static_cast<int32_t>(Gid) - 1;
}

std::string Layer(const char* Name, uint32_t (*Cell)(int32_t, int32_t)) {
    std::string Data;
    for (int32_t LY = 0; LY < kMapH; ++LY)
        for (int32_t LX = 0; LX < kMapW; ++LX)
            Data += (Data.empty() ? "" : ",") + std::to_string(Cell(LX, LY));
    return std::string("{\"type\":\"tilelayer\",\"name\":\"") + Name +
           "\",\"width\":" + std::to_string(kMapW) + ",\"height\":" + std::to_string(kMapH) +
           ",\"x\":0,\"y\":0,\"visible\":true,\"opacity\":1,\"data\":[" + Data + "]}";
}

// The map and its tileset picture (4 tiles in a row) under Dir.
std::string WriteMap(const std::filesystem::path& Dir) {
    std::filesystem::create_directories(Dir / "art");
    SDL_Surface* S =
        SDL_CreateRGBSurfaceWithFormat(0, 4 * kCell, kCell, 32, SDL_PIXELFORMAT_ARGB8888);
    CHECK(S != nullptr, "no surface: %s", SDL_GetError());
    if (!S) return {};
    for (int32_t Y = 0; Y < kCell; ++Y)
        for (int32_t X = 0; X < 4 * kCell; ++X)
            static_cast<uint32_t*>(S->pixels)[Y * (S->pitch / 4) + X] =
                check::Pixel(kTileColors[X / kCell]);
    CHECK(SDL_SaveBMP(S, (Dir / "art" / "tiles.bmp").string().c_str()) == 0, "no BMP: %s",
          SDL_GetError());
    SDL_FreeSurface(S);
    const std::string C = std::to_string(kCell);
    const std::string Map =
        "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"renderorder\":\"right-down\","
        "\"width\":" +
        std::to_string(kMapW) + ",\"height\":" + std::to_string(kMapH) + ",\"tilewidth\":" + C +
        ",\"tileheight\":" + C +
        ",\"infinite\":false,\"tilesets\":[{\"firstgid\":1,\"name\":\"tiles\",\"tilewidth\":" + C +
        ",\"tileheight\":" + C +
        ",\"tilecount\":4,\"columns\":4,\"spacing\":0,\"margin\":0,"
        "\"image\":\"art/tiles.bmp\",\"imagewidth\":" +
        std::to_string(4 * kCell) + ",\"imageheight\":" + C +
        ",\"tiles\":[{\"id\":3,\"animation\":[{\"tileid\":0,\"duration\":100},"
        "{\"tileid\":1,\"duration\":100}]}]}],\"layers\":[" +
        Layer("ground", Ground) + "," + Layer("top", Top) + "]}";
    const std::string Path = (Dir / "map.tmj").string();
    std::ofstream(Path, std::ios::binary) << Map;
    return Path;
}

// The map under the view, at TimeMs of the animations.
void ExpectFrame(TTiledForm& Form, uint32_t TimeMs, const char* What) {
    const int64_t PX = Form.Map->GetScrollPixelX(), PY = Form.Map->GetScrollPixelY();
    check::ExpectImage(check::ReadBack(*Form.Map), What, [&](int32_t X, int32_t Y) {
        const auto LX = static_cast<int32_t>((PX + X) / kCell);
        const auto LY = static_cast<int32_t>((PY + Y) / kCell);
        return check::Pixel(kTileColors[Shown(LX, LY, TimeMs)]);
    });
}

void Run(TApplication& App, TTiledForm& Form, int Frames, uint32_t Step) {
    for (int I = 0; I < Frames; ++I) {
        Now += Step;
        check::RunFrames(App, *Form.Timer, 1);
    }
}

void ExpectView(TTiledForm& Form, int64_t X, int64_t Y, uint32_t TimeMs, const char* What) {
    const int64_t PX = Form.Map->GetScrollPixelX(), PY = Form.Map->GetScrollPixelY();
    CHECK(PX == X && PY == Y, "%s: the view is at %lld, %lld, not %lld, %lld", What,
          static_cast<long long>(PX), static_cast<long long>(PY), static_cast<long long>(X),
          static_cast<long long>(Y));
    ExpectFrame(Form, TimeMs, What);
}

int RunMain(std::vector<std::string> Args) {
    std::vector<char*> Argv;
    for (std::string& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    return TiledMain(static_cast<int>(Args.size()), Argv.data());
}

// An infinite map: one 16 x 16 chunk with its corner at cell (-16, -32),
// cell (CX, CY) of it tile (CX + CY) % 3.
std::string WriteInfiniteMap(const std::filesystem::path& Dir) {
    std::string Data;
    for (int32_t CY = 0; CY < 16; ++CY)
        for (int32_t CX = 0; CX < 16; ++CX)
            Data += (Data.empty() ? "" : ",") + std::to_string(1 + (CX + CY) % 3);
    const std::string C = std::to_string(kCell);
    const std::string Map =
        "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":16,\"height\":16,"
        "\"tilewidth\":" +
        C + ",\"tileheight\":" + C +
        ",\"infinite\":true,\"tilesets\":[{\"firstgid\":1,\"name\":\"tiles\",\"tilewidth\":" + C +
        ",\"tileheight\":" + C +
        ",\"tilecount\":4,\"columns\":4,\"image\":\"art/tiles.bmp\"}],\"layers\":[{"
        "\"type\":\"tilelayer\",\"name\":\"far\",\"width\":16,\"height\":16,\"startx\":-16,"
        "\"starty\":-32,\"chunks\":[{\"x\":-16,\"y\":-32,\"width\":16,\"height\":16,\"data\":[" +
        Data + "]}]}]}";
    const std::string Path = (Dir / "infinite.tmj").string();
    std::ofstream(Path, std::ios::binary) << Map;
    return Path;
}

} // namespace

int main() {
    check::Headless();
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() /
                                      ("mapgame-check-tiled-" + std::to_string(getpid()));
    const std::string MapFile = WriteMap(Dir);

    // Bad files and no file: status 1 (the message goes to standard error).
    std::ofstream((Dir / "bad.tmx").string()) << "<map><layer";
    CHECK(RunMain({"tiled", (Dir / "bad.tmx").string()}) == 1, "a malformed map");
    CHECK(RunMain({"tiled", (Dir / "none.tmj").string()}) == 1, "a missing map");
    CHECK(RunMain({"tiled"}) == 1, "no map named");

    TiledFileName = MapFile;
    {
        TApplication App;
        check::ReportErrors(App);
        App.Initialize();
        auto* Form = App.CreateForm<TTiledForm>();
        Form->Clock = [] { return Now; };
        Form->Timer->SetClock([] { return Now; });
        std::set<int32_t> Held;
        priv::TInputAccess::SetKeySource(
            *Form->Input, [&](int32_t Scancode) { return Held.count(Scancode) != 0; });
        Form->Input->SetFocusSource([] { return true; });
        Form->Show();

        // The first frame is the animations' start.
        Run(App, *Form, 1, 20);
        ExpectView(*Form, 0, 0, 0, "first frame");
        Run(App, *Form, 1, 50);
        ExpectView(*Form, 0, 0, 50, "50 ms on");
        Run(App, *Form, 1, 60);
        ExpectView(*Form, 0, 0, 110, "the second animation frame");

        // Right for ten frames of 20 ms: 320 pixels a second, 64 pixels.
        Held = {SDL_SCANCODE_RIGHT};
        Run(App, *Form, 10, 20);
        ExpectView(*Form, 64, 0, 310, "ten frames right");
        Held = {SDL_SCANCODE_DOWN};
        Run(App, *Form, 5, 20);
        ExpectView(*Form, 64, 32, 410, "five frames down");
        // On to the far corner: the view stops at the map's edges (960 x
        // 640 pixels in a view of 640 x 480).
        Held = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN};
        Run(App, *Form, 10, 250);
        ExpectView(*Form, 960 - 640, 640 - 480, 2910, "the far corner");
        Held = {SDL_SCANCODE_LEFT, SDL_SCANCODE_UP};
        Run(App, *Form, 10, 250);
        ExpectView(*Form, 0, 0, 5410, "back to the origin");
        delete Form;

        // An infinite map shows its chunks' rectangle from its corner.
        TiledFileName = WriteInfiniteMap(Dir);
        Form = App.CreateForm<TTiledForm>();
        Form->Timer->SetClock([] { return Now; });
        Form->Show();
        Run(App, *Form, 1, 20);
        CHECK(Form->OriginX == -16 && Form->OriginY == -32 && Form->Map->GetMapWidth() == 16 &&
                  Form->Map->GetMapHeight() == 16,
              "the infinite map shows %d x %d cells from %d, %d", Form->Map->GetMapWidth(),
              Form->Map->GetMapHeight(), Form->OriginX, Form->OriginY);
        const check::TImage Far = check::ReadBack(*Form->Map);
        for (int32_t CY = 0; CY < 14; CY += 3)
            for (int32_t CX = 0; CX < 16; CX += 5) {
                const uint32_t Got =
                    Far.Pixels.empty() ? 0 : Far.At(CX * kCell + 5, CY * kCell + 5);
                CHECK(Got == check::Pixel(kTileColors[(CX + CY) % 3]),
                      "infinite map: chunk cell %d, %d is %08X", CX, CY, Got);
            }
        delete Form;
    }
    std::filesystem::remove_all(Dir);
    return check::Result("tiled");
}
