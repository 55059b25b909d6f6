// What the TMX and the JSON readers share: the reader of one file (its name
// and place for messages, the map's budget), the fields of an element read
// by name, and the assembly of layers, chunks, groups, tilesets and maps
// from them. Each format supplies its fields, properties and cells; the
// limits of <mapgame/tiled/Tiled.h> are kept here.
#pragma once

#include <mapgame/tiled/Tiled.h>

#include "TiledText.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mapgame::tiled {

// What the readers of one map share across the map and its tileset files:
// the external tilesets read so far (by path) and what the map has taken
// of its budget.
struct TShared {
    std::map<std::string, TTiledTileset> Tilesets;
    int64_t Cells = 0; // cells reserved for layers so far
    int64_t Parts = 0; // tileset parts held so far (see TiledMaxTilesetParts)
};

// The reader of one file: its name in messages (the path the program gave,
// or a short excerpt of a path a file named), the file's path, and where in
// it the reader is.
class TReader {
public:
    TReader(std::string AFileName, std::string AName, TShared& AShared)
        : FileName(std::move(AFileName)), Name(std::move(AName)), Shared(AShared) {}

    // Raises ETiledError: the file's name, the place, then What.
    [[noreturn]] void Fail(const std::string& What) const;

    // Takes Count cells (or tileset parts) from the map's budget, or fails.
    void ChargeCells(int64_t Count);
    void ChargeParts(int64_t Count);

    std::string FileName; // the path, for resolving the paths it names
    std::string Name;     // the file as messages name it
    std::string Where;    // "layer \"x\": " while in a layer
    TShared& Shared;
    std::vector<std::string> Chain; // the tileset files being read, outermost first
};

// A scope that names the part of the file being read.
class TWhere {
public:
    TWhere(TReader& R, const std::string& What) : FR(R), FSaved(R.Where) { R.Where += What + ": "; }
    ~TWhere() { FR.Where = FSaved; }
    TWhere(const TWhere&) = delete;
    TWhere& operator=(const TWhere&) = delete;

private:
    TReader& FR;
    std::string FSaved;
};

// The named values of one element (an XML element's attributes, a JSON
// object's members), each checked as it is read: a value of the wrong kind
// or out of range fails, naming the field. A field that is not there gives
// the default.
class TFields {
public:
    virtual bool Has(const char* Name) const = 0;
    virtual int64_t Int(const char* Name, int64_t Default, int64_t Min, int64_t Max) const = 0;
    virtual double Double(const char* Name, double Default) const = 0;
    virtual bool Bool(const char* Name, bool Default) const = 0;
    virtual std::string Text(const char* Name, const std::string& Default) const = 0;

    std::string String(const char* Name, const std::string& Default = {}) const {
        return Text(Name, Default);
    }
    int32_t Int32(const char* Name, int32_t Default, int64_t Min = 0,
                  int64_t Max = INT32_MAX) const {
        return static_cast<int32_t>(Int(Name, Default, Min, Max));
    }
    uint32_t UInt32(const char* Name, uint32_t Default, int64_t Min = 0,
                    int64_t Max = UINT32_MAX) const {
        return static_cast<uint32_t>(Int(Name, Default, Min, Max));
    }

protected:
    ~TFields() = default;
};

// The effective settings a layer takes from its groups.
struct TInherited {
    std::string Prefix;
    bool Visible = true;
    double Opacity = 1.0;
    double OffsetX = 0.0, OffsetY = 0.0;
    double ParallaxX = 1.0, ParallaxY = 1.0;
    int Depth = 0; // groups around it
};

// One chunk of an infinite layer, before its data is decoded.
struct TChunkPlace {
    int64_t X = 0, Y = 0, Width = 0, Height = 0;
};

// The cells of one tile layer as its format stores them.
class TLayerData {
public:
    // Whether the layer comes in chunks (Infinite: the map's flag).
    virtual bool Chunked(bool Infinite) const = 0;
    // The chunks' places, in document order (read with ChunkPlace).
    virtual std::vector<TChunkPlace> Places() = 0;
    // The Count cells of chunk Index, or of the whole layer for NoChunk.
    static constexpr std::size_t NoChunk = static_cast<std::size_t>(-1);
    virtual std::vector<uint32_t> Cells(std::size_t Index, std::size_t Count) = 0;

protected:
    ~TLayerData() = default;
};

