// A form of its own with one map component (40 x 40, cells 32 x 32, offsets
// 0) whose MouseSelect raises "Cell LX, LY" for the cell pressed: in a page
// each press is reported by the browser's alert, captioned with the
// program's title, and the program goes on. It prints "Ready" once the
// drawing system has started.
#include <MapGame.h>

#include <cstdio>

using namespace mapgame;

namespace {

class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
        SetName("ProbeForm");
        SetCaption("ErrorProbe");
        SetBounds(0, 0, 536, 348);
        MapGame1 = new TMapGame(this);
        MapGame1->SetName("MapGame1");
        MapGame1->SetParent(this);
        MapGame1->SetBounds(0, 0, 536, 348);
        MapGame1->SetAlign(alClient);
        MapGame1->OnInitialize = [](TComponent*) {
            std::printf("Ready\n");
            std::fflush(stdout);
        };
        MapGame1->MouseSelect = [](TMouseButton, int32_t, int32_t, int32_t LX, int32_t LY) {
            throw Exception(Format("Cell %d, %d", static_cast<int>(LX), static_cast<int>(LY)));
        };
        Loaded();
        MapGame1->Loaded();
        HandleNeeded();
    }

    TMapGame* MapGame1 = nullptr;
};

} // namespace

int main() {
    return RunApplication<TProbeForm>();
}
