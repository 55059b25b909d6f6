// A converter's program on the installed Tiled reader alone: it reads a map
// and prints its layers' sizes, calling nothing but LoadTiledMapFromMemory.
// Its link must hold no SDL.
#include <mapgame/tiled/Tiled.h>

#include <cstdio>

int main() {
    const mapgame::TTiledMap M = mapgame::LoadTiledMapFromMemory(
        "{\"type\":\"map\",\"width\":2,\"height\":1,\"tilewidth\":8,\"tileheight\":4,"
        "\"layers\":[{\"type\":\"tilelayer\",\"name\":\"l\",\"width\":2,\"height\":1,"
        "\"data\":[1,2]}]}",
        "reader.tmj");
    const bool Ok = M.Layers.size() == 1 && M.Layers[0].Cell(1, 0) == 2;
    std::printf(Ok ? "tiled reader ran" : "tiled reader went wrong");
    return Ok ? 0 : 1;
}
