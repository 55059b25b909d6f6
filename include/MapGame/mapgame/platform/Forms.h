// Forms (top-level windows) and the application object with its message loop.
#pragma once

#include "mapgame/controls/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

class TApplication;
namespace priv {
class TFormAccess;
}

// A key pressed or released on a form's window while it has the keyboard
// focus. Key is its Windows virtual-key code: 'A' .. 'Z' and '0' .. '9' for
// the key that types that letter or digit in the keyboard layout in use,
// the other codes (VK:: in DXInput.h names the common ones) for keys by
// their place, 0 for a key that has none. Shift holds the modifiers and the
// mouse buttons down; Repeat is true for the repeated presses the system
// sends while a key is held down (never for a release).
using TKeyEvent =
    std::function<void(TComponent* Sender, uint16_t Key, TShiftState Shift, bool Repeat)>;
// Text typed on a form's window, UTF-8, as the window system's text input
// composed it (keyboard layout, dead keys and input methods applied): one
// or more characters, never empty. Keys that type nothing (arrows, function
// keys, a key with Ctrl or Alt held) give none.
using TKeyPressEvent = std::function<void(TComponent* Sender, const std::string& Text)>;

// A top-level window. Its position is in screen pixels, its size is the size
// of its client area. The window is made on first need (hidden) and shown by
// Show; the controls on the form get their windows at the first show.
class TForm : public TWinControl {
public:
    // Makes a form owned by AOwner (the application, as a rule); its window is
    // not made yet.
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // The window's title.
    const std::string& GetCaption() const { return FCaption; }
    // Sets the title, on the window at once when it exists.
    void SetCaption(std::string Value);
    // Outer size as stored; the window system's frame decides the client
    // size, which is what SetClientWidth/SetClientHeight set directly.
    void SetClientWidth(int32_t Value) { SetBounds(GetLeft(), GetTop(), Value, GetHeight()); }
    // Sets the client height as SetClientWidth sets the width.
    void SetClientHeight(int32_t Value) { SetBounds(GetLeft(), GetTop(), GetWidth(), Value); }
    // True when the user may resize the window; true by default.
    bool GetSizeable() const { return FSizeable; }
    // Sets whether the user may resize the window, on the window at once when it
    // exists.
    void SetSizeable(bool Value);
    // The form's colour as stored (0x00BBGGRR); clBtnFace by default.
    TColor GetColor() const { return FColor; }
    // Stores the form's colour; see GetColor.
    void SetColor(TColor Value) { FColor = Value; }

    // Fired by DoCreate once the form is built; may be empty.
    TNotifyEvent OnCreate;
    // Fired by Show every time the window is shown, after the controls got their
    // windows and were laid out; may be empty. It may destroy the form.
    TNotifyEvent OnShow;

    // Keyboard events, fired in the order the window system reports them:
    // a press's OnKeyDown comes before the text it types (OnKeyPress), and
    // both before its OnKeyUp. They come alongside the input component's
    // polled states, which they do not change: a press shorter than a frame
    // tick, unseen there, still gives its events here.
    TKeyEvent OnKeyDown;
    // A key released; may be empty.
    TKeyEvent OnKeyUp;
    // Text typed (UTF-8, one or more characters); may be empty.
    TKeyPressEvent OnKeyPress;
    // The base versions fire the events above; the window system calls
    // them. Errors reach the message loop, which reports them.
    virtual void KeyDown(uint16_t Key, TShiftState Shift, bool Repeat);
    // Fires OnKeyUp; see KeyDown.
    virtual void KeyUp(uint16_t Key, TShiftState Shift);
    // Fires OnKeyPress; see KeyDown.
    virtual void KeyPress(const std::string& Text);

    // Makes the window (hidden) if it does not exist yet. Raises an error
    // with SDL's reason when the window system cannot make one.
    void HandleNeeded();
    // True once the window has been made (see HandleNeeded).
    bool WindowCreated() const { return FWindow != nullptr; }
    // The window's handle, or nullptr before HandleNeeded.
    TWindowHandle GetHandle() const { return FWindow; }
    // The window system's number for the window, 0 before HandleNeeded; the
    // message loop finds the form of an event by it.
    uint32_t GetWindowID() const { return FWindowID; }

