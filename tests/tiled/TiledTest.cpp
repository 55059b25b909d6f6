// The Tiled reader on maps the tests write themselves: every encoding in
// both formats, infinite maps, groups, tilesets (embedded and external,
// with relative paths), animations, properties, and bad input of every kind.
#include <mapgame/component/MapGameComponent.h>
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

// Fixture for every test below. Besides LoadError it relies on the base for Write, Dir and the
// map-building helpers; expected paths below are built from Dir, so written files land under that
// folder.
class TiledTest : public TTiledDir {
protected:
    // The message of the error loading the file raises ("" if none).
    std::string LoadError(const std::string& Path) {
        try {
            LoadTiledMap(Path);
        } catch (const ETiledError& E) {
            return E.what();
        }
        // Reached only when LoadTiledMap returned normally; an exception of any other type is not
        // caught here and reaches the test runner.
        return "";
    }
};

// A comma always follows the type member, so Fields must hold at least one JSON member for the
// result to parse.
std::string TmjTileset(const std::string& Fields) {
    return "{\"type\":\"tileset\"," + Fields + "}";
}

// --- Encodings ---------------------------------------------------------------

TEST_F(TiledTest, EveryEncodingInBothFormatsKeepsCellsAndFlagsAsStored) {
    const int W = 7, H = 5;
    // 7 x 5 gives 35 cells; indices 3 and 4 are then overwritten so the top flag bits are
    // exercised as well as plain IDs.
    std::vector<uint32_t> Cells = Sample(W * H);
    Cells[3] = 0xFFFFFFFFu; // every flag and the largest ID
    Cells[4] = 0x10000001u; // the hexagonal bit alone
    // Each encoding is written as TMX; every encoding except Xml is also written as TMJ.
    for (TEncoding E : AllEncodings) {
        SCOPED_TRACE(Name(E));
        std::vector<std::string> Files = {Write(std::string("m-") + Name(E) + ".tmx",
                                                TmxMap(W, H, TmxLayer("ground", W, H, Cells, E)))};
        // Per-tile XML elements exist only in TMX, so the Xml case produces just the .tmx file and
        // this list holds one name.
        if (E != TEncoding::Xml)
            Files.push_back(Write(std::string("m-") + Name(E) + ".tmj",
                                  TmjMap(W, H, TmjLayer("ground", W, H, Cells, E))));
        for (const std::string& F : Files) {
            SCOPED_TRACE(F);
            TTiledMap M = LoadTiledMap(F);
            EXPECT_EQ(M.FileName, F);
            EXPECT_EQ(M.Width, W);
            EXPECT_EQ(M.Height, H);
            // The helpers write 16-pixel tiles and orthogonal orientation, which is what the next
            // two checks expect.
            EXPECT_EQ(M.TileWidth, 16);
            EXPECT_EQ(M.Orientation, "orthogonal");
            ASSERT_EQ(M.Layers.size(), 1u);
            const TTiledLayer& L = M.Layers[0];
            EXPECT_EQ(L.Name, "ground");
            EXPECT_EQ(L.Width, W);
            EXPECT_EQ(L.Height, H);
            // Cells must come back exactly as stored, flags included, so the reader keeps the flag
            // bits in the layer and leaves masking to lookups such as TilesetOf.
            EXPECT_EQ(L.Cells, Cells);
            // Cell(3, 0) is row 0, column 3, that is Cells[3], the all-ones value.
            EXPECT_EQ(L.Cell(3, 0), 0xFFFFFFFFu);
            // X equal to the width is outside the row; Cell gives 0 instead of wrapping to
            // Cells[7] in row 1.
            EXPECT_EQ(L.Cell(W, 0), 0u);
        }
    }
}

// A JSON map saved as .tmx and an XML map saved as .json must both load, so the reader decides the
// format from the text, not the extension.
TEST_F(TiledTest, FormatIsToldByContentNotByName) {
    std::vector<uint32_t> Cells = Sample(4);
    TTiledMap A =
        LoadTiledMap(Write("json.tmx", TmjMap(2, 2, TmjLayer("a", 2, 2, Cells, TEncoding::Csv))));
    TTiledMap B =
        LoadTiledMap(Write("xml.json", TmxMap(2, 2, TmxLayer("a", 2, 2, Cells, TEncoding::Csv))));
    EXPECT_EQ(A.Layers.at(0).Cells, Cells);
    EXPECT_EQ(B.Layers.at(0).Cells, Cells);
}

TEST_F(TiledTest, Base64AcceptsWhitespaceAndMissingPadding) {
    // 3 cells = 12 bytes = 16 characters (no padding); 1 cell = 4 bytes =
    // "xxxxxx==" whose padding may be left out.
    std::string One = Base64(CellBytes({0x80000007u}));
    // One cell is 4 bytes, which base64 writes as 6 data characters plus two '=' signs, 8 in all.
    ASSERT_EQ(One.substr(6), "==");
    // Three spellings of the same cell: fully padded, the 6 characters with the padding dropped,
    // and the padded text split by spaces, newlines and a tab.
    for (const std::string& Text :
         {One, One.substr(0, 6), " \n" + One.substr(0, 3) + "\n\t" + One.substr(3)}) {
        std::string Map =
            TmxMap(1, 1,
                   "<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"base64\">" + Text +
                       "</data></layer>");
        // Each spelling must decode to the one cell 0x80000007.
        EXPECT_EQ(LoadTiledMap(Write("pad.tmx", Map)).Layers.at(0).Cells,
                  std::vector<uint32_t>{0x80000007u})
            << Text;
    }
}

// --- Infinite maps -------------------------------------------------------------

