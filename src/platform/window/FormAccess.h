// The message loop's side of the forms and the application, private to the
// platform: what the window system reports about a form's window, and the
// application's lookups the loop needs. Programs reach none of it; tests of
// the platform use it to report input as the window system would.
#pragma once

#include <mapgame/platform/Forms.h>

#include <cstdint>

namespace mapgame::priv {

class TFormAccess {
public:
    // The window already has this client size: it is recorded, not asked for.
    static void WindowResized(TForm& Form, int32_t ClientWidth, int32_t ClientHeight) {
        Form.WindowResized(ClientWidth, ClientHeight);
    }
    // A press or release at (X, Y) in the client area, dispatched to the
    // deepest control under the pointer, or to the control a left press
    // captured until its release. Shift carries ssDouble for the second
    // press of a double click. Errors of the handlers reach the caller.
    static void WindowMouseButton(TForm& Form, TMouseButton Button, bool Down, int32_t X, int32_t Y,
                                  TShiftState Shift) {
        Form.WindowMouseButton(Button, Down, X, Y, Shift);
    }
    // Paints the form's controls whose repaint was queued, each once; an
    // error raised by one reaches the caller, the controls after it stay
    // queued.
    static void WindowRepaintQueued(TForm& Form) { Form.WindowRepaintQueued(); }
    // Tells the form's controls that the window's drawing device lost its
    // surfaces.
    static void NotifySurfacesLost(TForm& Form) { Form.NotifySurfacesLost(); }

    // The form of App whose window has the window system's number WindowID,
    // or nullptr.
    static TForm* FindForm(const TApplication& App, uint32_t WindowID) {
        return App.FindForm(WindowID);
    }
    // Tells every form of App that the drawing devices lost their surfaces.
    static void NotifySurfacesLost(TApplication& App) { App.NotifySurfacesLost(); }
    // App is active while one of its windows has the focus.
    static void UpdateActive(TApplication& App) { App.UpdateActive(); }
};

} // namespace mapgame::priv
