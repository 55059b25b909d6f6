// SDL's events as the calls of the forms and the application: window
// events, mouse buttons and motion, quit requests and lost render targets.
#include "SdlEvents.h"

#include <mapgame/Forms.h>

namespace mapgame {

namespace {

// Builds the shift set from SDL's modifier keys as they are now, at dispatch, not as they were
// when the event was queued, plus the given button mask; Double adds ssDouble.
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

// One SDL event aimed at a form's window.
void DispatchWindowEvent(TForm& Form, const SDL_Event& Event) {
    switch (Event.type) {
    case SDL_WINDOWEVENT:
        switch (Event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Form.Close();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // For a size change data1 and data2 are the window's new width and height.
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
        // Other buttons, such as SDL's extra X1 and X2, leave through the default case without any
        // call to the form.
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
        // The buttons held come from SDL_GetMouseState at dispatch rather than from the event.
        // Only a second click counts as double: a triple click has clicks == 3 and is not double.
        Form.WindowMouseButton(
            Button, Event.type == SDL_MOUSEBUTTONDOWN, Event.button.x, Event.button.y,
            ShiftState(SDL_GetMouseState(nullptr, nullptr), Event.button.clicks == 2));
        break;
    }
    case SDL_MOUSEMOTION:
        // Motion carries its own button mask, so it needs no query of the mouse; a move is never
        // double.
        Form.WindowMouseMove(Event.motion.x, Event.motion.y, ShiftState(Event.motion.state, false));
        break;
    default:
        break;
    }
}

} // namespace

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
        // Both kinds of reset are handled alike: the application is told its surfaces are lost.
        App.NotifySurfacesLost();
        break;
    case SDL_WINDOWEVENT:
        // The form is found by SDL's window ID; an event for a window that no form has is dropped.
        if (TForm* F = App.FindForm(Event.window.windowID)) {
            DispatchWindowEvent(*F, Event);
            // The form handles the event first. Focus gained marks the application active
            // outright, while focus lost leaves the decision to UpdateActive rather than clearing
            // it.
            if (Event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) App.SetActive(true);
            if (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) App.UpdateActive();
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (TForm* F = App.FindForm(Event.button.windowID)) DispatchWindowEvent(*F, Event);
        break;
    case SDL_MOUSEMOTION:
        if (TForm* F = App.FindForm(Event.motion.windowID)) DispatchWindowEvent(*F, Event);
        break;
    default:
        break;
    }
}

} // namespace mapgame
