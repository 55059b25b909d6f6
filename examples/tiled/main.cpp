// A viewer of maps made in the Tiled editor: `tiled MAP.tmx` (or .tmj)
// shows the map, every visible tile layer bottom to top with its flips,
// its animations running. The arrow keys scroll it by the pixel, 320
// pixels a second. A file that cannot be shown is reported in the error
// box and on standard error, and the program ends with status 1.
#include <MapGame.h>
#include <mapgame/tileddraw/TiledDraw.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace mapgame;

// The map file named on the command line, read by the form.
std::string TiledFileName;

class TTiledForm : public TForm {
public:
    static constexpr int64_t Speed = 320;        // pixels a second
    static constexpr uint32_t LongestStep = 250; // ms: a longer pause scrolls no further
    static constexpr TColor Background = clBlack;

    explicit TTiledForm(TComponent* Owner) : TForm(Owner) {
        SetCaption("Tiled");
        SetBounds(100, 100, 640, 480);
        Tiled = LoadTiledMap(TiledFileName);
        Bound();

        Map = new TMapGame(this);
        Map->SetParent(this);
        Map->SetAlign(alClient);
        Map->SetExactView(true);
        Map->SetMapWidth(Width);
        Map->SetMapHeight(Height);
        Map->SetItemWidth(Tiled.TileWidth);
        Map->SetItemHeight(Tiled.TileHeight);
        Map->DrawItem = [this](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t) {
            TDirectDrawSurface* Surface = Map->GetSurface();
            Surface->FillRect({X, Y, X + Tiled.TileWidth, Y + Tiled.TileHeight}, Background);
            Drawer->DrawCell(Surface, OriginX + LX, OriginY + LY, X, Y, AnimationTime);
        };

        Images = new TDXImageList(this);
        Images->SetDXDraw(Map);
        Drawer = std::make_unique<TTiledDrawer>(Tiled, *Images);

        Input = new TDXInput(this);
        Input->Keyboard.KeyAssigns[isUp] = {VK::Up, 0, 0};
        Input->Keyboard.KeyAssigns[isDown] = {VK::Down, 0, 0};
        Input->Keyboard.KeyAssigns[isLeft] = {VK::Left, 0, 0};
        Input->Keyboard.KeyAssigns[isRight] = {VK::Right, 0, 0};
        Input->Joystick.Enabled = false;

        Timer = new TDXTimer(this);
        Timer->SetInterval(10);
        Timer->SetClock([this] { return Clock(); });
        Timer->OnTimer = [this](TComponent*, int32_t) { Tick(); };
        Timer->SetEnabled(true);
    }

    // The cells every layer covers: the map's own rectangle and, for an
    // infinite map, the rectangle bounding its layers. Raises ETiledError
    // when that does not fit the component (1 to 1000 cells each way) or
    // the map has no tile size.
    void Bound() {
        int64_t Left = 0, Top = 0, Right = Tiled.Infinite ? 0 : Tiled.Width;
        int64_t Bottom = Tiled.Infinite ? 0 : Tiled.Height;
        bool Any = !Tiled.Infinite;
        for (const TTiledLayer& L : Tiled.Layers) {
            if (L.Width < 1 || L.Height < 1) continue;
            if (!Any) Left = L.X, Top = L.Y, Right = L.X, Bottom = L.Y;
            Any = true;
            Left = std::min<int64_t>(Left, L.X);
            Top = std::min<int64_t>(Top, L.Y);
            Right = std::max<int64_t>(Right, int64_t{L.X} + L.Width);
            Bottom = std::max<int64_t>(Bottom, int64_t{L.Y} + L.Height);
        }
        const int64_t W = Right - Left, H = Bottom - Top, Max = TMapGame::MaxMapSize;
        if (W < 1 || H < 1 || W > Max || H > Max)
            throw ETiledError(Tiled.FileName + ": the map's " + std::to_string(W) + " x " +
                              std::to_string(H) + " cells cannot be shown (1 to " +
                              std::to_string(Max) + " each way)");
        if (Tiled.TileWidth < 1 || Tiled.TileHeight < 1)
            throw ETiledError(Tiled.FileName + ": the map has no tile size");
        OriginX = static_cast<int32_t>(Left);
        OriginY = static_cast<int32_t>(Top);
        Width = static_cast<int32_t>(W);
        Height = static_cast<int32_t>(H);
    }

    // One frame: scroll for the time since the last tick (kept on the
    // map), paint, present.
    void Tick() {
        if (!Map->CanDraw()) return;
        const uint32_t Now = Clock();
        const uint32_t Step = Ticked ? std::min(Now - LastTick, LongestStep) : 0;
        if (!Ticked) Started = Now;
        AnimationTime = Now - Started;
        LastTick = Now;
        Ticked = true;
        Input->Update();
        const TDXInputStates& States = Input->GetStates();
        const int64_t DX = States.Contains(isRight) - States.Contains(isLeft);
        const int64_t DY = States.Contains(isDown) - States.Contains(isUp);
        // Pixels a second times milliseconds: thousandths of a pixel.
        const int64_t MaxX =
            std::max<int64_t>(0, (int64_t{Width} * Tiled.TileWidth - Map->GetClientWidth()) * 1000);
        const int64_t MaxY = std::max<int64_t>(
            0, (int64_t{Height} * Tiled.TileHeight - Map->GetClientHeight()) * 1000);
        ScrollX = std::clamp<int64_t>(ScrollX + DX * Speed * Step, 0, MaxX);
        ScrollY = std::clamp<int64_t>(ScrollY + DY * Speed * Step, 0, MaxY);
        Map->SetScrollPixel(ScrollX / 1000, ScrollY / 1000);
        Map->Paint();
        Map->Flip();
    }

    // The millisecond clock the scrolling, the animations and the timer go by.
    TDXTimer::TClock Clock = [] {
        using namespace std::chrono;
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };

    TTiledMap Tiled;
    int32_t OriginX = 0, OriginY = 0; // the map cell of the component's cell 0, 0
    int32_t Width = 0, Height = 0;    // cells shown
    TMapGame* Map;
    TDXImageList* Images;
    std::unique_ptr<TTiledDrawer> Drawer;
    TDXInput* Input;
    TDXTimer* Timer;
    uint32_t Started = 0;             // Clock() at the first frame: the animations' start
    uint32_t AnimationTime = 0;       // ms since then, for the frame being painted
    int64_t ScrollX = 0, ScrollY = 0; // the view's corner in thousandths of a pixel
    uint32_t LastTick = 0;
    bool Ticked = false;
};

// A map that cannot be shown: in the error box and on standard error.
int ReportBadMap(const std::exception& E) {
    std::fprintf(stderr, "tiled: %s\n", E.what());
    ShowErrorBox("tiled", MessageForDisplay(E.what()), nullptr);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tiled MAP.tmx|MAP.tmj\n");
        return 1;
    }
    TiledFileName = argv[1];
    TApplication App;
    try {
        App.Initialize();
        App.CreateForm<TTiledForm>();
    } catch (const ETiledError& E) { // the map, its tilesets or their pictures
        return ReportBadMap(E);
    } catch (const std::exception& E) {
        ReportFatalError(App, E);
        return 1;
    }
    try {
        App.Run();
    } catch (const std::exception& E) {
        ReportFatalError(App, E);
        return 1;
    }
    return 0;
}
