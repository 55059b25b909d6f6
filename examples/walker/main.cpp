// A walker on a wrapping 64 x 48 map of 32 x 32 cells, in the exact view.
// The arrow keys walk it by the pixel, 160 pixels a second whatever the
// frame rate (each tick moves it by the time since the last one); the view
// follows, keeping it in the middle, and goes round the map's seam. The
// walker is drawn where CellRect says its cell is, and a line of text at the
// bottom-left corner tells its place on the map.
#include <MapGame.h>

#include <algorithm>
#include <chrono>
#include <string>

using namespace mapgame;

class TWalkerForm : public TForm {
public:
    static constexpr int32_t MapWidth = 64, MapHeight = 48, CellSize = 32;
    static constexpr int32_t WalkerSize = 12;    // pixels, a square
    static constexpr int64_t Speed = 160;        // pixels a second
    static constexpr uint32_t LongestStep = 250; // ms: a longer pause walks no further
    static constexpr int64_t SpanX = int64_t{MapWidth} * CellSize * 1000; // in 1/1000 pixels
    static constexpr int64_t SpanY = int64_t{MapHeight} * CellSize * 1000;
    static constexpr TColor WalkerColor = 0x00FFFF; // yellow (0x00BBGGRR)
    static constexpr TColor TextColor = 0xFFFFFF;   // white
    static constexpr int32_t TextMargin = 8;        // pixels from the bottom-left corner

    explicit TWalkerForm(TComponent* Owner) : TForm(Owner) {
        SetCaption("Walker");
        SetBounds(100, 100, 640, 480);
        Map = new TMapGame(this);
        Map->SetParent(this);
        Map->SetAlign(alClient);
        Map->SetMapWidth(MapWidth);
        Map->SetMapHeight(MapHeight);
        Map->SetRecicled(true);
        Map->SetExactView(true);
        for (int32_t LY = 0; LY < MapHeight; ++LY)
            for (int32_t LX = 0; LX < MapWidth; ++LX)
                Map->SetItem(LX, LY, LY * 1000 + LX);
        Map->DrawItem = [this](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
            Map->GetSurface()->FillRect({X, Y, X + CellSize, Y + CellSize}, ColorOf(Item));
        };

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

    // The colour of the cell whose value is LY * 1000 + LX: red on the
    // seam, else blue growing to the right and green downwards, so that
    // no two cells look alike.
    static TColor ColorOf(int32_t Item) {
        int32_t LX = Item % 1000, LY = Item / 1000;
        if (LX == 0 || LY == 0) return 0x0000FF;
        TColor Blue = static_cast<TColor>(64 + LX * 3), Green = static_cast<TColor>(64 + LY * 4);
        return Blue << 16 | Green << 8;
    }

    // The walker's top-left corner in map pixels.
    int64_t WalkerLeft() const { return WalkerX / 1000; }
    int64_t WalkerTop() const { return WalkerY / 1000; }

    // One frame: walk for the time since the last tick, follow, paint,
    // draw the walker, present.
    void Tick() {
        if (!Map->CanDraw()) return;
        const uint32_t Now = Clock();
        const uint32_t Step = Ticked ? std::min(Now - LastTick, LongestStep) : 0;
        LastTick = Now;
        Ticked = true;
        Input->Update();
        const TDXInputStates& States = Input->GetStates();
        const int64_t DX = States.Contains(isRight) - States.Contains(isLeft);
        const int64_t DY = States.Contains(isDown) - States.Contains(isUp);
        // Pixels a second times milliseconds: thousandths of a pixel.
        WalkerX = Fold(WalkerX + DX * Speed * Step, SpanX);
        WalkerY = Fold(WalkerY + DY * Speed * Step, SpanY);
        Map->SetScrollPixel(WalkerLeft() + WalkerSize / 2 - Map->GetClientWidth() / 2,
                            WalkerTop() + WalkerSize / 2 - Map->GetClientHeight() / 2);
        Map->Paint();
        DrawWalker();
        DrawPlace();
        Map->Flip();
    }

    // The walker at its place within its cell, wherever the view draws
    // that cell.
    void DrawWalker() {
        const int64_t Left = WalkerLeft(), Top = WalkerTop();
        TRect Cell;
        if (!Map->CellRect(static_cast<int32_t>(Left / CellSize),
                           static_cast<int32_t>(Top / CellSize), Cell))
            return;
        const int32_t X = Cell.Left + static_cast<int32_t>(Left % CellSize);
        const int32_t Y = Cell.Top + static_cast<int32_t>(Top % CellSize);
        Map->GetSurface()->FillRect({X, Y, X + WalkerSize, Y + WalkerSize}, WalkerColor);
    }

    // The walker's place in map pixels, as the line of text says it.
    std::string PlaceText() const {
        return "x " + std::to_string(WalkerLeft()) + "  y " + std::to_string(WalkerTop());
    }
    // Where that line's extent lies in the client area.
    TRect PlaceRect() const {
        const std::string Text = PlaceText();
        const TTextExtent Extent = Map->GetSurface()->TextExtent(Text);
        const int32_t Top = Map->GetClientHeight() - TextMargin - Extent.Height;
        return {TextMargin, Top, TextMargin + Extent.Width, Top + Extent.Height};
    }
    // The line of text, in white.
    void DrawPlace() {
        const TRect R = PlaceRect();
        Map->GetSurface()->TextOut(R.Left, R.Top, PlaceText(), TextColor);
    }

    static int64_t Fold(int64_t V, int64_t N) { return (V % N + N) % N; }

    // The millisecond clock the walk and the timer go by.
    TDXTimer::TClock Clock = [] {
        using namespace std::chrono;
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };

    TMapGame* Map;
    TDXInput* Input;
    TDXTimer* Timer;
    // The walker's top-left corner in thousandths of a map pixel: it starts
    // in the middle of the map.
    int64_t WalkerX = SpanX / 2, WalkerY = SpanY / 2;
    uint32_t LastTick = 0;
    bool Ticked = false;
};

int main() {
    return RunApplication<TWalkerForm>();
}
