// The assembly both Tiled readers share: files, budgets, layers and their
// chunks, groups, tilesets (external ones read once per map) and maps.
#include "TiledAssembly.h"

#include "TiledData.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace mapgame::tiled {

namespace fs = std::filesystem;

namespace {

// Chains of tilesets naming further tilesets longer than this are refused.
constexpr int kMaxTilesetChain = 8;

// Fails unless Width x Height is a size a layer (or a chunk) may have.
void CheckLayerCells(const TReader& R, int64_t Width, int64_t Height) {
    // Negative sides are refused here because ChunkPlace and LayerFields pass int64 values whose
    // sign has not yet been checked against this limit.
    if (Width < 0 || Height < 0)
        R.Fail("negative size " + std::to_string(Width) + " x " + std::to_string(Height));
    // Each side first, so that the product cannot overflow.
    if (Width > TiledMaxLayerCells || Height > TiledMaxLayerCells ||
        Width * Height > TiledMaxLayerCells)
        R.Fail("size " + std::to_string(Width) + " x " + std::to_string(Height) +
               " is over the limit of " + std::to_string(TiledMaxLayerCells) + " cells");
}

// The bounding rectangle of the chunks that hold cells; sets the layer's
// place and size and reserves its cells. Chunks of no cells take no room.
void PlaceChunks(TReader& R, TTiledLayer& L, const std::vector<TChunkPlace>& Chunks) {
    // The extremes start past any real coordinate so the first chunk with cells sets all four. For
    // example, chunks of 16 x 16 at (0, 0) and (-16, 32) give X1 = -16, Y1 = 0, X2 = 16, Y2 = 48,
    // so the layer sits at (-16, 0) and is 32 x 48.
    int64_t X1 = INT64_MAX, Y1 = INT64_MAX, X2 = INT64_MIN, Y2 = INT64_MIN;
    for (const TChunkPlace& C : Chunks) {
        if (C.Width == 0 || C.Height == 0) continue;
        X1 = std::min(X1, C.X);
        Y1 = std::min(Y1, C.Y);
        X2 = std::max(X2, C.X + C.Width);
        Y2 = std::max(Y2, C.Y + C.Height);
    }
    L.Cells.clear();
    // X1 is still INT64_MAX only when every chunk was skipped, so the layer keeps no cells and no
    // budget is charged.
    if (X1 == INT64_MAX) { // no chunk holds a cell
        L.Width = L.Height = 0;
        return;
    }
    // ChunkPlace keeps X and Y within 32 bits, but adding a width of up to INT32_MAX can carry the
    // far edge past INT32_MAX.
    if (X2 > INT32_MAX || Y2 > INT32_MAX) R.Fail("chunks reach beyond 32-bit coordinates");
    CheckLayerCells(R, X2 - X1, Y2 - Y1);
    // The whole bounding box is charged, gaps between chunks included, because the layer stores
    // those cells as zeros.
    R.ChargeCells((X2 - X1) * (Y2 - Y1));
    L.X = static_cast<int32_t>(X1);
    L.Y = static_cast<int32_t>(Y1);
    L.Width = static_cast<int32_t>(X2 - X1);
    L.Height = static_cast<int32_t>(Y2 - Y1);
    L.Cells.assign(static_cast<std::size_t>(L.Width) * static_cast<std::size_t>(L.Height), 0);
}

// Copies a chunk's cells into the layer PlaceChunks made around it.
void CopyChunk(TTiledLayer& L, const TChunkPlace& C, const std::vector<uint32_t>& Cells) {
    // Skipping is needed because PlaceChunks left empty chunks out of the bounding box, so their
    // offsets could fall outside the layer.
    if (C.Width == 0 || C.Height == 0) return; // outside the layer, holding nothing
    for (int64_t Row = 0; Row < C.Height; ++Row) {
        auto From = Cells.begin() + static_cast<std::ptrdiff_t>(Row * C.Width);
        // This is the chunk's row mapped into the layer's row-major cells. With the layer at (-16,
        // 0) and 32 wide, row 1 of a chunk at (0, 0) starts at (0 - 0 + 1) * 32 + (0 + 16) = 48.
        auto To = static_cast<std::size_t>((C.Y - L.Y + Row) * L.Width + (C.X - L.X));
        std::copy(From, From + static_cast<std::ptrdiff_t>(C.Width),
                  L.Cells.begin() + static_cast<std::ptrdiff_t>(To));
    }
}

// Folds a layer's or a group's settings into another's (Into shown through
// From): hidden if either is, opacities and parallax factors multiplied,
// offsets added.
template <class TInto, class TFrom> void Fold(TInto& Into, const TFrom& From) {
    Into.Visible = Into.Visible && From.Visible;
    // Opacities multiply, so a layer of 0.8 inside a group of 0.5 draws at 0.4.
    Into.Opacity *= From.Opacity;
    Into.OffsetX += From.OffsetX;
    Into.OffsetY += From.OffsetY;
    Into.ParallaxX *= From.ParallaxX;
    Into.ParallaxY *= From.ParallaxY;
}

// The parts of a tileset charged to the map's budget for each copy.
int64_t PartsOf(const TTiledTileset& T) {
    // Each property and each animation counts as one part, and so does each frame. A tileset with
    // 2 properties and 3 animations of 4 frames each charges 2 + 3 + 12 = 17.
    int64_t Parts = static_cast<int64_t>(T.Properties.size() + T.Animations.size());
    for (const TTiledAnimation& A : T.Animations)
        Parts += static_cast<int64_t>(A.Frames.size());
    return Parts;
}

// How messages name a file a map names: its path, or an excerpt of a path
// too long or strange to repeat.
std::string FileLabel(const std::string& Path) {
    // A path counts as plain when it has at most 1024 characters and no control character or DEL.
    // Any other path goes through Quoted.
    const bool Plain = Path.size() <= 1024 && std::none_of(Path.begin(), Path.end(), [](char C) {
                           return static_cast<unsigned char>(C) < 0x20 || C == 0x7F;
                       });
    return Plain ? Path : Quoted(Path);
}

void CheckTileset(const TReader& R, const TTiledTileset& T) {
    if (T.TileWidth < 0 || T.TileHeight < 0 || T.Spacing < 0 || T.Margin < 0 || T.Columns < 0 ||
        T.TileCount < 0)
        R.Fail("negative tileset sizes");
}

} // namespace