TEST_F(TiledTest, InfiniteMapsJoinChunksOverTheirBoundingRectangle) {
    // Two 4 x 2 chunks, one at (-4, -2) and one at (8, 2): the layer spans
    // columns -4 .. 11 and rows -2 .. 3; cells no chunk covers are 0.
    std::vector<uint32_t> A = Sample(8, 1), B = Sample(8, 100);
    // Chunk A covers columns -4..-1 and rows -2..-1; chunk B covers columns 8..11 and rows 2..3.
    // The bounding rectangle is therefore 11 - (-4) + 1 = 16 wide and 3 - (-2) + 1 = 6 high, with
    // its origin stored in X and Y.
    auto Expect = [&](const TTiledLayer& L) {
        EXPECT_EQ(L.X, -4);
        EXPECT_EQ(L.Y, -2);
        ASSERT_EQ(L.Width, 16);
        ASSERT_EQ(L.Height, 6);
        for (int Y = 0; Y < 6; ++Y)
            for (int X = 0; X < 16; ++X) {
                uint32_t Want = 0;
                // A sits at the layer's own origin, so its local cells are columns 0..3 and rows
                // 0..1.
                if (X < 4 && Y < 2) Want = A[static_cast<std::size_t>(Y * 4 + X)];
                // B's offset inside the layer is 8 - (-4) = 12 columns and 2 - (-2) = 4 rows; for
                // example local (13, 5) reads B[(5 - 4) * 4 + 13 - 12] = B[5].
                if (X >= 12 && Y >= 4) Want = B[static_cast<std::size_t>((Y - 4) * 4 + X - 12)];
                EXPECT_EQ(L.Cell(X, Y), Want) << X << "," << Y;
            }
    };
    for (TEncoding E : AllEncodings) {
        SCOPED_TRACE(Name(E));
        // The infinite attribute is passed as extra map attributes; each chunk carries its own
        // encoding of its cells inside the shared data element.
        std::string Tmx = TmxMap(16, 6,
                                 "<layer name=\"inf\" width=\"16\" height=\"6\">" + TmxDataOpen(E) +
                                     TmxChunk(-4, -2, 4, 2, A, E) + TmxChunk(8, 2, 4, 2, B, E) +
                                     "</data></layer>",
                                 "infinite=\"1\"");
        TTiledMap M = LoadTiledMap(Write("inf.tmx", Tmx));
        EXPECT_TRUE(M.Infinite);
        ASSERT_EQ(M.Layers.size(), 1u);
        Expect(M.Layers[0]);
        // JSON has no per-tile XML form, so the Xml case checks only the TMX map.
        if (E == TEncoding::Xml) continue;
        // Each JSON chunk keeps only the part of TmjData from the "data" key onward. The encoding
        // and compression fields are set once on the layer, through Fields below.
        auto Chunk = [&](int X, int Y, const std::vector<uint32_t>& C) {
            return "{\"x\":" + std::to_string(X) + ",\"y\":" + std::to_string(Y) +
                   ",\"width\":4,\"height\":2," +
                   TmjData(C, E).substr(TmjData(C, E).find("\"data\"")) + "}";
        };
        std::string Fields = TmjData(A, E);
        Fields = Fields.substr(0, Fields.find("\"data\"")); // encoding, compression
        // The layer gives startx and starty as -4 and -2, matching the lowest chunk corner that
        // Expect checks as X and Y.
        std::string Tmj =
            "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":16,\"height\":6,"
            "\"tilewidth\":16,\"tileheight\":16,\"infinite\":true,\"layers\":["
            "{\"type\":\"tilelayer\",\"name\":\"inf\"," +
            Fields + "\"startx\":-4,\"starty\":-2,\"chunks\":[" + Chunk(-4, -2, A) + "," +
            Chunk(8, 2, B) + "]}]}";
        // The JSON map must produce the same 16 x 6 layer as the TMX one.
        TTiledMap J = LoadTiledMap(Write("inf.tmj", Tmj));
        ASSERT_EQ(J.Layers.size(), 1u);
        Expect(J.Layers[0]);
    }
}

// A 0 x 0 infinite map with an empty data element must give one layer with no width and no cells,
// not an error.
TEST_F(TiledTest, InfiniteLayerWithoutChunksIsEmpty) {
    TTiledMap M = LoadTiledMap(
        Write("empty.tmx", TmxMap(0, 0, "<layer name=\"e\"><data encoding=\"csv\"></data></layer>",
                                  "infinite=\"1\"")));
    ASSERT_EQ(M.Layers.size(), 1u);
    EXPECT_EQ(M.Layers[0].Width, 0);
    EXPECT_TRUE(M.Layers[0].Cells.empty());
}

// --- Groups ----------------------------------------------------------------------

