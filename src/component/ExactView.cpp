// The exact view: a pixel position per axis, clamped or folded in 64 bits,
// the paint pass from the position's cell, and the cell under a pixel.
#include "ExactView.h"

#include <algorithm>

namespace mapgame {

namespace {
// The position on one axis, clamped (bounded) or folded (wrapping). The
// map is MapSize cells of ItemSize (positive) pixels, the client area
// Client pixels (not negative).
int64_t NormalisePixel(int64_t Value, bool Wrapping, int32_t MapSize, int32_t ItemSize,
                       int32_t Client) {
    const int64_t Span = int64_t{MapSize} * ItemSize; // at most 1000 * INT32_MAX
    if (Wrapping) return FloorMod(Value, Span);
    return std::clamp<int64_t>(Value, 0, std::max<int64_t>(0, Span - Client));
}

// One axis of a pass: from the cell at Position (normalised, so not
// negative), drawn at -(Position mod ItemSize), while cells start inside
// the client area; in a bounded map no further than its last cell.
TPassAxis ExactAxis(int64_t Position, int32_t ItemSize, int32_t MapSize, int32_t Client,
                    bool Wrapping) {
    TPassAxis Axis;
    const int64_t Remainder = Position % ItemSize;
    Axis.First = static_cast<int32_t>(Position / ItemSize); // 0 .. MapSize
    Axis.Start = static_cast<int32_t>(-Remainder);
    Axis.Count = Client > 0 ? (int64_t{Client} + Remainder + ItemSize - 1) / ItemSize : 0;
    if (!Wrapping) Axis.Count = std::clamp<int64_t>(Axis.Count, 0, int64_t{MapSize} - Axis.First);
    return Axis;
}

// A map cell on one axis, unfolded, as a 32-bit column or row: folded into
// the map when it wraps, else wrapped to 32 bits.
int32_t CellOnAxis(int64_t Cell, bool Wrapping, int32_t MapSize) {
    return Wrapping ? static_cast<int32_t>(FloorMod(Cell, MapSize)) : Wrap32(Cell);
}
} // namespace

TExactView::TExactView(const TMapGame& Map, int32_t OX, int32_t OY) : TMapView(Map) {
    CheckItemSizes(FMap);
    FPixelX = NormalisedX(int64_t{OX} * FMap.GetItemWidth());
    FPixelY = NormalisedY(int64_t{OY} * FMap.GetItemHeight());
}

int64_t TExactView::NormalisedX(int64_t Value) const {
    return NormalisePixel(Value, FMap.GetRecicled(), FMap.GetMapWidth(), FMap.GetItemWidth(),
                          FMap.GetClientWidth());
}

int64_t TExactView::NormalisedY(int64_t Value) const {
    return NormalisePixel(Value, FMap.GetRecicled(), FMap.GetMapHeight(), FMap.GetItemHeight(),
                          FMap.GetClientHeight());
}

int32_t TExactView::OffsetX() const {
    CheckItemSizes(FMap);
    return static_cast<int32_t>(NormalisedX(FPixelX) / FMap.GetItemWidth()); // at most MapWidth
}

int32_t TExactView::OffsetY() const {
    CheckItemSizes(FMap);
    return static_cast<int32_t>(NormalisedY(FPixelY) / FMap.GetItemHeight());
}

bool TExactView::SetOffset(std::optional<int32_t> X, std::optional<int32_t> Y) {
    CheckItemSizes(FMap);
    std::optional<int64_t> PX, PY;
    if (X) PX = int64_t{*X} * FMap.GetItemWidth();
    if (Y) PY = int64_t{*Y} * FMap.GetItemHeight();
    return SetScrollPixel(PX, PY);
}

bool TExactView::SetScrollPixel(std::optional<int64_t> X, std::optional<int64_t> Y) {
    CheckItemSizes(FMap);
    const int64_t NX = X ? NormalisedX(*X) : FPixelX;
    const int64_t NY = Y ? NormalisedY(*Y) : FPixelY;
    if (NX == FPixelX && NY == FPixelY) return false;
    FPixelX = NX;
    FPixelY = NY;
    return true;
}

void TExactView::SizesChanged() {
    if (!ItemSizesValid(FMap)) return;
    FPixelX = NormalisedX(FPixelX);
    FPixelY = NormalisedY(FPixelY);
}

void TExactView::PassAxes(TPassAxis& Columns, TPassAxis& Rows) const {
    CheckItemSizes(FMap);
    const bool Wrapping = FMap.GetRecicled();
    Columns = ExactAxis(NormalisedX(FPixelX), FMap.GetItemWidth(), FMap.GetMapWidth(),
                        FMap.GetClientWidth(), Wrapping);
    Rows = ExactAxis(NormalisedY(FPixelY), FMap.GetItemHeight(), FMap.GetMapHeight(),
                     FMap.GetClientHeight(), Wrapping);
}

bool TExactView::CellRect(int32_t LX, int32_t LY, TRect& Rect) const {
    TPassAxis Columns, Rows;
    PassAxes(Columns, Rows); // raises for a cell size below 1
    return GridCellRect(FMap, Columns, Rows, LX, LY, Rect);
}

void TExactView::PixelToMap(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    CheckItemSizes(FMap);
    const bool Wrapping = FMap.GetRecicled();
    LX = CellOnAxis(FloorDiv(NormalisedX(FPixelX) + X, FMap.GetItemWidth()), Wrapping,
                    FMap.GetMapWidth());
    LY = CellOnAxis(FloorDiv(NormalisedY(FPixelY) + Y, FMap.GetItemHeight()), Wrapping,
                    FMap.GetMapHeight());
}

bool TExactView::PaintedCellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    TPassAxis Columns, Rows;
    PassAxes(Columns, Rows); // raises for a cell size below 1
    if (X < 0 || Y < 0 || X >= FMap.GetClientWidth() || Y >= FMap.GetClientHeight()) return false;
    // Cell I starts at Start + I * size, Start in -(size - 1) .. 0.
    const int64_t Col = (int64_t{X} - Columns.Start) / FMap.GetItemWidth();
    const int64_t Row = (int64_t{Y} - Rows.Start) / FMap.GetItemHeight();
    if (Col >= Columns.Count || Row >= Rows.Count) return false;
    // A bounded map's cells lie on it: no wrap to 32 bits is needed.
    const bool Wrapping = FMap.GetRecicled();
    LX = CellOnAxis(Columns.First + Col, Wrapping, FMap.GetMapWidth());
    LY = CellOnAxis(Rows.First + Row, Wrapping, FMap.GetMapHeight());
    return true;
}

bool TExactView::SelectedCell(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    return PaintedCellAt(X, Y, LX, LY);
}

} // namespace mapgame
