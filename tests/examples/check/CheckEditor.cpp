// The editor example run headless: every frame checked pixel by pixel
// against the map, presses advancing the drawn cell once each, the arrows
// scrolling across the seam.
#include "Check.h"

#include "window/FormAccess.h"
#include "window/InputAccess.h"

#include <set>

#define main EditorMain
#include EXAMPLE_SOURCE
#undef main

using namespace mapgame;

namespace {

// What the editor shows: 27 x 20 cells (640 / 24 rounds to 27, odd: the
// view starts a column early), each 23 x 23 in its value's colour, the
// 24th line black.
void ExpectFrame(TEditorForm& Form, const char* What) {
    TMapGame& Map = *Form.Map;
    check::ExpectImage(check::ReadBack(Map), What, [&](int32_t X, int32_t Y) {
        if (X % 24 == 23 || Y % 24 == 23) return check::Pixel(clBlack);
        int32_t LX = check::Fold(Map.GetOffsetX() - 1 + X / 24, 200);
        int32_t LY = check::Fold(Map.GetOffsetY() + Y / 24, 150);
        return check::Pixel(TEditorForm::ColorOf(Map.GetItem(LX, LY)));
    });
}

void Press(TEditorForm& Form, int32_t X, int32_t Y, TMouseButton Button = mbLeft) {
    priv::TFormAccess::WindowMouseButton(Form, Button, true, X, Y, {});
    priv::TFormAccess::WindowMouseButton(Form, Button, false, X, Y, {});
}

} // namespace

int main() {
    check::Headless();
    TApplication App;
    check::ReportErrors(App);
    App.Initialize();
    auto* Form = App.CreateForm<TEditorForm>();
    std::set<int32_t> Held;
    priv::TInputAccess::SetKeySource(*Form->Input,
                                     [&](int32_t Scancode) { return Held.count(Scancode) != 0; });
    Form->Input->SetFocusSource([] { return true; });
    Form->Show();
    TMapGame& Map = *Form->Map;
    check::RunFrames(App, *Form->Timer, 2);
    CHECK(Map.ViewWidth() == 27 && Map.ViewHeight() == 20, "view %d x %d", Map.ViewWidth(),
          Map.ViewHeight());
    ExpectFrame(*Form, "first frame");

    // The top-left cell drawn is column 199 (the seam), row 0: one press,
    // one step.
    Press(*Form, 5, 5);
    CHECK(Map.GetItem(199, 0) == 1, "drawn cell is %d", Map.GetItem(199, 0));
    CHECK(Map.GetItem(0, 0) == 0, "cell right of it is %d", Map.GetItem(0, 0));
    ExpectFrame(*Form, "after a press (repainted at once, presented next frame)");
    // Two presses on the cell at pixel (30, 50): column 0, row 2.
    Press(*Form, 30, 50);
    Press(*Form, 46, 70);
    CHECK(Map.GetItem(0, 2) == 2, "cell 0, 2 is %d", Map.GetItem(0, 2));
    // A right press changes nothing.
    Press(*Form, 5, 5, mbRight);
    CHECK(Map.GetItem(199, 0) == 1, "right press changed the cell to %d", Map.GetItem(199, 0));
    // Six presses wrap the value back to 0.
    for (int I = 0; I < 6; ++I)
        Press(*Form, 100, 100);
    CHECK(Map.GetItem(3, 4) == 0, "cell 3, 4 is %d after six presses", Map.GetItem(3, 4));
    check::RunFrames(App, *Form->Timer, 1);
    ExpectFrame(*Form, "after presses");

    // Hold Right three frames: the view moves three columns.
    Held = {SDL_SCANCODE_RIGHT};
    check::RunFrames(App, *Form->Timer, 3);
    Held.clear();
    CHECK(Map.GetOffsetX() == 3, "OffsetX %d", Map.GetOffsetX());
    check::RunFrames(App, *Form->Timer, 1);
    ExpectFrame(*Form, "scrolled right");
    Press(*Form, 5, 5);
    CHECK(Map.GetItem(2, 0) == 1, "cell 2, 0 is %d", Map.GetItem(2, 0));
    // Hold Left and Up five frames: across the seam both ways.
    Held = {SDL_SCANCODE_LEFT, SDL_SCANCODE_UP};
    check::RunFrames(App, *Form->Timer, 5);
    Held.clear();
    CHECK(Map.GetOffsetX() == 198 && Map.GetOffsetY() == 145, "offsets %d, %d", Map.GetOffsetX(),
          Map.GetOffsetY());
    check::RunFrames(App, *Form->Timer, 1);
    ExpectFrame(*Form, "scrolled over the seam");
    return check::Result("editor");
}