TEST_F(TiledTest, GroupsAreFlattenedInDocumentOrderWithTheirSettings) {
    auto C = Sample(4);
    // The object group and the image layer must not appear in Layers, which holds only the five
    // tile layers. Group settings stack: group-1 halves opacity and shifts by (10, -4), and inner
    // hides everything below it.
    std::string Tmx =
        TmxMap(2, 2,
               TmxLayer("bottom", 2, 2, C, TEncoding::Csv) +
                   "<objectgroup name=\"things\"><object id=\"1\" x=\"0\" y=\"0\"/></objectgroup>"
                   "<imagelayer name=\"sky\"><image source=\"sky.png\"/></imagelayer>"
                   "<group name=\"group-1\" opacity=\"0.5\" offsetx=\"10\" offsety=\"-4\" "
                   "parallaxx=\"0.5\">" +
                   TmxLayer("tile-1", 2, 2, C, TEncoding::Zlib, "opacity=\"0.5\" offsetx=\"1\"") +
                   "<group name=\"inner\" visible=\"0\" parallaxy=\"2\">" +
                   TmxLayer("tile-2", 2, 2, C, TEncoding::Xml, "parallaxx=\"0.5\"") + "</group>" +
                   TmxLayer("tile-3", 2, 2, C, TEncoding::Gzip, "visible=\"0\"") + "</group>" +
                   TmxLayer("top", 2, 2, C, TEncoding::Zstd));
    // Mirrors the TMX map, except that tile-2 uses Base64 because JSON has no XML encoding.
    std::string Tmj =
        TmjMap(2, 2,
               TmjLayer("bottom", 2, 2, C, TEncoding::Csv) +
                   ",{\"type\":\"objectgroup\",\"name\":\"things\",\"objects\":[]},"
                   "{\"type\":\"imagelayer\",\"name\":\"sky\",\"image\":\"sky.png\"},"
                   "{\"type\":\"group\",\"name\":\"group-1\",\"opacity\":0.5,\"offsetx\":10,"
                   "\"offsety\":-4,"
                   "\"parallaxx\":0.5,\"layers\":[" +
                   TmjLayer("tile-1", 2, 2, C, TEncoding::Zlib, "\"opacity\":0.5,\"offsetx\":1") +
                   ",{\"type\":\"group\",\"name\":\"inner\",\"visible\":false,\"parallaxy\":2,"
                   "\"layers\":[" +
                   TmjLayer("tile-2", 2, 2, C, TEncoding::Base64, "\"parallaxx\":0.5") + "]}," +
                   TmjLayer("tile-3", 2, 2, C, TEncoding::Gzip, "\"visible\":false") + "]}," +
                   TmjLayer("top", 2, 2, C, TEncoding::Zstd));
    for (const std::string& F : {Write("g.tmx", Tmx), Write("g.tmj", Tmj)}) {
        SCOPED_TRACE(F);
        TTiledMap M = LoadTiledMap(F);
        // Five entries: bottom, tile-1, tile-2, tile-3 and top; the object and image layers are
        // dropped.
        ASSERT_EQ(M.Layers.size(), 5u);
        // Names are prefixed with every enclosing group's name, joined by '/'.
        const char* Names[] = {"bottom", "group-1/tile-1", "group-1/inner/tile-2", "group-1/tile-3",
                               "top"};
        // tile-2 inherits the hidden state from inner; tile-3 is hidden by its own attribute.
        bool Visible[] = {true, true, false, false, true};
        for (std::size_t I = 0; I < 5; ++I) {
            EXPECT_EQ(M.Layers[I].Name, Names[I]);
            EXPECT_EQ(M.Layers[I].Visible, Visible[I]) << Names[I];
            EXPECT_EQ(M.Layers[I].Cells, C);
        }
        const TTiledLayer& T1 = M.Layers[1];
        // Opacity multiplies down the chain: 0.5 (group-1) x 0.5 (own) = 0.25.
        EXPECT_DOUBLE_EQ(T1.Opacity, 0.25);
        // Offsets add: 10 from the group plus 1 of its own gives 11; Y takes the group's -4 alone.
        EXPECT_DOUBLE_EQ(T1.OffsetX, 11);
        EXPECT_DOUBLE_EQ(T1.OffsetY, -4);
        EXPECT_DOUBLE_EQ(T1.ParallaxX, 0.5);
        const TTiledLayer& T2 = M.Layers[2];
        // tile-2 has no opacity of its own, so it gets group-1's 0.5; inner adds nothing.
        EXPECT_DOUBLE_EQ(T2.Opacity, 0.5);
        // Parallax multiplies: 0.5 (group-1) x 0.5 (own) = 0.25, while Y takes 2 from inner.
        EXPECT_DOUBLE_EQ(T2.ParallaxX, 0.25);
        EXPECT_DOUBLE_EQ(T2.ParallaxY, 2);
        // top lies outside every group and keeps the default opacity 1.
        EXPECT_DOUBLE_EQ(M.Layers[4].Opacity, 1);
    }
}

// --- Tilesets ------------------------------------------------------------------------

