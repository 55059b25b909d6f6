// The error box: SDL's message box centred on the program's window where
// that keeps it on the display, shown through the system's modal box, and
// standard error where no box can be shown.
#include <mapgame/platform/Forms.h>

#include "Faults.h"
#include "os/Os.h"
#include "window/ErrorBox.h"
#include "Video.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace mapgame {

namespace {

// The parent to centre a box on: the window, unless a box centred on it
// could lie off its display (a window larger than the display, or near its
// edge); then none, and the box is centred on the display.
SDL_Window* BoxParent(TWindowHandle Handle) {
    SDL_Window* Window = NativeWindow(Handle);
    if (!Window) return nullptr;
    int X = 0, Y = 0, W = 0, H = 0;
    SDL_GetWindowPosition(Window, &X, &Y);
    SDL_GetWindowSize(Window, &W, &H);
    SDL_Rect Display{};
    const int Index = SDL_GetWindowDisplayIndex(Window);
    if (Index < 0 || SDL_GetDisplayBounds(Index, &Display) != 0) return nullptr;
    // Room around the centre for a box up to 400 x 200 pixels.
    const int64_t CX = int64_t{X} + W / 2, CY = int64_t{Y} + H / 2;
    const bool Inside = X >= Display.x && Y >= Display.y &&
                        int64_t{X} + W <= int64_t{Display.x} + Display.w &&
                        int64_t{Y} + H <= int64_t{Display.y} + Display.h;
    const bool Room = CX - 200 >= Display.x && CX + 200 <= int64_t{Display.x} + Display.w &&
                      CY - 100 >= Display.y && CY + 100 <= int64_t{Display.y} + Display.h;
    return Inside && Room ? Window : nullptr;
}

} // namespace

bool ShowStartErrorBox(const std::string& Caption, const std::string& Message) {
    if (FaultActive(TFault::MessageBox)) return false;
    // SDL's drivers that show nothing: no one could dismiss a box.
    const char* Driver = SDL_getenv("SDL_VIDEODRIVER");
    if (Driver && (std::strcmp(Driver, "dummy") == 0 || std::strcmp(Driver, "offscreen") == 0))
        return false;
    return os::ShowModalErrorBox(Caption, Message, nullptr);
}

void ShowErrorBox(const std::string& Caption, const std::string& Message, TWindowHandle Parent) {
    if (!FaultActive(TFault::MessageBox) &&
        os::ShowModalErrorBox(Caption, Message, BoxParent(Parent)))
        return;
    LogLine(Caption + ": " + Message);
}

} // namespace mapgame
