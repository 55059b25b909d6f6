// The wrap example run headless: frames checked pixel by pixel against the
// map while the keyboard and a virtual joystick scroll it over the seam.
#include "Check.h"

#include "window/InputAccess.h"

#include <set>

#define main WrapMain
#include EXAMPLE_SOURCE
#undef main

using namespace mapgame;

namespace {

// 20 x 15 cells of 32 x 32 pixels: the odd height starts the view a row early.
void ExpectFrame(TWrapForm& Form, const char* What) {
    TMapGame& Map = *Form.Map;
    check::ExpectImage(check::ReadBack(Map), What, [&](int32_t X, int32_t Y) {
        int32_t LX = check::Fold(Map.GetOffsetX() + X / 32, TWrapForm::MapWidth);
        int32_t LY = check::Fold(Map.GetOffsetY() - 1 + Y / 32, TWrapForm::MapHeight);
        return check::Pixel(TWrapForm::ColorOf(LY * 1000 + LX));
    });
}

void SetAxes(SDL_Joystick* Stick, Sint16 X, Sint16 Y) {
    CHECK(SDL_JoystickSetVirtualAxis(Stick, 0, X) == 0 &&
              SDL_JoystickSetVirtualAxis(Stick, 1, Y) == 0,
          "axes not set: %s", SDL_GetError());
}

} // namespace

int main() {
    check::Headless();
    CHECK(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0, "no joystick subsystem: %s", SDL_GetError());
    TApplication App;
    check::ReportErrors(App);
    App.Initialize();
    auto* Form = App.CreateForm<TWrapForm>();
    std::set<int32_t> Held;
    priv::TInputAccess::SetKeySource(*Form->Input,
                                     [&](int32_t Scancode) { return Held.count(Scancode) != 0; });
    Form->Input->SetFocusSource([] { return true; });
    int Attached = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 32, 0);
    CHECK(Attached >= 0, "no virtual joystick: %s", SDL_GetError());
    SDL_Joystick* Stick = Attached >= 0 ? SDL_JoystickOpen(Attached) : nullptr;
    Form->Show();
    TMapGame& Map = *Form->Map;
    check::RunFrames(App, *Form->Timer, 2);
    ExpectFrame(*Form, "first frame");
    // The seam: row 0 (red) is the view's second row, column 0 its first.
    check::TImage First = check::ReadBack(Map);
    CHECK(First.At(300, 40) == check::Pixel(0x0000FF), "no red seam row: %08X", First.At(300, 40));
    CHECK(First.At(10, 300) == check::Pixel(0x0000FF), "no red seam column: %08X",
          First.At(10, 300));

    // The keyboard: one frame of Left goes over the seam to column 63.
    Held = {SDL_SCANCODE_LEFT};
    check::RunFrames(App, *Form->Timer, 1);
    Held.clear();
    CHECK(Map.GetOffsetX() == 63, "OffsetX %d", Map.GetOffsetX());
    ExpectFrame(*Form, "one column left");

    // The joystick, plugged in at rest, then pushed right and down past the
    // dead zone for three frames.
    CHECK(Stick != nullptr, "virtual joystick not opened: %s", SDL_GetError());
    if (Stick) {
        SetAxes(Stick, 32767, 32767);
        check::RunFrames(App, *Form->Timer, 3);
        SetAxes(Stick, 0, 0);
        check::RunFrames(App, *Form->Timer, 2);
        CHECK(Map.GetOffsetX() == 2 && Map.GetOffsetY() == 3, "offsets %d, %d", Map.GetOffsetX(),
              Map.GetOffsetY());
        ExpectFrame(*Form, "moved by the joystick");
        // Up and left six frames, over both seams.
        SetAxes(Stick, -32768, -32768);
        check::RunFrames(App, *Form->Timer, 6);
        SetAxes(Stick, 0, 0);
        check::RunFrames(App, *Form->Timer, 2);
        CHECK(Map.GetOffsetX() == 60 && Map.GetOffsetY() == 45, "offsets %d, %d after up-left",
              Map.GetOffsetX(), Map.GetOffsetY());
        ExpectFrame(*Form, "moved back over the seam");
    }
    // The form first: its input holds the joystick open.
    delete Form;
    if (Stick) SDL_JoystickClose(Stick);
    if (Attached >= 0) SDL_JoystickDetachVirtual(Attached);
    return check::Result("wrap");
}
