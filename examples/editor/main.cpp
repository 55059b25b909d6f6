// A tile editor: a wrapping 200 x 150 map of 24 x 24 cells. The arrow keys
// scroll; a left press advances the cell drawn under the pointer to its next
// value (0 to 5, then 0 again), once per press, and the map repaints.
#include <MapGame.h>

using namespace mapgame;

constexpr int32_t ValueCount = 6;

// The map, acting once per press on the cell it draws under the pointer.
// MouseSelect would not do: it fires twice per press, and with a view an
// odd number of cells wide (640 / 24 rounds to 27) it names the cell one
// column right of the one drawn there.
class TEditorMap : public TMapGame {
public:
    using TMapGame::TMapGame;
    void MouseDown(TMouseButton Button, TShiftState, int32_t X, int32_t Y) override {
        int32_t LX, LY;
        if (Button != mbLeft || !PaintedCellAt(X, Y, LX, LY)) return;
        SetItem(LX, LY, (GetItem(LX, LY) + 1) % ValueCount);
        Repaint(); // SetItem does not repaint
    }
};

class TEditorForm : public TForm {
public:
    explicit TEditorForm(TComponent* Owner) : TForm(Owner) {
        SetCaption("Tile editor");
        SetBounds(100, 100, 640, 480);
        Map = new TEditorMap(this);
        Map->SetParent(this);
        Map->SetAlign(alClient);
        Map->SetMapWidth(200);
        Map->SetMapHeight(150);
        Map->SetItemWidth(24);
        Map->SetItemHeight(24);
        Map->SetRecicled(true);
        Map->DrawItem = [this](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
            Map->GetSurface()->FillRect({X, Y, X + 23, Y + 23}, ColorOf(Item));
        };

        Input = new TDXInput(this);
        Input->Keyboard.KeyAssigns[isUp] = {VK::Up, 0, 0};
        Input->Keyboard.KeyAssigns[isDown] = {VK::Down, 0, 0};
        Input->Keyboard.KeyAssigns[isLeft] = {VK::Left, 0, 0};
        Input->Keyboard.KeyAssigns[isRight] = {VK::Right, 0, 0};
        Input->Joystick.Enabled = false;

        Timer = new TDXTimer(this);
        Timer->SetInterval(50); // scrolls 20 cells a second
        Timer->OnTimer = [this](TComponent*, int32_t) { Tick(); };
        Timer->SetEnabled(true);
    }

    // Cell values as colours (0x00BBGGRR): water, sand, grass, forest,
    // rock, snow.
    static TColor ColorOf(int32_t Item) {
        static const TColor Colors[ValueCount] = {0xA05020, 0x80D0E0, 0x40B040,
                                                  0x206020, 0x707070, 0xF0F0F0};
        return Colors[((Item % ValueCount) + ValueCount) % ValueCount];
    }

    // One frame: scroll a cell per arrow held, paint, present.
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

    TEditorMap* Map;
    TDXInput* Input;
    TDXTimer* Timer;
};

int main() {
    return RunApplication<TEditorForm>();
}
