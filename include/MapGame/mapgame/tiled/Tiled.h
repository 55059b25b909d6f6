// Maps made in the Tiled editor: LoadTiledMap reads a TMX (XML) or JSON
// (.tmj) map, its external tilesets (.tsx, .tsj) and every tile layer into
// plain values; LoadTiledLayer puts a layer into a map component. Part of
// the MapGame::Tiled library (link it to use this), which needs no window
// system: it links the map component, pugixml, zlib, zstd and nothing of
// SDL. The drawer of these maps is <mapgame/tileddraw/TiledDraw.h>.
//
// What is read: orthogonal maps (other orientations are read as stored and
// named in Orientation); tile layers in every encoding Tiled writes (XML
// tile elements, CSV, base64 plain, zlib, gzip and zstd); infinite maps,
// their chunks joined into one grid; group layers, flattened; embedded and
// external tilesets; per-tile animations; custom properties as text. Object
// and image layers are skipped.
//
// Units: layer sizes and positions are in cells; offsets in pixels;
// durations in milliseconds. Paths are as the file names them, made
// relative to the file that names them (or absolute, as given).
#pragma once

#include "mapgame/controls/SysUtils.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace mapgame {

// Any failure to read a Tiled map: a file that cannot be read, malformed
// XML or JSON, bad tile data, sizes out of range, a missing or
// self-referring tileset. The message names the file and what is wrong.
class ETiledError : public Exception {
    using Exception::Exception;
};

// The four flag bits Tiled keeps in the top of a cell's global tile ID.
constexpr uint32_t TiledFlippedHorizontally = 0x80000000u; // mirrored left to right
constexpr uint32_t TiledFlippedVertically = 0x40000000u;   // mirrored top to bottom
constexpr uint32_t TiledFlippedDiagonally = 0x20000000u;   // x and y swapped, before the other two
constexpr uint32_t TiledRotatedHexagonal120 = 0x10000000u; // hexagonal maps only
constexpr uint32_t TiledFlagBits = 0xF0000000u;            // all four
// The global tile ID of a cell without its flags (0: no tile).
constexpr uint32_t TiledGid(uint32_t Cell) {
    return Cell & ~TiledFlagBits;
}

// A custom property. Value is its text: strings as they stand, numbers as
// written, bools "true"/"false", colours "#AARRGGBB", files their path as
// written. A class property's members follow it as properties of their
// own named "Name.Member" (Type "class" on the class itself, Value empty).
struct TTiledProperty {
    std::string Name;  // as written; "Name.Member" for a class member
    std::string Type;  // "string", "int", "float", "bool", "color", "file", "object", "class"
    std::string Value; // its text, as described above
};
// The properties of a map, tileset or layer, in document order.
using TTiledProperties = std::vector<TTiledProperty>;

// The value of the named property, or Default when there is none.
std::string TiledProperty(const TTiledProperties& Properties, const std::string& Name,
                          const std::string& Default = {});

// One frame of a tile's animation: the local tile ID in its tileset and
// how long it shows, in milliseconds.
struct TTiledFrame {
    uint32_t TileId = 0;   // the tile shown, its ID within the tileset
    uint32_t Duration = 0; // milliseconds
};

// The animation of one tile of a tileset (local tile ID).
struct TTiledAnimation {
    uint32_t TileId = 0;             // the animated tile, its ID within the tileset
    std::vector<TTiledFrame> Frames; // in the order they show, then round again
};

// A tileset as the map uses it, embedded or read from its external file.
struct TTiledTileset {
    uint32_t FirstGid = 0;   // the global ID of its tile 0 in this map
    std::string Source;      // the external file (.tsx, .tsj) it came from; empty if embedded
    std::string Name;        // as written
    int32_t TileWidth = 0;   // pixels
    int32_t TileHeight = 0;  // pixels
    int32_t Spacing = 0;     // pixels between tiles in the image
    int32_t Margin = 0;      // pixels around the tiles in the image
    int32_t Columns = 0;     // tiles in a row of the image
    int32_t TileCount = 0;   // tiles in all
    std::string Image;       // the picture of its tiles; empty for a collection of images
    int32_t ImageWidth = 0;  // pixels, as the file states (0: not stated)
    int32_t ImageHeight = 0; // pixels, as the file states (0: not stated)
    std::vector<TTiledAnimation> Animations; // in document order
    TTiledProperties Properties;             // the tileset's own
};