// Where is empty or a run of "…: " pieces added by TWhere, so a message reads like "map.tmx: layer
// "a": opacity …".
void TReader::Fail(const std::string& What) const {
    throw ETiledError(Name + ": " + Where + What);
}

void TReader::ChargeCells(int64_t Count) {
    // The limit is compared with the room left rather than with Shared.Cells + Count, so the sum
    // cannot overflow. Shared is the same object for the map and every tileset file it reads.
    if (Count > TiledMaxMapCells - Shared.Cells)
        Fail("the map's layers hold more than the limit of " + std::to_string(TiledMaxMapCells) +
             " cells in all");
    Shared.Cells += Count;
}

void TReader::ChargeParts(int64_t Count) {
    if (Count > TiledMaxTilesetParts - Shared.Parts)
        Fail("the map's tilesets hold more than the limit of " +
             std::to_string(TiledMaxTilesetParts) + " frames, animations and properties in all");
    Shared.Parts += Count;
}

// The status is read with an error code, so a path whose status cannot be read falls through to
// the open below and is reported there.
std::string ReadWholeFile(const std::string& FileName, const std::string& Name) {
    std::error_code Ec;
    fs::file_status Status = fs::status(FileName, Ec);
    if (fs::is_directory(Status)) throw ETiledError(Name + ": is a folder, not a file");
    // Devices, pipes and sockets are not read: they may never end.
    if (!Ec && fs::exists(Status) && !fs::is_regular_file(Status))
        throw ETiledError(Name + ": is not a regular file");
    // errno is cleared first so that a code left over from earlier calls is not reported as the
    // cause of a failed open.
    errno = 0;
    std::ifstream In(FileName, std::ios::binary);
    if (!In) {
        int Err = errno;
        throw ETiledError(Name + ": cannot open the file" +
                          (Err ? std::string(": ") + std::strerror(Err) : std::string()));
    }
    In.seekg(0, std::ios::end);
    // The size comes from seeking to the end, which fails with -1 on a stream that cannot seek. An
    // empty file gives an empty text without a read.
    std::streamoff Size = In.tellg();
    if (Size < 0) throw ETiledError(Name + ": cannot read the file");
    if (Size > TiledMaxFileSize)
        throw ETiledError(Name + ": file too large (" + std::to_string(Size) + " bytes)");
    In.seekg(0, std::ios::beg);
    std::string Text(static_cast<std::size_t>(Size), '\0');
    if (Size > 0 && !In.read(Text.data(), Size)) throw ETiledError(Name + ": cannot read the file");
    return Text;
}

