// The views of a map: how a TMapGame keeps its scroll position, which
// columns and rows its paint pass reports and where, and the ways from a
// pixel to a cell. Private to the component.
//
// A view kind is one class over TMapView. The map owns exactly one view at
// a time and asks it; the view reads the map (its sizes, its wrapping, its
// client area) through the map's public getters and fires none of its
// events, so no handler runs, and no view is replaced, while one of a
// view's functions runs.
#pragma once

#include <mapgame/component/MapGameComponent.h>

#include <cstdint>
#include <optional>

namespace mapgame {

// One axis of a paint pass: Count cells from map column (row) First, the
// first drawn at pixel Start, each ItemWidth (ItemHeight) further on. A
// Count of 0 or less draws none.
struct TPassAxis {
    int32_t First = 0;
    int64_t Count = 0;
    int32_t Start = 0;
};

// The kinds of view, for the map's property that names its view.
enum class TViewKind { Default, Exact };

class TMapView {
public:
    // Map is the map the view belongs to; it outlives the view.
    explicit TMapView(const TMapGame& Map) : FMap(Map) {}
    virtual ~TMapView() = default;
    TMapView(const TMapView&) = delete;
    TMapView& operator=(const TMapView&) = delete;

    virtual TViewKind Kind() const = 0;

    // The scroll position in cells: the map column and row at it.
    virtual int32_t OffsetX() const = 0;
    virtual int32_t OffsetY() const = 0;
    // The scroll position in map pixels (64-bit: a map is up to
    // 1000 * INT32_MAX pixels wide).
    virtual int64_t ScrollPixelX() const = 0;
    virtual int64_t ScrollPixelY() const = 0;

    // Move the view, in cells or in pixels, along the axes given a value
    // (the other stays). Both values are worked out, raising what the
    // map's single-axis setter would (X's before Y's), before either is
    // stored: an error changes nothing. True when the position changed;
    // the map then repaints.
    virtual bool SetOffset(std::optional<int32_t> X, std::optional<int32_t> Y) = 0;
    virtual bool SetScrollPixel(std::optional<int64_t> X, std::optional<int64_t> Y) = 0;

    // The map's size, cell size, wrapping or client area changed: keeps
    // the position valid for them, where the view's rules say so. Raises
    // nothing.
    virtual void SizesChanged() {}

    // The columns and rows of a paint pass now. Raises as painting does
    // for cell sizes the view cannot divide by.
    virtual void PassAxes(TPassAxis& Columns, TPassAxis& Rows) const = 0;
    // See TMapGame::CellRect, TMapGame::PixelToMap and
    // TMapGame::PaintedCellAt.
    virtual bool CellRect(int32_t LX, int32_t LY, TRect& Rect) const = 0;
    virtual void PixelToMap(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const = 0;
    virtual bool PaintedCellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const = 0;

    // The cell a press at client-area pixel (X, Y) reports through
    // DoMouseSelect, or false where it reports none.
    virtual bool SelectedCell(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const = 0;
    // Whether MouseDown reports a press a second time, with PixelToMap's
    // cell and no check.
    virtual bool ReportsPressTwice() const = 0;
    // Whether a paint presents the control's last frame first (the default
    // view's rule); a view that answers false has its frames put at Flip
    // only, so what a program draws after Paint is never left off screen.
    virtual bool PresentsOnPaint() const = 0;

protected:
    const TMapGame& FMap;
};

// --- Shared by the views -----------------------------------------------------

// A / B rounded down and its remainder (0 .. B - 1); B is positive.
constexpr int64_t FloorDiv(int64_t A, int64_t B) {
    const int64_t Q = A / B;
    return (A % B != 0 && A < 0) ? Q - 1 : Q;
}
constexpr int64_t FloorMod(int64_t A, int64_t B) {
    const int64_t R = A % B;
    return R < 0 ? R + B : R;
}
// A 64-bit value wrapped to 32 bits, as 32-bit arithmetic would give it.
constexpr int32_t Wrap32(int64_t V) {
    return static_cast<int32_t>(static_cast<uint32_t>(V));
}

// Raises EItemSizeError unless both of Map's cell sizes are at least 1
// pixel (ItemWidth is tested first).
void CheckItemSizes(const TMapGame& Map);
inline bool ItemSizesValid(const TMapGame& Map) {
    return Map.GetItemWidth() > 0 && Map.GetItemHeight() > 0;
}

// CellRect for a view that lays the cells of Columns and Rows out in a
// grid of Map's cell size: the first place of cell (LX, LY) in the pass,
// or false where the pass does not draw it.
bool GridCellRect(const TMapGame& Map, const TPassAxis& Columns, const TPassAxis& Rows, int32_t LX,
                  int32_t LY, TRect& Rect);

} // namespace mapgame