TEST_F(TiledTest, EmbeddedAndExternalTilesetsWithRelativePaths) {
    // maps/world.tmx names ../sets/terrain.tsx (whose image lies beside it
    // in art/) and ../sets/water.tsj; the JSON twin names the same files the
    // other way round, each format reading both kinds of tileset.
    Write("sets/terrain.tsx",
          "<?xml version=\"1.0\"?><tileset version=\"1.10\" name=\"terrain\" tilewidth=\"16\" "
          "tileheight=\"24\" spacing=\"2\" margin=\"1\" tilecount=\"12\" columns=\"4\">"
          "<properties><property name=\"kind\" value=\"ground\"/></properties>"
          "<image source=\"art/terrain.png\" width=\"70\" height=\"76\"/>"
          "<tile id=\"3\"><animation><frame tileid=\"3\" duration=\"100\"/>"
          "<frame tileid=\"4\" duration=\"250\"/></animation></tile>"
          "<tile id=\"5\"><properties><property name=\"solid\" type=\"bool\" "
          "value=\"true\"/></properties></tile>"
          "</tileset>");
    // The image path goes up one folder from sets/, so it must resolve to Dir/water.png.
    Write("sets/water.tsj",
          TmjTileset(
              "\"name\":\"water\",\"tilewidth\":8,\"tileheight\":8,\"spacing\":0,\"margin\":0,"
              "\"tilecount\":4,\"columns\":2,\"image\":\"../water.png\",\"imagewidth\":16,"
              "\"imageheight\":16,\"tiles\":[{\"id\":0,\"animation\":[{\"tileid\":0,"
              "\"duration\":50},{\"tileid\":1,\"duration\":60},{\"tileid\":2,\"duration\":70}]}]"));
    auto C = Sample(4);
    // The embedded tileset's image is relative to the map's folder maps/, giving Dir/items.png.
    std::string Embedded =
        "<tileset firstgid=\"100\" name=\"items\" tilewidth=\"32\" tileheight=\"32\" "
        "tilecount=\"2\" "
        "columns=\"2\"><image source=\"../items.png\" width=\"64\" height=\"32\"/></tileset>";
    // Water (first ID 13) is listed before terrain (first ID 1), yet Tilesets[0] must be terrain.
    // The tilesets therefore end up ordered by first ID, whatever the order in the file.
    std::string Tmx = TmxMap(2, 2,
                             "<tileset firstgid=\"13\" source=\"../sets/water.tsj\"/>"
                             "<tileset firstgid=\"1\" source=\"../sets/terrain.tsx\"/>" +
                                 Embedded + TmxLayer("l", 2, 2, C, TEncoding::Csv));
    // Here the order is already ascending, so both files must give the same array.
    std::string Tmj =
        TmjMap(2, 2, TmjLayer("l", 2, 2, C, TEncoding::Csv),
               "\"tilesets\":[{\"firstgid\":1,\"source\":\"../sets/terrain.tsx\"},"
               "{\"firstgid\":13,\"source\":\"../sets/water.tsj\"},"
               "{\"firstgid\":100,\"name\":\"items\",\"tilewidth\":32,\"tileheight\":32,"
               "\"tilecount\":2,\"columns\":2,\"image\":\"../items.png\","
               "\"imagewidth\":64,\"imageheight\":32}]");
    for (const std::string& F : {Write("maps/world.tmx", Tmx), Write("maps/world.tmj", Tmj)}) {
        SCOPED_TRACE(F);
        TTiledMap M = LoadTiledMap(F);
        ASSERT_EQ(M.Tilesets.size(), 3u);
        const TTiledTileset& T = M.Tilesets[0];
        EXPECT_EQ(T.FirstGid, 1u);
        EXPECT_EQ(T.Name, "terrain");
        // maps/../sets/terrain.tsx must appear as Dir/sets/terrain.tsx, resolved against the map's
        // folder with the ".." removed.
        EXPECT_EQ(T.Source, (fs::path(Dir) / "sets/terrain.tsx").string());
        EXPECT_EQ(T.TileWidth, 16);
        EXPECT_EQ(T.TileHeight, 24);
        EXPECT_EQ(T.Spacing, 2);
        EXPECT_EQ(T.Margin, 1);
        EXPECT_EQ(T.Columns, 4);
        EXPECT_EQ(T.TileCount, 12);
        // A tileset's image resolves against the tileset file's own folder, sets/, not the map's.
        EXPECT_EQ(T.Image, (fs::path(Dir) / "sets/art/terrain.png").string());
        EXPECT_EQ(T.ImageWidth, 70);
        EXPECT_EQ(T.ImageHeight, 76);
        EXPECT_EQ(TiledProperty(T.Properties, "kind"), "ground");
        ASSERT_EQ(T.Animations.size(), 1u);
        // Only tile 3 has an animation; tile 5 carries properties alone and adds no entry to
        // Animations.
        EXPECT_EQ(T.Animations[0].TileId, 3u);
        ASSERT_EQ(T.Animations[0].Frames.size(), 2u);
        EXPECT_EQ(T.Animations[0].Frames[1].TileId, 4u);
        EXPECT_EQ(T.Animations[0].Frames[1].Duration, 250u);

        const TTiledTileset& Wt = M.Tilesets[1];
        EXPECT_EQ(Wt.FirstGid, 13u);
        EXPECT_EQ(Wt.Name, "water");
        EXPECT_EQ(Wt.Image, (fs::path(Dir) / "water.png").string());
        ASSERT_EQ(Wt.Animations.size(), 1u);
        ASSERT_EQ(Wt.Animations[0].Frames.size(), 3u);
        EXPECT_EQ(Wt.Animations[0].Frames[2].Duration, 70u);

        const TTiledTileset& I = M.Tilesets[2];
        EXPECT_EQ(I.FirstGid, 100u);
        // An embedded tileset has no file, so Source stays empty.
        EXPECT_TRUE(I.Source.empty());
        EXPECT_EQ(I.Image, (fs::path(Dir) / "items.png").string());

        // ID 0 is an empty cell and belongs to no tileset.
        EXPECT_EQ(M.TilesetOf(0), nullptr);
        // Terrain covers IDs 1..12 (first ID 1, 12 tiles), so 12 is its last tile.
        EXPECT_EQ(M.TilesetOf(12), &M.Tilesets[0]);
        // Flag bits are removed before the lookup, so 13 flipped still finds water.
        EXPECT_EQ(M.TilesetOf(13 | TiledFlippedHorizontally), &M.Tilesets[1]);
        // Whatever flag bits are removed, the ID left is far above 100, yet it maps to the tileset
        // with the highest first ID. The lookup does not check the tile count.
        EXPECT_EQ(M.TilesetOf(0xFFFFFFFFu), &M.Tilesets[2]);
    }
}

// The same file is named directly, through alias.tsx, which points on to real.tsx, and as
// ./real.tsx. All three entries must end up with real's contents.
TEST_F(TiledTest, TilesetNamedTwiceIsReadOnceAndChainsAreFollowed) {
    Write(
        "real.tsx",
        "<tileset name=\"real\" tilewidth=\"4\" tileheight=\"4\" tilecount=\"1\" columns=\"1\"/>");
    Write("alias.tsx", "<tileset source=\"real.tsx\"/>");
    TTiledMap M =
        LoadTiledMap(Write("m.tmx", TmxMap(1, 1,
                                           "<tileset firstgid=\"1\" source=\"real.tsx\"/>"
                                           "<tileset firstgid=\"2\" source=\"alias.tsx\"/>"
                                           "<tileset firstgid=\"3\" source=\"./real.tsx\"/>")));
    ASSERT_EQ(M.Tilesets.size(), 3u);
    for (const TTiledTileset& T : M.Tilesets)
        EXPECT_EQ(T.Name, "real");
}

