// The hello example run headless: its first frames show every cell in the
// colour of its value, and a press prints the drawn cell (twice: the
// MouseSelect of a press fires twice), which the test reads from the output.
#include "Check.h"

#include "window/FormAccess.h"

#define main HelloMain
#include EXAMPLE_SOURCE
#undef main

using namespace mapgame;

int main() {
    check::Headless();
    TApplication App;
    check::ReportErrors(App);
    App.Initialize();
    auto* Form = App.CreateForm<THelloForm>();
    Form->Show();
    check::RunFrames(App, *Form->Timer, 3);
    TMapGame& Map = *Form->Map;
    CHECK(Map.GetWidth() == 640 && Map.GetHeight() == 480, "map is %d x %d", Map.GetWidth(),
          Map.GetHeight());
    // 20 x 15 cells in view: the odd height starts the view a row early.
    const TColor Colors[4] = {0x306030, 0x40B040, 0x4080C0, 0x909090};
    check::ExpectImage(check::ReadBack(Map), "first frame", [&](int32_t X, int32_t Y) {
        if (X % 32 == 31 || Y % 32 == 31) return check::Pixel(clBlack);
        int32_t LX = X / 32, LY = check::Fold(Y / 32 - 1, 100);
        return check::Pixel(Colors[(LX + LY) % 4]);
    });
    priv::TFormAccess::WindowMouseButton(*Form, mbLeft, true, 5, 5, {});
    priv::TFormAccess::WindowMouseButton(*Form, mbLeft, false, 5, 5, {});
    std::fflush(stdout);
    return check::Result("hello");
}
