// Drawing maps made in the Tiled editor: TTiledDrawer puts a TTiledMap's
// tilesets' pictures in an image list and draws the map's cells with them.
// Part of the MapGame::TiledDraw library, on the reader (MapGame::Tiled)
// and the window system (MapGame::Platform).
#pragma once

#include "mapgame/tiled/Tiled.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace mapgame {

class TDXImageList;
class TDirectDrawSurface;

// Draws a Tiled map's cells with its tilesets' pictures. Made on a map and
// an image list: it appends one item to the list for each distinct picture
// cut (read from the image's path, cut into the tileset's tiles by its
// tile size, spacing, margin and columns), in the map's tileset order.
// Tilesets naming the same picture file share its decoding, and those that
// also cut it the same way share one item. The map and the list must
// outlive the drawer; the list builds the items' surfaces when its TDXDraw
// starts, as for any of its pictures. A picture that cannot be read
// (missing, not a picture, larger than the picture loader allows) raises
// ETiledError naming the map, the tileset and the reason, and the list
// keeps the items added before it.
class TTiledDrawer {
public:
    // Appends the tilesets' pictures to List, as described above.
    TTiledDrawer(const TTiledMap& Map, TDXImageList& List);

    // Draws map cell (LX, LY) of every visible tile layer, bottom to top,
    // with the cell's top-left corner at pixel (X, Y) of Dest (plus each
    // layer's offsets, rounded). A tile taller or wider than the map's
    // tiles stands on the cell's bottom-left corner, as Tiled draws it.
    // The flip flags turn the tile; the hexagonal bit is ignored. An
    // animated tile shows the frame of TimeMs (milliseconds since any
    // fixed moment, the same for every cell), its animation repeating.
    // Cells without a tile, of a tileset without an image, or past their
    // tileset's tiles draw nothing; nothing is drawn when Dest is null.
    void DrawCell(TDirectDrawSurface* Dest, int32_t LX, int32_t LY, int32_t X, int32_t Y,
                  uint64_t TimeMs) const;

    // The list item index of tileset Index of the map, or -1 when it has
    // no image. Tilesets sharing a picture cut share an index.
    int32_t ItemOf(std::size_t Tileset) const { return FItems.at(Tileset); }

private:
    struct TAnimationRun {
        const TTiledAnimation* Animation = nullptr;
        uint64_t Total = 0; // the sum of its frames' durations, ms
    };
    const TTiledMap& FMap;
    TDXImageList& FList;
    std::vector<int32_t> FItems; // per tileset: its list item, or -1
    std::vector<std::unordered_map<uint32_t, TAnimationRun>>
        FAnimations; // per tileset, by local ID
};

} // namespace mapgame