// --- Properties ----------------------------------------------------------------------

TEST_F(TiledTest, MapAndLayerPropertiesAsText) {
    // Covers an XML entity (&amp; must read as &), typed values, a value given as element text
    // across two lines, and a class property whose members are nested.
    std::string Tmx =
        TmxMap(1, 1,
               "<properties><property name=\"title\" value=\"First &amp; last\"/>"
               "<property name=\"level\" type=\"int\" value=\"3\"/>"
               "<property name=\"gravity\" type=\"float\" value=\"9.5\"/>"
               "<property name=\"dark\" type=\"bool\" value=\"true\"/>"
               "<property name=\"tint\" type=\"color\" value=\"#ff102030\"/>"
               "<property name=\"music\" type=\"file\" value=\"../a.ogg\"/>"
               "<property name=\"story\">line one\nline two</property>"
               "<property name=\"spawn\" type=\"class\" propertytype=\"Point\"><properties>"
               "<property name=\"x\" type=\"int\" value=\"4\"/><property name=\"y\" type=\"int\" "
               "value=\"5\"/>"
               "</properties></property></properties>" +
                   TmxLayer("l", 1, 1, {1}, TEncoding::Csv,
                            "><properties><property name=\"speed\" type=\"float\" "
                            "value=\"0.25\"/></properties"),
               "backgroundcolor=\"#336699\"");
    std::string Tmj =
        TmjMap(1, 1,
               TmjLayer("l", 1, 1, {1}, TEncoding::Csv,
                        "\"properties\":[{\"name\":\"speed\",\"type\":\"float\",\"value\":0.25}]"),
               "\"backgroundcolor\":\"#336699\",\"properties\":["
               "{\"name\":\"title\",\"type\":\"string\",\"value\":\"First & last\"},"
               "{\"name\":\"level\",\"type\":\"int\",\"value\":3},"
               "{\"name\":\"gravity\",\"type\":\"float\",\"value\":9.5},"
               "{\"name\":\"dark\",\"type\":\"bool\",\"value\":true},"
               "{\"name\":\"tint\",\"type\":\"color\",\"value\":\"#ff102030\"},"
               "{\"name\":\"music\",\"type\":\"file\",\"value\":\"../a.ogg\"},"
               "{\"name\":\"story\",\"type\":\"string\",\"value\":\"line one\\nline two\"},"
               "{\"name\":\"spawn\",\"type\":\"class\",\"propertytype\":\"Point\",\"value\":{\"x\":"
               "4,\"y\":5}}]");
    for (const std::string& F : {Write("p.tmx", Tmx), Write("p.tmj", Tmj)}) {
        SCOPED_TRACE(F);
        TTiledMap M = LoadTiledMap(F);
        EXPECT_EQ(M.BackgroundColor, "#336699");
        const TTiledProperties& P = M.Properties;
        EXPECT_EQ(TiledProperty(P, "title"), "First & last");
        // Every value is returned as text, whatever its declared type.
        EXPECT_EQ(TiledProperty(P, "level"), "3");
        EXPECT_EQ(TiledProperty(P, "gravity"), "9.5");
        EXPECT_EQ(TiledProperty(P, "dark"), "true");
        EXPECT_EQ(TiledProperty(P, "tint"), "#ff102030");
        // File properties are kept as written; unlike tileset images, they are not resolved to a
        // path under Dir.
        EXPECT_EQ(TiledProperty(P, "music"), "../a.ogg");
        EXPECT_EQ(TiledProperty(P, "story"), "line one\nline two");
        // Members of a class property are flattened into "parent.member" names.
        EXPECT_EQ(TiledProperty(P, "spawn.x"), "4");
        EXPECT_EQ(TiledProperty(P, "spawn.y"), "5");
        // The third argument is returned when no property has the name.
        EXPECT_EQ(TiledProperty(P, "missing", "none"), "none");
        // 10 entries: the eight top-level properties plus spawn.x and spawn.y. Entry 1 is level
        // and entry 7 is the class property itself, kept ahead of its members.
        ASSERT_EQ(P.size(), 10u);
        EXPECT_EQ(P[1].Type, "int");
        EXPECT_EQ(P[7].Type, "class");
        ASSERT_EQ(M.Layers.size(), 1u);
        EXPECT_EQ(TiledProperty(M.Layers[0].Properties, "speed"), "0.25");
    }
}

// --- Bad input --------------------------------------------------------------------------

struct TBadCase {
    // Shown by SCOPED_TRACE when the case fails.
    const char* Name;
    std::string Text;    // the map
    const char* Message; // a part of the expected message
};

// The default size is 2 x 2, so the layer needs 4 cells, that is 16 bytes once decoded.
std::string Layer1(const std::string& DataAttrs, const std::string& Body, int W = 2, int H = 2) {
    return TmxMap(W, H,
                  "<layer name=\"bad\" width=\"" + std::to_string(W) + "\" height=\"" +
                      std::to_string(H) + "\"><data " + DataAttrs + ">" + Body + "</data></layer>");
}

// Fields is appended after a comma, so it must hold at least one member.
std::string JsonLayer1(const std::string& Fields, int W = 2, int H = 2) {
    return TmjMap(W, H,
                  "{\"type\":\"tilelayer\",\"name\":\"bad\",\"width\":" + std::to_string(W) +
                      ",\"height\":" + std::to_string(H) + "," + Fields + "}");
}

