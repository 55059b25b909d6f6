// The plain values of a Tiled map: looking up properties, cells and the
// tileset of a cell.
#include <mapgame/tiled/Tiled.h>

namespace mapgame {

std::string TiledProperty(const TTiledProperties& Properties, const std::string& Name,
                          const std::string& Default) {
    for (const TTiledProperty& P : Properties)
        if (P.Name == Name) return P.Value;
    return Default;
}

uint32_t TTiledLayer::Cell(int32_t LX, int32_t LY) const {
    if (LX < 0 || LY < 0 || LX >= Width || LY >= Height) return 0;
    return Cells[static_cast<std::size_t>(LY) * static_cast<std::size_t>(Width) +
                 static_cast<std::size_t>(LX)];
}

const TTiledTileset* TTiledMap::TilesetOf(uint32_t Cell) const {
    uint32_t Gid = TiledGid(Cell);
    const TTiledTileset* Found = nullptr;
    if (Gid == 0) return nullptr;
    for (const TTiledTileset& T : Tilesets)
        if (T.FirstGid <= Gid && (!Found || T.FirstGid > Found->FirstGid)) Found = &T;
    return Found;
}

} // namespace mapgame
