// A program of its own: a form with a wrapping 100 x 100 map. Run with an
// argument, it builds the form as a model and exits at once.
#include <MapGame.h>

#include <cstdio>

using namespace mapgame;

class TGameForm : public TForm {
public:
    explicit TGameForm(TComponent* Owner) : TForm(Owner) {
        SetCaption("My map");
        SetBounds(100, 100, 640, 480);
        Map = new TMapGame(this); // owned by the form
        Map->SetParent(this);
        Map->SetAlign(alClient); // fills the window, follows resizing
        Map->SetMapWidth(100);
        Map->SetMapHeight(100);
        Map->SetRecicled(true); // wrap around at the edges
        Map->DrawItem = [this](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
            // Draw cell value Item at pixel (X, Y) on the map's surface.
            (void)X, (void)Y, (void)Item, (void)Map->GetSurface();
        };
        Map->MouseSelect = [](TMouseButton, int32_t, int32_t, int32_t LX, int32_t LY) {
            std::printf("cell %d, %d\n", LX, LY);
        };
    }
    TMapGame* Map;
};

bool GlobalNamesStayApart(); // GlobalNames.cpp

int main(int argc, char**) {
    if (argc > 1) { // no window: check the map works and leave
        TApplication App;
        App.Initialize();
        TGameForm Form(nullptr);
        Form.Map->SetItem(-1, -1, 7);
        return Form.Map->GetItem(99, 99) == 7 && GlobalNamesStayApart() ? 0 : 1;
    }
    return RunApplication<TGameForm>();
}
