// The JSON reader of Tiled maps (.tmj) and tilesets (.tsj): members as
// fields, "properties", "data" and "chunks" cells, the layer tree; the
// rest is the shared assembly's. Text nested deeper than TiledMaxJsonDepth
// is refused before any value in it is read, so that nothing recurses
// deeper.
#include "TiledAssembly.h"
#include "TiledData.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace mapgame::tiled {

namespace {

using Json = nlohmann::json;

// "an array", "a string", ...: what a JSON value is, for messages.
std::string Kind(const Json& J) {
    // Uses "an" for the two kind names that start with a vowel and "a" for the rest, so an array
    // reads "an array" and a number "a number".
    std::string Name = J.type_name();
    return (Name == "array" || Name == "object" ? "an " : "a ") + Name;
}

// A value as messages show it: a number as written, anything else by kind.
std::string Shown(const Json& J) {
    // Numbers are dumped so that a message shows the bad value itself, as in "x" is 3.5, not a
    // whole number; every other kind is only named.
    return J.is_number() ? J.dump() : Kind(J);
}

const Json* Field(const Json& Object, const char* Name) {
    auto It = Object.find(Name);
    // An explicit null counts as missing, so each reader below falls back to its Default for
    // "name": null just as it does when the member is absent.
    return It == Object.end() || It->is_null() ? nullptr : &*It;
}

const Json& Object(const TReader& R, const Json& J, const std::string& What) {
    // Returns J unchanged when it is an object; otherwise Fail gets a message such as "a layer is
    // an array, not an object".
    if (!J.is_object()) R.Fail(What + " is " + Kind(J) + ", not an object");
    return J;
}

// An object's members.
class TJsonFields final : public TFields {
public:
    TJsonFields(const TReader& R, const Json& J) : FR(R), FJ(J) {}

    bool Has(const char* Name) const override { return Field(FJ, Name) != nullptr; }

    int64_t Int(const char* Name, int64_t Default, int64_t Min, int64_t Max) const override {
        const Json* J = Field(FJ, Name);
        if (!J) return Default;
        int64_t V = 0;
        if (J->is_number_unsigned()) {
            uint64_t U = J->get<uint64_t>();
            // An unsigned value above INT64_MAX saturates to INT64_MAX, so it then fails the range
            // check unless Max is INT64_MAX itself.
            V = U > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(U);
        } else if (J->is_number_integer()) {
            V = J->get<int64_t>();
        } else if (J->is_number_float()) {
            double D = J->get<double>();
            // A float is accepted only when it is whole and no larger than 9e15 in size, which is
            // below 2^53, where doubles stop holding every integer: 3.0 reads as 3, and 3.5 fails.
            if (D != std::floor(D) || std::fabs(D) > 9e15)
                Bad(Name, Shown(*J) + ", not a whole number");
            V = static_cast<int64_t>(D);
        } else {
            Bad(Name, Kind(*J) + ", not a number");
        }
        // The range check runs on the converted value, so a float written as 1e3 is compared as
        // 1000.
        if (V < Min || V > Max)
            Bad(Name, Shown(*J) + ", out of range (" + std::to_string(Min) + " to " +
                          std::to_string(Max) + ")");
        return V;
    }

    double Double(const char* Name, double Default) const override {
        const Json* J = Field(FJ, Name);
        if (!J) return Default;
        if (!J->is_number()) Bad(Name, Kind(*J) + ", not a number");
        double V = J->get<double>();
        if (!std::isfinite(V)) Bad(Name, "not a finite number");
        return V;
    }

    bool Bool(const char* Name, bool Default) const override {
        const Json* J = Field(FJ, Name);
        if (!J) return Default;
        if (!J->is_boolean()) Bad(Name, Kind(*J) + ", not true or false");
        return J->get<bool>();
    }

    std::string Text(const char* Name, const std::string& Default) const override {
        const Json* J = Field(FJ, Name);
        if (!J) return Default;
        if (!J->is_string()) Bad(Name, Kind(*J) + ", not a string");
        return J->get<std::string>();
    }

