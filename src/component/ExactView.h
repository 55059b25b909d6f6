// The exact view of a map: scrolled by the pixel, the map flush with the
// client area's edges, a press reported once (see TMapGame).
#pragma once

#include "MapView.h"

namespace mapgame {

class TExactView final : public TMapView {
public:
    // At the pixel position of offset (OX, OY), clamped or folded; for a
    // map leaving another view. EItemSizeError for a cell size below 1.
    TExactView(const TMapGame& Map, int32_t OX, int32_t OY);

    TViewKind Kind() const override { return TViewKind::Exact; }

    // The position's cell: the pixel position divided by the cell size,
    // rounded down. EItemSizeError for a cell size below 1.
    int32_t OffsetX() const override;
    int32_t OffsetY() const override;
    // The pixel position as stored: in its range whenever the cell sizes
    // are valid and the map has been told of every change of its sizes.
    int64_t ScrollPixelX() const override { return FPixelX; }
    int64_t ScrollPixelY() const override { return FPixelY; }
    // The position Value * ItemWidth (ItemHeight), as SetScrollPixel.
    bool SetOffset(std::optional<int32_t> X, std::optional<int32_t> Y) override;
    // Bounded map: clamped to 0 .. max(0, MapWidth * ItemWidth -
    // ClientWidth); wrapping map: folded into 0 .. MapWidth * ItemWidth - 1.
    // Rows likewise. EItemSizeError for a cell size below 1.
    bool SetScrollPixel(std::optional<int64_t> X, std::optional<int64_t> Y) override;
    // Clamps or folds the position again, while the cell sizes are valid.
    void SizesChanged() override;

    // From the position's cell, drawn at -(position mod cell size), while
    // cells start inside the client area; in a bounded map no further than
    // its last cell. EItemSizeError for a cell size below 1.
    void PassAxes(TPassAxis& Columns, TPassAxis& Rows) const override;
    bool CellRect(int32_t LX, int32_t LY, TRect& Rect) const override;
    void PixelToMap(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const override;
    bool PaintedCellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const override;
    // The cell PaintedCellAt names, and none where it names none.
    bool SelectedCell(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const override;
    bool ReportsPressTwice() const override { return false; }
    bool PresentsOnPaint() const override { return false; }

private:
    // The position clamped or folded for the current sizes (valid ones).
    int64_t NormalisedX(int64_t Value) const;
    int64_t NormalisedY(int64_t Value) const;

    int64_t FPixelX = 0;
    int64_t FPixelY = 0;
};

} // namespace mapgame
