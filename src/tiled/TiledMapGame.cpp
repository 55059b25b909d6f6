// A Tiled layer put into the map component.
#include <mapgame/component/MapGameComponent.h>
#include <mapgame/tiled/Tiled.h>

#include <bit>

namespace mapgame {

// Every check runs before the first setter, so a layer that fails throws ETiledError and leaves
// Map as it was. The cells are then copied row by row. std::bit_cast keeps all 32 bits, so a cell
// whose top bit is set arrives as a negative item; for example, 0x80000001 becomes -2147483647.
void LoadTiledLayer(TMapGame& Map, const TTiledMap& TiledMap, const TTiledLayer& Layer) {
    auto Fail = [&](const std::string& Why) {
        throw ETiledError(TiledMap.FileName + ": layer \"" + Layer.Name + "\": " + Why);
    };
    const int32_t Max = TMapGame::MaxMapSize;
    if (Layer.Width < 1 || Layer.Width > Max || Layer.Height < 1 || Layer.Height > Max)
        Fail("its " + std::to_string(Layer.Width) + " x " + std::to_string(Layer.Height) +
             " cells do not fit a map of 1 to " + std::to_string(Max) + " cells each way");
    if (Layer.Cells.size() !=
        static_cast<std::size_t>(Layer.Width) * static_cast<std::size_t>(Layer.Height))
        Fail("its cells do not match its size");
    if (TiledMap.TileWidth < 1 || TiledMap.TileHeight < 1)
        Fail("the map has no tile size (" + std::to_string(TiledMap.TileWidth) + " x " +
             std::to_string(TiledMap.TileHeight) + ")");
    // The map takes its new size before any SetItem call, so each X and Y set below lies inside
    // it.
    Map.SetMapWidth(Layer.Width);
    Map.SetMapHeight(Layer.Height);
    Map.SetItemWidth(TiledMap.TileWidth);
    Map.SetItemHeight(TiledMap.TileHeight);
    std::size_t I = 0;
    for (int32_t Y = 0; Y < Layer.Height; ++Y)
        for (int32_t X = 0; X < Layer.Width; ++X)
            Map.SetItem(X, Y, std::bit_cast<int32_t>(Layer.Cells[I++]));
    Map.Repaint();
}

} // namespace mapgame
