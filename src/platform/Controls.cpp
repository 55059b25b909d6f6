/*
 * Keeps the tree of controls: each control records its parent container, and each container lists
 * its children in the order they were added. Setting a parent moves a control between lists,
 * re-aligns the parent when the control is aligned, and copies the parent's handle state down the
 * subtree. Containers lay out aligned children, find the topmost child under a point, and pass
 * form notices and repaints down the tree depth-first. Destroying either side detaches it, so no
 * list keeps a pointer to a destroyed control.
 */
#include <mapgame/Controls.h>

#include <mapgame/Forms.h>
#include <mapgame/SysUtils.h>

#include <algorithm>

namespace mapgame {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    SetParent(nullptr);
}

// Returns early for the same parent, so setting it again adds no duplicate to the list.
void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (FParent) {
        auto& List = FParent->FControls;
        List.erase(std::remove(List.begin(), List.end(), this), List.end());
        // A detached control loses its handle state, and through SetHandleAllocated so does its
        // whole subtree.
        SetHandleAllocated(false);
    }
    FParent = AParent;
    if (FParent) {
        FParent->FControls.push_back(this);
        // Only an aligned control makes the new parent lay out again.
        if (FAlign != alNone) FParent->AlignControls();
        SetHandleAllocated(FParent->HandleAllocated());
    }
}

TForm* TControl::GetParentForm() const {
    for (TWinControl* P = FParent; P; P = P->GetParent())
        if (auto* Form = dynamic_cast<TForm*>(P)) return Form;
    return nullptr;
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    // Negative sizes clamp to 0, and Resize runs only when the size changes. For example,
    // SetBounds(5, 5, -3, 10) on a 0 x 10 control only moves it.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    bool Sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (Sized) Resize();
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) return;
    FAlign = Value;
    if (FParent && FAlign != alNone) FParent->AlignControls();
}

void TControl::Repaint() {
    if (FHandleAllocated) Paint();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::SetHandleAllocated(bool Value) {
    FHandleAllocated = Value;
    // A container passes the new state on to every child, and they to theirs.
    if (auto* Container = dynamic_cast<TWinControl*>(this)) Container->SetChildHandles(Value);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Each SetParent(nullptr) removes the last entry, so the loop ends. Children are detached, not
    // destroyed.
    while (!FControls.empty())
        FControls.back()->SetParent(nullptr);
}

TControl* TWinControl::GetControl(int32_t Index) const {
    // Throws EListError for an index outside 0 to count - 1, with the index in the message.
    if (Index < 0 || Index >= GetControlCount())
        throw EListError(Format("List index out of bounds (%d)", Index));
    return FControls[static_cast<std::size_t>(Index)];
}

TControl* TWinControl::ControlAtPos(int32_t X, int32_t Y) const {
    // Scans from the last child added, so where children overlap the later one wins. Right and
    // bottom edges are excluded: a control 10 wide at left 0 holds x = 9 but not x = 10.
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* C = *It;
        if (X >= C->GetLeft() && X < C->GetLeft() + C->GetWidth() && Y >= C->GetTop() &&
            Y < C->GetTop() + C->GetHeight())
            return C;
    }
    return nullptr;
}

void TWinControl::AlignControls() {
    int32_t Left = 0, Top = 0, Right = GetClientWidth(), Bottom = GetClientHeight();
    // Pass order is top, bottom, left, right, then client, which takes what remains. For a 536 x
    // 348 client with one 40-high top control, the client control gets (0, 40, 536, 308).
    for (TAlign Pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* C : FControls) {
            if (C->GetAlign() != Pass) continue;
            int32_t W = C->GetWidth(), H = C->GetHeight();
            switch (Pass) {
            case alTop:
                C->SetBounds(Left, Top, Right - Left, H);
                Top += C->GetHeight();
                break;
            case alBottom:
                // Bottom moves up first, so each bottom control sits above the ones placed before
                // it.
                Bottom -= H;
                C->SetBounds(Left, Bottom, Right - Left, H);
                break;
            case alLeft:
                C->SetBounds(Left, Top, W, Bottom - Top);
                Left += C->GetWidth();
                break;
            case alRight:
                Right -= W;
                C->SetBounds(Right, Top, W, Bottom - Top);
                break;
            default:
                // Every alClient control gets the same remaining rectangle.
                C->SetBounds(Left, Top, Right - Left, Bottom - Top);
                break;
            }
        }
    }
}

void TWinControl::SetChildHandles(bool Allocated) {
    for (TControl* C : FControls)
        C->SetHandleAllocated(Allocated);
}

void TWinControl::NotifyControls(TFormNotice Notice) {
    // A copy: a notification may change the list.
    std::vector<TControl*> Controls = FControls;
    for (TControl* C : Controls) {
        C->FormNotification(Notice);
        if (auto* Container = dynamic_cast<TWinControl*>(C)) Container->NotifyControls(Notice);
    }
}

void TWinControl::PaintControls() {
    for (TControl* C : FControls) {
        // Repaint paints only a control that has its handle, then the recursion reaches the
        // container's own children.
        C->Repaint();
        if (auto* Container = dynamic_cast<TWinControl*>(C)) Container->PaintControls();
    }
}

} // namespace mapgame