    // The named member if it is an array, nullptr if it is not there.
    const Json* Array(const char* Name) const {
        const Json* J = Field(FJ, Name);
        if (J && !J->is_array()) Bad(Name, Kind(*J) + ", not an array");
        return J;
    }

private:
    // Bad is marked noreturn, so the readers above carry on after it as if Fail never returns;
    // each message has the form "name" is followed by the reason.
    [[noreturn]] void Bad(const char* Name, const std::string& Why) const {
        FR.Fail(std::string("\"") + Name + "\" is " + Why);
    }

    const TReader& FR;
    const Json& FJ;
};

// Fails when the text nests arrays and objects deeper than
// TiledMaxJsonDepth (strings skipped); one pass, no recursion.
void CheckDepth(const TReader& R, const std::string& Text) {
    // Opening brackets count up and closing ones count down, so siblings do not add up: [[1],[2]]
    // peaks at a depth of 2.
    int Depth = 0;
    const char* P = Text.data();
    const char* End = P + Text.size();
    while (P < End) {
        const char C = *P++;
        if (C == '"') {
            // Inside a string a backslash skips the character after it, so an escaped quote does
            // not end the string, and brackets in the text are never counted.
            while (P < End && *P != '"')
                P += *P == '\\' ? 2 : 1;
            ++P;
        } else if (C == '[' || C == '{') {
            if (++Depth > TiledMaxJsonDepth)
                R.Fail("JSON nested more than " + std::to_string(TiledMaxJsonDepth) + " deep");
        } else if (C == ']' || C == '}') {
            --Depth;
        }
    }
}

// The parsed text (the parser and the values' destruction do not recurse),
// checked to be an object (What names it) nested no deeper than the limit.
Json Parse(const TReader& R, const std::string& Text, const char* What) {
    Json J;
    try {
        J = Json::parse(Text);
    } catch (const Json::exception& E) {
        std::string Message = E.what();
        // "[json.exception.parse_error.101] parse error at line 1, ...;
        // last read: '...'": the part after the tag, the text it read cut
        // short.
        auto Close = Message.find("] ");
        // Close + 2 skips the "] " after the tag, so the message starts at "parse error".
        if (Close != std::string::npos) Message = Message.substr(Close + 2);
        auto Read = Message.find("; last read: ");
        if (Read != std::string::npos) {
            // 13 is the length of "; last read: "; the single quotes around what was read are
            // stripped, and the text is passed through Quoted instead.
            std::string_view Last = std::string_view(Message).substr(Read + 13);
            if (Last.size() >= 2 && Last.front() == '\'' && Last.back() == '\'')
                Last = Last.substr(1, Last.size() - 2);
            Message = Message.substr(0, Read) + "; last read: " + Quoted(Last);
        }
        R.Fail("malformed JSON: " + Message);
    }
    Object(R, J, What);
    // The depth scan runs only on text the parser has accepted and only after the root has been
    // checked to be an object.
    CheckDepth(R, Text);
    return J;
}

// A property's value as text: strings as they stand, bools as words,
// anything else as JSON.
std::string ValueText(const Json& V) {
    // For example "abc" gives abc, true gives true, 1.5 gives 1.5, and an array gives its JSON
    // text.
    if (V.is_string()) return V.get<std::string>();
    if (V.is_boolean()) return V.get<bool>() ? "true" : "false";
    return V.dump();
}

// Flattens a class value into dotted names: with Prefix "p.", {"a":{"b":1}} adds "p.a" as a class
// with no value and then "p.a.b" as an int whose value is 1. Depth starts at 1 when Properties
// calls this and grows by one for each nested object, failing once it passes TiledMaxGroupDepth.
void ClassMembers(const TReader& R, const Json& Members, const std::string& Prefix,
                  TTiledProperties& Out, int Depth) {
    if (Depth > TiledMaxGroupDepth) R.Fail("properties nested too deeply");
    for (auto It = Members.begin(); It != Members.end(); ++It) {
        TTiledProperty P;
        P.Name = Prefix + It.key();
        const Json& V = *It;
        if (V.is_object()) {
            P.Type = "class";
            Out.push_back(P);
            ClassMembers(R, V, P.Name + ".", Out, Depth + 1);
            continue;
        }
        // nlohmann's integer test is also true for unsigned numbers, so 7 is an int and 7.0 a
        // float; arrays and null fall through to "string", with their JSON text as the value.
        P.Type = V.is_boolean()          ? "bool"
                 : V.is_number_integer() ? "int"
                 : V.is_number()         ? "float"
                                         : "string";
        P.Value = ValueText(V);
        Out.push_back(std::move(P));
    }
}

// A missing "properties" adds nothing, and each item must be an object. A class property is listed
// before its members, which follow it in Out under dotted names; a class with no value adds only
// itself.
void Properties(const TReader& R, const Json& Owner, TTiledProperties& Out) {
    const Json* List = TJsonFields(R, Owner).Array("properties");
    if (!List) return;
    for (const Json& Item : *List) {
        const TJsonFields F(R, Object(R, Item, "a property"));
        TTiledProperty P;
        P.Name = F.String("name");
        P.Type = F.String("type", "string");
        const Json* V = Field(Item, "value");
        if (P.Type == "class") {
            Out.push_back(P);
            if (V) {
                if (!V->is_object()) R.Fail("property " + Quoted(P.Name) + " is not an object");
                ClassMembers(R, *V, P.Name + ".", Out, 1);
            }
            continue;
        }
        // Without a "value" member the property keeps the Value that a default TTiledProperty has.
        if (V) P.Value = ValueText(*V);
        Out.push_back(std::move(P));
    }
}

// The cells of a tile layer: its "data", or its "chunks"' data.
class TJsonLayerData final : public TLayerData {
public:
    TJsonLayerData(const TReader& R, const Json& Layer) : FR(R), FLayer(Layer) {}

