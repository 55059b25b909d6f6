// The form: its SDL window (made on first need, shown, closed), the window
// events it is told of, hit-testing of its controls and the mouse capture.
#include <mapgame/controls/SysUtils.h>
#include <mapgame/platform/Forms.h>

#include "FormOrigin.h"
#include "draw/DrawCore.h"
#include "os/Os.h"
#include "window/SdlEvents.h"
#include "Video.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mapgame {

// --- TForm -----------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    // The drawing controls on SDL's forms draw with SDL's renderer or with
    // blits into the window's own surface, as chosen for their window when
    // the first of them opens on it.
    SetDrawDeviceMaker(&MakeCoreDevice);
}

TForm::~TForm() {
    // The controls stop their drawing while the window still exists.
    DestroyComponents();
    if (FCaptureControl) SDL_CaptureMouse(SDL_FALSE);
    if (FWindow) SDL_DestroyWindow(NativeWindow(FWindow));
    if (FVideoStarted) StopVideo();
    if (Application) Application->RemoveForm(this);
}

void TForm::SetCaption(std::string Value) {
    FCaption = std::move(Value);
    if (FWindow) SDL_SetWindowTitle(NativeWindow(FWindow), FCaption.c_str());
}

void TForm::SetSizeable(bool Value) {
    FSizeable = Value;
    if (FWindow) SDL_SetWindowResizable(NativeWindow(FWindow), Value ? SDL_TRUE : SDL_FALSE);
}

void TForm::HandleNeeded() {
    if (FWindow) return;
    if (!FVideoStarted) {
        // A press that gives the window the focus still reaches the control
        // under the pointer (SDL would drop one that comes with the focus).
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        os::PrepareVideo();
        if (!StartVideo()) throw Exception(Format("Cannot create window: %s", SDL_GetError()));
        // With no display SDL falls back to drivers that show nothing; a
        // window no one can see is only made when asked for by name.
        const char* Driver = SDL_GetCurrentVideoDriver();
        const char* Asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if ((!Asked || !*Asked) && Driver &&
            (std::strcmp(Driver, "offscreen") == 0 || std::strcmp(Driver, "dummy") == 0)) {
            StopVideo();
            throw Exception("Cannot create window: no display");
        }
        FVideoStarted = true;
    }
    // Drawing is two-dimensional: no depth buffer, which drivers would
    // otherwise make (and clear) at the window's full size.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 Flags = SDL_WINDOW_HIDDEN | (FSizeable ? SDL_WINDOW_RESIZABLE : 0);
    // First as the system prefers its windows (ready for OpenGL where the
    // renderer is OpenGL's), then without that.
    FWindow = SDL_CreateWindow(FCaption.c_str(), GetLeft(), GetTop(), std::max(GetWidth(), 1),
                               std::max(GetHeight(), 1), Flags | os::PreferredWindowFlags());
    if (!FWindow)
        FWindow = SDL_CreateWindow(FCaption.c_str(), GetLeft(), GetTop(), std::max(GetWidth(), 1),
                                   std::max(GetHeight(), 1), Flags);
    if (!FWindow) throw Exception(Format("Cannot create window: %s", SDL_GetError()));
    FWindowID = SDL_GetWindowID(NativeWindow(FWindow));
    os::WindowMade(FWindowID);
}

void TForm::Show() {
    HandleNeeded();
    SDL_ShowWindow(NativeWindow(FWindow));
    os::WindowShown();
    FVisible = true;
    // The window system may have given the window another size than asked.
    int W = 0, H = 0;
    SDL_GetWindowSize(NativeWindow(FWindow), &W, &H);
    SetBounds(GetLeft(), GetTop(), W, H);
    SetHandleAllocated(true);
    AlignControls();
    TDestroyWatch Watch(this);
    if (OnShow) OnShow(this);
    if (Watch.Destroyed()) return;
    if (!FShownOnce) {
        FShownOnce = true;
        NotifyControls(TFormNotice::FirstShown);
    } else {
        NotifyControls(TFormNotice::ShownAgain);
    }
}