bool LooksLikeJson(const std::string& Text) {
    std::size_t I = 0;
    // A leading three-byte sequence matching this literal is passed over before the whitespace.
    // Empty or all-space text gives false and goes to the XML reader.
    if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) I = 3;
    while (I < Text.size() && std::isspace(static_cast<unsigned char>(Text[I])))
        ++I;
    return I < Text.size() && (Text[I] == '{' || Text[I] == '[');
}

std::string Resolve(const std::string& NamingFile, const std::string& Source) {
    fs::path P(Source);
    if (P.is_absolute()) return P.lexically_normal().string();
    // The path is taken relative to the naming file's folder and then normalised. For example,
    // "maps/level.tmx" naming "../ts/a.tsx" gives "ts/a.tsx".
    return (fs::path(NamingFile).parent_path() / P).lexically_normal().string();
}

// ---------------------------------------------------------------------------
// Layers

TInherited Group(TReader& R, const TFields& F, const TInherited& In) {
    TInherited G = In;
    const std::string Name = F.String("name");
    // The depth is checked before anything else of the group is read.
    if (++G.Depth > TiledMaxGroupDepth)
        R.Fail("groups nested more than " + std::to_string(TiledMaxGroupDepth) + " deep");
    // The scope is named with the full path of the group, so a fault in its own fields names it.
    // It stays open until the group's settings are folded.
    TWhere W(R, "group " + Quoted(In.Prefix + Name));
    G.Prefix += Name + "/";
    // The group's fields are read as a layer's so the same range checks apply. Only the settings
    // that Fold uses are kept.
    TTiledLayer Own; // the group's own settings, read as a layer's
    LayerFields(R, F, Own);
    Fold(G, Own);
    return G;
}

void LayerFields(const TReader& R, const TFields& F, TTiledLayer& L) {
    L.Width = F.Int32("width", 0);
    L.Height = F.Int32("height", 0);
    L.X = F.Int32("x", 0, INT32_MIN);
    L.Y = F.Int32("y", 0, INT32_MIN);
    L.Visible = F.Bool("visible", true);
    L.Opacity = F.Double("opacity", 1.0);
    // The check is written as a negated range so that a NaN opacity fails too.
    if (!(L.Opacity >= 0.0 && L.Opacity <= 1.0))
        R.Fail("opacity " + std::to_string(L.Opacity) + " is outside 0 to 1");
    L.OffsetX = F.Double("offsetx", 0.0);
    L.OffsetY = F.Double("offsety", 0.0);
    L.ParallaxX = F.Double("parallaxx", 1.0);
    L.ParallaxY = F.Double("parallaxy", 1.0);
}

TChunkPlace ChunkPlace(const TReader& R, const TFields& F) {
    TChunkPlace P;
    P.X = F.Int("x", 0, INT32_MIN, INT32_MAX);
    P.Y = F.Int("y", 0, INT32_MIN, INT32_MAX);
    P.Width = F.Int("width", 0, 0, INT32_MAX);
    P.Height = F.Int("height", 0, 0, INT32_MAX);
    // Each side is capped at INT32_MAX by Int, and this call then keeps the chunk's cell count
    // within the layer limit.
    CheckLayerCells(R, P.Width, P.Height);
    return P;
}

