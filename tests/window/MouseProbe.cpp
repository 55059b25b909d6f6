// A form of its own with one map component whose MouseSelect prints each
// report as one line "Button X Y LX LY" (Button: Left, Right or Middle) on
// standard output, flushed at once, so a test driving the real window can
// read what the component reported. The first line, "Ready", comes once the
// drawing system has started: the window is then the one that stays.
#include <MapGame.h>
#include <mapgame/platform/Forms.h>

#include <cstdio>

using namespace mapgame;

namespace {

const char* ButtonName(TMouseButton Button) {
    switch (Button) {
    case mbLeft:
        return "Left";
    case mbRight:
        return "Right";
    case mbMiddle:
        return "Middle";
    }
    return "Unknown";
}

class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
        SetName("ProbeForm");
        SetCaption("MouseProbe");
        SetBounds(192, 107, 536, 348);
        SetSizeable(true);

        MapGame1 = new TMapGame(this);
        MapGame1->SetName("MapGame1");
        MapGame1->SetParent(this);
        MapGame1->SetBounds(0, 0, 536, 348);
        MapGame1->SetAlign(alClient);
        MapGame1->SetColor(clBtnFace);
        MapGame1->SetMapWidth(40);
        MapGame1->SetMapHeight(40);
        MapGame1->SetItemWidth(32);
        MapGame1->SetItemHeight(32);
        MapGame1->OnInitialize = [](TComponent*) {
            std::printf("Ready\n");
            std::fflush(stdout);
        };
        MapGame1->MouseSelect = [](TMouseButton Button, int32_t X, int32_t Y, int32_t LX,
                                   int32_t LY) {
            std::printf("%s %d %d %d %d\n", ButtonName(Button), static_cast<int>(X),
                        static_cast<int>(Y), static_cast<int>(LX), static_cast<int>(LY));
            std::fflush(stdout);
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