void TForm::Close() {
    TDestroyWatch Watch(this);
    NotifyControls(TFormNotice::CloseRequest);
    if (Watch.Destroyed()) return;
    if (FWindow) SDL_HideWindow(NativeWindow(FWindow));
    FVisible = false;
    SetHandleAllocated(false);
    if (Application && Application->GetMainForm() == this) Application->Terminate();
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TForm::Resize() {
    if (FWindow) {
        int W = 0, H = 0;
        SDL_GetWindowSize(NativeWindow(FWindow), &W, &H);
        if (W != GetWidth() || H != GetHeight())
            SDL_SetWindowSize(NativeWindow(FWindow), std::max(GetWidth(), 1),
                              std::max(GetHeight(), 1));
    }
    TWinControl::Resize();
}

void TForm::ReleaseCapture() {
    if (!FCaptureControl) return;
    FCaptureControl = nullptr;
    SDL_CaptureMouse(SDL_FALSE);
}

void TForm::WindowResized(int32_t ClientWidth, int32_t ClientHeight) {
    TControl::SetBounds(GetLeft(), GetTop(), ClientWidth, ClientHeight);
}

void TForm::WindowExposed() {
    TDestroyWatch Watch(this);
    NotifyControls(TFormNotice::Exposed);
    if (!Watch.Destroyed()) PaintControls();
}

void TForm::ControlRemoved(TControl* Control) {
    // Queued repaints of the control and of those on it are dropped.
    const auto On = [Control](TControl* Queued) {
        for (TControl* C = Queued; C; C = C->GetParent())
            if (C == Control) return true;
        return false;
    };
    std::erase_if(FInvalid, On);
    std::erase_if(FBatch, On);
    for (TControl* C = FCaptureControl; C; C = C->GetParent())
        if (C == Control) {
            ReleaseCapture();
            return;
        }
}

void TForm::ControlInvalidated(TControl* Control) {
    if (std::find(FInvalid.begin(), FInvalid.end(), Control) == FInvalid.end())
        FInvalid.push_back(Control);
    PostQueuedRepaint();
}

void TForm::PostQueuedRepaint() {
    // Where the queue refuses the event, the next request tries again.
    if (!FRepaintPosted && FWindow && !FInvalid.empty()) FRepaintPosted = PostRepaint(FWindowID);
}

void TForm::WindowRepaintQueued() {
    FRepaintPosted = false;
    if (FRepainting) return;
    // The loop's pass ends with its idle step once this batch is painted.
    if (Application) Application->FQueuedRepaintsPainted = true;
    TDestroyWatch Watch(this);
    // This batch only: what its paints ask for (a control repainting
    // itself from its paint) goes to the next event, painted at the loop's
    // next pass, so that the loop never paints on without its idle step.
    FBatch.insert(FBatch.end(), FInvalid.begin(), FInvalid.end());
    FInvalid.clear();
    FRepainting = true;
    while (!FBatch.empty()) {
        TControl* Control = FBatch.front();
        FBatch.erase(FBatch.begin());
        try {
            Control->Repaint();
        } catch (...) {
            if (Watch.Destroyed()) throw;
            // The rest of the batch stays queued, before what was asked
            // for meanwhile.
            for (TControl* C : FInvalid)
                if (std::find(FBatch.begin(), FBatch.end(), C) == FBatch.end()) FBatch.push_back(C);
            FInvalid = std::move(FBatch);
            FBatch.clear();
            FRepainting = false;
            PostQueuedRepaint();
            throw;
        }
        if (Watch.Destroyed()) return;
    }
    FRepainting = false;
    PostQueuedRepaint(); // what a nested pass of the loop left waiting
}

namespace {

// Mouse positions reach controls as signed 16-bit values widened to 32 bits.
int32_t Narrow16(int64_t V) {
    return static_cast<int16_t>(static_cast<uint16_t>(V & 0xFFFF));
}

// A point relative to a control, saturated to 32 bits.
int32_t Narrow32(int64_t V) {
    return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

} // namespace

TControl* TForm::PointerTarget(int32_t X, int32_t Y) {
    if (FCaptureControl) return FCaptureControl;
    TControl* Target = this;
    // The deepest control under the pointer.
    for (TWinControl* Container = this; Container;) {
        int64_t OX, OY;
        FormOrigin(Container, OX, OY);
        TControl* Hit = Container->ControlAtPos(Narrow32(X - OX), Narrow32(Y - OY));
        if (!Hit) break;
        Target = Hit;
        Container = dynamic_cast<TWinControl*>(Hit);
    }
    return Target;
}

void TForm::WindowMouseButton(TMouseButton Button, bool Down, int32_t X, int32_t Y,
                              TShiftState Shift) {
    TControl* Target = PointerTarget(X, Y);
    int64_t OX, OY;
    FormOrigin(Target, OX, OY);
    int32_t CX = Narrow16(X - OX), CY = Narrow16(Y - OY);
    if (Down) {
        if (Button == mbLeft && !FCaptureControl) {
            FCaptureControl = Target;
            SDL_CaptureMouse(SDL_TRUE);
        }
        Target->DeliverMouseDown(Button, Shift, CX, CY);
    } else {
        if (Button == mbLeft) ReleaseCapture();
        Target->DeliverMouseUp(Button, Shift, CX, CY);
    }
}

void TForm::WindowMouseMove(int32_t X, int32_t Y, TShiftState Shift) {
    TControl* Target = PointerTarget(X, Y);
    int64_t OX, OY;
    FormOrigin(Target, OX, OY);
    Target->DeliverMouseMove(Shift, Narrow16(X - OX), Narrow16(Y - OY));
}

void TForm::WindowMouseWheel(int32_t Steps, int32_t X, int32_t Y, TShiftState Shift) {
    TDestroyWatch Self(this);
    for (TControl* Target = PointerTarget(X, Y); Target; Target = Target->GetParent()) {
        int64_t OX, OY;
        FormOrigin(Target, OX, OY);
        TDestroyWatch Watch(Target);
        const bool Answered = Target->MouseWheel(Shift, Steps, Narrow16(X - OX), Narrow16(Y - OY));
        if (Answered || Watch.Destroyed() || Self.Destroyed() || Target == this) return;
    }
}

void TForm::KeyDown(uint16_t Key, TShiftState Shift, bool Repeat) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift, Repeat);
}

void TForm::KeyUp(uint16_t Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift, false);
}

void TForm::KeyPress(const std::string& Text) {
    if (OnKeyPress) OnKeyPress(this, Text);
}

TWindowHandle TForm::WindowNeeded() {
    HandleNeeded();
    return FWindow;
}

} // namespace mapgame
