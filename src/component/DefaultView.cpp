// The default view: offsets in whole cells, the paint pass's columns and
// rows from the view size in cells, and its two ways from a pixel to a cell.
#include "DefaultView.h"

#include <mapgame/component/Arithmetic.h>

#include <algorithm>
#include <climits>

namespace mapgame {

namespace {
// Folds (wrapping map) or clamps (bounded map) one offset.
int32_t NormaliseOffset(int32_t Value, bool Wrapping, int32_t MapSize, int32_t ViewSize) {
    if (Wrapping) return FoldInto(Value, MapSize);
    if (Value < 0) return 0;
    const int32_t Last = WrapSub(MapSize, ViewSize);
    return Value >= Last ? Last : Value;
}

// The offset for a pixel position: the position's cell, rounded down,
// brought into the 32-bit range without changing what the offset's
// fold or clamp makes of it.
int32_t OffsetOfPixel(int64_t Value, int32_t ItemSize, int32_t MapSize, bool Wrapping) {
    const int64_t Cell = FloorDiv(Value, ItemSize);
    if (Wrapping) return static_cast<int32_t>(FloorMod(Cell, MapSize));
    return static_cast<int32_t>(std::clamp<int64_t>(Cell, INT32_MIN, INT32_MAX));
}

// First and last column (or row) for one axis of a paint pass.
void AxisRange(int32_t Offset, int32_t View, int32_t MapSize, bool Wrapping, int32_t& First,
               int32_t& Last) {
    First = WrapSub(Offset, IntMod(View, 2));
    if (Wrapping) {
        // Never more columns than the map has, so none is drawn twice.
        Last = View > MapSize ? WrapAdd(First, MapSize - 1) : WrapAdd(First, View);
    } else {
        if (First < 0) First = 0;
        Last = WrapAdd(First, View);
        if (Last >= MapSize) Last = MapSize - 1;
    }
}

// Along one axis of a paint pass: the index of the last of Count cells,
// Size pixels each, that holds pixel P, or -1 for none. Cell I lies at
// I * Size wrapped to 32 bits, as the pass places it, and covers
// [position, position + Size).
int64_t PaintedIndex(int64_t P, int64_t Size, int64_t Count) {
    if (Count <= 0 || Size <= 0 || P < 0) return -1;
    constexpr int64_t Lap = int64_t{1} << 32, Half = int64_t{1} << 31;
    // Cells whose positions wrapped M times lie at I * Size - M * Lap; the
    // one of them that holds P is (P + M * Lap) / Size. The last cell has
    // wrapped the most; when its lap's candidate lies beyond it, the lap
    // before has one that does not.
    for (int64_t M = ((Count - 1) * Size + Half) / Lap;; --M) {
        const int64_t I = (P + M * Lap) / Size;
        if (I < Count) return I;
        if (M == 0) return -1;
    }
}
} // namespace

TDefaultView::TDefaultView(const TMapGame& Map, int32_t OX, int32_t OY)
    : TMapView(Map), FOffsetX(NormalisedX(OX)), FOffsetY(NormalisedY(OY)) {}

int32_t TDefaultView::NormalisedX(int32_t Value) const {
    const bool Wrapping = FMap.GetRecicled();
    return NormaliseOffset(Value, Wrapping, FMap.GetMapWidth(), Wrapping ? 0 : FMap.ViewWidth());
}

int32_t TDefaultView::NormalisedY(int32_t Value) const {
    const bool Wrapping = FMap.GetRecicled();
    return NormaliseOffset(Value, Wrapping, FMap.GetMapHeight(), Wrapping ? 0 : FMap.ViewHeight());
}

int64_t TDefaultView::ScrollPixelX() const {
    return int64_t{FOffsetX} * FMap.GetItemWidth();
}

int64_t TDefaultView::ScrollPixelY() const {
    return int64_t{FOffsetY} * FMap.GetItemHeight();
}

bool TDefaultView::SetOffset(std::optional<int32_t> X, std::optional<int32_t> Y) {
    const int32_t NX = X ? NormalisedX(*X) : FOffsetX;
    const int32_t NY = Y ? NormalisedY(*Y) : FOffsetY;
    if (NX == FOffsetX && NY == FOffsetY) return false;
    FOffsetX = NX;
    FOffsetY = NY;
    return true;
}

bool TDefaultView::SetScrollPixel(std::optional<int64_t> X, std::optional<int64_t> Y) {
    CheckItemSizes(FMap);
    const bool Wrapping = FMap.GetRecicled();
    std::optional<int32_t> OX, OY;
    if (X) OX = OffsetOfPixel(*X, FMap.GetItemWidth(), FMap.GetMapWidth(), Wrapping);
    if (Y) OY = OffsetOfPixel(*Y, FMap.GetItemHeight(), FMap.GetMapHeight(), Wrapping);
    return SetOffset(OX, OY);
}

void TDefaultView::PassAxes(TPassAxis& Columns, TPassAxis& Rows) const {
    const int32_t W = FMap.ViewWidth();
    const int32_t H = FMap.ViewHeight();
    const bool Wrapping = FMap.GetRecicled();
    int32_t X2, Y2;
    AxisRange(FOffsetX, W, FMap.GetMapWidth(), Wrapping, Columns.First, X2);
    AxisRange(FOffsetY, H, FMap.GetMapHeight(), Wrapping, Rows.First, Y2);
    Columns.Count = int64_t{X2} - Columns.First + 1;
    Rows.Count = int64_t{Y2} - Rows.First + 1;
    Columns.Start = Rows.Start = 0;
}

bool TDefaultView::CellRect(int32_t LX, int32_t LY, TRect& Rect) const {
    TPassAxis Columns, Rows;
    PassAxes(Columns, Rows); // raises for a cell size of 0, as painting does
    return GridCellRect(FMap, Columns, Rows, LX, LY, Rect);
}

void TDefaultView::PixelToMap(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    LX = WrapAdd(IntDiv(X, FMap.GetItemWidth()), FOffsetX);
    LY = WrapAdd(IntDiv(Y, FMap.GetItemHeight()), FOffsetY);
    if (FMap.GetRecicled()) {
        LX = FoldInto(LX, FMap.GetMapWidth());
        LY = FoldInto(LY, FMap.GetMapHeight());
    }
}

bool TDefaultView::PaintedCellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    TPassAxis Columns, Rows;
    PassAxes(Columns, Rows); // raises for a cell size of 0, as painting does
    if (X < 0 || Y < 0 || X >= FMap.GetClientWidth() || Y >= FMap.GetClientHeight()) return false;
    const int64_t Col = PaintedIndex(X, FMap.GetItemWidth(), Columns.Count);
    const int64_t Row = PaintedIndex(Y, FMap.GetItemHeight(), Rows.Count);
    if (Col < 0 || Row < 0) return false;
    // First + Col lies between the pass's first and last column (row),
    // both 32-bit values here: no overflow.
    LX = static_cast<int32_t>(Columns.First + Col);
    LY = static_cast<int32_t>(Rows.First + Row);
    if (FMap.GetRecicled()) {
        LX = FoldInto(LX, FMap.GetMapWidth());
        LY = FoldInto(LY, FMap.GetMapHeight());
    }
    return true;
}

bool TDefaultView::SelectedCell(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    PixelToMap(X, Y, LX, LY);
    return FMap.GetRecicled() || (LX <= FMap.GetMapWidth() && LY <= FMap.GetMapHeight());
}

} // namespace mapgame
