// Controls: rectangles on a form that paint themselves and take mouse input.
#pragma once

#include "mapgame/controls/Classes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mapgame {

class TWinControl;
class TForm;

// The window system's handle of a window (on this platform an SDL window),
// for programs that want to reach the window system themselves.
using TWindowHandle = void*;

// The mouse button of a press or release.
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// A key or button held during a mouse event; ssDouble marks the second
// press of a double click.
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
// The keys and buttons held during a mouse event.
using TShiftState = TSet<TShiftStateFlag, 7>;

// Where a control sits in its parent: alNone keeps its own bounds; the
// others place it along that edge of the parent's client area, keeping its
// height (top, bottom) or width (left, right), or fill what is left (alClient).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Colours as 0x00BBGGRR.
using TColor = uint32_t;
// Black.
constexpr TColor clBlack = 0x000000;
// Dark red.
constexpr TColor clMaroon = 0x000080;
constexpr TColor clBtnFace = 0xC0C0C0; // the classic light-grey face colour

// A mouse pointer, as stored for a control (TControl::GetCursor); crDefault
// is the window system's default pointer.
enum TCursor : int16_t { crDefault = 0 };

// A mouse press or release: the button, the keys and buttons held, and the
// point in the control's client area, in pixels.
using TMouseEvent = std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift,
                                       int32_t X, int32_t Y)>;