    // This must run before Places and Cells: it stores the encoding, compression and chunk list
    // that they read, which is why those members are mutable. The encoding defaults to csv, and a
    // layer is chunked when the map is infinite or when the layer has a "chunks" array.
    bool Chunked(bool Infinite) const override {
        const TJsonFields F(FR, FLayer);
        FEncoding = F.String("encoding", "csv");
        FCompression = F.String("compression");
        if (FEncoding != "csv" && FEncoding != "base64")
            FR.Fail("unknown encoding " + Quoted(FEncoding));
        FChunks = F.Array("chunks");
        return Infinite || FChunks;
    }

    std::vector<TChunkPlace> Places() override {
        std::vector<TChunkPlace> Out;
        if (FChunks)
            for (const Json& C : *FChunks)
                Out.push_back(ChunkPlace(FR, TJsonFields(FR, Object(FR, C, "a chunk"))));
        return Out;
    }

    std::vector<uint32_t> Cells(std::size_t Index, std::size_t Count) override {
        // NoChunk reads the layer's own "data"; any other Index is taken as a position in the
        // chunk list that Chunked stored.
        const Json& Owner = Index == NoChunk ? FLayer : (*FChunks)[Index];
        const Json* Data = Field(Owner, "data");
        if (!Data) FR.Fail("no \"data\"");
        // A string holds base64 text, decoded with the stored compression into Count cells; an
        // array holds csv cells, one per number, and it must be uncompressed and match Count
        // exactly.
        if (Data->is_string()) {
            if (FEncoding != "base64")
                FR.Fail("\"data\" is a string, but the encoding is not base64");
            return DecodeLayerText(Data->get_ref<const std::string&>(), FEncoding, FCompression,
                                   Count);
        }
        if (!Data->is_array()) FR.Fail("\"data\" is " + Kind(*Data) + ", not an array");
        if (FEncoding == "base64") FR.Fail("\"data\" is an array, but the encoding is base64");
        if (!FCompression.empty()) FR.Fail("an array of cells cannot be compressed");
        if (Data->size() != Count)
            FR.Fail("\"data\" holds " + std::to_string(Data->size()) +
                    " cells where the layer needs " + std::to_string(Count));
        std::vector<uint32_t> Out(Count);
        std::size_t I = 0;
        for (const Json& V : *Data) {
            // Only non-negative integers up to UINT32_MAX pass: -1 fails as not a tile ID,
            // 4294967296 fails as beyond 32 bits, and 1.0 fails because it is a float.
            if (!V.is_number_unsigned() && !(V.is_number_integer() && V.get<int64_t>() >= 0))
                FR.Fail("cell " + std::to_string(I) + " is " + Shown(V) + ", not a tile ID");
            uint64_t U = V.get<uint64_t>();
            if (U > UINT32_MAX) FR.Fail("cell " + std::to_string(I) + " is beyond 32 bits");
            Out[I++] = static_cast<uint32_t>(U);
        }
        return Out;
    }

private:
    const TReader& FR;
    const Json& FLayer;
    mutable std::string FEncoding, FCompression;
    mutable const Json* FChunks = nullptr;
};

// Reads one level of layers in order; a group recurses with the inherited settings that Group
// derives, so nesting is bounded by the depth check that Parse ran. Object and image layers are
// skipped, and any other unknown type fails.
void Layers(TReader& R, const Json& Parent, bool Infinite, const TInherited& In,
            std::vector<TTiledLayer>& Out) {
    const Json* List = TJsonFields(R, Parent).Array("layers");
    if (!List) return;
    for (const Json& J : *List) {
        const TJsonFields F(R, Object(R, J, "a layer"));
        const std::string Type = F.String("type");
        if (Type == "tilelayer") {
            TJsonLayerData Data(R, J);
            TileLayer(
                R, F, [&](TTiledProperties& P) { Properties(R, J, P); }, Data, Infinite, In, Out);
        } else if (Type == "group") {
            const TInherited G = Group(R, F, In);
            // Messages name the group by its prefix with the last character dropped.
            TWhere W(R, "group " + Quoted(G.Prefix.substr(0, G.Prefix.size() - 1)));
            Layers(R, J, Infinite, G, Out);
        } else if (Type != "objectgroup" && Type != "imagelayer") {
            R.Fail("unknown layer type " + Quoted(Type));
        }
    }
}

// A tileset object's own content.
void TilesetBody(TReader& R, const Json& J, TTiledTileset& T) {
    const TJsonFields F(R, J);
    T.Name = F.String("name");
    TWhere W(R, "tileset " + Quoted(T.Name));
    TilesetFields(R, F, T);
    // The image path goes to Resolve together with R.FileName; without an "image" member, T.Image
    // is left as it was.
    if (F.Has("image")) T.Image = Resolve(R.FileName, F.String("image"));
    T.ImageWidth = F.Int32("imagewidth", 0);
    T.ImageHeight = F.Int32("imageheight", 0);
    Properties(R, J, T.Properties);
    // Only tiles with an "animation" array add an entry, and a tile with no "id" counts as tile 0;
    // every other tile must still be an object but is otherwise ignored.
    if (const Json* Tiles = F.Array("tiles")) {
        for (const Json& Tile : *Tiles) {
            const TJsonFields TF(R, Object(R, Tile, "a tile"));
            const Json* Frames = TF.Array("animation");
            if (!Frames) continue;
            TTiledAnimation A;
            A.TileId = TF.UInt32("id", 0);
            for (const Json& Node : *Frames)
                A.Frames.push_back(Frame(TJsonFields(R, Object(R, Node, "an animation frame"))));
            T.Animations.push_back(std::move(A));
        }
    }
}

} // namespace

