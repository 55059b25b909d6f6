// TMapGame: the cell store, the settings, the paint pass and the mouse
// selection; the scroll position and the geometry are its view's
// (DefaultView.h, ExactView.h).
#include <mapgame/component/MapGameComponent.h>

#include "DefaultView.h"
#include "ExactView.h"

#include <mapgame/component/Arithmetic.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace mapgame {

EItemSizeError::EItemSizeError(const char* Name, int32_t Value)
    : EIntError(std::string(Name) + " is " + std::to_string(Value) +
                ": the exact view needs cells at least 1 pixel in size") {}

TMapGame::TMapGame(TComponent* AOwner)
    : TDXDraw(AOwner), FView(std::make_unique<TDefaultView>(*this)) {
    // The map covers its whole area whenever it paints.
    SetOpaque(true);
    SetBounds(GetLeft(), GetTop(), 128, 96);
    AllocMap();
}

TMapGame::~TMapGame() {
    FreeMap();
}

void TMapGame::AllocMap() {
    std::size_t Count = static_cast<std::size_t>(FMapWidth) * static_cast<std::size_t>(FMapHeight);
    FCells = std::make_unique<int32_t[]>(Count); // value-initialised: all zeros
    ++FLayout;
}

void TMapGame::FreeMap() {
    FCells.reset();
    ++FLayout;
}

// --- Cells -----------------------------------------------------------------

int32_t TMapGame::CellIndex(int32_t LX, int32_t LY) const {
    if (!FCells) return -1;
    if (FRecicled) {
        LX = FoldInto(LX, FMapWidth);
        LY = FoldInto(LY, FMapHeight);
    } else if (LX < 0 || LY < 0 || LX >= FMapWidth || LY >= FMapHeight) {
        return -1;
    }
    return LY * FMapWidth + LX;
}

int32_t TMapGame::GetItem(int32_t LX, int32_t LY) const {
    int32_t Index = CellIndex(LX, LY);
    return Index < 0 ? 0 : FCells[static_cast<std::size_t>(Index)];
}

void TMapGame::SetItem(int32_t LX, int32_t LY, int32_t Value) {
    int32_t Index = CellIndex(LX, LY);
    if (Index >= 0) FCells[static_cast<std::size_t>(Index)] = Value;
}

// --- Settings --------------------------------------------------------------

namespace {
int32_t ClampMapSize(int32_t Value) {
    return std::clamp(Value, 1, TMapGame::MaxMapSize);
}
} // namespace

void TMapGame::SetMapWidth(int32_t Value) {
    if (Value == FMapWidth) return;
    FreeMap();
    FMapWidth = ClampMapSize(Value);
    AllocMap();
    KeepPosition();
    Repaint();
}

void TMapGame::SetMapHeight(int32_t Value) {
    if (Value == FMapHeight) return;
    FreeMap();
    FMapHeight = ClampMapSize(Value);
    AllocMap();
    KeepPosition();
    Repaint();
}

void TMapGame::SetItemWidth(int32_t Value) {
    FItemWidth = Value;
    KeepPosition();
    Repaint();
}

void TMapGame::SetItemHeight(int32_t Value) {
    FItemHeight = Value;
    KeepPosition();
    Repaint();
}

void TMapGame::SetRecicled(bool Value) {
    FRecicled = Value;
    ++FLayout;
    KeepPosition();
    Repaint();
}

// --- Scroll position -------------------------------------------------------

int32_t TMapGame::ViewWidth() const {
    return Round(FloatDiv(GetClientWidth(), FItemWidth));
}
int32_t TMapGame::ViewHeight() const {
    return Round(FloatDiv(GetClientHeight(), FItemHeight));
}

int32_t TMapGame::GetOffsetX() const {
    return FView->OffsetX();
}

int32_t TMapGame::GetOffsetY() const {
    return FView->OffsetY();
}

void TMapGame::SetOffsetX(int32_t Value) {
    if (FView->SetOffset(Value, std::nullopt)) Repaint();
}

void TMapGame::SetOffsetY(int32_t Value) {
    if (FView->SetOffset(std::nullopt, Value)) Repaint();
}

void TMapGame::SetOffset(int32_t X, int32_t Y) {
    if (FView->SetOffset(X, Y)) Repaint();
}

int64_t TMapGame::GetScrollPixelX() const {
    return FView->ScrollPixelX();
}

int64_t TMapGame::GetScrollPixelY() const {
    return FView->ScrollPixelY();
}

void TMapGame::SetScrollPixelX(int64_t Value) {
    if (FView->SetScrollPixel(Value, std::nullopt)) Repaint();
}

void TMapGame::SetScrollPixelY(int64_t Value) {
    if (FView->SetScrollPixel(std::nullopt, Value)) Repaint();
}

void TMapGame::SetScrollPixel(int64_t X, int64_t Y) {
    if (FView->SetScrollPixel(X, Y)) Repaint();
}

