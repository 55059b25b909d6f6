// Maps from files: a 1000 x 1000 base64 + zlib Tiled layer against the
// reader's own base64 decode and inflate of the same data alone; a Tiled map
// of 27 layers of 200 x 200 with 9 external tilesets (against 50 ms); the
// component's own file, saved and loaded at 1000 x 1000, against a plain
// write and read of its 4 MB (made as durable: written, flushed to disk,
// read back).
#include <MapGame.h>
#include <mapgame/controls/Classes.h>
#include <mapgame/tiled/Tiled.h>

#include "TiledData.h"
#include <TiledFiles.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace mapgame;
using namespace tiledfiles;
namespace fs = std::filesystem;

namespace {

const std::string& Folder() {
    static const std::string F = [] {
        std::string Pattern = (fs::temp_directory_path() / "mapgame-bench-XXXXXX").string();
        if (!mkdtemp(Pattern.data())) std::abort();
        return Pattern;
    }();
    return F;
}

// Cells like a drawn map's: runs of a few hundred tiles, some flipped.
std::vector<uint32_t> MapLikeCells(int Count, uint32_t Seed) {
    std::mt19937 Rng(Seed);
    std::vector<uint32_t> Cells(static_cast<std::size_t>(Count));
    uint32_t Tile = 1;
    for (auto& C : Cells) {
        if (Rng() % 6 == 0) Tile = 1 + Rng() % 300;
        C = Tile | ((Rng() % 16 == 0) ? TiledFlippedHorizontally : 0);
    }
    return Cells;
}

// --- A 1000 x 1000 base64 + zlib layer ------------------------------------------

struct TLargeLayer {
    std::string File;
    std::string Packed; // the layer's base64 text
    TLargeLayer() {
        std::vector<uint32_t> Cells = MapLikeCells(1000 * 1000, 1);
        Packed = Base64(Zlib(CellBytes(Cells)));
        File = Folder() + "/large.tmx";
        WriteFile(File, TmxMap(1000, 1000,
                               "<layer name=\"l\" width=\"1000\" height=\"1000\"><data "
                               "encoding=\"base64\" compression=\"zlib\">\n" +
                                   Packed + "\n</data></layer>"));
    }
};
const TLargeLayer& Large() {
    static const TLargeLayer L;
    return L;
}

void BM_TiledLoad1000Zlib(benchmark::State& State) {
    const TLargeLayer& L = Large();
    for (auto _ : State) {
        TTiledMap M = LoadTiledMap(L.File);
        benchmark::DoNotOptimize(M.Layers[0].Cells.data());
    }
}

void BM_TiledDecodeOnly1000Zlib(benchmark::State& State) {
    const TLargeLayer& L = Large();
    for (auto _ : State) {
        std::vector<uint8_t> Raw = tiled::DecodeBase64(L.Packed);
        std::vector<uint32_t> Cells(1000 * 1000);
        tiled::Inflate(Raw.data(), Raw.size(), reinterpret_cast<uint8_t*>(Cells.data()),
                       Cells.size() * 4, false);
        benchmark::DoNotOptimize(Cells.data());
    }
}

// --- 27 layers of 200 x 200, 9 external tilesets ----------------------------------

const std::string& LayeredMap() {
    static const std::string File = [] {
        std::string Body;
        for (int T = 0; T < 9; ++T) {
            std::string Name = "set" + std::to_string(T) + ".tsx";
            WriteFile(Folder() + "/sets/" + Name,
                      "<?xml version=\"1.0\"?><tileset version=\"1.10\" name=\"set" +
                          std::to_string(T) +
                          "\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"256\" columns=\"16\">"
                          "<image source=\"set.png\" width=\"256\" height=\"256\"/>"
                          "<tile id=\"3\"><animation><frame tileid=\"3\" duration=\"100\"/>"
                          "<frame tileid=\"4\" duration=\"100\"/></animation></tile></tileset>");
            Body += "<tileset firstgid=\"" + std::to_string(1 + T * 256) + "\" source=\"sets/" +
                    Name + "\"/>";
        }
        // The encodings maps are found in: mostly zlib, some gzip and CSV.
        const TEncoding Kinds[] = {TEncoding::Zlib, TEncoding::Zlib, TEncoding::Gzip,
                                   TEncoding::Csv};
        for (int I = 0; I < 27; ++I)
            Body += TmxLayer("layer" + std::to_string(I), 200, 200,
                             MapLikeCells(200 * 200, static_cast<uint32_t>(I)), Kinds[I % 4]);
        std::string F = Folder() + "/layered.tmx";
        WriteFile(F, TmxMap(200, 200, Body));
        return F;
    }();
    return File;
}

void BM_TiledLoad27Layers9Tilesets(benchmark::State& State) {
    const std::string& File = LayeredMap();
    for (auto _ : State) {
        TTiledMap M = LoadTiledMap(File);
        benchmark::DoNotOptimize(M.Layers.data());
    }
}

// --- The component's own file -------------------------------------------------------

void BM_MapSaveLoad1000(benchmark::State& State) {
    TMapGame Map(nullptr);
    Map.SetMapWidth(1000);
    Map.SetMapHeight(1000);
    std::vector<uint32_t> Cells = MapLikeCells(1000 * 1000, 7);
    for (int32_t Y = 0; Y < 1000; ++Y)
        for (int32_t X = 0; X < 1000; ++X)
            Map.SetItem(X, Y, static_cast<int32_t>(Cells[static_cast<std::size_t>(Y * 1000 + X)]));
    TMapGame Loaded(nullptr);
    std::string File = Folder() + "/own.map";
    for (auto _ : State) {
        Map.SaveMap(File);
        Loaded.LoadMap(File);
        benchmark::DoNotOptimize(Loaded.GetItem(5, 5));
    }
}

// Writes 4 MB to a file, flushes it to disk, reads it back.
void BM_PlainWriteRead4MB(benchmark::State& State) {
    std::vector<char> Out(4000000, 'x'), In(4000000);
    std::string File = Folder() + "/plain.bin";
    for (auto _ : State) {
        {
            TFileStream S(File, fmCreate);
            S.WriteBuffer(Out.data(), static_cast<int64_t>(Out.size()));
            S.Flush();
        }
        {
            TFileStream S(File, fmOpenRead);
            S.ReadBuffer(In.data(), static_cast<int64_t>(In.size()));
        }
        benchmark::DoNotOptimize(In.data());
    }
}

} // namespace

BENCHMARK(BM_TiledLoad1000Zlib)->Name("Tiled/load1000zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledDecodeOnly1000Zlib)
    ->Name("Baseline/decode1000zlib")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledLoad27Layers9Tilesets)
    ->Name("Tiled/load27x200x200")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapSaveLoad1000)->Name("MapFile/saveload1000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteRead4MB)->Name("Baseline/writeread4MB")->Unit(benchmark::kMillisecond);

int main(int Argc, char** Argv) {
    benchmark::Initialize(&Argc, Argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code Ec;
    fs::remove_all(Folder(), Ec);
    return 0;
}
