// A form of its own whose map raises an error from DrawItem on every frame
// (a frame timer paints and presents), so that its error boxes keep coming:
// with the argument "same" the error is the same every time ("Cannot draw
// the cell"), with "changing" each frame's differs ("Cannot draw frame N").
// It shows a repeated error once per streak.
#include <MapGame.h>

#include <string>

using namespace mapgame;

namespace {

class TRaiseProbeForm : public TForm {
public:
    explicit TRaiseProbeForm(TComponent* AOwner) : TForm(AOwner) {
        const auto& Arguments = Application->GetArguments();
        const bool Changing = Arguments.size() > 1 && Arguments[1] == "changing";
        Application->SetReportStreaksOnce(true);
        SetCaption("RaiseProbe");
        SetBounds(100, 100, 320, 240);
        Map = new TMapGame(this);
        Map->SetParent(this);
        Map->SetAlign(alClient);
        Map->DrawItem = [this, Changing](int32_t, int32_t, int32_t, int32_t, int32_t) {
            if (Changing) throw Exception(Format("Cannot draw frame %d", ++Frame));
            throw Exception("Cannot draw the cell");
        };
        auto* Timer = new TDXTimer(this);
        Timer->SetInterval(16);
        Timer->OnTimer = [this](TComponent*, int32_t) {
            if (!Map->CanDraw()) return;
            Map->Paint();
            Map->Flip();
        };
    }
    TMapGame* Map;
    int Frame = 0;
};

} // namespace

int main(int ArgC, char** ArgV) {
    return RunApplication<TRaiseProbeForm>(ArgC, ArgV);
}
