// SDL's events as the calls of the forms and the application: window
// events, mouse buttons, motion and wheel, keys and typed text, quit
// requests and lost render targets.
#include "window/SdlEvents.h"

#include <mapgame/platform/Forms.h>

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
    const SDL_Scancode S = Key.scancode;
    if (S >= SDL_SCANCODE_A && S <= SDL_SCANCODE_Z)
        return static_cast<uint16_t>('A' + (S - SDL_SCANCODE_A));
    if (S >= SDL_SCANCODE_1 && S <= SDL_SCANCODE_9)
        return static_cast<uint16_t>('1' + (S - SDL_SCANCODE_1));
    if (S >= SDL_SCANCODE_KP_1 && S <= SDL_SCANCODE_KP_9)
        return static_cast<uint16_t>(0x61 + (S - SDL_SCANCODE_KP_1));
    if (S >= SDL_SCANCODE_F1 && S <= SDL_SCANCODE_F12)
        return static_cast<uint16_t>(0x70 + (S - SDL_SCANCODE_F1));
    if (S >= SDL_SCANCODE_F13 && S <= SDL_SCANCODE_F24)
        return static_cast<uint16_t>(0x7C + (S - SDL_SCANCODE_F13));
    switch (S) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_KP_0:
        return 0x60;
    case SDL_SCANCODE_BACKSPACE:
        return 0x08;
    case SDL_SCANCODE_TAB:
        return 0x09;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 0x0D;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return 0x10;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return 0x11;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return 0x12;
    case SDL_SCANCODE_PAUSE:
        return 0x13;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x14;
    case SDL_SCANCODE_ESCAPE:
        return 0x1B;
    case SDL_SCANCODE_SPACE:
        return 0x20;
    case SDL_SCANCODE_PAGEUP:
        return 0x21;
    case SDL_SCANCODE_PAGEDOWN:
        return 0x22;
    case SDL_SCANCODE_END:
        return 0x23;
    case SDL_SCANCODE_HOME:
        return 0x24;
    case SDL_SCANCODE_LEFT:
        return 0x25;
    case SDL_SCANCODE_UP:
        return 0x26;
    case SDL_SCANCODE_RIGHT:
        return 0x27;
    case SDL_SCANCODE_DOWN:
        return 0x28;
    case SDL_SCANCODE_PRINTSCREEN:
        return 0x2C;
    case SDL_SCANCODE_INSERT:
        return 0x2D;
    case SDL_SCANCODE_DELETE:
        return 0x2E;
    case SDL_SCANCODE_LGUI:
        return 0x5B;
    case SDL_SCANCODE_RGUI:
        return 0x5C;
    case SDL_SCANCODE_APPLICATION:
        return 0x5D;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x6A;
    case SDL_SCANCODE_KP_PLUS:
        return 0x6B;
    case SDL_SCANCODE_KP_MINUS:
        return 0x6D;
    case SDL_SCANCODE_KP_PERIOD:
        return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0x6F;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x90;
    case SDL_SCANCODE_SCROLLLOCK:
        return 0x91;
    case SDL_SCANCODE_SEMICOLON:
        return 0xBA;
    case SDL_SCANCODE_EQUALS:
        return 0xBB;
    case SDL_SCANCODE_COMMA:
        return 0xBC;
    case SDL_SCANCODE_MINUS:
        return 0xBD;
    case SDL_SCANCODE_PERIOD:
        return 0xBE;
    case SDL_SCANCODE_SLASH:
        return 0xBF;
    case SDL_SCANCODE_GRAVE:
        return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0xDB;
    case SDL_SCANCODE_BACKSLASH:
        return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0xDD;
    case SDL_SCANCODE_APOSTROPHE:
        return 0xDE;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 0xE2;
    default:
        return 0;
    }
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
            Form.WindowResized(Event.window.data1, Event.window.data2);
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
        Form.WindowMouseButton(
            Button, Event.type == SDL_MOUSEBUTTONDOWN, Event.button.x, Event.button.y,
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
        App.NotifySurfacesLost();
        break;
    case SDL_WINDOWEVENT:
        if (TForm* F = App.FindForm(Event.window.windowID)) {
            DispatchWindowEvent(*F, Event);
            if (Event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) App.SetActive(true);
            if (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) App.UpdateActive();
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (TForm* F = App.FindForm(Event.button.windowID)) DispatchWindowEvent(*F, Event);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        if (TForm* F = App.FindForm(EventWindowID(Event))) DispatchWindowEvent(*F, Event);
        break;
    default:
        if (Event.type == RepaintEventType())
            if (TForm* F = App.FindForm(Event.user.windowID)) F->WindowRepaintQueued();
        break;
    }
}

} // namespace mapgame
