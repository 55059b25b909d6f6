// Controls: rectangles on a form that paint themselves and take mouse input.
#pragma once

#include "Classes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mapgame {

class TWinControl;
class TForm;

// The window system's handle of a window (on this platform an SDL window),
// for programs that want to reach the window system themselves.
using TWindowHandle = void*;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag, 7>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Colours as 0x00BBGGRR.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clBtnFace = 0xC0C0C0; // the classic light-grey face colour

enum TCursor : int16_t { crDefault = 0 };

using TMouseEvent = std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift,
                                       int32_t X, int32_t Y)>;
using TMouseMoveEvent =
    std::function<void(TComponent* Sender, TShiftState Shift, int32_t X, int32_t Y)>;

// What a form tells the controls on it about its window.
enum class TFormNotice {
    FirstShown,   // the form has been shown for the first time
    CloseRequest, // the form was asked to close; it has not acted on it yet
    SurfacesLost, // the window's drawing device lost its surfaces
    Exposed,      // the window's contents must be shown again
    Rearranged,   // a control was hidden, shown, taken off the form or (a
                  // container) moved: what the window shows must be
                  // presented again (nothing is drawn anew; controls may
                  // hear of it while the form is being destroyed)
};

// A control: position and size in pixels relative to its parent's client
// area, alignment, painting and mouse handlers. It has no border, so its
// client area is its whole size. Its window exists while its form's window
// exists and the form has been shown; before that it neither paints nor
// receives input, and everything else still works (a control with no parent
// at all is a plain model).
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* GetParent() const { return FParent; }
    // Puts the control on AParent (or takes it off with nullptr; see
    // SetVisible for what the form shows then).
    void SetParent(TWinControl* AParent);
    // The form the control is on, or nullptr.
    TForm* GetParentForm() const;

    int32_t GetLeft() const { return FLeft; }
    int32_t GetTop() const { return FTop; }
    int32_t GetWidth() const { return FWidth; }
    int32_t GetHeight() const { return FHeight; }
    void SetWidth(int32_t Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int32_t Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Moves and sizes the control; a negative size counts as 0. On a shown
    // form, a control that holds others repaints them when its size
    // changes, and the window shows them (and a drawing control moved) at
    // the new place at once.
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
    virtual int32_t GetClientWidth() const { return FWidth; }
    virtual int32_t GetClientHeight() const { return FHeight; }

    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }

    // Opaque controls cover their whole area when they paint, so nothing
    // behind them needs erasing.
    bool GetOpaque() const { return FOpaque; }
    void SetOpaque(bool Value) { FOpaque = Value; }

    // A hidden control (or one on a hidden container) is drawn nowhere and
    // takes no mouse input; controls start visible. Hiding or showing a
    // control on a shown form, or taking one off it, tells the form's
    // controls Rearranged, so that the window shows the change at once.
    // (A form's own GetVisible says whether its window is shown.)
    bool GetVisible() const { return FVisibleControl; }
    void SetVisible(bool Value);

    bool HandleAllocated() const { return FHandleAllocated; }

    // Paints the control before returning; does nothing while the control
    // has no window. Errors raised by painting reach the caller. Asked for
    // while a paint pass of this control runs (by one of its handlers), the
    // repaint is held back and carried out once, right after that pass.
    void Repaint();
    virtual void Paint() {}
    // True while a paint pass of the control runs (see PaintPass).
    bool GetPainting() const { return FPainting; }

    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Mouse handlers, called by the form with client-area coordinates. The
    // base versions fire OnMouseDown, OnMouseUp and OnMouseMove.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);

protected:
    // Called after the control's size has changed.
    virtual void Resize() {}
    // Called after the control's position in its parent has changed (its
    // size may have changed too; Resize has been called then).
    virtual void Moved() {}
    virtual void FormNotification(TFormNotice) {}
    // Gives the control (and the controls on it) a window or takes it away.
    void SetHandleAllocated(bool Value);
    // The window of the form the control is on, made if the form has none
    // yet (raising the form's error when it cannot be made); nullptr off a
    // form.
    TWindowHandle FormWindowNeeded() const;

    // Runs Body as one paint pass of the control. A Repaint, or a PaintPass
    // of this control, asked for while the pass runs does not recurse: it is
    // carried out once when the pass ends, and what is asked for during that
    // follow-up pass is merged into it. Body may destroy the control: the
    // pass then touches nothing of it. Errors raised by Body end the pass
    // and reach the caller.
    template <typename F> void PaintPass(F&& Body) {
        if (FPainting) {
            FRepaintAsked = true;
            return;
        }
        TDestroyWatch Watch(this);
        for (int Pass = 0; Pass < 2; ++Pass) {
            FRepaintAsked = false;
            FPainting = true;
            try {
                Body();
            } catch (...) {
                if (!Watch.Destroyed()) FPainting = FRepaintAsked = false;
                throw;
            }
            if (Watch.Destroyed()) return;
            FPainting = false;
            if (!FRepaintAsked) return;
        }
        FRepaintAsked = false;
    }

private:
    friend class TWinControl;
    // The form the control is on, as the container it is, or nullptr.
    TWinControl* FormContainer() const;

    TWinControl* FParent = nullptr;
    int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    TCursor FCursor = crDefault;
    bool FOpaque = false;
    bool FVisibleControl = true;
    bool FHandleAllocated = false;
    bool FPainting = false;
    bool FRepaintAsked = false;
};

// A control that holds other controls and lays out the aligned ones.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int32_t GetControlCount() const { return static_cast<int32_t>(FControls.size()); }
    TControl* GetControl(int32_t Index) const;
    // The topmost visible child under a client-area point, or nullptr.
    // Edges are summed in 64 bits: a control reaching past 2^31 - 1 ends
    // there.
    TControl* ControlAtPos(int32_t X, int32_t Y) const;

    // Lays out the aligned children in the client area: top, bottom, left
    // and right ones along their edges, then alClient ones in what is left.
    void AlignControls();

protected:
    // Lays out the children again; on a shown form, a container that is not
    // the form repaints what it holds.
    void Resize() override;
    void Moved() override;
    // Gives every child its window (or takes them away).
    void SetChildHandles(bool Allocated);
    // Both go through the children (and theirs) as they were when the call
    // began, leaving out any that a handler destroyed or took off meanwhile,
    // and stop when a handler destroyed this control. NotifyControls tells
    // every control even when one raises an error; the first error raised
    // reaches the caller once all have heard.
    void NotifyControls(TFormNotice Notice);
    void PaintControls();

private:
    friend class TControl;
    // A form answers itself, and hears of every control taken off it (or
    // off a control on it); other containers answer nullptr and ignore it.
    virtual TForm* AsForm() { return nullptr; }
    // A form makes its window if it has none yet and answers it; other
    // containers answer nullptr.
    virtual TWindowHandle WindowNeeded() { return nullptr; }
    virtual void ControlRemoved(TControl*) {}
    template <typename F> void ForEachControl(F&& Visit);
    std::vector<TControl*> FControls;
};

} // namespace mapgame