std::vector<TBadCase> BadCases() {
    // 16 bytes, an exact fit for a 2 x 2 layer; Five (20) and Three (12) are one cell over and one
    // cell under.
    std::string Four = CellBytes({1, 2, 3, 4});
    std::string Five = CellBytes({1, 2, 3, 4, 5});
    std::string Three = CellBytes({1, 2, 3});
    std::string Zl = Zlib(Four);
    std::string Zs = Zstd(Four);
    std::string Bomb = Zlib(std::string(16 << 20, '\0')); // 16 MB of zeros for 16 bytes
    std::string ZstdBomb = Zstd(std::string(16 << 20, '\0'));
    // Prepends the base64 encoding attribute to any compression attribute passed in S.
    auto B64 = [](const std::string& S) { return "encoding=\"base64\"" + S; };
    // Sizes traced: 8193 x 8193 = 67,125,249 cells, just over 2^26 = 67,108,864. 65536 x 65536 =
    // 2^32, which is 0 in 32-bit unsigned arithmetic, so a size check that wraps would let it
    // through. Base64 of 12 bytes is 16 characters; one more gives 17, and 17 mod 4 = 1 leaves 6
    // bits, not a byte. Chunks at x = -2^30 and 2^30 span 2^31 + 1 columns.
    return {
        {"empty file", "", "malformed XML"},
        {"bad XML", "<map width=\"2\"><layer></map>", "malformed XML"},
        {"bad JSON", "{\"type\":\"map\",\"layers\":[", "malformed JSON"},
        {"JSON of the wrong kind", "{\"type\":\"map\",\"layers\":{}}", "not an array"},
        {"JSON layer not an object", "{\"type\":\"map\",\"layers\":[3]}", "not an object"},
        {"not a map", "<?xml version=\"1.0\"?><world/>", "not a map"},
        {"a tileset, not a map", "<tileset name=\"t\"/>", "a tileset, not a map"},
        {"width not a number",
         Layer1("encoding=\"csv\"", "1,2,3,4")
             .replace(Layer1("encoding=\"csv\"", "1,2,3,4").find("width=\"2\" height"), 9,
                      "width=\"x\""),
         "is not a whole number"},
        {"negative size",
         TmxMap(2, 2,
                "<layer name=\"bad\" width=\"-2\" height=\"2\"><data "
                "encoding=\"csv\">1</data></layer>"),
         "out of range"},
        {"layer over 2^26 cells", Layer1("encoding=\"csv\"", "0", 8193, 8193), "over the limit"},
        {"JSON layer over 2^26 cells", JsonLayer1("\"data\":[0]", 65536, 65536), "over the limit"},
        {"unknown encoding", Layer1("encoding=\"base32\"", "AAAA"), "unknown encoding"},
        {"unknown compression", Layer1(B64(" compression=\"lz4\""), Base64(Zl)),
         "unknown compression"},
        {"compressed CSV", Layer1("encoding=\"csv\" compression=\"zlib\"", "1,2,3,4"),
         "cannot be compressed"},
        {"bad base64 character", Layer1(B64(""), "AAAA*AAA"), "bad character '*'"},
        {"base64 padding in the middle", Layer1(B64(""), "AA==AAAA"), "after its padding"},
        {"base64 cut in a byte", Layer1(B64(""), Base64(Three) + "A"), "middle of a byte"},
        {"base64 too short", Layer1(B64(""), Base64(Three)), "12 bytes where the layer needs 16"},
        {"base64 too long", Layer1(B64(""), Base64(Five)), "20 bytes where the layer needs 16"},
        {"zlib truncated",
         Layer1(B64(" compression=\"zlib\""), Base64(Zl.substr(0, Zl.size() - 5))), "truncated"},
        {"zlib shorter than the layer", Layer1(B64(" compression=\"zlib\""), Base64(Zlib(Three))),
         "shorter than the layer"},
        {"zlib longer than the layer", Layer1(B64(" compression=\"zlib\""), Base64(Zlib(Five))),
         "more than the layer"},
        {"zlib corrupt",
         Layer1(B64(" compression=\"zlib\""), Base64("\x78\x9c\xff\xff\xff\xff\xff\xff")),
         "corrupt zlib"},
        {"zlib with data after its end", Layer1(B64(" compression=\"zlib\""), Base64(Zl + "junk")),
         "after the end"},
        {"gzip given as zlib", Layer1(B64(" compression=\"zlib\""), Base64(Gzip(Four))),
         "corrupt zlib"},
        {"gzip shorter than the layer", Layer1(B64(" compression=\"gzip\""), Base64(Gzip(Three))),
         "shorter than the layer"},
        {"zlib bomb", Layer1(B64(" compression=\"zlib\""), Base64(Bomb)), "more than the layer"},
        {"zstd longer than the layer", Layer1(B64(" compression=\"zstd\""), Base64(Zstd(Five))),
         "where the layer needs"},
        {"zstd truncated",
         Layer1(B64(" compression=\"zstd\""), Base64(Zs.substr(0, Zs.size() - 3))), "zstd data"},
        {"zstd not a frame", Layer1(B64(" compression=\"zstd\""), Base64("hello, world")),
         "corrupt zstd"},
        {"zstd bomb", Layer1(B64(" compression=\"zstd\""), Base64(ZstdBomb)),
         "where the layer needs"},
        {"CSV too few cells", Layer1("encoding=\"csv\"", "1,2,3"),
         "holds 3 cells where the layer needs 4"},
        {"CSV too many cells", Layer1("encoding=\"csv\"", "1,2,3,4,5"), "more than the layer's 4"},
        {"CSV bad character", Layer1("encoding=\"csv\"", "1,2,x,4"), "bad character 'x'"},
        {"CSV empty value", Layer1("encoding=\"csv\"", "1,,3,4"), "empty value"},
        {"CSV beyond 32 bits", Layer1("encoding=\"csv\"", "1,2,4294967296,4"), "beyond 32 bits"},
        {"XML tiles too few", Layer1("", "<tile/><tile/>"),
         "holds 2 tiles where the layer needs 4"},
        {"XML tile gid beyond 32 bits",
         Layer1("", "<tile/><tile/><tile/><tile gid=\"4294967296\"/>"), "out of range"},
        {"JSON array too short", JsonLayer1("\"data\":[1,2,3]"), "holds 3 cells"},
        {"JSON negative cell", JsonLayer1("\"data\":[1,2,-3,4]"), "not a tile ID"},
        {"JSON cell beyond 32 bits", JsonLayer1("\"data\":[1,2,4294967296,4]"), "beyond 32 bits"},
        {"JSON string data as CSV", JsonLayer1("\"encoding\":\"csv\",\"data\":\"AAAA\""),
         "not base64"},
        {"JSON base64 bad", JsonLayer1("\"encoding\":\"base64\",\"data\":\"%%%%\""),
         "bad character '%'"},
        {"JSON width a string",
         JsonLayer1("\"data\":[1,2,3,4]")
             .replace(JsonLayer1("\"data\":[1,2,3,4]").find("\"width\":2,\"height\":2,\"data"), 9,
                      "\"width\":\"2\""),
         "not a number"},
        {"JSON unknown layer type", TmjMap(1, 1, "{\"type\":\"hexlayer\",\"name\":\"h\"}"),
         "unknown layer type"},
        {"chunks beyond the limit",
         TmxMap(0, 0,
                "<layer name=\"bad\"><data encoding=\"csv\"><chunk x=\"-1073741824\" y=\"0\" "
                "width=\"1\" height=\"1\">1</chunk>"
                "<chunk x=\"1073741824\" y=\"0\" width=\"1\" height=\"1\">1</chunk></data></layer>",
                "infinite=\"1\""),
         "over the limit"},
        {"chunk data short",
         TmxMap(0, 0,
                "<layer name=\"bad\"><data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"2\" "
                "height=\"2\">1,2</chunk></data></layer>",
                "infinite=\"1\""),
         "chunk at 0, 0: CSV data"},
        {"groups nested too deeply",
         [] {
             // Builds 200 nested groups, enough to reach the nesting limit that the expected
             // message names.
             std::string S;
             for (int I = 0; I < 200; ++I)
                 S += "<group name=\"g\">";
             for (int I = 0; I < 200; ++I)
                 S += "</group>";
             return TmxMap(1, 1, S);
         }(),
         "nested more than"},
        {"JSON nested too deeply", std::string(100000, '[') + std::string(100000, ']'),
         "the file is an array, not an object"},
        {"two tilesets at one ID",
         TmxMap(1, 1, "<tileset firstgid=\"1\" name=\"a\"/><tileset firstgid=\"1\" name=\"b\"/>"),
         "two tilesets"},
        {"tileset first ID 0", TmxMap(1, 1, "<tileset firstgid=\"0\" name=\"a\"/>"),
         "out of range"},
    };
}

