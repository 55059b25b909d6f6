// The TMX (XML) reader of Tiled maps and TSX tilesets: attributes as
// fields, <properties>, <data> and <chunk> cells, the layer tree; the rest
// is the shared assembly's.
#include "TiledAssembly.h"
#include "TiledData.h"

#include <charconv>
#include <cmath>

#include <pugixml.hpp>

namespace mapgame::tiled {

namespace {

// Result.offset counts bytes from the start of the text given to load_buffer.
std::string ParseError(const pugi::xml_parse_result& Result) {
    return std::string("malformed XML at byte ") + std::to_string(Result.offset) + ": " +
           Result.description();
}

// An element's attributes.
class TXmlFields final : public TFields {
public:
    // The reader is held by reference and must outlive these fields; the node is a pugixml handle
    // into the document.
    TXmlFields(const TReader& R, const pugi::xml_node& N) : FR(R), FN(N) {}

    bool Has(const char* Name) const override { return static_cast<bool>(FN.attribute(Name)); }

    // A missing attribute returns Default without the range check. Spaces are trimmed, but tabs
    // and other whitespace are not. The value is read as an integer first and then as a double, so
    // "12.0" gives 12, while "1.5" and "1e20" raise an error. The 9e15 bound keeps the double
    // whole and within int64_t range before the cast.
    int64_t Int(const char* Name, int64_t Default, int64_t Min, int64_t Max) const override {
        pugi::xml_attribute A = FN.attribute(Name);
        if (!A) return Default;
        std::string_view S = A.value();
        while (!S.empty() && S.front() == ' ')
            S.remove_prefix(1);
        while (!S.empty() && S.back() == ' ')
            S.remove_suffix(1);
        int64_t V = 0;
        auto [End, Ec] = std::from_chars(S.data(), S.data() + S.size(), V);
        if (Ec != std::errc() || End != S.data() + S.size() || S.empty()) {
            // Tiled writes whole numbers; a number with a fraction that is
            // whole is read too.
            double D = 0;
            auto [DEnd, DEc] = std::from_chars(S.data(), S.data() + S.size(), D);
            if (DEc != std::errc() || DEnd != S.data() + S.size() || S.empty() ||
                D != std::floor(D) || std::fabs(D) > 9e15)
                Bad(A, "is not a whole number");
            V = static_cast<int64_t>(D);
        }
        // The range check covers both readings; for example, "300" with Max 255 raises an error.
        if (V < Min || V > Max)
            Bad(A, "is out of range (" + std::to_string(Min) + " to " + std::to_string(Max) + ")");
        return V;
    }

    // Unlike Int, there is no trimming, so " 1" raises an error. Infinity and NaN are rejected
    // too.
    double Double(const char* Name, double Default) const override {
        pugi::xml_attribute A = FN.attribute(Name);
        if (!A) return Default;
        std::string_view S = A.value();
        double V = 0;
        auto [End, Ec] = std::from_chars(S.data(), S.data() + S.size(), V);
        if (Ec != std::errc() || End != S.data() + S.size() || S.empty() || !std::isfinite(V))
            Bad(A, "is not a number");
        return V;
    }

    // Only these four spellings are accepted. Bad is [[noreturn]], so control never reaches the
    // end of the function.
    bool Bool(const char* Name, bool Default) const override {
        pugi::xml_attribute A = FN.attribute(Name);
        if (!A) return Default;
        std::string_view S = A.value();
        if (S == "1" || S == "true") return true;
        if (S == "0" || S == "false") return false;
        Bad(A, "is not 0 or 1");
    }

    // Only a missing attribute gives Default; a present, empty attribute gives an empty string.
    std::string Text(const char* Name, const std::string& Default) const override {
        pugi::xml_attribute A = FN.attribute(Name);
        return A ? std::string(A.value()) : Default;
    }

private:
    [[noreturn]] void Bad(const pugi::xml_attribute& A, const std::string& Why) const {
        FR.Fail(std::string("attribute ") + A.name() + "=" + Quoted(A.value()) + " " + Why);
    }

