// Forms (top-level windows) and the application object with its message loop.
#pragma once

#include "Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

class TApplication;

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
    // first show.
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
    // The window already has this client size: it is recorded, not asked for.
    void WindowResized(int32_t ClientWidth, int32_t ClientHeight);
    // The window's contents must be shown again: the controls repaint.
    void WindowExposed();
    // Records whether the window has the keyboard focus; see Focused.
    void WindowFocusChanged(bool Focused) { FFocused = Focused; }
    // A press or release, dispatched to the deepest control under the
    // pointer, or to the control a left press captured until its release.
    // Shift carries ssDouble for the second press of a double click.
    void WindowMouseButton(TMouseButton Button, bool Down, int32_t X, int32_t Y, TShiftState Shift);
    // A move of the pointer, dispatched like a press (to the capturing control
    // while a left press holds the capture).
    void WindowMouseMove(int32_t X, int32_t Y, TShiftState Shift);

    // Ends a mouse capture that a left-button press started.
    void ReleaseCapture();
    // Tells the controls that the window's drawing device lost its surfaces.
    void NotifySurfacesLost() { NotifyControls(TFormNotice::SurfacesLost); }

protected:
    void Resize() override;

private:
    TForm* AsForm() override { return this; }
    TWindowHandle WindowNeeded() override;
    // A control leaves the form (or is destroyed): a capture it, or a
    // control on it, holds ends.
    void ControlRemoved(TControl* Control) override;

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
    // (errors from that are reported). The first form made is the main form.
    template <typename T> T* CreateForm() {
        T* Form = new T(this);
        AddForm(Form);
        return Form;
    }
    // The first form CreateForm made, or nullptr before that.
    TForm* GetMainForm() const { return FMainForm; }

    // Shows the main form and runs the loop until it closes or is destroyed.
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

    // Reports an error raised while an event, the create event or an idle
    // step was handled: releases the mouse capture and shows the message,
    // unless the error is marked Repeated (shown before, cause unchanged).
    void HandleException(const std::exception& E);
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
    // Idle(); ActivationChanged tells them the application's activity.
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

    // The form whose window has the window system's number WindowID, or nullptr.
    TForm* FindForm(uint32_t WindowID) const;
    // Tells every form that the drawing devices lost their surfaces.
    void NotifySurfacesLost();
    // Active while one of the application's windows has the focus.
    void UpdateActive();

private:
    friend class TForm;
    void AddForm(TForm* Form);
    void RemoveForm(TForm* Form);
    bool IdleClientRegistered(const TIdleClient* Client) const;

    TForm* FMainForm = nullptr;
    std::vector<TForm*> FForms;
    std::vector<TIdleClient*> FIdleClients;
    std::string FTitle;
    bool FTerminated = false;
    bool FActive = false;
};

// The application that exists now, or nullptr when there is none.
extern TApplication* Application;

// Writes an error that ends the program to standard error as
// "title: message" (used where no message box can be shown).
void ReportFatalError(const TApplication& App, const std::exception& E);

// A program's entry: makes the application and its main form and runs the
// loop until the form closes. Returns the exit status: 0, or 1 when the main
// window cannot be made (no display), which is reported on standard error.
template <typename TMainForm> int RunApplication() {
    TApplication App;
    try {
        App.Initialize();
        App.CreateForm<TMainForm>();
        App.Run();
    } catch (const std::exception& E) {
        ReportFatalError(App, E);
        return 1;
    }
    return 0;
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