// A mouse move: the keys and buttons held and the point in the control's
// client area, in pixels.
using TMouseMoveEvent =
    std::function<void(TComponent* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
// The mouse wheel turned over a control: Steps notches (positive away from
// the user, negative toward; a wheel turned sideways is not reported), X, Y
// the pointer in the control's client area, Shift the modifiers and the
// buttons held.
using TMouseWheelEvent =
    std::function<void(TComponent* Sender, TShiftState Shift, int32_t Steps, int32_t X, int32_t Y)>;

// What a form tells the controls on it about its window.
enum class TFormNotice {
    FirstShown,   // the form has been shown for the first time
    ShownAgain,   // the form has been shown again (after a close, as a rule)
    CloseRequest, // the form was asked to close; it has not acted on it yet
    SurfacesLost, // the window's drawing device lost its surfaces
    Exposed,      // the window's contents must be shown again
    Rearranged,   // a control was hidden, shown, taken off the form (it and
                  // what is on it hear of it too, off the form by then) or
                  // (a container) moved: what the window shows must be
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
    // Makes a control owned by AOwner; it has no parent (it is on no form) until
    // SetParent, and its bounds are all 0.
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // The control this one is on, or nullptr.
    TWinControl* GetParent() const { return FParent; }
    // Puts the control on AParent (or takes it off with nullptr; see
    // SetVisible for what the form shows then).
    void SetParent(TWinControl* AParent);
    // The form the control is on, or nullptr.
    TForm* GetParentForm() const;

    // The left edge in pixels, relative to the parent's client area.
    int32_t GetLeft() const { return FLeft; }
    // The top edge in pixels, relative to the parent's client area.
    int32_t GetTop() const { return FTop; }
    // The width in pixels, 0 or more.
    int32_t GetWidth() const { return FWidth; }
    // The height in pixels, 0 or more.
    int32_t GetHeight() const { return FHeight; }
    // Sets the width; see SetBounds.
    void SetWidth(int32_t Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    // Sets the height; see SetBounds.
    void SetHeight(int32_t Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Moves and sizes the control; a negative size counts as 0. On a shown
    // form, a control that holds others repaints them when its size
    // changes, and the window shows them (and a drawing control moved) at
    // the new place at once.
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
    // The width of the client area in pixels; the whole width here.
    virtual int32_t GetClientWidth() const { return FWidth; }
    // The height of the client area in pixels; the whole height here.
    virtual int32_t GetClientHeight() const { return FHeight; }

    // How the parent lays the control out; alNone by default.
    TAlign GetAlign() const { return FAlign; }
    // Sets the alignment; the parent lays out its aligned children again
    // unless it is alNone.
    void SetAlign(TAlign Value);
    // The mouse pointer for the control (crDefault at first), kept as
    // stored data: the window shows the window system's default pointer
    // over every control whatever this holds.
    TCursor GetCursor() const { return FCursor; }
    // Stores it; see GetCursor.
    void SetCursor(TCursor Value) { FCursor = Value; }

    // Whether the control covers its whole area when it paints (false at
    // first), kept as stored data: nothing is erased behind any control,
    // whatever this holds.
    bool GetOpaque() const { return FOpaque; }
    // Stores it; see GetOpaque.
    void SetOpaque(bool Value) { FOpaque = Value; }

    // A hidden control (or one on a hidden container) is drawn nowhere and
    // takes no mouse input; controls start visible. Hiding or showing a
    // control on a shown form, or taking one off it, tells the form's
    // controls Rearranged, so that the window shows the change at once.
    // (A form's own GetVisible says whether its window is shown.)
    bool GetVisible() const { return FVisibleControl; }
    // Hides or shows the control; see GetVisible.
    void SetVisible(bool Value);

    // True while the control has a window: it then paints and takes input.
    bool HandleAllocated() const { return FHandleAllocated; }

    // Destroys the control (a form too) at the next pass of the
    // application's loop, once the handler running now and everything that
    // called it have returned (or when the application is destroyed): the
    // way to destroy a control or form from one of its own handlers, where
    // delete would pull it from under the code that fired the handler.
    // Until then the control works as before. Releasing it again, or
    // destroying it meanwhile, is harmless.
    void Release();

    // Paints the control before returning; does nothing while the control
    // has no window. Errors raised by painting reach the caller. Asked for
    // while a paint pass of this control runs (by one of its handlers), the
    // repaint is held back and carried out once, right after that pass (see
    // PaintPass).
    void Repaint();
    // Asks for a repaint from the message loop: the control is painted once
    // when the loop comes to the request (any number of requests before then
    // make one paint); a control taken off its form, or destroyed, before
    // then is not painted. Does nothing while the control has no window.
    void Invalidate();
    // Draws the control; called by a paint pass. The base version draws nothing.
    virtual void Paint() {}
    // True while a paint pass of the control runs (see PaintPass).
    bool GetPainting() const { return FPainting; }

    // Fired by MouseDown for a press over the control; may be empty.
    TMouseEvent OnMouseDown;
    // Fired by MouseUp for a release; may be empty.
    TMouseEvent OnMouseUp;
    // Fired by MouseMove; may be empty.
    TMouseMoveEvent OnMouseMove;
    // Fired by MouseWheel for a turn over the control; may be empty.
    TMouseWheelEvent OnMouseWheel;

    // Mouse handlers, called by the form with client-area coordinates. The
    // base versions fire OnMouseDown, OnMouseUp and OnMouseMove. The form
    // fires those events itself after a control's own handler that does
    // not call the base version (a map's MouseDown, which reports the
    // cell to MouseSelect first), so they fire on every control: the
    // control's own handling comes first, then the event; a handler that
    // destroys the control ends it there.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    // A release; see MouseDown.
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    // A move of the pointer; see MouseDown.
    virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    // The wheel turned over the control (see TMouseWheelEvent). The base
    // version fires OnMouseWheel and answers whether it is assigned; a turn
    // not answered true is offered to the control's parent, and so on up to
    // the form. A handler may destroy the control: the turn then goes no
    // further.
    virtual bool MouseWheel(TShiftState Shift, int32_t Steps, int32_t X, int32_t Y);

protected:
    // Called after the control's size has changed.
    virtual void Resize() {}
    // Called after the control's position in its parent has changed (its
    // size may have changed too; Resize has been called then).
    virtual void Moved() {}
    // Called when the form the control is on tells its controls about its
    // window; the base version does nothing.
    virtual void FormNotification(TFormNotice) {}
    // Gives the control (and the controls on it) a window or takes it away.
    void SetHandleAllocated(bool Value);
    // The window of the form the control is on, made if the form has none
    // yet (raising the form's error when it cannot be made); nullptr off a
    // form.
    TWindowHandle FormWindowNeeded() const;

    // Runs Body as one paint pass of the control. A Repaint, or a PaintPass
    // of this control, asked for while the pass runs does not recurse: it is
    // carried out once when the pass ends; one asked for during that
    // follow-up pass is not lost either: it becomes an Invalidate, painted
    // from the message loop. Body may destroy the control: the pass then
    // touches nothing of it. Errors raised by Body end the pass and reach
    // the caller (a repaint asked for before then is dropped).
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
        Invalidate();
    }

private:
    friend class TWinControl;
    friend class TForm;
    // How the form delivers pointer input: the handler above, then its
    // event unless the handler fired it.
    void DeliverMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void DeliverMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void DeliverMouseMove(TShiftState Shift, int32_t X, int32_t Y);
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
    bool FMouseEventFired = false; // the base mouse handler fired its event
};

// A control that holds other controls and lays out the aligned ones.
class TWinControl : public TControl {
public:
    // Makes a container owned by AOwner, holding no controls yet.
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // How many controls are on this one now.
    int32_t GetControlCount() const { return static_cast<int32_t>(FControls.size()); }
    // The control at Index (0 is the first put on, up to GetControlCount() - 1).
    // Any other index raises EListError, its message naming the index.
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
    // Repaints every child; see NotifyControls.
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
    // A form queues the control's repaint for its message loop; other
    // containers ignore it.
    virtual void ControlInvalidated(TControl*) {}
    template <typename F> void ForEachControl(F&& Visit);
    std::vector<TControl*> FControls;
};

} // namespace mapgame
