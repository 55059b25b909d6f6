// What the map's views share: the cell-size check and the place of a cell
// in a pass laid out as a grid.
#include "MapView.h"

#include <mapgame/component/Arithmetic.h>

#include <algorithm>
#include <climits>

namespace mapgame {

void CheckItemSizes(const TMapGame& Map) {
    if (Map.GetItemWidth() < 1) throw EItemSizeError("ItemWidth", Map.GetItemWidth());
    if (Map.GetItemHeight() < 1) throw EItemSizeError("ItemHeight", Map.GetItemHeight());
}

namespace {
// Where cell L lies along one axis of a pass: its first place, from Lo to
// Hi (exclusive, held at INT32_MAX). False where the pass does not draw it.
bool PlaceOnAxis(const TPassAxis& Axis, int32_t L, int32_t ItemSize, int32_t MapSize, bool Wrapping,
                 int32_t& Lo, int32_t& Hi) {
    if (ItemSize <= 0 || Axis.Count <= 0) return false;
    // The index of the first cell of the pass that is cell L.
    const int64_t K =
        Wrapping ? FloorMod(int64_t{FoldInto(L, MapSize)} - FoldInto(Axis.First, MapSize), MapSize)
                 : int64_t{L} - Axis.First;
    if (K < 0 || K >= Axis.Count) return false;
    // As the pass places it: Start + K * ItemSize, wrapped to 32 bits.
    Lo = Wrap32(Axis.Start + K * ItemSize);
    Hi = static_cast<int32_t>(std::min<int64_t>(int64_t{Lo} + ItemSize, INT32_MAX));
    return true;
}
} // namespace

bool GridCellRect(const TMapGame& Map, const TPassAxis& Columns, const TPassAxis& Rows, int32_t LX,
                  int32_t LY, TRect& Rect) {
    const bool Wrapping = Map.GetRecicled();
    int32_t Left, Right, Top, Bottom;
    if (!PlaceOnAxis(Columns, LX, Map.GetItemWidth(), Map.GetMapWidth(), Wrapping, Left, Right) ||
        !PlaceOnAxis(Rows, LY, Map.GetItemHeight(), Map.GetMapHeight(), Wrapping, Top, Bottom))
        return false;
    Rect = {Left, Top, Right, Bottom};
    return true;
}

} // namespace mapgame