    // Makes the window if needed (raising HandleNeeded's error when it cannot),
    // shows it, takes the size the window system gave it, gives the controls
    // their windows and fires OnShow; the controls hear FirstShown after the
    // first show and ShownAgain after every later one: drawing controls that
    // a close stopped start again.
    void Show();
    // True once Show has shown the window, false again after Close hides it.
    bool GetVisible() const { return FVisible; }
    // A close request: the controls hear of it first, then the form hides;
    // closing the main form ends the application's loop (destroying it does
    // too).
    void Close();
    // True while the form's window has the keyboard focus.
    bool Focused() const { return FFocused; }

    // Fires OnCreate. Called by the application once the form is built.
    virtual void DoCreate();

    // What the window system reports about the form's window; the message
    // loop calls these. Coordinates are pixels in the window's client area.
    //
    // The window's contents must be shown again: the controls repaint.
    void WindowExposed();
    // Records whether the window has the keyboard focus; see Focused.
    void WindowFocusChanged(bool Focused) { FFocused = Focused; }
    // Pointer motion, to the control a left press captured, else to the
    // deepest control under the pointer, else to the form (OnMouseMove).
    void WindowMouseMove(int32_t X, int32_t Y, TShiftState Shift);
    // The wheel turned by Steps notches (see TMouseWheelEvent), offered to
    // the control motion would go to, then to its parents in turn up to the
    // form, until one answers it (see TControl::MouseWheel).
    void WindowMouseWheel(int32_t Steps, int32_t X, int32_t Y, TShiftState Shift);

    // Ends a mouse capture that a left-button press started.
    void ReleaseCapture();

protected:
    void Resize() override;

private:
    // The message loop's side (reached through priv::TFormAccess, private
    // to the platform). Coordinates are pixels in the window's client area.
    friend class priv::TFormAccess;
    // The window already has this client size: it is recorded, not asked for.
    void WindowResized(int32_t ClientWidth, int32_t ClientHeight);
    // A press or release, dispatched to the deepest control under the
    // pointer, or to the control a left press captured until its release.
    // Shift carries ssDouble for the second press of a double click.
    void WindowMouseButton(TMouseButton Button, bool Down, int32_t X, int32_t Y, TShiftState Shift);
    // Paints the controls whose repaint was queued (Invalidate), each once,
    // those still on the form; the message loop calls it. Repaints these
    // paints ask for are queued anew and painted at the loop's next pass
    // (after its idle step), never within this call. An error raised by
    // one reaches the caller, and the controls after it stay queued.
    void WindowRepaintQueued();
    // Tells the controls that the window's drawing device lost its surfaces.
    void NotifySurfacesLost() { NotifyControls(TFormNotice::SurfacesLost); }

    friend class TApplication;
    TForm* AsForm() override { return this; }
    // Posts the loop's repaint event for the queued controls, unless one
    // is on its way.
    void PostQueuedRepaint();
    TWindowHandle WindowNeeded() override;
    // A control leaves the form (or is destroyed): a capture it, or a
    // control on it, holds ends.
    void ControlRemoved(TControl* Control) override;
    // Queues a repaint request for the message loop (one event a batch).
    void ControlInvalidated(TControl* Control) override;
    // The control pointer input at (X, Y) in the client area goes to: the
    // captured control, else the deepest control there, else the form.
    TControl* PointerTarget(int32_t X, int32_t Y);

    std::string FCaption;
    bool FSizeable = true;
    TColor FColor = clBtnFace;
    TWindowHandle FWindow = nullptr;
    uint32_t FWindowID = 0;
    bool FVisible = false;
    bool FShownOnce = false;
    bool FFocused = false;
    bool FVideoStarted = false;
    TControl* FCaptureControl = nullptr;
    std::vector<TControl*> FInvalid; // controls whose repaint is queued
    std::vector<TControl*> FBatch;   // those being painted now
    bool FRepaintPosted = false;     // the loop has the event that paints them
    bool FRepainting = false;        // queued repaints are being painted
};

// How an error reaches the user: the caption and the message as shown.
using TExceptionEvent = std::function<void(const std::string& Caption, const std::string& Message)>;

