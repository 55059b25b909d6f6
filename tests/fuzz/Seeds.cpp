// Writes the seed corpora of the map-file and Tiled fuzz targets, with the
// writers the tests use: map files of the component (small ones), TMX and
// JSON maps in every encoding, infinite, grouped, with tilesets embedded and
// external (the external ones into the tileset folder).
//
//   fuzz_seeds MAPFILE_DIR TMX_DIR TMJ_DIR TILESET_DIR
#include <MapGame.h>

#include <TiledFiles.h>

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
    return 0;
}
