// The Tiled reader: TMX and JSON maps, their tilesets, layers and
// properties, into the plain values of <mapgame/Tiled.h>.
#include <mapgame/tiled/Tiled.h>

#include "TiledData.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace mapgame {

std::string TiledProperty(const TTiledProperties& Properties, const std::string& Name,
                          const std::string& Default) {
    for (const TTiledProperty& P : Properties)
        if (P.Name == Name) return P.Value;
    return Default;
}

uint32_t TTiledLayer::Cell(int32_t LX, int32_t LY) const {
    if (LX < 0 || LY < 0 || LX >= Width || LY >= Height) return 0;
    return Cells[static_cast<std::size_t>(LY) * static_cast<std::size_t>(Width) +
                 static_cast<std::size_t>(LX)];
}

const TTiledTileset* TTiledMap::TilesetOf(uint32_t Cell) const {
    uint32_t Gid = TiledGid(Cell);
    const TTiledTileset* Found = nullptr;
    if (Gid == 0) return nullptr;
    for (const TTiledTileset& T : Tilesets)
        if (T.FirstGid <= Gid && (!Found || T.FirstGid > Found->FirstGid)) Found = &T;
    return Found;
}

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Files larger than this are refused before they are read.
constexpr std::uintmax_t kMaxFileSize = std::uintmax_t{1} << 30;
// Groups nested deeper than this, and chains of tilesets naming further
// tilesets longer than this, are refused.
constexpr int kMaxGroupDepth = 100;
constexpr int kMaxTilesetChain = 8;

std::string Quoted(const std::string& S) {
    return "\"" + S + "\"";
}

// Reads a whole file, refusing one that cannot be read or is too large.
std::string ReadWholeFile(const std::string& FileName) {
    std::error_code Ec;
    fs::file_status Status = fs::status(FileName, Ec);
    if (fs::is_directory(Status)) throw ETiledError(FileName + ": is a folder, not a file");
    // Devices, pipes and sockets are not read: they may never end.
    if (!Ec && fs::exists(Status) && !fs::is_regular_file(Status))
        throw ETiledError(FileName + ": is not a regular file");
    errno = 0;
    std::ifstream In(FileName, std::ios::binary);
    if (!In) {
        int Err = errno;
        throw ETiledError(FileName + ": cannot open the file" +
                          (Err ? std::string(": ") + std::strerror(Err) : std::string()));
    }
    In.seekg(0, std::ios::end);
    std::streamoff Size = In.tellg();
    if (Size < 0) throw ETiledError(FileName + ": cannot read the file");
    if (static_cast<std::uintmax_t>(Size) > kMaxFileSize)
        throw ETiledError(FileName + ": file too large (" + std::to_string(Size) + " bytes)");
    In.seekg(0, std::ios::beg);
    std::string Text(static_cast<std::size_t>(Size), '\0');
    if (Size > 0 && !In.read(Text.data(), Size))
        throw ETiledError(FileName + ": cannot read the file");
    return Text;
}

bool LooksLikeJson(const std::string& Text) {
    std::size_t I = 0;
    if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) I = 3;
    while (I < Text.size() && std::isspace(static_cast<unsigned char>(Text[I])))
        ++I;
    return I < Text.size() && (Text[I] == '{' || Text[I] == '[');
}

// Resolves a path named in a file against that file's folder.
std::string Resolve(const std::string& NamingFile, const std::string& Source) {
    fs::path P(Source);
    if (P.is_absolute()) return P.lexically_normal().string();
    return (fs::path(NamingFile).parent_path() / P).lexically_normal().string();
}

// What the reader shares across the map and its tileset files.
struct TShared {
    std::map<std::string, TTiledTileset> Tilesets; // external ones read so far, by path
};

// The reader of one file: what it is called, and where in it the reader is,
// for the messages.
class TReader {
public:
    TReader(std::string AFileName, TShared& AShared)
        : FileName(std::move(AFileName)), Shared(AShared) {}

    [[noreturn]] void Fail(const std::string& What) const {
        throw ETiledError(FileName + ": " + Where + What);
    }