// The application: its forms, the message loop and the error reports.
// One exists at a time; the global Application points to it.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Marks the application active; nothing is started yet.
    void Initialize();

    // Builds a form owned by the application and fires its create event
    // (errors from that are reported). The first form made is the main form,
    // which Run shows. Further forms, made with CreateForm at any time
    // (from the main form's constructor, OnCreate or any handler), run in
    // the same loop: each is shown by its own Show, hidden by Close (or its
    // window's close button) and freed by the application at its end, or
    // earlier by delete. Only closing (or destroying) the main form ends the
    // loop. Errors raised by T's constructor reach the caller.
    template <typename T> T* CreateForm() {
        // The first form asked for is the main form, even when its
        // constructor makes further forms before it is done.
        const bool Main = ClaimMainForm();
        T* Form = nullptr;
        try {
            Form = new T(this);
        } catch (...) {
            if (Main) FMainClaimed = false;
            throw;
        }
        AddForm(Form, Main);
        return Form;
    }
    // The first form CreateForm made, or nullptr before that.
    TForm* GetMainForm() const { return FMainForm; }

    // Shows the main form and runs the loop until it closes or is destroyed.
    // When the main form cannot get its window (no display, the window
    // system refusing), the error ends Run and reaches the caller; errors
    // raised once the window exists are reported and the loop goes on. A
    // termination request (SIGINT, SIGTERM where the system sends them)
    // closes the main form and ends the loop, even while errors are raised
    // meanwhile: from then on none is shown in a box.
    void Run();
    // One pass of the loop: handles one waiting event, or, when none waits,
    // runs the idle step and then waits for an event as long as nothing
    // needs idle time. With no window system running (every form that
    // started it destroyed) no event can come: it sleeps instead, at most
    // as long as the idle step allows, and 10 ms when that has no limit.
    void HandleMessage();
    // Handles one waiting event; false when none waited.
    bool ProcessMessage();
    // Runs the idle handlers; returns how many milliseconds the loop may
    // wait for events before idle time is needed again (-1: as long as it
    // likes). A client that one handler removes or destroys is not called
    // afterwards; one added is called from the next idle step on.
    int32_t Idle();
    // Asks the loop to end; Run returns after the pass under way.
    void Terminate() { FTerminated = true; }
    // True once Terminate was called (closing the main form calls it).
    bool Terminated() const { return FTerminated; }

    // Active from Initialize on; inactive while none of the application's
    // windows has the keyboard focus after one of them lost it.
    bool GetActive() const { return FActive; }
    // Sets the activity; when it changes, every idle client hears of it.
    void SetActive(bool Value);

    // The program's title: the file name the program was started by (a
    // symbolic link's own name, not its target's), without directory,
    // cut at its first dot, every character after the first in lower case.
    const std::string& GetTitle() const { return FTitle; }
    // Sets the title; see GetTitle.
    void SetTitle(std::string Value) { FTitle = std::move(Value); }

    // The program's command line as given to RunApplication(ArgC, ArgV) or
    // SetArguments: the name the program was started by first, then its
    // arguments, each a copy of the bytes given (UTF-8 on every system
    // but Windows, where they are what the C runtime gave). Empty when
    // none were given (RunApplication()).
    const std::vector<std::string>& GetArguments() const { return FArguments; }
    // Copies ArgC strings from ArgV (a null ArgV, or ArgC < 1, gives none;
    // a null entry gives an empty string). The title stays as it is.
    void SetArguments(int ArgC, const char* const* ArgV);

    // Reports an error raised while an event, the create event or an idle
    // step was handled: releases the mouse capture and shows the message,
    // unless the error is marked Repeated (shown before, cause unchanged),
    // or, with ReportStreaksOnce on, it is a streak's repeat: an error of the
    // same type and message
    // raised again by the same source (one idle client, such as a timer's
    // OnTimer and all it calls; or the events of one kind aimed at one
    // window, such as its exposures or its left presses, and the handlers
    // they run) is shown once, until that source has run to its end once
    // without an error (an idle client: its ApplicationIdle returned 0).
    // Another message from the same source is shown, and starts a streak
    // of its own. Errors from anywhere else are always shown.
    void HandleException(const std::exception& E);
    // Whether an error repeated by one source is shown once per streak (see
    // HandleException). Off by default: every error is shown, as the
    // shipped program does; a program of its own turns it on.
    bool GetReportStreaksOnce() const { return FReportStreaksOnce; }
    // Sets it; see GetReportStreaksOnce.
    void SetReportStreaksOnce(bool Value) { FReportStreaksOnce = Value; }
    // Reports the error being handled (call it inside a catch block): as
    // HandleException(E) does for a standard exception, as "Unknown error"
    // for anything else.
    void HandleException();
    // Shows an error message: OnException when assigned, else a message
    // box with the error icon over the main window, else standard error.
    void ShowException(const std::exception& E);
    // Takes over showing error messages when assigned; may be empty.
    TExceptionEvent OnException;

    // Idle-time clients, such as frame timers. The returned value is as for
    // Idle(), and 0 exactly when the client ran what it had to do (a timer:
    // its tick) to its end; ActivationChanged tells them the application's
    // activity.
    class TIdleClient {
    public:
        virtual ~TIdleClient() = default;
        // Runs the client's idle work; returns how long the loop may wait before
        // the client needs idle time again, in milliseconds (-1: no limit).
        virtual int32_t ApplicationIdle() = 0;
        // Tells the client that the application became active (true) or inactive.
        virtual void ApplicationActivated(bool Active) = 0;
    };
    // Registers Client for idle steps; it is not owned and must be removed
    // before it is destroyed.
    void AddIdleClient(TIdleClient* Client);
    // Removes Client from the idle steps; a client not registered is ignored.
    void RemoveIdleClient(TIdleClient* Client);

