// Writes the seed corpora of the map-file and Tiled fuzz targets, with the
// writers the tests use: map files of the component (small ones), TMX and
// JSON maps in every encoding, infinite, grouped, with tilesets embedded and
// external (the external ones into the tileset folder), and hostile
// shapes: chunks at the far ends of 32-bit coordinates, JSON nested past
// the reader's limit, headers claiming huge layers and zstd windows, a
// tileset named over and over, opacity out of range.
//
//   fuzz_seeds MAPFILE_DIR TMX_DIR TMJ_DIR TILESET_DIR
#include <MapGame.h>

#include <TiledFiles.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tiledfiles;
namespace fs = std::filesystem;

namespace {

void MapFileSeeds(const std::string& Dir) {
    struct TCase {
        int W, H;
        bool Wrap;
    } Cases[] = {{1, 1, false}, {1, 1, true}, {3, 2, false}, {7, 5, true}, {20, 12, false}};
    int N = 0;
    for (const TCase& C : Cases) {
        mapgame::TMapGame Map(nullptr);
        Map.SetMapWidth(C.W);
        Map.SetMapHeight(C.H);
        Map.SetRecicled(C.Wrap);
        for (int Y = 0; Y < C.H; ++Y)
            for (int X = 0; X < C.W; ++X)
                Map.SetItem(X, Y, X * 31 + Y * 7 - 5);
        std::string Tmp = Dir + "/tmp.map";
        Map.SaveMap(Tmp);
        std::ifstream In(Tmp, std::ios::binary);
        std::string Bytes((std::istreambuf_iterator<char>(In)), {});
        fs::remove(Tmp);
        // The first byte asks the fuzzer to keep the checksum right (odd),
        // or not (even).
        WriteFile(Dir + "/seed-" + std::to_string(N++), "\x01" + Bytes);
        WriteFile(Dir + "/seed-" + std::to_string(N++), "\x00" + Bytes);
    }
}

void TiledSeeds(const std::string& TmxDir, const std::string& TmjDir, const std::string& SetDir) {
    WriteFile(
        SetDir + "/set.tsx",
        "<tileset name=\"set\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"4\" columns=\"2\">"
        "<image source=\"set.png\" width=\"16\" height=\"16\"/><tile id=\"1\"><animation>"
        "<frame tileid=\"1\" duration=\"100\"/><frame tileid=\"2\" duration=\"100\"/>"
        "</animation></tile></tileset>");
    WriteFile(
        SetDir + "/set.tsj",
        "{\"type\":\"tileset\",\"name\":\"set\",\"tilewidth\":8,\"tileheight\":8,\"tilecount\":4,"
        "\"columns\":2,\"image\":\"set.png\",\"tiles\":[{\"id\":1,\"animation\":"
        "[{\"tileid\":1,\"duration\":100}]}]}");
    auto Cells = Sample(12);
    for (TEncoding E : AllEncodings) {
        std::string N = Name(E);
        WriteFile(
            TmxDir + "/" + N + ".tmx",
            TmxMap(4, 3,
                   "<tileset firstgid=\"1\" source=\"set.tsx\"/>"
                   "<tileset firstgid=\"5\" name=\"e\" tilewidth=\"8\" tileheight=\"8\"/>"
                   "<properties><property name=\"p\" type=\"int\" value=\"1\"/></properties>" +
                       TmxLayer("a", 4, 3, Cells, E) + "<group name=\"g\" opacity=\"0.5\">" +
                       TmxLayer("b", 4, 3, Cells, E, "visible=\"0\"") + "</group>"));
        WriteFile(TmxDir + "/inf-" + N + ".tmx",
                  TmxMap(4, 3,
                         "<layer name=\"i\">" + TmxDataOpen(E) +
                             TmxChunk(-2, 0, 2, 2, Sample(4), E) +
                             TmxChunk(4, 4, 2, 2, Sample(4, 9), E) + "</data></layer>",
                         "infinite=\"1\""));
        if (E == TEncoding::Xml) continue;
        WriteFile(
            TmjDir + "/" + N + ".tmj",
            TmjMap(4, 3,
                   TmjLayer("a", 4, 3, Cells, E) +
                       ",{\"type\":\"group\",\"name\":\"g\",\"layers\":[" +
                       TmjLayer("b", 4, 3, Cells, E, "\"parallaxx\":0.5") + "]}",
                   "\"tilesets\":[{\"firstgid\":1,\"source\":\"set.tsj\"},{\"firstgid\":5,"
                   "\"source\":\"set.tsx\"}],\"properties\":[{\"name\":\"p\",\"type\":\"bool\","
                   "\"value\":true}]"));
    }
}

void HostileSeeds(const std::string& TmxDir, const std::string& TmjDir) {
    const std::string Min = std::to_string(INT32_MIN), Max = std::to_string(INT32_MAX - 1);
    auto FarTmx = [&](const std::string& Chunks) {
        return TmxMap(0, 0,
                      "<layer name=\"far\"><data encoding=\"csv\">" + Chunks + "</data></layer>",
                      "infinite=\"1\"");
    };
    auto Chunk = [](const std::string& X, const std::string& Y, int W, int H) {
        std::string Cells;
        for (int I = 0; I < W * H; ++I)
            Cells += (I ? "," : "") + std::to_string(I + 1);
        return "<chunk x=\"" + X + "\" y=\"" + Y + "\" width=\"" + std::to_string(W) +
               "\" height=\"" + std::to_string(H) + "\">" + Cells + "</chunk>";
    };
    WriteFile(TmxDir + "/far-corners.tmx", FarTmx(Chunk(Min, Min, 1, 1) + Chunk(Max, Max, 1, 1)));
    WriteFile(TmxDir + "/far-empty.tmx",
              FarTmx(Chunk(Min, Min, 0, 0) + Chunk("3", "4", 2, 1) + Chunk(Max, Max, 0, 0)));
    WriteFile(TmjDir + "/far-corners.tmj",
              "{\"type\":\"map\",\"tilewidth\":16,\"tileheight\":16,\"infinite\":true,"
              "\"layers\":[{\"type\":\"tilelayer\",\"name\":\"far\",\"chunks\":["
              "{\"x\":" +
                  Min + ",\"y\":" + Min +
                  ",\"width\":1,\"height\":1,\"data\":[1]},"
                  "{\"x\":" +
                  Max + ",\"y\":" + Max +
                  ",\"width\":1,\"height\":1,\"data\":[2]},"
                  "{\"x\":" +
                  Max + ",\"y\":0,\"width\":0,\"height\":0,\"data\":[]}]}]}");
    // Nested deeper than the reader takes, in a property and in a cell.
    const std::string Deep = std::string(300, '[') + "1" + std::string(300, ']');
    WriteFile(
        TmjDir + "/deep-property.tmj",
        TmjMap(1, 1, TmjLayer("a", 1, 1, {1}, TEncoding::Csv),
               "\"properties\":[{\"name\":\"p\",\"type\":\"string\",\"value\":" + Deep + "}]"));
    WriteFile(
        TmjDir + "/deep-cell.tmj",
        TmjMap(2, 1,
               "{\"type\":\"tilelayer\",\"name\":\"a\",\"width\":2,\"height\":1,\"data\":[1," +
                   Deep + "]}"));
    // Headers claiming much: a layer of 2^26 cells with one cell of data,
    // a zstd frame stating an 8 MiB window, widths at the 32-bit end.
    WriteFile(TmxDir + "/huge-layer.tmx",
              TmxMap(8192, 8192,
                     "<layer name=\"h\" width=\"8192\" height=\"8192\"><data encoding=\"base64\" "
                     "compression=\"zlib\">" +
                         Base64(Zlib(CellBytes({1}))) + "</data></layer>"));
    WriteFile(TmxDir + "/zstd-window.tmx",
              TmxMap(2, 2,
                     "<layer name=\"z\" width=\"2\" height=\"2\"><data encoding=\"base64\" "
                     "compression=\"zstd\">" +
                         Base64(ZstdStream(CellBytes(Sample(4)))) + "</data></layer>"));
    WriteFile(TmjDir + "/huge-width.tmj",
              TmjMap(2147483647, 1,
                     "{\"type\":\"tilelayer\",\"name\":\"w\",\"width\":2147483647,\"height\":1,"
                     "\"opacity\":1e308,\"data\":[1]}"));
    // One external tileset named many times.
    std::string Sets;
    for (int I = 0; I < 64; ++I)
        Sets += "<tileset firstgid=\"" + std::to_string(1 + 8 * I) + "\" source=\"set.tsx\"/>";
    WriteFile(TmxDir + "/many-sets.tmx",
              TmxMap(1, 1, Sets + TmxLayer("a", 1, 1, {9}, TEncoding::Csv)));
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc != 5) {
        std::fprintf(stderr, "usage: fuzz_seeds MAPFILE_DIR TMX_DIR TMJ_DIR TILESET_DIR\n");
        return 2;
    }
    for (int I = 1; I < 5; ++I)
        fs::create_directories(Argv[I]);
    MapFileSeeds(Argv[1]);
    TiledSeeds(Argv[2], Argv[3], Argv[4]);
    HostileSeeds(Argv[2], Argv[3]);
    return 0;
}
