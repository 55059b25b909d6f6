/*
 * Controls sit in their parent's list and receive their handle state from it. Containers lay out
 * their aligned children and walk their trees for form notices and repaints. Many of these calls
 * run handlers or virtual hooks that may destroy a control, its container or its form. So a
 * TDestroyWatch is taken before each such call and tested after it, and nothing of a destroyed
 * object is touched. Release queues a control, and DestroyReleasedControls deletes the queued ones
 * later.
 */
#include <mapgame/controls/Controls.h>

#include <mapgame/controls/SysUtils.h>

#include "ReleasedControls.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace mapgame {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    // Leaving the parent here also tells the form, so no list and no notice keeps a dangling
    // pointer to the control.
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (FParent) {
        // The form stops aiming the mouse at the control (and what is on it).
        TWinControl* Form = FormContainer();
        if (Form) Form->ControlRemoved(this);
        auto& List = FParent->FControls;
        List.erase(std::remove(List.begin(), List.end(), this), List.end());
        // Whether it was showing is taken before the handle state drops, since only a control that
        // was shown needs the form to rearrange.
        const bool Shown = FHandleAllocated;
        SetHandleAllocated(false);
        FParent = nullptr;
        if (Form && Shown) {
            // Notices may run handlers that destroy this control, and the watch tells the later
            // steps to stop.
            const TDestroyWatch Self(this);
            Form->NotifyControls(TFormNotice::Rearranged);
            // The control taken off (and what is on it) hears it too: a
            // drawing control shows its window without itself, so that
            // what was under it shows again.
            if (!Self.Destroyed()) FormNotification(TFormNotice::Rearranged);
            if (auto* Container = dynamic_cast<TWinControl*>(this); Container && !Self.Destroyed())
                Container->NotifyControls(TFormNotice::Rearranged);
        }
    }
    // A new parent realigns its children only when this control takes part in the layout, and its
    // handle state follows the parent's.
    FParent = AParent;
    if (FParent) {
        FParent->FControls.push_back(this);
        if (FAlign != alNone) FParent->AlignControls();
        SetHandleAllocated(FParent->HandleAllocated());
    }
}

// Walks up the parents and returns the nearest one that answers AsForm, or null when the control
// is on no form.
TWinControl* TControl::FormContainer() const {
    for (TWinControl* P = FParent; P; P = P->GetParent())
        if (P->AsForm()) return P;
    return nullptr;
}

TForm* TControl::GetParentForm() const {
    TWinControl* Form = FormContainer();
    return Form ? Form->AsForm() : nullptr;
}

TWindowHandle TControl::FormWindowNeeded() const {
    TWinControl* Form = FormContainer();
    return Form ? Form->WindowNeeded() : nullptr;
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    // Negative sizes become 0, and a call that changes nothing fires neither Resize nor Moved.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    bool Sized = AWidth != FWidth || AHeight != FHeight;
    bool Moved = ALeft != FLeft || ATop != FTop;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (!Sized && !Moved) return;
    // Resize may destroy the control, so Moved runs only if it is still alive.
    TDestroyWatch Watch(this);
    if (Sized) Resize();
    if (Moved && !Watch.Destroyed()) this->Moved();
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisibleControl) return;
    FVisibleControl = Value;
    // A control without a handle is not on screen, so the form need not rearrange.
    if (!FHandleAllocated) return;
    if (TWinControl* Form = FormContainer()) Form->NotifyControls(TFormNotice::Rearranged);
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) return;
    FAlign = Value;
    if (FParent && FAlign != alNone) FParent->AlignControls();
}

void TControl::Repaint() {
    if (!FHandleAllocated) return;
    // A repaint asked for during a paint is only recorded in FRepaintAsked, so Paint never
    // re-enters itself.
    if (FPainting) {
        FRepaintAsked = true;
        return;
    }
    Paint();
}

