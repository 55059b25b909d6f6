// Fuzzes the Tiled reader on a map in memory (TMX or JSON alike: the
// reader tells them apart by content; the two fuzz targets differ in their
// seeds). The map is named as if it lay in the folder of the seeds'
// external tilesets (TILED_FUZZ_DIR, "." by default), so that inputs can
// name them.
//
// Checked: LoadTiledMapFromMemory raises ETiledError or nothing; a map it
// reads has every layer's cells matching its size, within the layer limit,
// all its layers within the map's budget, opacities from 0 to 1, and
// tilesets in order of their first global IDs.
#include <mapgame/tiled/Tiled.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace mapgame;

namespace {

[[noreturn]] void Fail(const char* What) {
    std::fprintf(stderr, "tiled_fuzz: %s\n", What);
    std::abort();
}

const std::string& MapName() {
    static const std::string Name = [] {
        const char* Dir = std::getenv("TILED_FUZZ_DIR");
        return std::string(Dir && *Dir ? Dir : ".") + "/fuzz.tmx";
    }();
    return Name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    std::string Text(reinterpret_cast<const char*>(Data), Size);
    TTiledMap M;
    try {
        M = LoadTiledMapFromMemory(Text, MapName());
    } catch (const ETiledError& E) {
        if (std::string(E.what()).rfind(MapName() + ": ", 0) != 0)
            Fail("an error not naming the file");
        return 0;
    } catch (...) {
        Fail("the reader raised something other than ETiledError");
    }
    int64_t Cells = 0;
    for (const TTiledLayer& L : M.Layers) {
        if (L.Width < 0 || L.Height < 0) Fail("a layer of negative size");
        if (!(L.Opacity >= 0.0 && L.Opacity <= 1.0)) Fail("an opacity outside 0 to 1");
        Cells += int64_t{L.Width} * L.Height;
        if (int64_t{L.Width} * L.Height > TiledMaxLayerCells) Fail("a layer over the limit");
        if (L.Cells.size() !=
            static_cast<std::size_t>(L.Width) * static_cast<std::size_t>(L.Height))
            Fail("a layer whose cells do not match its size");
    }
    if (Cells > TiledMaxMapCells) Fail("layers over the map's budget");
    for (std::size_t I = 1; I < M.Tilesets.size(); ++I)
        if (M.Tilesets[I - 1].FirstGid >= M.Tilesets[I].FirstGid) Fail("tilesets out of order");
    return 0;
}
