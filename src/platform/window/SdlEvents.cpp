// SDL's events as the calls of the forms and the application: window
// events, mouse buttons, motion and wheel, keys and typed text, quit
// requests and lost render targets.
#include "window/SdlEvents.h"

#include <mapgame/platform/Forms.h>

#include "window/FormAccess.h"
#include "window/KeyTable.h"

#include <cstring>
#include <string>

namespace mapgame {

namespace {

TShiftState ShiftState(Uint32 Buttons, bool Double) {
    TShiftState Shift;
    SDL_Keymod Mod = SDL_GetModState();
    if (Mod & KMOD_SHIFT) Shift.Include(ssShift);
    if (Mod & KMOD_ALT) Shift.Include(ssAlt);
    if (Mod & KMOD_CTRL) Shift.Include(ssCtrl);
    if (Buttons & SDL_BUTTON_LMASK) Shift.Include(ssLeft);
    if (Buttons & SDL_BUTTON_RMASK) Shift.Include(ssRight);
    if (Buttons & SDL_BUTTON_MMASK) Shift.Include(ssMiddle);
    if (Double) Shift.Include(ssDouble);
    return Shift;
}

// The Windows virtual-key code of a key: letters and digits by what the key
// types in the layout in use (a key of a non-Latin layout by its place on a
// US keyboard), every other key by its place; 0 for a key with no code.
uint16_t VirtualKeyOf(const SDL_Keysym& Key) {
    if (Key.sym >= SDLK_a && Key.sym <= SDLK_z)
        return static_cast<uint16_t>('A' + (Key.sym - SDLK_a));
    if (Key.sym >= SDLK_0 && Key.sym <= SDLK_9) return static_cast<uint16_t>(Key.sym);
    return keys::VirtualKeyAt(Key.scancode);
}

// The modifiers of a key event and the mouse buttons held.
TShiftState KeyShiftState(Uint16 Mod) {
    TShiftState Shift = ShiftState(SDL_GetMouseState(nullptr, nullptr), false);
    Shift.Exclude(ssShift);
    Shift.Exclude(ssAlt);
    Shift.Exclude(ssCtrl);
    if (Mod & KMOD_SHIFT) Shift.Include(ssShift);
    if (Mod & KMOD_ALT) Shift.Include(ssAlt);
    if (Mod & KMOD_CTRL) Shift.Include(ssCtrl);
    return Shift;
}

// One SDL event aimed at a form's window.
void DispatchWindowEvent(TForm& Form, const SDL_Event& Event) {
    switch (Event.type) {
    case SDL_WINDOWEVENT:
        switch (Event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Form.Close();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            priv::TFormAccess::WindowResized(Form, Event.window.data1, Event.window.data2);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        // Moved, more or less of it may lie on a display: only what does
        // was drawn.
        case SDL_WINDOWEVENT_MOVED:
            Form.WindowExposed();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Form.WindowFocusChanged(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Form.WindowFocusChanged(false);
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        TMouseButton Button;
        switch (Event.button.button) {
        case SDL_BUTTON_LEFT:
            Button = mbLeft;
            break;
        case SDL_BUTTON_RIGHT:
            Button = mbRight;
            break;
        case SDL_BUTTON_MIDDLE:
            Button = mbMiddle;
            break;
        default:
            return;
        }
        priv::TFormAccess::WindowMouseButton(
            Form, Button, Event.type == SDL_MOUSEBUTTONDOWN, Event.button.x, Event.button.y,
            ShiftState(SDL_GetMouseState(nullptr, nullptr), Event.button.clicks == 2));
        break;
    }
    case SDL_MOUSEMOTION:
        Form.WindowMouseMove(Event.motion.x, Event.motion.y, ShiftState(Event.motion.state, false));
        break;
    case SDL_MOUSEWHEEL: {
        Sint32 Steps = Event.wheel.y;
        if (Event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) Steps = -Steps;
        if (Steps != 0)
            Form.WindowMouseWheel(Steps, Event.wheel.mouseX, Event.wheel.mouseY,
                                  ShiftState(SDL_GetMouseState(nullptr, nullptr), false));
        break;
    }
    case SDL_KEYDOWN:
        Form.KeyDown(VirtualKeyOf(Event.key.keysym), KeyShiftState(Event.key.keysym.mod),
                     Event.key.repeat != 0);
        break;
    case SDL_KEYUP:
        Form.KeyUp(VirtualKeyOf(Event.key.keysym), KeyShiftState(Event.key.keysym.mod));
        break;
    case SDL_TEXTINPUT: {
        // At most 32 bytes, ended by a null byte; never empty when sent.
        const char* Text = Event.text.text;
        const std::string Typed(Text, strnlen(Text, sizeof Event.text.text));
        if (!Typed.empty()) Form.KeyPress(Typed);
        break;
    }
    default:
        break;
    }
}

} // namespace

namespace {
// The type of the events PostRepaint queues, registered with SDL once.
Uint32 RepaintEventType() {
    static const Uint32 Type = SDL_RegisterEvents(1);
    return Type;
}
} // namespace

bool PostRepaint(uint32_t WindowID) {
    SDL_Event Event{};
    Event.type = RepaintEventType();
    if (Event.type == static_cast<Uint32>(-1)) return false;
    Event.user.windowID = WindowID;
    return SDL_PushEvent(&Event) == 1;
}

uint32_t EventKind(const SDL_Event& Event) {
    if (Event.type == SDL_WINDOWEVENT) return (Event.type << 8) | Event.window.event;
    return Event.type << 8;
}

uint32_t EventWindowID(const SDL_Event& Event) {
    switch (Event.type) {
    case SDL_WINDOWEVENT:
        return Event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return Event.key.windowID;
    case SDL_TEXTINPUT:
        return Event.text.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return Event.button.windowID;
    case SDL_MOUSEMOTION:
        return Event.motion.windowID;
    case SDL_MOUSEWHEEL:
        return Event.wheel.windowID;
    default:
        return Event.type == RepaintEventType() ? Event.user.windowID : 0;
    }
}

void DispatchEvent(TApplication& App, const SDL_Event& Event) {
    switch (Event.type) {
    case SDL_QUIT:
        // SIGINT, SIGTERM or the last window closing: a close request.
        if (TForm* Main = App.GetMainForm())
            Main->Close();
        else
            App.Terminate();
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        priv::TFormAccess::NotifySurfacesLost(App);
        break;
    case SDL_WINDOWEVENT:
        if (TForm* F = priv::TFormAccess::FindForm(App, Event.window.windowID)) {
            DispatchWindowEvent(*F, Event);
            if (Event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) App.SetActive(true);
            if (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                priv::TFormAccess::UpdateActive(App);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (TForm* F = priv::TFormAccess::FindForm(App, Event.button.windowID))
            DispatchWindowEvent(*F, Event);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        if (TForm* F = priv::TFormAccess::FindForm(App, EventWindowID(Event)))
            DispatchWindowEvent(*F, Event);
        break;
    default:
        if (Event.type == RepaintEventType())
            if (TForm* F = priv::TFormAccess::FindForm(App, Event.user.windowID))
                priv::TFormAccess::WindowRepaintQueued(*F);
        break;
    }
}

} // namespace mapgame