// Every case is saved as bad.map, an extension that names no format, so the reader must choose the
// format from the content.
TEST_F(TiledTest, BadInputRaisesAnErrorNamingTheFileAndTheFault) {
    for (const TBadCase& C : BadCases()) {
        SCOPED_TRACE(C.Name);
        std::string Path = Write("bad.map", C.Text);
        std::string Message = LoadError(Path);
        ASSERT_FALSE(Message.empty()) << "no error";
        // rfind at position 0 tests for a prefix: the message must begin with the path followed by
        // ": ".
        EXPECT_EQ(Message.rfind(Path + ": ", 0), 0u) << Message;
        EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
        // In memory the same.
        try {
            // The same text parsed from memory must raise the same fault. Only the fragment is
            // checked, since the name given here differs from Path.
            LoadTiledMapFromMemory(C.Text, "memory.tmx");
            ADD_FAILURE() << "no error from memory";
        } catch (const ETiledError& E) {
            EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos) << E.what();
        }
    }
}

TEST_F(TiledTest, BadLayerIsNamedInTheMessage) {
    std::string Path = Write(
        "named.tmx", TmxMap(2, 2,
                            "<group name=\"outer\"><layer name=\"walls\" width=\"2\" height=\"2\">"
                            "<data encoding=\"csv\">1,2,3</data></layer></group>"));
    // Context is nested from the outside in: the file, then the group, then the layer under its
    // full group path, then the fault.
    EXPECT_EQ(LoadError(Path), Path + ": group \"outer\": layer \"outer/walls\": CSV data holds 3 "
                                      "cells where the layer needs 4");
}