// One tile layer. Cells holds Width x Height global tile IDs row by row,
// with their four flag bits exactly as stored (0: no tile). The layer's
// top-left cell lies at column X, row Y of the map; for an infinite map
// that is the corner of the rectangle bounding its chunks, cells of the
// rectangle no chunk covers 0.
//
// A layer in a group is named after its groups, outermost first, each
// followed by "/" ("group-1/tile-2"); its Visible is false when any of its
// groups is hidden; Opacity and the parallax factors are multiplied and
// the offsets added through its groups, as Tiled draws it.
struct TTiledLayer {
    std::string Name;            // with its groups' names, see above
    int32_t Width = 0;           // cells
    int32_t Height = 0;          // cells
    int32_t X = 0;               // the column of its top-left cell in the map
    int32_t Y = 0;               // the row of its top-left cell in the map
    std::vector<uint32_t> Cells; // Width x Height global tile IDs with flags, row by row
    bool Visible = true;         // false when it or one of its groups is hidden
    double Opacity = 1.0;        // 0 (clear) to 1 (opaque), through its groups (others refused)
    double OffsetX = 0.0;        // pixels, through its groups
    double OffsetY = 0.0;        // pixels, through its groups
    double ParallaxX = 1.0;      // scrolling factor across, through its groups
    double ParallaxY = 1.0;      // scrolling factor down, through its groups
    TTiledProperties Properties; // the layer's own

    // The cell at column LX, row LY of the layer (0 outside it).
    uint32_t Cell(int32_t LX, int32_t LY) const;
};

// A map read by LoadTiledMap.
struct TTiledMap {
    std::string FileName;                   // the file it was read from
    std::string Orientation = "orthogonal"; // as written; other kinds are read as stored
    std::string RenderOrder = "right-down"; // as written
    int32_t Width = 0;                      // cells (of a finite map; infinite maps as stored)
    int32_t Height = 0;                     // cells, as Width
    int32_t TileWidth = 0;                  // pixels
    int32_t TileHeight = 0;                 // pixels
    bool Infinite = false;                  // its layers came in chunks
    std::string BackgroundColor;            // as written ("#RRGGBB", "#AARRGGBB") or empty
    TTiledProperties Properties;            // the map's own
    std::vector<TTiledTileset> Tilesets;    // by FirstGid, as in the file
    std::vector<TTiledLayer> Layers;        // the tile layers, bottom to top

    // The tileset that a global tile ID (flags ignored) belongs to, or
    // nullptr for 0 or an ID below every tileset.
    const TTiledTileset* TilesetOf(uint32_t Cell) const;
};

// The limits LoadTiledMap keeps, whatever the file says; past any of them
// it raises ETiledError naming the file and the place.
// The largest layer (and chunk, and chunks' bounding rectangle), in cells.
constexpr int64_t TiledMaxLayerCells = int64_t{1} << 26;
// The cells of all the map's layers together (the budget of the map's
// memory: 4 bytes a cell, 512 MiB in all).
constexpr int64_t TiledMaxMapCells = int64_t{1} << 27;
// The parts of tilesets the map holds in all (animation frames, animated
// tiles and properties, each counted once for every tileset that holds
// it). An external tileset is read once however often the map names it,
// but each tileset of the map keeps its own copy of its values.
constexpr int64_t TiledMaxTilesetParts = int64_t{1} << 20;
// JSON nested deeper than this (arrays and objects within each other) is
// refused before any value in it is read.
constexpr int TiledMaxJsonDepth = 256;
// Groups of layers nested deeper than this, and class properties deeper
// than this, are refused.
constexpr int TiledMaxGroupDepth = 100;
// Files larger than this (in bytes) are refused before they are read.
constexpr int64_t TiledMaxFileSize = int64_t{1} << 30;

// Reads a map written by Tiled, TMX or JSON (told apart by content, not by
// name), with its external tilesets. Raises ETiledError on any failure;
// memory use stays within what the sizes stated in the files need, and
// within the limits above. Messages quote the file's own text only as a
// short excerpt, control characters escaped.
TTiledMap LoadTiledMap(const std::string& FileName);
// Reads a map from text in memory (for tests and fuzzing); FileName names
// it in messages and is the base for relative tileset paths.
TTiledMap LoadTiledMapFromMemory(const std::string& Text, const std::string& FileName);

class TMapGame;

// Puts one tile layer into a map component: its size in cells, the map's
// tile size as the cell size and every cell (the 32-bit value with its flag
// bits, as an int32_t of the same bits). A layer outside 1 .. 1000 cells
// either way, or a map without a tile size, raises ETiledError and leaves
// the component as it was. Offsets and wrapping are left alone; repaints.
void LoadTiledLayer(TMapGame& Map, const TTiledMap& TiledMap, const TTiledLayer& Layer);

} // namespace mapgame
