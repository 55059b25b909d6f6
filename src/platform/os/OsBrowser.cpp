// The operating-system seam in a web page (Emscripten): the page's canvas
// with id "canvas" is the form's window. The start name from the page's
// runtime, the canvas's keyboard focus reported as the window's, the
// browser's alert as the error box, and the message loop run from the
// browser's frame callback.
#include "Os.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

// clang-format off
EM_JS(int, mapgame_program_path_into, (char* Buffer, int Size), {
    return stringToUTF8(thisProgram, Buffer, Size);
});

EM_JS(int, mapgame_canvas_has_focus, (), {
    var Canvas = document.querySelector('#canvas');
    return Canvas && document.visibilityState === 'visible' && document.hasFocus() &&
           document.activeElement === Canvas ? 1 : 0;
});

EM_JS(void, mapgame_prepare_canvas, (), {
    var Canvas = document.querySelector('#canvas');
    if (!Canvas) return;
    if (Canvas.tabIndex < 0) Canvas.tabIndex = 0;
    // SDL keeps a press on the canvas from its default action, which would
    // have given the canvas the focus: the press gives it here.
    Canvas.addEventListener('mousedown', function() { Canvas.focus(); });
});

EM_JS(void, mapgame_focus_canvas, (), {
    var Canvas = document.querySelector('#canvas');
    if (Canvas) Canvas.focus();
});
// clang-format on

namespace mapgame::os {
namespace {

uint32_t GWindowID = 0;
bool GFocused = false;
bool GPaused = false;

void PushWindowEvent(SDL_WindowEventID What) {
    SDL_Event Event{};
    Event.type = SDL_WINDOWEVENT;
    Event.window.timestamp = SDL_GetTicks();
    Event.window.windowID = GWindowID;
    Event.window.event = static_cast<Uint8>(What);
    SDL_PushEvent(&Event);
}

void UpdateFocus() {
    bool Focused = mapgame_canvas_has_focus() != 0;
    if (Focused == GFocused) return;
    GFocused = Focused;
    if (!Focused) SDL_ResetKeyboard();
    PushWindowEvent(Focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

EM_BOOL FocusChanged(int, const EmscriptenFocusEvent*, void*) {
    UpdateFocus();
    return EM_FALSE;
}

// SDL's own handler, which runs first, sets the canvas's size anew on every
// resize of the browser window, and that clears the canvas: it is exposed.
EM_BOOL BrowserResized(int, const EmscriptenUiEvent*, void*) {
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    return EM_FALSE;
}

EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent*, void*) {
    UpdateFocus();
    return EM_FALSE;
}

// Wakes a paused loop: called by SDL for every event it queues.
int EventQueued(void*, SDL_Event*) {
    if (GPaused) {
        GPaused = false;
        emscripten_resume_main_loop();
    }
    return 1;
}

TLoopStep GStep;

// One pass of the loop a frame; the browser shows the frame when this
// returns. While the idle step asks to wait for events as long as it likes,
// no frame runs until an event arrives.
void Frame() {
    const TLoopPass Pass = GStep(false);
    if (!Pass.Running) {
        emscripten_cancel_main_loop();
        return;
    }
    // An event queued during this frame (by the page's own handlers, run
    // from within it) is handled next frame rather than waited for.
    if (Pass.Wait < 0 && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        GPaused = true;
        emscripten_pause_main_loop();
    }
}

} // namespace

std::string StartName() {
    char Buffer[1024];
    int Length = mapgame_program_path_into(Buffer, sizeof Buffer);
    return std::string(Buffer, Length > 0 ? static_cast<std::size_t>(Length) : 0);
}

std::string FileName(const std::string& Path) {
    return std::filesystem::path(Path).filename().string();
}

// In a page the box is the browser's alert, which blocks the page; it has no
// parent window.
bool ShowModalErrorBox(const std::string& Caption, const std::string& Message, SDL_Window*) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Caption.c_str(), Message.c_str(),
                                    nullptr) == 0;
}

void PrepareVideo() {
    // Keys reach the program only while its canvas has the focus.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
}

uint32_t PreferredWindowFlags() {
    return SDL_WINDOW_OPENGL;
}

// Makes the canvas focusable and lets a press on it take the keyboard focus,
// and from then on reports the focus to the window WindowID as SDL focus
// events: the window has the focus while the page is visible, the browser
// window has the focus and the canvas holds it. On losing it every key held
// is released, since the releases no longer reach the canvas. A resize of
// the browser window, which clears the canvas, exposes the window.
void WindowMade(uint32_t WindowID) {
    GWindowID = WindowID;
    GFocused = false;
    mapgame_prepare_canvas();
    // SDL's own handlers give the window the focus with the browser window;
    // they go, and ours ask the canvas as well.
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, FocusChanged);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, FocusChanged);
    emscripten_set_focus_callback("#canvas", nullptr, EM_FALSE, FocusChanged);
    emscripten_set_blur_callback("#canvas", nullptr, EM_FALSE, FocusChanged);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, VisibilityChanged);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                   BrowserResized);
    UpdateFocus();
}

// The canvas takes the keyboard focus, as a desktop window takes it when it
// is shown.
void WindowShown() {
    mapgame_focus_canvas();
}

// The browser's frame callback runs the loop, a frame per refresh: the wait
// for the refresh is the return to the browser.
bool TerminationRequested() {
    return false; // the system sends no termination requests
}

bool PacesFrames() {
    return true;
}

void CallGLFlush(void* Flush) {
    reinterpret_cast<void (*)()>(Flush)();
}

const char* CallGLGetString(void* GetString, unsigned Name) {
    const auto* Text = reinterpret_cast<const unsigned char* (*)(unsigned)>(GetString)(Name);
    return reinterpret_cast<const char*>(Text);
}

bool KeepsRenderer() {
    return true;
}

TErrorCapture BeginErrorCapture() {
    return {}; // the libraries' lines go where they go
}

std::string EndErrorCapture(TErrorCapture&) {
    return {};
}

void RunLoop(TLoopStep Step) {
    GStep = std::move(Step);
    SDL_AddEventWatch(EventQueued, nullptr);
    // Frame rate 0: the browser's frame callback. Simulating an endless loop
    // leaves the caller's stack in place.
    emscripten_set_main_loop(Frame, 0, 1);
    std::abort(); // not reached: the call above returns to the browser
}

std::FILE* OpenForReading(const std::filesystem::path& Path) {
    return std::fopen(Path.c_str(), "rb");
}

const char* SystemDefaultFont() {
    return nullptr;
}

} // namespace mapgame::os
