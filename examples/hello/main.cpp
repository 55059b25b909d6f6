// main.cpp: a wrapping 100 x 100 map of coloured cells in a window. A press
// prints the cell drawn under the pointer.
#include <MapGame.h>

#include <cstdio>

using namespace mapgame;

class THelloForm : public TForm {
public:
    explicit THelloForm(TComponent* Owner) : TForm(Owner) {
        SetCaption("My map");
        SetBounds(100, 100, 640, 480);
        Map = new TMapGame(this); // owned by the form
        Map->SetParent(this);
        Map->SetAlign(alClient); // fills the window, follows resizing
        Map->SetMapWidth(100);
        Map->SetMapHeight(100);
        Map->SetRecicled(true); // wrap around at the edges
        for (int32_t LY = 0; LY < 100; ++LY)
            for (int32_t LX = 0; LX < 100; ++LX)
                Map->SetItem(LX, LY, (LX + LY) % 4);
        Map->DrawItem = [this](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
            // Cell value Item at pixel (X, Y): a square of its colour
            // (0x00BBGGRR), with a line of the black start-up surface
            // left between cells.
            static const TColor Colors[4] = {0x306030, 0x40B040, 0x4080C0, 0x909090};
            Map->GetSurface()->FillRect({X, Y, X + 31, Y + 31}, Colors[Item & 3]);
        };
        Map->MouseSelect = [this](TMouseButton, int32_t X, int32_t Y, int32_t, int32_t) {
            // Fired twice per press; its LX, LY are one column right of the
            // drawn cell when the view is an odd number of cells wide.
            // PaintedCellAt names the cell drawn under the pointer.
            int32_t LX, LY;
            if (Map->PaintedCellAt(X, Y, LX, LY)) std::printf("cell %d, %d\n", LX, LY);
        };
        // Each paint presents the frame before it, so a frame timer paints
        // and presents; a frame that did not change is not presented again.
        Timer = new TDXTimer(this);
        Timer->SetInterval(16);
        Timer->OnTimer = [this](TComponent*, int32_t) { Tick(); };
        Timer->SetEnabled(true);
    }
    void Tick() {
        if (!Map->CanDraw()) return;
        Map->Paint();
        Map->Flip();
    }
    TMapGame* Map;
    TDXTimer* Timer;
};

int main() {
    // Runs until the window closes; exits with 1 when there is no display.
    return RunApplication<THelloForm>();
}
