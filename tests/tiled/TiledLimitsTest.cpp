// The Tiled reader on hostile maps: chunks at the far ends of 32-bit
// coordinates and chunks of no cells, the map's budget of cells and of
// tileset parts, JSON nested deep, zstd frames stating a large window,
// opacity out of range, and messages quoting long or strange text.
#include <mapgame/tiled/Tiled.h>

#include "TiledDir.h"

#include <TiledFiles.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace mapgame;
using namespace tiledfiles;
namespace fs = std::filesystem;

namespace {

// The fixture gives each test its own empty folder, so the tileset test can write "big.tsx" and
// the maps naming it side by side; only TEST_F tests get the folder.
class TiledLimits : public TTiledDir {};

// The message of the error reading Text ("" if none).
std::string ErrorOf(const std::string& Text, const std::string& Name = "hostile.tmx") {
    // Only ETiledError is caught: any other exception leaves the test as a failure. A map that
    // reads returns "", and every find in it is npos, so a test expecting a message fails on it.
    try {
        LoadTiledMapFromMemory(Text, Name);
    } catch (const ETiledError& E) {
        return E.what();
    }
    return "";
}

// A chunk's origin and size in cells, as the TMX and JSON chunk fields take them.
struct TChunk {
    int X, Y, W, H;
};

// An infinite map of one layer per entry of Layers, each of the chunks
// given (CSV cells 1, 2, ...), TMX or JSON.
std::string ChunkedMap(const std::vector<std::vector<TChunk>>& Layers, bool Json) {
    std::string Body;
    for (std::size_t L = 0; L < Layers.size(); ++L) {
        std::string Chunks;
        for (const TChunk& C : Layers[L]) {
            // The product is taken in size_t so that W * H cannot overflow int. The cells are
            // numbered from 1, so a loaded chunk shows 1 at its first cell and 2 at the next.
            std::vector<uint32_t> Cells(static_cast<std::size_t>(C.W) *
                                        static_cast<std::size_t>(C.H));
            for (std::size_t I = 0; I < Cells.size(); ++I)
                Cells[I] = static_cast<uint32_t>(I + 1);
            if (Json) {
                // TmjData writes "encoding", "compression" and "data". Only the text from "data"
                // on is kept, because the layer below states "encoding":"csv" itself.
                std::string Data = TmjData(Cells, TEncoding::Csv);
                // A comma goes before every chunk but the first, giving a JSON array of chunk
                // objects.
                Chunks += std::string(Chunks.empty() ? "" : ",") + "{\"x\":" + std::to_string(C.X) +
                          ",\"y\":" + std::to_string(C.Y) + ",\"width\":" + std::to_string(C.W) +
                          ",\"height\":" + std::to_string(C.H) + "," +
                          Data.substr(Data.find("\"data\"")) + "}";
            } else {
                Chunks += TmxChunk(C.X, C.Y, C.W, C.H, Cells, TEncoding::Csv);
            }
        }
        // Layers are named l1, l2, ... so that tests can look for `layer "l1"` or `layer "l3"` in
        // a message.
        const std::string Name = "l" + std::to_string(L + 1);
        if (Json)
            Body += std::string(Body.empty() ? "" : ",") + "{\"type\":\"tilelayer\",\"name\":\"" +
                    Name + "\",\"encoding\":\"csv\",\"chunks\":[" + Chunks + "]}";
        else
            Body += "<layer name=\"" + Name + "\">" + TmxDataOpen(TEncoding::Csv) + Chunks +
                    "</data></layer>";
    }
    if (Json)
        return "{\"type\":\"map\",\"tilewidth\":16,\"tileheight\":16,\"infinite\":true,"
               "\"layers\":[" +
               Body + "]}";
    // A size of 0 x 0 with infinite="1": the layer's bounds can only come from its chunks.
    return TmxMap(0, 0, Body, "infinite=\"1\"");
}

// The ends of the 32-bit range used for chunk coordinates.
constexpr int kMin = INT32_MIN, kMax = INT32_MAX;

// --- Chunks ------------------------------------------------------------------

TEST(TiledChunks, FarChunksAreRefusedBeforeTheirCellsAreCopied) {
    struct TCase {
        const char* Name;
        std::vector<TChunk> Chunks;
        const char* Error;
    };
    // In the first four cases the chunks' bounds span about 2^32 cells across or down, far past a
    // layer's budget. In the last two a single chunk runs past INT32_MAX: kMax + 2 columns, or
    // rows kMax - 1 to kMax + 2.
    const TCase Cases[] = {
        {"opposite 32-bit corners",
         {{kMin, kMin, 1, 1}, {kMax - 1, kMax - 1, 1, 1}},
         "over the limit"},
        {"opposite corners, the other diagonal",
         {{kMin, kMax - 1, 1, 1}, {kMax - 1, kMin, 1, 1}},
         "over the limit"},
        {"far apart across", {{kMin, 0, 1, 1}, {kMax - 1, 0, 1, 1}}, "over the limit"},
        {"far apart down", {{0, kMin, 2, 2}, {0, kMax - 2, 2, 2}}, "over the limit"},
        {"past the last column", {{kMax, 0, 2, 1}}, "beyond 32-bit"},
        {"past the last row", {{0, kMax - 1, 1, 4}}, "beyond 32-bit"},
    };
    // Each case runs once in TMX and once in JSON. The message must both give the reason and name
    // the layer.
    for (const TCase& C : Cases)
        for (bool Json : {false, true}) {
            SCOPED_TRACE(std::string(C.Name) + (Json ? " (JSON)" : " (TMX)"));
            const std::string Message = ErrorOf(ChunkedMap({C.Chunks}, Json));
            EXPECT_NE(Message.find(C.Error), std::string::npos) << Message;
            EXPECT_NE(Message.find("layer \"l1\""), std::string::npos) << Message;
        }
}

// Chunks with a zero width or height must not widen the layer's bounds. So the third case's layer
// is exactly the one real chunk, (5, 6) of size 2 x 1.
TEST(TiledChunks, ChunksOfNoCellsTakeNoRoom) {
    struct TCase {
        const char* Name;
        std::vector<TChunk> Chunks;
        int X, Y, Width, Height;
    };
    const TCase Cases[] = {
        {"empty chunks at the 32-bit ends", {{kMin, kMin, 0, 0}, {kMax, kMax, 0, 0}}, 0, 0, 0, 0},
        {"empty in one direction", {{kMin, 0, 0, 5}, {kMax, 0, 7, 0}}, 0, 0, 0, 0},
        {"beside a real chunk", {{kMin, kMin, 0, 0}, {5, 6, 2, 1}, {kMax, kMax, 0, 0}}, 5, 6, 2, 1},
    };
    for (const TCase& C : Cases)
        for (bool Json : {false, true}) {
            SCOPED_TRACE(std::string(C.Name) + (Json ? " (JSON)" : " (TMX)"));
            const TTiledMap M = LoadTiledMapFromMemory(ChunkedMap({C.Chunks}, Json), "empty.tmx");
            ASSERT_EQ(M.Layers.size(), 1u);
            const TTiledLayer& L = M.Layers[0];
            EXPECT_EQ(L.Width, C.Width);
            EXPECT_EQ(L.Height, C.Height);
            ASSERT_EQ(L.Cells.size(), static_cast<std::size_t>(C.Width * C.Height));
            // A layer of no cells has no origin worth checking, so X, Y and the cells are looked
            // at only when it has columns.
            if (C.Width) {
                EXPECT_EQ(L.X, C.X);
                EXPECT_EQ(L.Y, C.Y);
                EXPECT_EQ(L.Cell(0, 0), 1u);
                EXPECT_EQ(L.Cell(1, 0), 2u);
            }
        }
}

// --- The map's budget ----------------------------------------------------------

TEST(TiledBudget, CellsAreCountedOverAllLayers) {
    // Two one-cell chunks 8192 cells apart make a layer of 2^26 cells, the
    // most one layer may have; two such layers take the map's whole budget.
    const std::vector<TChunk> Far = {{0, 0, 1, 1}, {8191, 8191, 1, 1}};
    static_assert(8192 * 8192 == TiledMaxLayerCells);
    static_assert(2 * TiledMaxLayerCells == TiledMaxMapCells);
    // The first two layers each take 2^26 cells, together all of TiledMaxMapCells. The third
    // layer's single cell goes one over, so the message names l3.
    const std::string Message = ErrorOf(ChunkedMap({Far, Far, {{0, 0, 1, 1}}}, false));
    EXPECT_NE(Message.find("cells in all"), std::string::npos) << Message;
    EXPECT_NE(Message.find("layer \"l3\""), std::string::npos) << Message;
    // A single finite layer of 8192 x 8192 is exactly one layer's most and half the map's. Only
    // the budget message is ruled out; any other message, or none, passes.
    const std::string Finite =
        ErrorOf(TmjMap(8192, 8192,
                       "{\"type\":\"tilelayer\",\"name\":\"big\",\"width\":8192,\"height\":8192,"
                       "\"data\":[0]}"),
                "finite.tmj");
    EXPECT_EQ(Finite.find("cells in all"), std::string::npos) << "one layer fits: " << Finite;
}

TEST_F(TiledLimits, ATilesetNamedOverAndOverCountsEachTimeItIsHeld) {
    // 1,100 animated tiles of one frame: 2,200 parts a copy; 400 copies fit
    // the budget of 2^20, 500 do not.
    std::string Tiles;
    for (int I = 0; I < 1100; ++I)
        Tiles += "<tile id=\"" + std::to_string(I) +
                 "\"><animation><frame tileid=\"0\" duration=\"1\"/></animation></tile>";
    // tilecount is 1100 so that every tile id 0 to 1099 is in range.
    Write("big.tsx", "<tileset name=\"big\" tilewidth=\"4\" tileheight=\"4\" tilecount=\"1100\" "
                     "columns=\"1\">" +
                         Tiles + "</tileset>");
    auto Naming = [&](int Times) {
        std::string Sets;
        for (int I = 0; I < Times; ++I)
            Sets +=
                "<tileset firstgid=\"" + std::to_string(1 + 2000 * I) + "\" source=\"big.tsx\"/>";
        // Each count gets its own file name, so both maps can sit in the folder at once.
        return Write("m" + std::to_string(Times) + ".tmx", TmxMap(1, 1, Sets));
    };
    // 400 copies give 400 x 2,200 = 880,000 parts, under 2^20 = 1,048,576. 500 copies give
    // 1,100,000, which is over.
    const TTiledMap M = LoadTiledMap(Naming(400));
    ASSERT_EQ(M.Tilesets.size(), 400u);
    // Even the last copy holds all 1100 animations: each copy is counted and kept in full.
    EXPECT_EQ(M.Tilesets[399].Animations.size(), 1100u);
    try {
        LoadTiledMap(Naming(500));
        FAIL() << "500 copies were read";
    } catch (const ETiledError& E) {
        EXPECT_NE(std::string(E.what()).find("in all"), std::string::npos) << E.what();
    }
}

// --- Deep JSON --------------------------------------------------------------------

std::string Nested(int Depth, char Open, const std::string& Inner = "") {
    std::string S;
    for (int I = 0; I < Depth; ++I)
        S += Open == '[' ? "[" : "{\"a\":";
    S += Inner.empty() ? "0" : Inner;
    for (int I = 0; I < Depth; ++I)
        S += Open == '[' ? ']' : '}';
    return S;
}

std::string WithProperty(const std::string& Value) {
    // Value is placed into the JSON as raw text, so any JSON value, nested or not, can become the
    // string property's value.
    return TmjMap(1, 1, "",
                  "\"properties\":[{\"name\":\"p\",\"type\":\"string\",\"value\":" + Value + "}]");
}

TEST(TiledDeepJson, TextNestedPastTheLimitIsRefusedWithoutRecursing) {
    struct TCase {
        const char* Name;
        std::string Text;
    };
    const TCase Cases[] = {
        {"a property value of nested arrays", WithProperty(Nested(100000, '['))},
        {"a property value of nested objects", WithProperty(Nested(30000, '{'))},
        {"a bad cell of nested arrays",
         TmjMap(2, 1,
                "{\"type\":\"tilelayer\",\"name\":\"l\",\"width\":2,\"height\":1,\"data\":[1," +
                    Nested(100000, '[') + "]}")},
        {"one past the limit", WithProperty(Nested(TiledMaxJsonDepth - 2, '['))},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Message = ErrorOf(C.Text, "deep.tmj");
        // Only the first 300 characters are printed, since a failing message could quote a very
        // long text.
        EXPECT_NE(Message.find("nested more than " + std::to_string(TiledMaxJsonDepth)),
                  std::string::npos)
            << Message.substr(0, 300);
    }
}

TEST(TiledDeepJson, NestingWithinTheLimitAndBracketsInStringsAreRead) {
    // The map object holds the property list, which holds the property:
    // three levels around the value.
    const TTiledMap M =
        LoadTiledMapFromMemory(WithProperty(Nested(TiledMaxJsonDepth - 3, '[')), "deep.tmj");
    ASSERT_EQ(M.Properties.size(), 1u);
    // The property's value is kept as its JSON text, exactly as it was nested.
    EXPECT_EQ(M.Properties[0].Value, Nested(TiledMaxJsonDepth - 3, '['));
    // The brackets all lie inside one JSON string, so they add no depth. The escaped quote decodes
    // to one character: 100000 + 1 + 100000 = 200001.
    const std::string Brackets = std::string(100000, '[') + "\\\"" + std::string(100000, '{');
    const TTiledMap S = LoadTiledMapFromMemory(WithProperty("\"" + Brackets + "\""), "s.tmj");
    ASSERT_EQ(S.Properties.size(), 1u);
    EXPECT_EQ(S.Properties[0].Value.size(), 200001u);
}

// --- zstd frames ---------------------------------------------------------------------

TEST(TiledZstd, AFrameStatingALargeWindowIsReadForASmallLayer) {
    // Six cells fill the 3 x 2 layer that both maps below declare.
    const std::vector<uint32_t> Cells = Sample(6);
    const std::string Frame = ZstdStream(CellBytes(Cells));
    // The frame is as zstd -19 writes it from a pipe: a window of 8 MiB, no
    // content size.
    // Its header: the magic number, the descriptor (no single segment, no
    // content size), the window descriptor (2^(10 + exponent)).
    ASSERT_GT(Frame.size(), 6u);
    // The first four bytes are the zstd frame magic number.
    EXPECT_EQ(Frame.substr(0, 4), std::string("\x28\xB5\x2F\xFD"));
    const auto Descriptor = static_cast<uint8_t>(Frame[4]);
    EXPECT_EQ(Descriptor & 0xE0, 0) << "a content size or a single segment";
    const auto Window = static_cast<uint8_t>(Frame[5]);
    // An exponent of 13 sits in the top five bits with a mantissa of 0: 2^(10 + 13) = 2^23 bytes,
    // 8 MiB.
    EXPECT_EQ(Window, (23 - 10) << 3) << "not an 8 MiB window";
    const std::string Data =
        "<data encoding=\"base64\" compression=\"zstd\">" + Base64(Frame) + "</data>";
    const TTiledMap M = LoadTiledMapFromMemory(
        TmxMap(3, 2, "<layer name=\"z\" width=\"3\" height=\"2\">" + Data + "</layer>"), "z.tmx");
    ASSERT_EQ(M.Layers.size(), 1u);
    EXPECT_EQ(M.Layers[0].Cells, Cells);
    // The same frame is read again through the JSON path, as a base64 string in "data".
    const TTiledMap J = LoadTiledMapFromMemory(
        TmjMap(3, 2,
               "{\"type\":\"tilelayer\",\"name\":\"z\",\"width\":3,\"height\":2,"
               "\"encoding\":\"base64\",\"compression\":\"zstd\",\"data\":\"" +
                   Base64(Frame) + "\"}"),
        "z.tmj");
    ASSERT_EQ(J.Layers.size(), 1u);
    EXPECT_EQ(J.Layers[0].Cells, Cells);
}

TEST(TiledZstd, FramesWithoutAContentSizeStillMatchTheLayer) {
    // The 2 x 2 layer takes four cells, 16 bytes. Five cells give 20 bytes and three give 12. The
    // last two cases are two valid frames back to back, and one frame with its last 2 bytes cut.
    const std::string Four = ZstdStream(CellBytes(Sample(4)));
    struct TCase {
        const char* Name;
        std::string Frame;
        const char* Error;
    };
    const TCase Cases[] = {
        {"more than the layer", ZstdStream(CellBytes(Sample(5))), "more than the layer"},
        {"less than the layer", ZstdStream(CellBytes(Sample(3))), "shorter than the layer"},
        {"two frames", Four + Four, "after the end"},
        {"cut short", Four.substr(0, Four.size() - 2), "truncated"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Message =
            ErrorOf(TmxMap(2, 2,
                           "<layer name=\"z\" width=\"2\" height=\"2\"><data encoding=\"base64\" "
                           "compression=\"zstd\">" +
                               Base64(C.Frame) + "</data></layer>"));
        EXPECT_NE(Message.find(C.Error), std::string::npos) << Message;
    }
}

// --- Opacity ----------------------------------------------------------------------

TEST(TiledOpacity, OutsideZeroToOneIsRefusedInBothFormatsAndOnGroups) {
    struct TCase {
        const char* Opacity;
        bool Read;
    };
    // Read marks the values that must load. 1e308 is a finite double and still out of range.
    const TCase Cases[] = {{"0", true},      {"0.25", true},  {"1", true},
                           {"1e308", false}, {"-0.5", false}, {"1.5", false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Opacity);
        const std::string O = C.Opacity;
        const std::string Tmx =
            TmxMap(1, 1, TmxLayer("l", 1, 1, {1}, TEncoding::Csv, "opacity=\"" + O + "\""));
        const std::string Tmj = TmjMap(1, 1,
                                       "{\"type\":\"tilelayer\",\"name\":\"l\",\"width\":1,"
                                       "\"height\":1,\"opacity\":" +
                                           O + ",\"data\":[1]}");
        // The opacity is set on a group around a default layer. The check below expects the
        // layer's reported opacity to equal the group's value.
        const std::string Group = TmxMap(1, 1,
                                         "<group name=\"g\" opacity=\"" + O + "\">" +
                                             TmxLayer("l", 1, 1, {1}, TEncoding::Csv) + "</group>");
        for (const std::string& Text : {Tmx, Tmj, Group}) {
            const std::string Message = ErrorOf(Text);
            if (C.Read) {
                EXPECT_EQ(Message, "");
                // The expected value is parsed from the same text, so the comparison does not
                // depend on how "0.25" rounds.
                EXPECT_DOUBLE_EQ(LoadTiledMapFromMemory(Text, "o.tmx").Layers.at(0).Opacity,
                                 std::strtod(C.Opacity, nullptr));
            } else {
                EXPECT_NE(Message.find("outside 0 to 1"), std::string::npos) << Message;
            }
        }
    }
}

// --- Messages ----------------------------------------------------------------------

TEST(TiledMessages, QuoteAShortEscapedExcerptOfTheFilesText) {
    // The text is far longer than any excerpt a message may quote.
    const std::string Long(10000, 'n');
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Shows; // what the message holds of the text
    };
    const TCase Cases[] = {
        {"a long layer name",
         TmxMap(1, 1, "<layer name=\"" + Long + "\" width=\"x\"><data/></layer>"),
         "\"" + std::string(64, 'n') + "\"..."},
        {"a long attribute value",
         TmxMap(1, 1, "<layer name=\"l\" opacity=\"" + Long + "\"><data/></layer>"), "\"nnn"},
        {"control characters",
         TmxMap(1, 1, "<layer name=\"a&#1;b&#10;c\" width=\"x\"><data/></layer>"),
         "\"a\\x01b\\x0ac\""},
        {"a long JSON layer type", TmjMap(1, 1, "{\"type\":\"" + Long + "\"}"), "\"nnn"},
        {"a long JSON token", "{\"type\":\"map\",\"layers\":[\"" + Long, "last read: \"\\\"nnn"},
        {"a long encoding",
         TmxMap(1, 1,
                "<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"" + Long +
                    "\">1</data></layer>"),
         "unknown encoding \"nnn"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Message = ErrorOf(C.Text);
        EXPECT_NE(Message.find(C.Shows), std::string::npos) << Message.substr(0, 400);
        // However long the quoted text is, the message stays under 400 characters and on a single
        // line.
        EXPECT_LT(Message.size(), 400u) << Message.substr(0, 400);
        EXPECT_EQ(Message.find('\n'), std::string::npos) << Message.substr(0, 400);
    }
}

} // namespace