    std::string FileName;
    std::string Where; // "layer \"x\": " while in a layer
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

// The effective settings a layer takes from its groups.
struct TInherited {
    std::string Prefix;
    bool Visible = true;
    double Opacity = 1.0;
    double OffsetX = 0.0, OffsetY = 0.0;
    double ParallaxX = 1.0, ParallaxY = 1.0;
};

void Inherit(TInherited& Into, bool Visible, double Opacity, double OffsetX, double OffsetY,
             double ParallaxX, double ParallaxY) {
    Into.Visible = Into.Visible && Visible;
    Into.Opacity *= Opacity;
    Into.OffsetX += OffsetX;
    Into.OffsetY += OffsetY;
    Into.ParallaxX *= ParallaxX;
    Into.ParallaxY *= ParallaxY;
}

void ApplyInherited(TTiledLayer& L, const TInherited& In) {
    L.Name = In.Prefix + L.Name;
    L.Visible = L.Visible && In.Visible;
    L.Opacity *= In.Opacity;
    L.OffsetX += In.OffsetX;
    L.OffsetY += In.OffsetY;
    L.ParallaxX *= In.ParallaxX;
    L.ParallaxY *= In.ParallaxY;
}

void CheckLayerCells(const TReader& R, int64_t Width, int64_t Height) {
    if (Width < 0 || Height < 0)
        R.Fail("negative size " + std::to_string(Width) + " x " + std::to_string(Height));
    if (Width * Height > TiledMaxLayerCells)
        R.Fail("size " + std::to_string(Width) + " x " + std::to_string(Height) +
               " is over the limit of " + std::to_string(TiledMaxLayerCells) + " cells");
}

// One chunk of an infinite layer, before its data is decoded.
struct TChunkPlace {
    int64_t X = 0, Y = 0, Width = 0, Height = 0;
};

// The bounding rectangle of the chunks; sets the layer's place and size and
// reserves its cells.
void PlaceChunks(const TReader& R, TTiledLayer& L, const std::vector<TChunkPlace>& Chunks) {
    if (Chunks.empty()) {
        L.Width = L.Height = 0;
        L.Cells.clear();
        return;
    }
    int64_t X1 = INT64_MAX, Y1 = INT64_MAX, X2 = INT64_MIN, Y2 = INT64_MIN;
    for (const TChunkPlace& C : Chunks) {
        X1 = std::min(X1, C.X);
        Y1 = std::min(Y1, C.Y);
        X2 = std::max(X2, C.X + C.Width);
        Y2 = std::max(Y2, C.Y + C.Height);
    }
    if (X2 > INT32_MAX || Y2 > INT32_MAX) R.Fail("chunks reach beyond 32-bit coordinates");
    CheckLayerCells(R, X2 - X1, Y2 - Y1);
    L.X = static_cast<int32_t>(X1);
    L.Y = static_cast<int32_t>(Y1);
    L.Width = static_cast<int32_t>(X2 - X1);
    L.Height = static_cast<int32_t>(Y2 - Y1);
    L.Cells.assign(static_cast<std::size_t>(L.Width) * static_cast<std::size_t>(L.Height), 0);
}

void CopyChunk(TTiledLayer& L, const TChunkPlace& C, const std::vector<uint32_t>& Cells) {
    for (int64_t Row = 0; Row < C.Height; ++Row) {
        auto From = Cells.begin() + static_cast<std::ptrdiff_t>(Row * C.Width);
        std::size_t To = static_cast<std::size_t>((C.Y - L.Y + Row) * L.Width + (C.X - L.X));
        std::copy(From, From + static_cast<std::ptrdiff_t>(C.Width),
                  L.Cells.begin() + static_cast<std::ptrdiff_t>(To));
    }
}

std::vector<uint32_t> DecodeText(const TReader& R, std::string_view Text, std::string_view Encoding,
                                 std::string_view Compression, std::size_t Count) {
    try {
        return tiled::DecodeLayerText(Text, Encoding, Compression, Count);
    } catch (const tiled::TDataError& E) {
        R.Fail(E.what());
    }
}

// ---------------------------------------------------------------------------
// TMX (XML)

std::string ParseError(const pugi::xml_parse_result& Result) {
    return std::string("malformed XML at byte ") + std::to_string(Result.offset) + ": " +
           Result.description();
}

int64_t XmlInt(const TReader& R, const pugi::xml_node& N, const char* Name, int64_t Default,
               int64_t Min, int64_t Max) {
    pugi::xml_attribute A = N.attribute(Name);
    if (!A) return Default;
    std::string_view S = A.value();
    while (!S.empty() && S.front() == ' ')
        S.remove_prefix(1);
    while (!S.empty() && S.back() == ' ')
        S.remove_suffix(1);
    int64_t V = 0;
    auto [End, Ec] = std::from_chars(S.data(), S.data() + S.size(), V);
    if (Ec != std::errc() || End != S.data() + S.size() || S.empty()) {
        // Tiled writes whole numbers; a number with a fraction that is whole
        // is read too.
        double D = 0;
        auto [DEnd, DEc] = std::from_chars(S.data(), S.data() + S.size(), D);
        if (DEc != std::errc() || DEnd != S.data() + S.size() || S.empty() || D != std::floor(D) ||
            std::fabs(D) > 9e15)
            R.Fail(std::string("attribute ") + Name + "=" + Quoted(A.value()) +
                   " is not a whole number");
        V = static_cast<int64_t>(D);
    }
    if (V < Min || V > Max)
        R.Fail(std::string("attribute ") + Name + "=" + Quoted(A.value()) + " is out of range (" +
               std::to_string(Min) + " to " + std::to_string(Max) + ")");
    return V;
}

int32_t XmlInt32(const TReader& R, const pugi::xml_node& N, const char* Name, int32_t Default,
                 int64_t Min = 0, int64_t Max = INT32_MAX) {
    return static_cast<int32_t>(XmlInt(R, N, Name, Default, Min, Max));
}

double XmlDouble(const TReader& R, const pugi::xml_node& N, const char* Name, double Default) {
    pugi::xml_attribute A = N.attribute(Name);
    if (!A) return Default;
    std::string_view S = A.value();
    double V = 0;
    auto [End, Ec] = std::from_chars(S.data(), S.data() + S.size(), V);
    if (Ec != std::errc() || End != S.data() + S.size() || S.empty() || !std::isfinite(V))
        R.Fail(std::string("attribute ") + Name + "=" + Quoted(A.value()) + " is not a number");
    return V;
}

bool XmlBool(const TReader& R, const pugi::xml_node& N, const char* Name, bool Default) {
    pugi::xml_attribute A = N.attribute(Name);
    if (!A) return Default;
    std::string_view S = A.value();
    if (S == "1" || S == "true") return true;
    if (S == "0" || S == "false") return false;
    R.Fail(std::string("attribute ") + Name + "=" + Quoted(A.value()) + " is not 0 or 1");
}

void XmlProperties(const TReader& R, const pugi::xml_node& Parent, const std::string& Prefix,
                   TTiledProperties& Out, int Depth = 0) {
    if (Depth > kMaxGroupDepth) R.Fail("properties nested too deeply");
    for (pugi::xml_node P : Parent.child("properties").children("property")) {
        TTiledProperty Prop;
        Prop.Name = Prefix + P.attribute("name").value();
        Prop.Type = P.attribute("type") ? P.attribute("type").value() : "string";
        if (Prop.Type == "class") {
            Out.push_back(Prop);
            XmlProperties(R, P, Prop.Name + ".", Out, Depth + 1);
            continue;
        }
        // A string of several lines is the element's text.
        Prop.Value = P.attribute("value") ? P.attribute("value").value() : P.text().get();
        Out.push_back(std::move(Prop));
    }
}

// The cells of a <data> or <chunk> element: XML tile elements or text.
std::vector<uint32_t> XmlCells(const TReader& R, const pugi::xml_node& Node,
                               std::string_view Encoding, std::string_view Compression,
                               std::size_t Count) {
    if (!Encoding.empty()) {
        // The text of the element (a chunk's text, or the data's own text
        // before any chunk).
        std::string_view Text;
        for (pugi::xml_node C : Node.children())
            if (C.type() == pugi::node_pcdata || C.type() == pugi::node_cdata) {
                Text = C.value();
                break;
            }
        return DecodeText(R, Text, Encoding, Compression, Count);
    }
    if (!Compression.empty()) R.Fail("XML tile data cannot be compressed");
    std::size_t N = 0;
    for (pugi::xml_node T = Node.child("tile"); T; T = T.next_sibling("tile"))
        ++N;
    if (N != Count)
        R.Fail("XML data holds " + std::to_string(N) + " tiles where the layer needs " +
               std::to_string(Count));
    std::vector<uint32_t> Cells(Count);
    std::size_t I = 0;
    for (pugi::xml_node T = Node.child("tile"); T; T = T.next_sibling("tile"))
        Cells[I++] = static_cast<uint32_t>(XmlInt(R, T, "gid", 0, 0, UINT32_MAX));
    return Cells;
}

void XmlTileLayer(TReader& R, const pugi::xml_node& N, bool Infinite, const TInherited& In,
                  std::vector<TTiledLayer>& Out) {
    TTiledLayer L;
    L.Name = N.attribute("name").value();
    TWhere W(R, "layer " + Quoted(In.Prefix + L.Name));
    L.Width = XmlInt32(R, N, "width", 0);
    L.Height = XmlInt32(R, N, "height", 0);
    L.X = XmlInt32(R, N, "x", 0, INT32_MIN);
    L.Y = XmlInt32(R, N, "y", 0, INT32_MIN);
    L.Visible = XmlBool(R, N, "visible", true);
    L.Opacity = XmlDouble(R, N, "opacity", 1.0);
    L.OffsetX = XmlDouble(R, N, "offsetx", 0.0);
    L.OffsetY = XmlDouble(R, N, "offsety", 0.0);
    L.ParallaxX = XmlDouble(R, N, "parallaxx", 1.0);
    L.ParallaxY = XmlDouble(R, N, "parallaxy", 1.0);
    XmlProperties(R, N, "", L.Properties);
    pugi::xml_node Data = N.child("data");
    std::string_view Encoding = Data.attribute("encoding").value();
    std::string_view Compression = Data.attribute("compression").value();
    if (!Data) R.Fail("no <data> element");
    if (Infinite) {
        std::vector<TChunkPlace> Places;
        for (pugi::xml_node C : Data.children("chunk")) {
            TChunkPlace P;
            P.X = XmlInt(R, C, "x", 0, INT32_MIN, INT32_MAX);
            P.Y = XmlInt(R, C, "y", 0, INT32_MIN, INT32_MAX);
            P.Width = XmlInt(R, C, "width", 0, 0, INT32_MAX);
            P.Height = XmlInt(R, C, "height", 0, 0, INT32_MAX);
            CheckLayerCells(R, P.Width, P.Height);
            Places.push_back(P);
        }
        PlaceChunks(R, L, Places);
        std::size_t I = 0;
        for (pugi::xml_node C : Data.children("chunk")) {
            const TChunkPlace& P = Places[I++];
            TWhere WC(R, "chunk at " + std::to_string(P.X) + ", " + std::to_string(P.Y));
            CopyChunk(L, P,
                      XmlCells(R, C, Encoding, Compression,
                               static_cast<std::size_t>(P.Width * P.Height)));
        }
    } else {
        CheckLayerCells(R, L.Width, L.Height);
        L.Cells = XmlCells(R, Data, Encoding, Compression,
                           static_cast<std::size_t>(int64_t{L.Width} * L.Height));
    }
    ApplyInherited(L, In);
    Out.push_back(std::move(L));
}

void XmlLayers(TReader& R, const pugi::xml_node& Parent, bool Infinite, const TInherited& In,
               std::vector<TTiledLayer>& Out, int Depth) {
    if (Depth > kMaxGroupDepth)
        R.Fail("groups nested more than " + std::to_string(kMaxGroupDepth) + " deep");
    for (pugi::xml_node N : Parent.children()) {
        std::string_view Kind = N.name();
        if (Kind == "layer") {
            XmlTileLayer(R, N, Infinite, In, Out);
        } else if (Kind == "group") {
            std::string Name = N.attribute("name").value();
            TWhere W(R, "group " + Quoted(In.Prefix + Name));
            TInherited G = In;
            G.Prefix += Name + "/";
            Inherit(G, XmlBool(R, N, "visible", true), XmlDouble(R, N, "opacity", 1.0),
                    XmlDouble(R, N, "offsetx", 0.0), XmlDouble(R, N, "offsety", 0.0),
                    XmlDouble(R, N, "parallaxx", 1.0), XmlDouble(R, N, "parallaxy", 1.0));
            XmlLayers(R, N, Infinite, G, Out, Depth + 1);
        }
        // Object groups and image layers hold no tile layers.
    }
}

// ---------------------------------------------------------------------------
// JSON

// "an array", "a string", ...: what a JSON value is, for messages.
std::string JsonKind(const Json& J) {
    std::string Name = J.type_name();
    return (Name == "array" || Name == "object" ? "an " : "a ") + Name;
}

const Json* JsonField(const Json& Object, const char* Name) {
    auto It = Object.find(Name);
    return It == Object.end() || It->is_null() ? nullptr : &*It;
}

int64_t JsonInt(const TReader& R, const Json& Object, const char* Name, int64_t Default,
                int64_t Min, int64_t Max) {
    const Json* J = JsonField(Object, Name);
    if (!J) return Default;
    int64_t V = 0;
    if (J->is_number_unsigned()) {
        uint64_t U = J->get<uint64_t>();
        if (U > static_cast<uint64_t>(INT64_MAX))
            V = INT64_MAX;
        else
            V = static_cast<int64_t>(U);
    } else if (J->is_number_integer()) {
        V = J->get<int64_t>();
    } else if (J->is_number_float()) {
        double D = J->get<double>();
        if (D != std::floor(D) || std::fabs(D) > 9e15)
            R.Fail(std::string("\"") + Name + "\" is " + J->dump() + ", not a whole number");
        V = static_cast<int64_t>(D);
    } else {
        R.Fail(std::string("\"") + Name + "\" is " + JsonKind(*J) + ", not a number");
    }
    if (V < Min || V > Max)
        R.Fail(std::string("\"") + Name + "\" is " + J->dump() + ", out of range (" +
               std::to_string(Min) + " to " + std::to_string(Max) + ")");
    return V;
}

int32_t JsonInt32(const TReader& R, const Json& Object, const char* Name, int32_t Default,
                  int64_t Min = 0, int64_t Max = INT32_MAX) {
    return static_cast<int32_t>(JsonInt(R, Object, Name, Default, Min, Max));
}

double JsonDouble(const TReader& R, const Json& Object, const char* Name, double Default) {
    const Json* J = JsonField(Object, Name);
    if (!J) return Default;
    if (!J->is_number())
        R.Fail(std::string("\"") + Name + "\" is " + JsonKind(*J) + ", not a number");
    double V = J->get<double>();
    if (!std::isfinite(V)) R.Fail(std::string("\"") + Name + "\" is not a finite number");
    return V;
}

bool JsonBool(const TReader& R, const Json& Object, const char* Name, bool Default) {
    const Json* J = JsonField(Object, Name);
    if (!J) return Default;
    if (!J->is_boolean())
        R.Fail(std::string("\"") + Name + "\" is " + JsonKind(*J) + ", not true or false");
    return J->get<bool>();
}

std::string JsonString(const TReader& R, const Json& Object, const char* Name,
                       const std::string& Default = {}) {
    const Json* J = JsonField(Object, Name);
    if (!J) return Default;
    if (!J->is_string())
        R.Fail(std::string("\"") + Name + "\" is " + JsonKind(*J) + ", not a string");
    return J->get<std::string>();
}

const Json& JsonObject(const TReader& R, const Json& J, const std::string& What) {
    if (!J.is_object()) R.Fail(What + " is " + JsonKind(J) + ", not an object");
    return J;
}

const Json* JsonArray(const TReader& R, const Json& Object, const char* Name) {
    const Json* J = JsonField(Object, Name);
    if (J && !J->is_array())
        R.Fail(std::string("\"") + Name + "\" is " + JsonKind(*J) + ", not an array");
    return J;
}

std::string JsonText(const Json& V) {
    if (V.is_string()) return V.get<std::string>();
    if (V.is_boolean()) return V.get<bool>() ? "true" : "false";
    return V.dump();
}

void JsonClassMembers(const TReader& R, const Json& Members, const std::string& Prefix,
                      TTiledProperties& Out, int Depth) {
    if (Depth > kMaxGroupDepth) R.Fail("properties nested too deeply");
    for (auto It = Members.begin(); It != Members.end(); ++It) {
        TTiledProperty P;
        P.Name = Prefix + It.key();
        const Json& V = *It;
        if (V.is_object()) {
            P.Type = "class";
            Out.push_back(P);
            JsonClassMembers(R, V, P.Name + ".", Out, Depth + 1);
            continue;
        }
        P.Type = V.is_boolean()          ? "bool"
                 : V.is_number_integer() ? "int"
                 : V.is_number()         ? "float"
                                         : "string";
        P.Value = JsonText(V);
        Out.push_back(std::move(P));
    }
}

void JsonProperties(const TReader& R, const Json& Owner, TTiledProperties& Out) {
    const Json* List = JsonArray(R, Owner, "properties");
    if (!List) return;
    for (const Json& Item : *List) {
        JsonObject(R, Item, "a property");
        TTiledProperty P;
        P.Name = JsonString(R, Item, "name");
        P.Type = JsonString(R, Item, "type", "string");
        const Json* V = JsonField(Item, "value");
        if (P.Type == "class") {
            Out.push_back(P);
            if (V) {
                if (!V->is_object()) R.Fail("property " + Quoted(P.Name) + " is not an object");
                JsonClassMembers(R, *V, P.Name + ".", Out, 1);
            }
            continue;
        }
        if (V) P.Value = JsonText(*V);
        Out.push_back(std::move(P));
    }
}

std::vector<uint32_t> JsonCells(const TReader& R, const Json& Owner, const std::string& Encoding,
                                const std::string& Compression, std::size_t Count) {
    const Json* Data = JsonField(Owner, "data");
    if (!Data) R.Fail("no \"data\"");
    if (Data->is_string()) {
        if (Encoding != "base64") R.Fail("\"data\" is a string, but the encoding is not base64");
        return DecodeText(R, Data->get_ref<const std::string&>(), Encoding, Compression, Count);
    }
    if (!Data->is_array()) R.Fail("\"data\" is " + JsonKind(*Data) + ", not an array");
    if (Encoding == "base64") R.Fail("\"data\" is an array, but the encoding is base64");
    if (!Compression.empty()) R.Fail("an array of cells cannot be compressed");
    if (Data->size() != Count)
        R.Fail("\"data\" holds " + std::to_string(Data->size()) + " cells where the layer needs " +
               std::to_string(Count));
    std::vector<uint32_t> Cells(Count);
    std::size_t I = 0;
    for (const Json& V : *Data) {
        if (!V.is_number_unsigned() && !(V.is_number_integer() && V.get<int64_t>() >= 0))
            R.Fail("cell " + std::to_string(I) + " is " + V.dump() + ", not a tile ID");
        uint64_t U = V.get<uint64_t>();
        if (U > UINT32_MAX) R.Fail("cell " + std::to_string(I) + " is beyond 32 bits");
        Cells[I++] = static_cast<uint32_t>(U);
    }
    return Cells;
}

void JsonTileLayer(TReader& R, const Json& J, bool Infinite, const TInherited& In,
                   std::vector<TTiledLayer>& Out) {
    TTiledLayer L;
    L.Name = JsonString(R, J, "name");
    TWhere W(R, "layer " + Quoted(In.Prefix + L.Name));
    L.Width = JsonInt32(R, J, "width", 0);
    L.Height = JsonInt32(R, J, "height", 0);
    L.X = JsonInt32(R, J, "x", 0, INT32_MIN);
    L.Y = JsonInt32(R, J, "y", 0, INT32_MIN);
    L.Visible = JsonBool(R, J, "visible", true);
    L.Opacity = JsonDouble(R, J, "opacity", 1.0);
    L.OffsetX = JsonDouble(R, J, "offsetx", 0.0);
    L.OffsetY = JsonDouble(R, J, "offsety", 0.0);
    L.ParallaxX = JsonDouble(R, J, "parallaxx", 1.0);
    L.ParallaxY = JsonDouble(R, J, "parallaxy", 1.0);
    JsonProperties(R, J, L.Properties);
    std::string Encoding = JsonString(R, J, "encoding", "csv");
    std::string Compression = JsonString(R, J, "compression");
    if (Encoding != "csv" && Encoding != "base64") R.Fail("unknown encoding " + Quoted(Encoding));
    const Json* Chunks = JsonArray(R, J, "chunks");
    if (Infinite || Chunks) {
        std::vector<TChunkPlace> Places;
        if (Chunks) {
            for (const Json& C : *Chunks) {
                JsonObject(R, C, "a chunk");
                TChunkPlace P;
                P.X = JsonInt(R, C, "x", 0, INT32_MIN, INT32_MAX);
                P.Y = JsonInt(R, C, "y", 0, INT32_MIN, INT32_MAX);
                P.Width = JsonInt(R, C, "width", 0, 0, INT32_MAX);
                P.Height = JsonInt(R, C, "height", 0, 0, INT32_MAX);
                CheckLayerCells(R, P.Width, P.Height);
                Places.push_back(P);
            }
        }
        PlaceChunks(R, L, Places);
        for (std::size_t I = 0; I < Places.size(); ++I) {
            const TChunkPlace& P = Places[I];
            TWhere WC(R, "chunk at " + std::to_string(P.X) + ", " + std::to_string(P.Y));
            CopyChunk(L, P,
                      JsonCells(R, (*Chunks)[I], Encoding, Compression,
                                static_cast<std::size_t>(P.Width * P.Height)));
        }
    } else {
        CheckLayerCells(R, L.Width, L.Height);
        L.Cells = JsonCells(R, J, Encoding, Compression,
                            static_cast<std::size_t>(int64_t{L.Width} * L.Height));
    }
    ApplyInherited(L, In);
    Out.push_back(std::move(L));
}

void JsonLayers(TReader& R, const Json& Parent, bool Infinite, const TInherited& In,
                std::vector<TTiledLayer>& Out, int Depth) {
    if (Depth > kMaxGroupDepth)
        R.Fail("groups nested more than " + std::to_string(kMaxGroupDepth) + " deep");
    const Json* List = JsonArray(R, Parent, "layers");
    if (!List) return;
    for (const Json& J : *List) {
        JsonObject(R, J, "a layer");
        std::string Kind = JsonString(R, J, "type");
        if (Kind == "tilelayer") {
            JsonTileLayer(R, J, Infinite, In, Out);
        } else if (Kind == "group") {
            std::string Name = JsonString(R, J, "name");
            TWhere W(R, "group " + Quoted(In.Prefix + Name));
            TInherited G = In;
            G.Prefix += Name + "/";
            Inherit(G, JsonBool(R, J, "visible", true), JsonDouble(R, J, "opacity", 1.0),
                    JsonDouble(R, J, "offsetx", 0.0), JsonDouble(R, J, "offsety", 0.0),
                    JsonDouble(R, J, "parallaxx", 1.0), JsonDouble(R, J, "parallaxy", 1.0));
            JsonLayers(R, J, Infinite, G, Out, Depth + 1);
        } else if (Kind != "objectgroup" && Kind != "imagelayer") {
            R.Fail("unknown layer type " + Quoted(Kind));
        }
    }
}

Json ParseJson(const TReader& R, const std::string& Text) {
    try {
        return Json::parse(Text);
    } catch (const Json::exception& E) {
        std::string What = E.what();
        // "[json.exception.parse_error.101] parse error at line 1, ...": the
        // part after the tag.
        auto Close = What.find("] ");
        R.Fail("malformed JSON: " + (Close == std::string::npos ? What : What.substr(Close + 2)));
    }
}

// ---------------------------------------------------------------------------
// Tilesets, either format

void XmlTilesetBody(TReader& R, const pugi::xml_node& N, TTiledTileset& T);
void JsonTilesetBody(TReader& R, const Json& J, TTiledTileset& T);

// Reads an external tileset file (and any it names in turn), once per map.
TTiledTileset ExternalTileset(TReader& Naming, const std::string& Source) {
    std::string Path = Resolve(Naming.FileName, Source);
    auto Cached = Naming.Shared.Tilesets.find(Path);
    if (Cached != Naming.Shared.Tilesets.end()) return Cached->second;
    if (std::find(Naming.Chain.begin(), Naming.Chain.end(), Path) != Naming.Chain.end() ||
        Path == Naming.FileName)
        Naming.Fail("tileset " + Quoted(Source) + " refers to itself");
    if (static_cast<int>(Naming.Chain.size()) >= kMaxTilesetChain)
        Naming.Fail("tileset " + Quoted(Source) + " names tilesets more than " +
                    std::to_string(kMaxTilesetChain) + " deep");
    std::string Text;
    try {
        Text = ReadWholeFile(Path);
    } catch (const ETiledError& E) {
        Naming.Fail("tileset " + Quoted(Source) + ": " + E.what());
    }
    TReader R(Path, Naming.Shared);
    R.Chain = Naming.Chain;
    R.Chain.push_back(Naming.FileName);
    TTiledTileset T;
    // A fault in the tileset's file is reported as the naming file's, the
    // tileset's file named after it.
    try {
        if (LooksLikeJson(Text)) {
            Json J = ParseJson(R, Text);
            JsonObject(R, J, "the tileset");
            if (JsonField(J, "source")) {
                T = ExternalTileset(R, JsonString(R, J, "source"));
            } else {
                JsonTilesetBody(R, J, T);
                T.Source = Path;
            }
        } else {
            pugi::xml_document Doc;
            pugi::xml_parse_result Result = Doc.load_buffer(Text.data(), Text.size());
            if (!Result) R.Fail(ParseError(Result));
            pugi::xml_node N = Doc.child("tileset");
            if (!N) R.Fail("not a tileset: no <tileset> element");
            if (N.attribute("source")) {
                T = ExternalTileset(R, N.attribute("source").value());
            } else {
                XmlTilesetBody(R, N, T);
                T.Source = Path;
            }
        }
    } catch (const ETiledError& E) {
        throw ETiledError(Naming.FileName + ": " + Naming.Where + E.what());
    }
    Naming.Shared.Tilesets[Path] = T;
    return T;
}

void CheckTileset(const TReader& R, const TTiledTileset& T) {
    if (T.TileWidth < 0 || T.TileHeight < 0 || T.Spacing < 0 || T.Margin < 0 || T.Columns < 0 ||
        T.TileCount < 0)
        R.Fail("negative tileset sizes");
}

void XmlTilesetBody(TReader& R, const pugi::xml_node& N, TTiledTileset& T) {
    T.Name = N.attribute("name").value();
    TWhere W(R, "tileset " + Quoted(T.Name));
    T.TileWidth = XmlInt32(R, N, "tilewidth", 0);
    T.TileHeight = XmlInt32(R, N, "tileheight", 0);
    T.Spacing = XmlInt32(R, N, "spacing", 0);
    T.Margin = XmlInt32(R, N, "margin", 0);
    T.Columns = XmlInt32(R, N, "columns", 0);
    T.TileCount = XmlInt32(R, N, "tilecount", 0);
    if (pugi::xml_node Image = N.child("image")) {
        if (Image.attribute("source"))
            T.Image = Resolve(R.FileName, Image.attribute("source").value());
        T.ImageWidth = XmlInt32(R, Image, "width", 0);
        T.ImageHeight = XmlInt32(R, Image, "height", 0);
    }
    XmlProperties(R, N, "", T.Properties);
    for (pugi::xml_node Tile : N.children("tile")) {
        pugi::xml_node Anim = Tile.child("animation");
        if (!Anim) continue;
        TTiledAnimation A;
        A.TileId = static_cast<uint32_t>(XmlInt(R, Tile, "id", 0, 0, UINT32_MAX));
        for (pugi::xml_node F : Anim.children("frame"))
            A.Frames.push_back({static_cast<uint32_t>(XmlInt(R, F, "tileid", 0, 0, UINT32_MAX)),
                                static_cast<uint32_t>(XmlInt(R, F, "duration", 0, 0, UINT32_MAX))});
        T.Animations.push_back(std::move(A));
    }
}

void JsonTilesetBody(TReader& R, const Json& J, TTiledTileset& T) {
    T.Name = JsonString(R, J, "name");
    TWhere W(R, "tileset " + Quoted(T.Name));
    T.TileWidth = JsonInt32(R, J, "tilewidth", 0);
    T.TileHeight = JsonInt32(R, J, "tileheight", 0);
    T.Spacing = JsonInt32(R, J, "spacing", 0);
    T.Margin = JsonInt32(R, J, "margin", 0);
    T.Columns = JsonInt32(R, J, "columns", 0);
    T.TileCount = JsonInt32(R, J, "tilecount", 0);
    if (JsonField(J, "image")) T.Image = Resolve(R.FileName, JsonString(R, J, "image"));
    T.ImageWidth = JsonInt32(R, J, "imagewidth", 0);
    T.ImageHeight = JsonInt32(R, J, "imageheight", 0);
    JsonProperties(R, J, T.Properties);
    if (const Json* Tiles = JsonArray(R, J, "tiles")) {
        for (const Json& Tile : *Tiles) {
            JsonObject(R, Tile, "a tile");
            const Json* Frames = JsonArray(R, Tile, "animation");
            if (!Frames) continue;
            TTiledAnimation A;
            A.TileId = static_cast<uint32_t>(JsonInt(R, Tile, "id", 0, 0, UINT32_MAX));
            for (const Json& F : *Frames) {
                JsonObject(R, F, "an animation frame");
                A.Frames.push_back(
                    {static_cast<uint32_t>(JsonInt(R, F, "tileid", 0, 0, UINT32_MAX)),
                     static_cast<uint32_t>(JsonInt(R, F, "duration", 0, 0, UINT32_MAX))});
            }
            T.Animations.push_back(std::move(A));
        }
    }
}

void SortTilesets(const TReader& R, std::vector<TTiledTileset>& Tilesets) {
    std::stable_sort(Tilesets.begin(), Tilesets.end(),
                     [](const auto& A, const auto& B) { return A.FirstGid < B.FirstGid; });
    for (std::size_t I = 1; I < Tilesets.size(); ++I)
        if (Tilesets[I].FirstGid == Tilesets[I - 1].FirstGid)
            R.Fail("two tilesets start at global ID " + std::to_string(Tilesets[I].FirstGid));
}

// ---------------------------------------------------------------------------
// Maps

TTiledMap ReadTmx(TReader& R, const std::string& Text) {
    pugi::xml_document Doc;
    pugi::xml_parse_result Result = Doc.load_buffer(Text.data(), Text.size());
    if (!Result) R.Fail(ParseError(Result));
    pugi::xml_node N = Doc.child("map");
    if (!N) R.Fail(Doc.child("tileset") ? "a tileset, not a map" : "not a map: no <map> element");
    TTiledMap M;
    if (N.attribute("orientation")) M.Orientation = N.attribute("orientation").value();
    if (N.attribute("renderorder")) M.RenderOrder = N.attribute("renderorder").value();
    M.Width = XmlInt32(R, N, "width", 0);
    M.Height = XmlInt32(R, N, "height", 0);
    M.TileWidth = XmlInt32(R, N, "tilewidth", 0);
    M.TileHeight = XmlInt32(R, N, "tileheight", 0);
    M.Infinite = XmlBool(R, N, "infinite", false);
    M.BackgroundColor = N.attribute("backgroundcolor").value();
    XmlProperties(R, N, "", M.Properties);
    for (pugi::xml_node T : N.children("tileset")) {
        uint32_t FirstGid =
            static_cast<uint32_t>(XmlInt(R, T, "firstgid", 1, 1, TiledGid(UINT32_MAX)));
        TTiledTileset Set;
        if (T.attribute("source"))
            Set = ExternalTileset(R, T.attribute("source").value());
        else
            XmlTilesetBody(R, T, Set);
        CheckTileset(R, Set);
        Set.FirstGid = FirstGid;
        M.Tilesets.push_back(std::move(Set));
    }
    SortTilesets(R, M.Tilesets);
    XmlLayers(R, N, M.Infinite, TInherited{}, M.Layers, 0);
    return M;
}

TTiledMap ReadTmj(TReader& R, const std::string& Text) {
    Json J = ParseJson(R, Text);
    JsonObject(R, J, "the file");
    std::string Type = JsonString(R, J, "type", "map");
    if (Type != "map") R.Fail("a " + Type + ", not a map");
    TTiledMap M;
    M.Orientation = JsonString(R, J, "orientation", M.Orientation);
    M.RenderOrder = JsonString(R, J, "renderorder", M.RenderOrder);
    M.Width = JsonInt32(R, J, "width", 0);
    M.Height = JsonInt32(R, J, "height", 0);
    M.TileWidth = JsonInt32(R, J, "tilewidth", 0);
    M.TileHeight = JsonInt32(R, J, "tileheight", 0);
    M.Infinite = JsonBool(R, J, "infinite", false);
    M.BackgroundColor = JsonString(R, J, "backgroundcolor");
    JsonProperties(R, J, M.Properties);
    if (const Json* Sets = JsonArray(R, J, "tilesets")) {
        for (const Json& T : *Sets) {
            JsonObject(R, T, "a tileset");
            uint32_t FirstGid =
                static_cast<uint32_t>(JsonInt(R, T, "firstgid", 1, 1, TiledGid(UINT32_MAX)));
            TTiledTileset Set;
            if (JsonField(T, "source"))
                Set = ExternalTileset(R, JsonString(R, T, "source"));
            else
                JsonTilesetBody(R, T, Set);
            CheckTileset(R, Set);
            Set.FirstGid = FirstGid;
            M.Tilesets.push_back(std::move(Set));
        }
    }
    SortTilesets(R, M.Tilesets);
    JsonLayers(R, J, M.Infinite, TInherited{}, M.Layers, 0);
    return M;
}

} // namespace

TTiledMap LoadTiledMapFromMemory(const std::string& Text, const std::string& FileName) {
    TShared Shared;
    TReader R(FileName, Shared);
    try {
        TTiledMap M = LooksLikeJson(Text) ? ReadTmj(R, Text) : ReadTmx(R, Text);
        M.FileName = FileName;
        return M;
    } catch (const ETiledError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw ETiledError(FileName + ": out of memory");
    } catch (const std::exception& E) {
        throw ETiledError(FileName + ": " + E.what());
    }
}

TTiledMap LoadTiledMap(const std::string& FileName) {
    return LoadTiledMapFromMemory(ReadWholeFile(FileName), FileName);
}

} // namespace mapgame