namespace {
// The released controls, each with a watch that tells whether it is still
// alive.
struct TReleased {
    TControl* Control;
    std::unique_ptr<TDestroyWatch> Watch;
};
std::vector<TReleased>& ReleasedControls() {
    static std::vector<TReleased> Released;
    return Released;
}
} // namespace

void TControl::Release() {
    auto& Released = ReleasedControls();
    // A control already queued and still alive is not queued twice.
    for (const TReleased& R : Released)
        if (R.Control == this && !R.Watch->Destroyed()) return;
    Released.push_back({this, std::make_unique<TDestroyWatch>(this)});
}

void DestroyReleasedControls() {
    // The list is swapped out first, so controls released while these are deleted go into a fresh
    // list and wait for the next call.
    std::vector<TReleased> Now = std::exchange(ReleasedControls(), {});
    for (TReleased& R : Now)
        if (!R.Watch->Destroyed()) {
            TControl* Control = R.Control;
            R.Watch.reset();
            delete Control;
        }
}

void TControl::Invalidate() {
    if (!FHandleAllocated) return;
    if (TWinControl* Form = FormContainer()) Form->ControlInvalidated(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // The flag tells Deliver* that this base method ran and fired the handler. If an override
    // skips calling it, the delivery fires the handler once afterwards instead.
    FMouseEventFired = true;
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    FMouseEventFired = true;
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    FMouseEventFired = true;
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::DeliverMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    const TDestroyWatch Watch(this);
    FMouseEventFired = false;
    MouseDown(Button, Shift, X, Y);
    // The handler fires here only if the control survived and MouseDown did not already fire it.
    if (!Watch.Destroyed() && !FMouseEventFired && OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::DeliverMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    const TDestroyWatch Watch(this);
    FMouseEventFired = false;
    MouseUp(Button, Shift, X, Y);
    if (!Watch.Destroyed() && !FMouseEventFired && OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::DeliverMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    const TDestroyWatch Watch(this);
    FMouseEventFired = false;
    MouseMove(Shift, X, Y);
    if (!Watch.Destroyed() && !FMouseEventFired && OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

bool TControl::MouseWheel(TShiftState Shift, int32_t Steps, int32_t X, int32_t Y) {
    // The return value tells whether a handler took the wheel.
    if (!OnMouseWheel) return false;
    OnMouseWheel(this, Shift, Steps, X, Y);
    return true;
}

void TControl::SetHandleAllocated(bool Value) {
    FHandleAllocated = Value;
    // Handle state flows down the tree, so every control inside a container shows or hides with
    // it.
    if (auto* Container = dynamic_cast<TWinControl*>(this)) Container->SetChildHandles(Value);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Each SetParent(nullptr) removes the last child from FControls, so the loop ends when the
    // list is empty.
    while (!FControls.empty())
        FControls.back()->SetParent(nullptr);
}

TControl* TWinControl::GetControl(int32_t Index) const {
    if (Index < 0 || Index >= GetControlCount())
        throw EListError(Format("List index out of bounds (%d)", Index));
    return FControls[static_cast<std::size_t>(Index)];
}

TControl* TWinControl::ControlAtPos(int32_t X, int32_t Y) const {
    // Walks from the back, so the control added last, which is drawn on top, wins a hit test.
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* C = *It;
        if (!C->GetVisible()) continue;
        // Done in 64 bits: with Left at INT32_MAX - 1 and a width of 10, the right edge would
        // otherwise wrap around negative.
        const int64_t Left = C->GetLeft(), Top = C->GetTop();
        if (X >= Left && X < Left + C->GetWidth() && Y >= Top && Y < Top + C->GetHeight()) return C;
    }
    return nullptr;
}

namespace {
// A 64-bit edge or size brought back into 32 bits, saturating.
int32_t Saturate(int64_t V) {
    // For example, 3000000000 becomes 2147483647, and -3000000000 becomes INT32_MIN.
    return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}
} // namespace

void TWinControl::AlignControls() {
    // Edges are summed in 64 bits, so that huge sizes cannot wrap around.
    int64_t Left = 0, Top = 0, Right = GetClientWidth(), Bottom = GetClientHeight();
    // The top and bottom bands take the full width first, then left and right split the remaining
    // height, and client fills what is left. For example, in a client area of 100x80, a top
    // control of height 20 moves Top to 20. A left control of width 30 then gets (0, 20, 30, 60),
    // and a client control gets (30, 20, 70, 60).
    for (TAlign Pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        // By index: a resized control's handler may add to the list.
        for (std::size_t I = 0; I < FControls.size(); ++I) {
            TControl* C = FControls[I];
            if (C->GetAlign() != Pass) continue;
            int64_t W = C->GetWidth(), H = C->GetHeight();
            switch (Pass) {
            case alTop:
                C->SetBounds(Saturate(Left), Saturate(Top), Saturate(Right - Left), Saturate(H));
                // The height is read back after SetBounds, which turns a negative height into 0,
                // so the band never grows backwards.
                Top += C->GetHeight();
                break;
            case alBottom:
                Bottom -= H;
                C->SetBounds(Saturate(Left), Saturate(Bottom), Saturate(Right - Left), Saturate(H));
                break;
            case alLeft:
                C->SetBounds(Saturate(Left), Saturate(Top), Saturate(W), Saturate(Bottom - Top));
                Left += C->GetWidth();
                break;
            case alRight:
                Right -= W;
                C->SetBounds(Saturate(Right), Saturate(Top), Saturate(W), Saturate(Bottom - Top));
                break;
            default:
                C->SetBounds(Saturate(Left), Saturate(Top), Saturate(Right - Left),
                             Saturate(Bottom - Top));
                break;
            }
        }
    }
}

void TWinControl::Resize() {
    AlignControls();
    // Forms are excluded from the repaint.
    if (HandleAllocated() && !AsForm()) PaintControls();
}

void TWinControl::Moved() {
    // What it holds shows at its new place at once: the form's drawing
    // controls present the window again.
    if (!HandleAllocated() || AsForm()) return;
    // Forms themselves are excluded, as is a container without a handle, which is not on screen.
    if (TWinControl* Form = FormContainer()) Form->NotifyControls(TFormNotice::Rearranged);
}

void TWinControl::SetChildHandles(bool Allocated) {
    for (TControl* C : FControls)
        C->SetHandleAllocated(Allocated);
}

template <typename F> void TWinControl::ForEachControl(F&& Visit) {
    // A copy, since a handler may change the list; each control is visited
    // only while it is still on this one.
    const std::vector<TControl*> Controls = FControls;
    TDestroyWatch Self(this);
    for (TControl* C : Controls) {
        // Skips a control that an earlier handler moved off this container or destroyed.
        if (std::find(FControls.begin(), FControls.end(), C) == FControls.end()) continue;
        TDestroyWatch Child(C);
        Visit(C);
        if (Self.Destroyed()) return;
        // A child that was destroyed, or that moved to another parent during its visit, is not
        // descended into.
        if (Child.Destroyed() || C->FParent != this) continue;
        if (auto* Container = dynamic_cast<TWinControl*>(C)) {
            Container->ForEachControl(Visit);
            if (Self.Destroyed()) return;
        }
    }
}

void TWinControl::NotifyControls(TFormNotice Notice) {
    // One control's failure (a drawing system that cannot start) keeps
    // none of the others from hearing of the notice.
    std::exception_ptr First;
    ForEachControl([Notice, &First](TControl* C) {
        try {
            C->FormNotification(Notice);
        } catch (...) {
            if (!First) First = std::current_exception();
        }
    });
    // Raised only after every control has heard the notice, and only the first failure is kept.
    if (First) std::rethrow_exception(First);
}

void TWinControl::PaintControls() {
    // Repaints every control in the tree in order, containers before their contents.
    ForEachControl([](TControl* C) { C->Repaint(); });
}

} // namespace mapgame