// A tileset's external file once parsed: either its body was read into
// the tileset, or it names a further file (Source).
struct TTilesetFile {
    bool Body = false;
    std::string Source;
};

// The format's reader of a tileset file's text, for ExternalTileset.
using TTilesetFileReader = TTilesetFile (*)(TReader& R, const std::string& Text, TTiledTileset& T);

// Reads a whole file, refusing one that cannot be read, is not a regular
// file or is over TiledMaxFileSize; Name names it in messages.
std::string ReadWholeFile(const std::string& FileName, const std::string& Name);
// Whether text is JSON (its first non-space character opens an object or
// an array) rather than XML.
bool LooksLikeJson(const std::string& Text);

// The group around layers: its name, settings and depth folded into In.
// Fails past TiledMaxGroupDepth.
TInherited Group(TReader& R, const TFields& F, const TInherited& In);
// Reads a tile layer: its fields, properties (ReadProperties) and cells,
// with its groups folded in, onto Out. Keeps the cell limits and budget.
template <class PropertyReader>
void TileLayer(TReader& R, const TFields& F, PropertyReader ReadProperties, TLayerData& Data,
               bool Infinite, const TInherited& In, std::vector<TTiledLayer>& Out);
// A chunk's place, its sizes checked.
TChunkPlace ChunkPlace(const TReader& R, const TFields& F);

// The fields every tileset has (name, tile size, spacing, margin, columns,
// tile count) into T; the caller reads the rest within the scope it opens.
void TilesetFields(const TReader& R, const TFields& F, TTiledTileset& T);
// A frame of an animation, from its fields.
TTiledFrame Frame(const TFields& F);
// A tileset entry of a map: its first global ID and either its external
// file (read once for the map, with Readers for the two formats) or its
// body (ReadBody(T)); checked and appended to M.Tilesets.
template <class BodyReader>
void MapTileset(TReader& R, const TFields& F, BodyReader ReadBody, TTiledMap& M);
// The map's own fields (orientation, sizes, tile size, infinite, colour).
void MapFields(const TFields& F, TTiledMap& M);
// Sorts the map's tilesets by first global ID; two at one ID fail.
void SortTilesets(const TReader& R, std::vector<TTiledTileset>& Tilesets);

// Resolves a path named in a file against that file's folder.
std::string Resolve(const std::string& NamingFile, const std::string& Source);

// The formats' own readers.
TTiledMap ReadTmx(TReader& R, const std::string& Text);
TTiledMap ReadTmj(TReader& R, const std::string& Text);
TTilesetFile ReadTsx(TReader& R, const std::string& Text, TTiledTileset& T);
TTilesetFile ReadTsj(TReader& R, const std::string& Text, TTiledTileset& T);

// ---------------------------------------------------------------------------
// The templates' bodies and what they use.

void LayerFields(const TReader& R, const TFields& F, TTiledLayer& L);
void LayerCells(TReader& R, TTiledLayer& L, TLayerData& Data, bool Infinite);
void FinishLayer(TTiledLayer& L, const TInherited& In, std::vector<TTiledLayer>& Out);
TTiledTileset ExternalTileset(TReader& Naming, const std::string& Source);
void AddTileset(TReader& R, TTiledTileset Set, uint32_t FirstGid, TTiledMap& M);

template <class PropertyReader>
void TileLayer(TReader& R, const TFields& F, PropertyReader ReadProperties, TLayerData& Data,
               bool Infinite, const TInherited& In, std::vector<TTiledLayer>& Out) {
    TTiledLayer L;
    L.Name = F.String("name");
    TWhere W(R, "layer " + Quoted(In.Prefix + L.Name));
    LayerFields(R, F, L);
    ReadProperties(L.Properties);
    LayerCells(R, L, Data, Infinite);
    FinishLayer(L, In, Out);
}

template <class BodyReader>
void MapTileset(TReader& R, const TFields& F, BodyReader ReadBody, TTiledMap& M) {
    const uint32_t FirstGid = F.UInt32("firstgid", 1, 1, TiledGid(UINT32_MAX));
    TTiledTileset Set;
    if (F.Has("source"))
        Set = ExternalTileset(R, F.String("source"));
    else
        ReadBody(Set);
    AddTileset(R, std::move(Set), FirstGid, M);
}

} // namespace mapgame::tiled