TTilesetFile ReadTsj(TReader& R, const std::string& Text, TTiledTileset& T) {
    const Json J = Parse(R, Text, "the tileset");
    const TJsonFields F(R, J);
    // A tileset object with a "source" member is a reference: its body is not read, and the result
    // carries false with the source text; otherwise T is filled in and the result carries true.
    if (F.Has("source")) return {false, F.String("source")};
    TilesetBody(R, J, T);
    return {true, {}};
}

TTiledMap ReadTmj(TReader& R, const std::string& Text) {
    const Json J = Parse(R, Text, "the file");
    const TJsonFields F(R, J);
    // A missing "type" counts as a map; a tileset file gets its own message, and any other type is
    // named in the failure.
    const std::string Type = F.String("type", "map");
    if (Type == "tileset") R.Fail("a tileset, not a map");
    if (Type != "map") R.Fail("of type " + Quoted(Type) + ", not a map");
    TTiledMap M;
    MapFields(F, M);
    Properties(R, J, M.Properties);
    if (const Json* Sets = F.Array("tilesets"))
        for (const Json& T : *Sets)
            MapTileset(
                R, TJsonFields(R, Object(R, T, "a tileset")),
                [&](TTiledTileset& Set) { TilesetBody(R, T, Set); }, M);
    // The tilesets are sorted after all of them have been read and before any layer is read, so
    // the layers see them in sorted order.
    SortTilesets(R, M.Tilesets);
    Layers(R, J, M.Infinite, TInherited{}, M.Layers);
    return M;
}

} // namespace mapgame::tiled