void LayerCells(TReader& R, TTiledLayer& L, TLayerData& Data, bool Infinite) {
    // Data errors are rethrown through R.Fail, which names the file and the current layer or
    // chunk. Fail never returns, so the lambda always yields cells.
    auto Decoded = [&](std::size_t Index, std::size_t Count) {
        try {
            return Data.Cells(Index, Count);
        } catch (const TDataError& E) {
            R.Fail(E.what());
        }
    };
    if (!Data.Chunked(Infinite)) {
        // The size is checked and charged to the budget before Decoded reserves the cells.
        CheckLayerCells(R, L.Width, L.Height);
        const int64_t Count = int64_t{L.Width} * L.Height;
        R.ChargeCells(Count);
        L.Cells = Decoded(TLayerData::NoChunk, static_cast<std::size_t>(Count));
        return;
    }
    const std::vector<TChunkPlace> Places = Data.Places();
    PlaceChunks(R, L, Places);
    for (std::size_t I = 0; I < Places.size(); ++I) {
        const TChunkPlace& P = Places[I];
        TWhere W(R, "chunk at " + std::to_string(P.X) + ", " + std::to_string(P.Y));
        CopyChunk(L, P, Decoded(I, static_cast<std::size_t>(P.Width * P.Height)));
    }
}

void FinishLayer(TTiledLayer& L, const TInherited& In, std::vector<TTiledLayer>& Out) {
    // The group prefix is joined to the name only now; the scope in TileLayer already showed the
    // prefixed name on its own.
    L.Name = In.Prefix + L.Name;
    Fold(L, In);
    Out.push_back(std::move(L));
}

// ---------------------------------------------------------------------------
// Tilesets

void TilesetFields(const TReader& R, const TFields& F, TTiledTileset& T) {
    T.TileWidth = F.Int32("tilewidth", 0);
    T.TileHeight = F.Int32("tileheight", 0);
    T.Spacing = F.Int32("spacing", 0);
    T.Margin = F.Int32("margin", 0);
    T.Columns = F.Int32("columns", 0);
    T.TileCount = F.Int32("tilecount", 0);
    CheckTileset(R, T);
}

TTiledFrame Frame(const TFields& F) {
    return {F.UInt32("tileid", 0), F.UInt32("duration", 0)};
}

TTiledTileset ExternalTileset(TReader& Naming, const std::string& Source) {
    const std::string Path = Resolve(Naming.FileName, Source);
    auto Cached = Naming.Shared.Tilesets.find(Path);
    // A path already read returns its cached copy, so a tileset named by several entries or files
    // is parsed once per map.
    if (Cached != Naming.Shared.Tilesets.end()) return Cached->second;
    // Chain holds the files that led to this one. Reading a.tsx, which names b.tsx, which names
    // a.tsx again, finds a.tsx in the chain [map, a.tsx] and fails.
    if (std::find(Naming.Chain.begin(), Naming.Chain.end(), Path) != Naming.Chain.end() ||
        Path == Naming.FileName)
        Naming.Fail("tileset " + Quoted(Source) + " refers to itself");
    if (static_cast<int>(Naming.Chain.size()) >= kMaxTilesetChain)
        Naming.Fail("tileset " + Quoted(Source) + " names tilesets more than " +
                    std::to_string(kMaxTilesetChain) + " deep");
    TReader R(Path, FileLabel(Path), Naming.Shared);
    std::string Text;
    try {
        // This text is read before the format is chosen; the content decides between JSON and XML,
        // not the file's extension.
        Text = ReadWholeFile(Path, R.Name);
    } catch (const ETiledError& E) {
        Naming.Fail("tileset " + Quoted(Source) + ": " + E.what());
    }
    R.Chain = Naming.Chain;
    // The new reader shares the map's cache and budget and carries the chain one file longer.
    R.Chain.push_back(Naming.FileName);
    TTiledTileset T;
    // A fault in the tileset's file is reported as the naming file's, the
    // tileset's file named after it.
    try {
        // A tileset file that only names another file takes that file's tileset, including its
        // Source. Otherwise the tileset's Source is this resolved path.
        const TTilesetFile File = LooksLikeJson(Text) ? ReadTsj(R, Text, T) : ReadTsx(R, Text, T);
        if (File.Body)
            T.Source = Path;
        else
            T = ExternalTileset(R, File.Source);
    } catch (const ETiledError& E) {
        // Each file that names another adds its own name and place in front of the message, so
        // nested faults read outermost first.
        throw ETiledError(Naming.Name + ": " + Naming.Where + E.what());
    }
    // The resolved path is cached only after a successful read; a failed read leaves no entry.
    Naming.Shared.Tilesets[Path] = T;
    return T;
}

