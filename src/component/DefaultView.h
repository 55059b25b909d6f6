// The default view of a map: scrolled by whole cells, an odd view painted
// from one cell early, a press reported twice (see TMapGame).
#pragma once

#include "MapView.h"

namespace mapgame {

class TDefaultView final : public TMapView {
public:
    // At offset (0, 0), as a new map starts.
    explicit TDefaultView(const TMapGame& Map) : TMapView(Map) {}
    // At offset (OX, OY) folded or clamped as SetOffset does, for a map
    // leaving another view. Raises as SetOffset does.
    TDefaultView(const TMapGame& Map, int32_t OX, int32_t OY);

    TViewKind Kind() const override { return TViewKind::Default; }

    int32_t OffsetX() const override { return FOffsetX; }
    int32_t OffsetY() const override { return FOffsetY; }
    // The offset's position: OffsetX * ItemWidth (OffsetY * ItemHeight).
    int64_t ScrollPixelX() const override;
    int64_t ScrollPixelY() const override;
    // Wrapping map: the offset folded into the map. Bounded: clamped to
    // 0 .. MapWidth - W (W the view width in cells; tested in that order,
    // so a map narrower than the view stops at 0 from below and at a
    // negative offset from above), which raises as ViewWidth does for a
    // cell size of 0.
    bool SetOffset(std::optional<int32_t> X, std::optional<int32_t> Y) override;
    // The cell of the pixel (rounded down) as SetOffset; EItemSizeError
    // for a cell size below 1.
    bool SetScrollPixel(std::optional<int64_t> X, std::optional<int64_t> Y) override;

    void PassAxes(TPassAxis& Columns, TPassAxis& Rows) const override;
    bool CellRect(int32_t LX, int32_t LY, TRect& Rect) const override;
    void PixelToMap(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const override;
    bool PaintedCellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const override;
    // PixelToMap's cell, but none beyond a bounded map's right or bottom
    // edge (past MapWidth or MapHeight: one past is still reported).
    bool SelectedCell(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const override;
    bool ReportsPressTwice() const override { return true; }
    bool PresentsOnPaint() const override { return true; }

private:
    // Value folded or clamped for one axis.
    int32_t NormalisedX(int32_t Value) const;
    int32_t NormalisedY(int32_t Value) const;

    int32_t FOffsetX = 0;
    int32_t FOffsetY = 0;
};

} // namespace mapgame
