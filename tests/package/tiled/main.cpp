// A program of its own on the installed Tiled reader: a map read from text
// and put into a map component.
#include <MapGame.h>
#include <mapgame/tiled/Tiled.h>

#include <cstdio>

using namespace mapgame;

int main() {
    TTiledMap M = LoadTiledMapFromMemory(
        "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"4\">"
        "<layer name=\"l\" width=\"2\" height=\"1\"><data encoding=\"base64\" "
        "compression=\"zlib\">eJxjZGBgYAJiAAAYAAQ=</data></layer></map>",
        "package.tmx");
    TMapGame Map(nullptr);
    LoadTiledLayer(Map, M, M.Layers.at(0));
    bool Ok = Map.GetMapWidth() == 2 && Map.GetItemHeight() == 4 && Map.GetItem(0, 0) == 1 &&
              Map.GetItem(1, 0) == 2;
    std::printf(Ok ? "tiled program ran" : "tiled program went wrong");
    return Ok ? 0 : 1;
}
