// A wrapping 64 x 48 map, larger than its 20 x 15 cell view, scrolled by the
// arrow keys and the first joystick. The map is a gradient with its first
// column and row in red, so the seam where it wraps shows as the view
// passes it.
#include <MapGame.h>

using namespace mapgame;

class TWrapForm : public TForm {
public:
    static constexpr int32_t MapWidth = 64, MapHeight = 48;

    explicit TWrapForm(TComponent* Owner) : TForm(Owner) {
        SetCaption("Wrapping map");
        SetBounds(100, 100, 640, 480);
        Map = new TMapGame(this);
        Map->SetParent(this);
        Map->SetAlign(alClient);
        Map->SetMapWidth(MapWidth);
        Map->SetMapHeight(MapHeight);
        Map->SetRecicled(true);
        // Each cell holds its own position, LY * 1000 + LX.
        for (int32_t LY = 0; LY < MapHeight; ++LY)
            for (int32_t LX = 0; LX < MapWidth; ++LX)
                Map->SetItem(LX, LY, LY * 1000 + LX);
        Map->DrawItem = [this](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
            Map->GetSurface()->FillRect({X, Y, X + 32, Y + 32}, ColorOf(Item));
        };

        Input = new TDXInput(this);
        Input->Keyboard.KeyAssigns[isUp] = {VK::Up, 0, 0};
        Input->Keyboard.KeyAssigns[isDown] = {VK::Down, 0, 0};
        Input->Keyboard.KeyAssigns[isLeft] = {VK::Left, 0, 0};
        Input->Keyboard.KeyAssigns[isRight] = {VK::Right, 0, 0};

        Timer = new TDXTimer(this);
        Timer->SetInterval(30);
        Timer->OnTimer = [this](TComponent*, int32_t) { Tick(); };
        Timer->SetEnabled(true);
    }

    // The colour (0x00BBGGRR) of the cell whose value is LY * 1000 + LX:
    // red on the seam, else blue growing to the right and green downwards.
    static TColor ColorOf(int32_t Item) {
        int32_t LX = Item % 1000, LY = Item / 1000;
        if (LX == 0 || LY == 0) return 0x0000FF;
        TColor Blue = static_cast<TColor>(64 + LX * 3), Green = static_cast<TColor>(64 + LY * 4);
        return Blue << 16 | Green << 8;
    }

    // One frame: scroll a cell per direction held (keys or joystick),
    // paint, present.
    void Tick() {
        if (!Map->CanDraw()) return;
        Input->Update();
        const TDXInputStates& States = Input->GetStates();
        if (States.Contains(isLeft)) Map->SetOffsetX(Map->GetOffsetX() - 1);
        if (States.Contains(isRight)) Map->SetOffsetX(Map->GetOffsetX() + 1);
        if (States.Contains(isUp)) Map->SetOffsetY(Map->GetOffsetY() - 1);
        if (States.Contains(isDown)) Map->SetOffsetY(Map->GetOffsetY() + 1);
        Map->Paint();
        Map->Flip();
    }

    TMapGame* Map;
    TDXInput* Input;
    TDXTimer* Timer;
};

int main() {
    return RunApplication<TWrapForm>();
}