    const TReader& FR;
    pugi::xml_node FN;
};

// This flattens class-typed properties into Out with dotted names. A class "a" with a member "b"
// adds "a" (with no value) and then "a.b". Each nested class adds one to Depth, and going past
// TiledMaxGroupDepth raises an error.
void Properties(const TReader& R, const pugi::xml_node& Parent, const std::string& Prefix,
                TTiledProperties& Out, int Depth = 0) {
    if (Depth > TiledMaxGroupDepth) R.Fail("properties nested too deeply");
    for (pugi::xml_node P : Parent.child("properties").children("property")) {
        TTiledProperty Prop;
        Prop.Name = Prefix + P.attribute("name").value();
        Prop.Type = P.attribute("type") ? P.attribute("type").value() : "string";
        if (Prop.Type == "class") {
            // A copy is pushed because Prop.Name is still needed as the prefix for its members.
            Out.push_back(Prop);
            Properties(R, P, Prop.Name + ".", Out, Depth + 1);
            continue;
        }
        // A string of several lines is the element's text.
        Prop.Value = P.attribute("value") ? P.attribute("value").value() : P.text().get();
        Out.push_back(std::move(Prop));
    }
}

// The cells of a <layer>: its <data> element's, or its chunks'.
class TXmlLayerData final : public TLayerData {
public:
    // FEncoding and FCompression view attribute text in the document, so they stay valid only
    // while it lives. A missing attribute gives an empty view.
    TXmlLayerData(const TReader& R, const pugi::xml_node& Layer)
        : FR(R), FData(Layer.child("data")), FEncoding(FData.attribute("encoding").value()),
          FCompression(FData.attribute("compression").value()) {}

    // A layer without <data> raises an error here. Otherwise its data is read as chunks exactly
    // when the map is infinite.
    bool Chunked(bool Infinite) const override {
        if (!FData) FR.Fail("no <data> element");
        return Infinite;
    }

    // FChunks is filled in the same order as Out, so the Index passed to Cells is a position in
    // both. Cells with a chunk index therefore needs Places to have run first.
    std::vector<TChunkPlace> Places() override {
        std::vector<TChunkPlace> Out;
        for (pugi::xml_node C : FData.children("chunk")) {
            Out.push_back(ChunkPlace(FR, TXmlFields(FR, C)));
            FChunks.push_back(C);
        }
        return Out;
    }