TEST_F(TiledTest, MissingAndSelfReferringTilesetsAreRefused) {
    // Builds a one-cell map whose only tileset is the external file Source, with first ID 1.
    auto MapNaming = [&](const std::string& Source) {
        return TmxMap(1, 1, "<tileset firstgid=\"1\" source=\"" + Source + "\"/>");
    };
    Write("self.tsx", "<tileset source=\"self.tsx\"/>");
    Write("a.tsx", "<tileset source=\"b.tsj\"/>");
    // a.tsx names b.tsj and b.tsj names a.tsx back, a two-step cycle that the reader reports from
    // inside b.tsj.
    Write("b.tsj", "{\"type\":\"tileset\",\"source\":\"a.tsx\"}");
    Write("broken.tsx", "<tileset name=\"x\" tilewidth=\"q\"/>");
    Write("notset.tsx", "<map/>");
    // A folder given a tileset's name, so opening it as a file must fail.
    fs::create_directories(fs::path(Dir) / "folder.tsx");
    struct TCase {
        std::string Map;
        std::string MapName;
        std::string Message;
    } Cases[] = {
        {MapNaming("nowhere.tsx"), "m.tmx",
         "tileset \"nowhere.tsx\": " + Dir +
             "/nowhere.tsx: cannot open the file: No such file or directory"},
        {MapNaming("folder.tsx"), "m.tmx", "is a folder"},
        {MapNaming("self.tsx"), "m.tmx", "self.tsx: tileset \"self.tsx\" refers to itself"},
        {MapNaming("a.tsx"), "m.tmx", "b.tsj: tileset \"a.tsx\" refers to itself"},
        {MapNaming("me.tmx"), "me.tmx", "tileset \"me.tmx\" refers to itself"},
        {MapNaming("broken.tsx"), "m.tmx", "broken.tsx: tileset \"x\": attribute tilewidth=\"q\""},
        {MapNaming("notset.tsx"), "m.tmx", "notset.tsx: not a tileset"},
        {TmjMap(1, 1, "", "\"tilesets\":[{\"firstgid\":1,\"source\":\"nowhere.tsj\"}]"), "m.tmj",
         "cannot open"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Message);
        std::string Path = Write(C.MapName, C.Map);
        std::string Message = LoadError(Path);
        // Whatever fails inside a tileset, the whole message still begins with the map's path.
        EXPECT_EQ(Message.rfind(Path + ": ", 0), 0u) << Message;
        EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
    }
}

TEST_F(TiledTest, UnreadableMapFiles) {
    // A folder named like a map, for the "is a folder" case.
    fs::create_directories(fs::path(Dir) / "folder.tmx");
    std::string Missing = (fs::path(Dir) / "missing.tmx").string();
    EXPECT_EQ(LoadError(Missing), Missing + ": cannot open the file: No such file or directory");
    std::string Folder = (fs::path(Dir) / "folder.tmx").string();
    EXPECT_EQ(LoadError(Folder), Folder + ": is a folder, not a file");
    // A device never ends; it is not read.
    if (fs::exists("/dev/zero")) {
        // The device is refused before any read, so the load returns at once.
        EXPECT_EQ(LoadError("/dev/zero"), "/dev/zero: is not a regular file");
    }
}

} // namespace

namespace {

TEST_F(TiledTest, LayerIntoTheMapComponent) {
    std::vector<uint32_t> Cells = Sample(6 * 4);
    Cells[5] = 0xE0000003u; // flipped three ways
    // Cell 5 has three flag bits set over ID 3; the layer is stored zlib-compressed.
    TTiledMap M = LoadTiledMapFromMemory(
        TmxMap(6, 4, TmxLayer("ground", 6, 4, Cells, TEncoding::Zlib)), "m.tmx");
    TMapGame Map(nullptr);
    // Set before the load and checked after, to show that LoadTiledLayer leaves this setting as it
    // was.
    Map.SetRecicled(true);
    // Sizes the component from the layer (6 x 4) and its item size from the map's 16 x 16 tiles.
    LoadTiledLayer(Map, M, M.Layers.at(0));
    EXPECT_EQ(Map.GetMapWidth(), 6);
    EXPECT_EQ(Map.GetMapHeight(), 4);
    EXPECT_EQ(Map.GetItemWidth(), 16);
    EXPECT_EQ(Map.GetItemHeight(), 16);
    EXPECT_TRUE(Map.GetRecicled());
    // Each cell is stored as a signed 32-bit item; cast back to unsigned, it must equal the
    // layer's cell at Y * 6 + X.
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 6; ++X)
            EXPECT_EQ(static_cast<uint32_t>(Map.GetItem(X, Y)),
                      Cells[static_cast<std::size_t>(Y * 6 + X)]);
    // Cell 5 is row 0, column 5. It is kept bit for bit, so it reads back as a negative int32.
    EXPECT_EQ(Map.GetItem(5, 0), static_cast<int32_t>(0xE0000003u));
}

TEST_F(TiledTest, LayerTooLargeForTheMapComponentIsRefused) {
    // The component starts with width 3 and item (1, 1) = 42, so any change from a refused load
    // would show.
    TMapGame Map(nullptr);
    Map.SetMapWidth(3);
    Map.SetItem(1, 1, 42);
    struct TCase {
        int W, H;
    } Cases[] = {{1001, 1}, {1, 1001}, {0, 5}};
    for (const TCase& C : Cases) {
        // The map and layer are built in memory, with no file, so only LoadTiledLayer's size check
        // is exercised.
        TTiledMap M;
        M.FileName = "big.tmx";
        M.TileWidth = M.TileHeight = 8;
        TTiledLayer L;
        L.Name = "wide";
        L.Width = C.W;
        L.Height = C.H;
        // For 0 x 5 the product is 0, so the layer has no cells at all.
        L.Cells.assign(static_cast<std::size_t>(C.W * C.H), 1);
        try {
            LoadTiledLayer(Map, M, L);
            ADD_FAILURE() << "no error";
        } catch (const ETiledError& E) {
            EXPECT_EQ(std::string(E.what()),
                      "big.tmx: layer \"wide\": its " + std::to_string(C.W) + " x " +
                          std::to_string(C.H) +
                          " cells do not fit a map of 1 to 1000 cells each way");
        }
        // After a refusal, the earlier width and item must be unchanged, so the size check runs
        // before anything is written.
        EXPECT_EQ(Map.GetMapWidth(), 3);
        EXPECT_EQ(Map.GetItem(1, 1), 42);
    }
}

} // namespace
