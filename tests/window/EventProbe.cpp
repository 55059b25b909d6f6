// A form of its own that prints every key, text, wheel and pointer-motion
// event it hears as one line on standard output, flushed at once, so that a
// test driving the real window can read them in order:
//   down KEY SHIFT REPEAT | up KEY SHIFT | text HEX | wheel WHO STEPS X Y |
//   move WHO X Y
// KEY is the virtual-key code in decimal, SHIFT the modifiers held (S, A, C
// or -), REPEAT 0 or 1, HEX the typed text's UTF-8 bytes, WHO Form or
// Panel. The form (400 x 300 at 100, 100) holds a panel at (200, 150),
// 150 x 100. "Ready" comes first, once the form is shown.
#include <MapGame.h>

#include <cstdio>
#include <string>

using namespace mapgame;

namespace {

std::string ShiftText(TShiftState Shift) {
    std::string Text;
    if (Shift.Contains(ssShift)) Text += "S";
    if (Shift.Contains(ssAlt)) Text += "A";
    if (Shift.Contains(ssCtrl)) Text += "C";
    return Text.empty() ? "-" : Text;
}

void Say(const std::string& Line) {
    std::printf("%s\n", Line.c_str());
    std::fflush(stdout);
}

void Listen(TControl* C, const char* Who) {
    C->OnMouseMove = [Who](TComponent*, TShiftState, int32_t X, int32_t Y) {
        Say(std::string("move ") + Who + " " + std::to_string(X) + " " + std::to_string(Y));
    };
    C->OnMouseWheel = [Who](TComponent*, TShiftState, int32_t Steps, int32_t X, int32_t Y) {
        Say(std::string("wheel ") + Who + " " + std::to_string(Steps) + " " + std::to_string(X) +
            " " + std::to_string(Y));
    };
}

class TEventProbeForm : public TForm {
public:
    explicit TEventProbeForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("EventProbe");
        SetBounds(100, 100, 400, 300);
        auto* Panel = new TWinControl(this);
        Panel->SetParent(this);
        Panel->SetBounds(200, 150, 150, 100);
        Listen(this, "Form");
        Listen(Panel, "Panel");
        OnKeyDown = [](TComponent*, uint16_t Key, TShiftState Shift, bool Repeat) {
            Say("down " + std::to_string(Key) + " " + ShiftText(Shift) + (Repeat ? " 1" : " 0"));
        };
        OnKeyUp = [](TComponent*, uint16_t Key, TShiftState Shift, bool) {
            Say("up " + std::to_string(Key) + " " + ShiftText(Shift));
        };
        OnKeyPress = [](TComponent*, const std::string& Text) {
            std::string Hex;
            for (unsigned char Byte : Text) {
                char Digits[3];
                std::snprintf(Digits, sizeof Digits, "%02x", Byte);
                Hex += Digits;
            }
            Say("text " + Hex);
        };
        OnShow = [](TComponent*) { Say("Ready"); };
    }
};

} // namespace

int main(int ArgC, char** ArgV) {
    return RunApplication<TEventProbeForm>(ArgC, ArgV);
}