void AddTileset(TReader& R, TTiledTileset Set, uint32_t FirstGid, TTiledMap& M) {
    CheckTileset(R, Set);
    // Parts are charged for every entry, cached copies included, so the cache saves parsing but
    // not budget.
    R.ChargeParts(PartsOf(Set));
    // FirstGid is set on this copy only, because one cached tileset may start at different IDs in
    // different entries.
    Set.FirstGid = FirstGid;
    M.Tilesets.push_back(std::move(Set));
}

void SortTilesets(const TReader& R, std::vector<TTiledTileset>& Tilesets) {
    std::stable_sort(Tilesets.begin(), Tilesets.end(),
                     [](const auto& A, const auto& B) { return A.FirstGid < B.FirstGid; });
    // After sorting, equal first IDs are neighbours. Unique starts let TilesetOf pick the highest
    // start at or below a gid: with starts 1 and 65, gid 70 falls in the second.
    for (std::size_t I = 1; I < Tilesets.size(); ++I)
        if (Tilesets[I].FirstGid == Tilesets[I - 1].FirstGid)
            R.Fail("two tilesets start at global ID " + std::to_string(Tilesets[I].FirstGid));
}

// ---------------------------------------------------------------------------
// Maps

void MapFields(const TFields& F, TTiledMap& M) {
    // Orientation and render order fall back to whatever M already holds.
    M.Orientation = F.String("orientation", M.Orientation);
    M.RenderOrder = F.String("renderorder", M.RenderOrder);
    M.Width = F.Int32("width", 0);
    M.Height = F.Int32("height", 0);
    M.TileWidth = F.Int32("tilewidth", 0);
    M.TileHeight = F.Int32("tileheight", 0);
    M.Infinite = F.Bool("infinite", false);
    M.BackgroundColor = F.String("backgroundcolor");
}

} // namespace mapgame::tiled

namespace mapgame {

TTiledMap LoadTiledMapFromMemory(const std::string& Text, const std::string& FileName) {
    // Each load gets a fresh cache and budget, so nothing carries over from one map to the next.
    tiled::TShared Shared;
    tiled::TReader R(FileName, FileName, Shared);
    try {
        TTiledMap M =
            tiled::LooksLikeJson(Text) ? tiled::ReadTmj(R, Text) : tiled::ReadTmx(R, Text);
        M.FileName = FileName;
        return M;
    } catch (const ETiledError&) {
        // Errors already in the Tiled form pass through unchanged. Running out of memory and any
        // other standard exception are reworded with the file's name.
        throw;
    } catch (const std::bad_alloc&) {
        throw ETiledError(FileName + ": out of memory");
    } catch (const std::exception& E) {
        throw ETiledError(FileName + ": " + E.what());
    }
}

TTiledMap LoadTiledMap(const std::string& FileName) {
    return LoadTiledMapFromMemory(tiled::ReadWholeFile(FileName, FileName), FileName);
}

} // namespace mapgame