    std::vector<uint32_t> Cells(std::size_t Index, std::size_t Count) override {
        const pugi::xml_node Node = Index == NoChunk ? FData : FChunks[Index];
        if (!FEncoding.empty()) {
            // The text of the element (a chunk's text, or the data's own
            // text before any chunk).
            std::string_view Text;
            // Only the first text or CDATA child is decoded. An element with none decodes empty
            // text.
            for (pugi::xml_node C : Node.children())
                if (C.type() == pugi::node_pcdata || C.type() == pugi::node_cdata) {
                    Text = C.value();
                    break;
                }
            return DecodeLayerText(Text, FEncoding, FCompression, Count);
        }
        if (!FCompression.empty()) FR.Fail("XML tile data cannot be compressed");
        // The tiles are counted before Out is allocated, so a wrong count raises an error without
        // allocating, and Out[I++] stays within Count.
        std::size_t N = 0;
        for (pugi::xml_node T = Node.child("tile"); T; T = T.next_sibling("tile"))
            ++N;
        if (N != Count)
            FR.Fail("XML data holds " + std::to_string(N) + " tiles where the layer needs " +
                    std::to_string(Count));
        std::vector<uint32_t> Out(Count);
        std::size_t I = 0;
        for (pugi::xml_node T = Node.child("tile"); T; T = T.next_sibling("tile"))
            Out[I++] = TXmlFields(FR, T).UInt32("gid", 0);
        return Out;
    }

private:
    const TReader& FR;
    pugi::xml_node FData;
    std::string_view FEncoding, FCompression;
    std::vector<pugi::xml_node> FChunks;
};

// Children are walked in document order, so Out lists the tile layers depth-first in file order.
// Each group passes its inherited values down to its children.
void Layers(TReader& R, const pugi::xml_node& Parent, bool Infinite, const TInherited& In,
            std::vector<TTiledLayer>& Out) {
    for (pugi::xml_node N : Parent.children()) {
        std::string_view Kind = N.name();
        if (Kind == "layer") {
            TXmlLayerData Data(R, N);
            TileLayer(
                R, TXmlFields(R, N), [&](TTiledProperties& P) { Properties(R, N, "", P); }, Data,
                Infinite, In, Out);
        } else if (Kind == "group") {
            const TInherited G = Group(R, TXmlFields(R, N), In);
            // The group's name for messages is its prefix minus the last character. W is kept
            // alive across the nested Layers call.
            TWhere W(R, "group " + Quoted(G.Prefix.substr(0, G.Prefix.size() - 1)));
            Layers(R, N, Infinite, G, Out);
        }
        // Object groups and image layers hold no tile layers.
    }
}

// A <tileset> element's own content.
void TilesetBody(TReader& R, const pugi::xml_node& N, TTiledTileset& T) {
    // The name is read first so that the TWhere below can name the tileset while the rest is read.
    const TXmlFields F(R, N);
    T.Name = F.String("name");
    TWhere W(R, "tileset " + Quoted(T.Name));
    TilesetFields(R, F, T);
    if (pugi::xml_node Image = N.child("image")) {
        const TXmlFields I(R, Image);
        // The image path is resolved against the file being read.
        if (I.Has("source")) T.Image = Resolve(R.FileName, I.String("source"));
        T.ImageWidth = I.Int32("width", 0);
        T.ImageHeight = I.Int32("height", 0);
    }
    Properties(R, N, "", T.Properties);
    // Only <tile> elements that hold an <animation> add an entry, and their frames keep document
    // order.
    for (pugi::xml_node Tile : N.children("tile")) {
        pugi::xml_node Anim = Tile.child("animation");
        if (!Anim) continue;
        TTiledAnimation A;
        A.TileId = TXmlFields(R, Tile).UInt32("id", 0);
        for (pugi::xml_node Node : Anim.children("frame"))
            A.Frames.push_back(Frame(TXmlFields(R, Node)));
        T.Animations.push_back(std::move(A));
    }
}

// load_buffer parses a copy of Text, so the document does not depend on Text afterwards.
pugi::xml_document Parse(const TReader& R, const std::string& Text) {
    pugi::xml_document Doc;
    pugi::xml_parse_result Result = Doc.load_buffer(Text.data(), Text.size());
    if (!Result) R.Fail(ParseError(Result));
    return Doc;
}

} // namespace

// A <tileset> with a source attribute returns that source with false, without reading the body or
// touching T. Otherwise T is filled and true is returned.
TTilesetFile ReadTsx(TReader& R, const std::string& Text, TTiledTileset& T) {
    const pugi::xml_document Doc = Parse(R, Text);
    pugi::xml_node N = Doc.child("tileset");
    if (!N) R.Fail("not a tileset: no <tileset> element");
    if (N.attribute("source")) return {false, N.attribute("source").value()};
    TilesetBody(R, N, T);
    return {true, {}};
}

TTiledMap ReadTmx(TReader& R, const std::string& Text) {
    const pugi::xml_document Doc = Parse(R, Text);
    pugi::xml_node N = Doc.child("map");
    // A tileset file given as a map gets its own message.
    if (!N) R.Fail(Doc.child("tileset") ? "a tileset, not a map" : "not a map: no <map> element");
    TTiledMap M;
    MapFields(TXmlFields(R, N), M);
    Properties(R, N, "", M.Properties);
    for (pugi::xml_node T : N.children("tileset"))
        MapTileset(
            R, TXmlFields(R, T), [&](TTiledTileset& Set) { TilesetBody(R, T, Set); }, M);
    // Tilesets are sorted before the layers are read.
    SortTilesets(R, M.Tilesets);
    Layers(R, N, M.Infinite, TInherited{}, M.Layers);
    return M;
}

} // namespace mapgame::tiled