// --- The views -------------------------------------------------------------

bool TMapGame::GetExactView() const {
    return FView->Kind() == TViewKind::Exact;
}

void TMapGame::SetExactView(bool Value) {
    if (Value == GetExactView()) return;
    CheckItemSizes(*this);
    // The new view is made whole, from the old one's offsets, before it
    // replaces the old one: an error leaves the map as it was.
    const int32_t OX = GetOffsetX(), OY = GetOffsetY();
    std::unique_ptr<TMapView> Next;
    if (Value)
        Next = std::make_unique<TExactView>(*this, OX, OY);
    else
        Next = std::make_unique<TDefaultView>(*this, OX, OY);
    FView = std::move(Next);
    SetPresentOnPaint(FView->PresentsOnPaint());
    Repaint();
}

void TMapGame::KeepPosition() {
    FView->SizesChanged();
}

void TMapGame::Resize() {
    KeepPosition();
    TDXDraw::Resize();
}

// --- Painting --------------------------------------------------------------

TVisibleRange TMapGame::VisibleRange() const {
    TPassAxis Columns, Rows;
    FView->PassAxes(Columns, Rows);
    TVisibleRange R;
    R.X1 = Columns.First;
    R.X2 = Wrap32(int64_t{Columns.First} + Columns.Count - 1);
    R.Y1 = Rows.First;
    R.Y2 = Wrap32(int64_t{Rows.First} + Rows.Count - 1);
    return R;
}

void TMapGame::Paint() {
    PaintPass([this] { PaintCells(); });
}

void TMapGame::PaintCells() {
    TDXDraw::Paint();
    // The axes as constants of the pass's own: the view was given the
    // addresses of those it filled in, so the loop would otherwise read them
    // again after every handler call.
    TPassAxis ColumnsOut, RowsOut;
    FView->PassAxes(ColumnsOut, RowsOut);
    const TPassAxis Columns = ColumnsOut, Rows = RowsOut;
    if (Rows.Count <= 0) return;
    // A handler may destroy the map (or its form): the pass ends there.
    const TDestroyWatch Watch(this);
    // Cells are read straight from the store, stepping the folded column
    // and row along with the loop. Should a handler change the map's size
    // or wrapping mid-pass, the rest of the pass reads through GetItem.
    const uint32_t Layout = FLayout;
    const int32_t MW = FMapWidth, MH = FMapHeight;
    const int32_t FirstCol = FRecicled ? FoldInto(Columns.First, MW) : Columns.First;
    int32_t Row = FRecicled ? FoldInto(Rows.First, MH) : Rows.First;
    int32_t Y = Rows.Start;
    for (int64_t J = 0; J < Rows.Count; ++J) {
        const int32_t CY = Wrap32(Rows.First + J);
        int32_t X = Columns.Start;
        int32_t Col = FirstCol;
        for (int64_t I = 0; I < Columns.Count; ++I) {
            const int32_t CX = Wrap32(Columns.First + I);
            const int32_t Item = Layout == FLayout
                                     ? FCells[static_cast<std::size_t>(Row) * MW + Col]
                                     : GetItem(CX, CY);
            if (DrawItemBefore) {
                DrawItemBefore(X, Y, CX, CY, Item);
                if (Watch.Destroyed()) return;
            }
            if (DrawItem) {
                DrawItem(X, Y, CX, CY, Item);
                if (Watch.Destroyed()) return;
            }
            X = WrapAdd(X, FItemWidth);
            if (++Col == MW) Col = 0;
        }
        Y = WrapAdd(Y, FItemHeight);
        if (++Row == MH) Row = 0;
    }
}

bool TMapGame::CellRect(int32_t LX, int32_t LY, TRect& Rect) const {
    return FView->CellRect(LX, LY, Rect);
}

// --- Mouse selection -------------------------------------------------------

void TMapGame::PixelToMap(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    FView->PixelToMap(X, Y, LX, LY);
}

bool TMapGame::PaintedCellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    return FView->PaintedCellAt(X, Y, LX, LY);
}

void TMapGame::DoMouseSelect(TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (!MouseSelect) return;
    int32_t LX, LY;
    if (FView->SelectedCell(X, Y, LX, LY)) MouseSelect(Button, X, Y, LX, LY);
}

void TMapGame::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // The handler may destroy the map (or its form), or switch its view:
    // nothing of the map is touched afterwards then, and the second report
    // follows the view the press came to.
    const TDestroyWatch Watch(this);
    const bool Twice = FView->ReportsPressTwice();
    DoMouseSelect(Button, Shift, X, Y);
    if (Watch.Destroyed() || !Twice) return;
    if (MouseSelect) {
        int32_t LX, LY;
        PixelToMap(X, Y, LX, LY);
        MouseSelect(Button, X, Y, LX, LY);
    }
}

void TMapGame::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {}

} // namespace mapgame