private:
    friend class TForm;
    // The message loop's side (reached through priv::TFormAccess, private
    // to the platform).
    friend class priv::TFormAccess;
    // The form whose window has the window system's number WindowID, or nullptr.
    TForm* FindForm(uint32_t WindowID) const;
    // Tells every form that the drawing devices lost their surfaces.
    void NotifySurfacesLost();
    // Active while one of the application's windows has the focus.
    void UpdateActive();
    // True when no main form exists or is being made: the form about to be
    // made is the main form.
    bool ClaimMainForm();
    void AddForm(TForm* Form, bool Main);
    void RemoveForm(TForm* Form);
    bool IdleClientRegistered(const TIdleClient* Client) const;

    // Where an error came from, for its streak: the idle client running, or
    // the kind of event and the window it is aimed at; all zero for none.
    struct TErrorSource {
        const void* Client = nullptr;
        uint32_t Event = 0, WindowID = 0;
        bool operator==(const TErrorSource&) const = default;
    };
    struct TStreak {
        TErrorSource Source;
        std::string Error; // type and message
    };
    void EndStreak(const TErrorSource& Source);
    // A termination request came: the main form is asked to close and the
    // loop ends, whatever is raised meanwhile.
    void EndOnTerminationRequest();

    TForm* FMainForm = nullptr;
    std::vector<TForm*> FForms;
    std::vector<TIdleClient*> FIdleClients;
    std::string FTitle;
    std::vector<std::string> FArguments;
    TErrorSource FSource;          // what is being handled now
    std::vector<TStreak> FStreaks; // one per source whose error repeats
    bool FTerminated = false;
    bool FActive = false;
    bool FReportStreaksOnce = false;
    bool FMainClaimed = false; // the main form is being made
    // A form painted its queued repaints: the loop's pass goes to its idle
    // step before it handles another event.
    bool FQueuedRepaintsPainted = false;
};

// The application that exists now, or nullptr when there is none.
extern TApplication* Application;

// Writes an error that ends the program to standard error as
// "title: message" (used where no message box can be shown).
void ReportFatalError(const TApplication& App, const std::exception& E);

// Runs a program on App: Initialize, MakeMainForm (which makes the main
// form with CreateForm), then Run. Returns the exit status: 0, or 1 when an
// error ends it (the main form's constructor raised, or its window cannot
// be made: no display), which is reported on standard error and then, as
// every other error, to App's OnException when assigned, else in the error
// box where a display exists (the box waits to be dismissed).
int RunProgram(TApplication& App, const std::function<void()>& MakeMainForm);

// A program's entry: makes the application and its main form and runs the
// loop until the form closes. Returns the exit status: 0, or 1 when the main
// form cannot be made or cannot get its window (no display), whatever its
// constructor does, reported on standard error as "title: message" and in
// the error box where a display exists (see RunProgram). The
// arguments are the program's command line as main got it (see
// TApplication::GetArguments), readable from the form's constructor on.
template <typename TMainForm> int RunApplication(int ArgC, char** ArgV) {
    TApplication App;
    App.SetArguments(ArgC, ArgV);
    return RunProgram(App, [&App] { App.CreateForm<TMainForm>(); });
}
// The same with no arguments (GetArguments() is empty).
template <typename TMainForm> int RunApplication() {
    return RunApplication<TMainForm>(0, nullptr);
}

// The title rule, for any path.
std::string ApplicationTitleFromPath(const std::string& Path);
// The message as shown: a full stop is added when the last character's
// code is above that of the full stop.
std::string MessageForDisplay(const std::string& Message);
// Shows a message in a box with the error icon, over Parent when given;
// where no box can be shown, writes "caption: message" to standard error.
void ShowErrorBox(const std::string& Caption, const std::string& Message, TWindowHandle Parent);

} // namespace mapgame
