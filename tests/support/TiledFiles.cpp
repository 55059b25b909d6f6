// Writers of Tiled map text for the tests, seeds and benchmarks.
#include "TiledFiles.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <zlib.h>
#include <zstd.h>

namespace tiledfiles {

// The encoding's lowercase name as used in the compression attribute; "?" for a value outside the
// listed ones.
const char* Name(TEncoding E) {
    switch (E) {
    case TEncoding::Xml:
        return "xml";
    case TEncoding::Csv:
        return "csv";
    case TEncoding::Base64:
        return "base64";
    case TEncoding::Zlib:
        return "zlib";
    case TEncoding::Gzip:
        return "gzip";
    case TEncoding::Zstd:
        return "zstd";
    }
    return "?";
}

// Each cell as four bytes, least significant first, so 0x01020304 becomes 04 03 02 01, the layout
// of Tiled's binary layer data.
std::string CellBytes(const std::vector<uint32_t>& Cells) {
    std::string S;
    S.reserve(Cells.size() * 4);
    for (uint32_t C : Cells)
        for (int B = 0; B < 4; ++B)
            S.push_back(static_cast<char>((C >> (8 * B)) & 0xFF));
    return S;
}

// Standard base64 with = padding, three input bytes making four characters; the 4 bytes of one
// cell give 8 characters ending in ==.
std::string Base64(const std::string& Bytes) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string S;
    S.reserve((Bytes.size() + 2) / 3 * 4);
    std::size_t I = 0;
    auto U = [&](std::size_t K) { return static_cast<uint32_t>(static_cast<uint8_t>(Bytes[K])); };
    for (; I + 3 <= Bytes.size(); I += 3) {
        uint32_t V = (U(I) << 16) | (U(I + 1) << 8) | U(I + 2);
        S += A[V >> 18];
        S += A[(V >> 12) & 63];
        S += A[(V >> 6) & 63];
        S += A[V & 63];
    }
    // One or two leftover bytes are padded with zero bits and closed by == or = respectively.
    if (Bytes.size() - I == 1) {
        uint32_t V = U(I) << 16;
        S += A[V >> 18];
        S += A[(V >> 12) & 63];
        S += "==";
    } else if (Bytes.size() - I == 2) {
        uint32_t V = (U(I) << 16) | (U(I + 1) << 8);
        S += A[V >> 18];
        S += A[(V >> 12) & 63];
        S += A[(V >> 6) & 63];
        S += '=';
    }
    return S;
}

namespace {
// Compression level 6 and memory level 8. WindowBits picks the wrapper: MAX_WBITS gives a zlib
// stream and 16 + MAX_WBITS a gzip one.
std::string Deflate(const std::string& Bytes, int WindowBits) {
    z_stream Z{};
    if (deflateInit2(&Z, 6, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound plus slack lets a single Z_FINISH call finish the stream.
    std::string Out(deflateBound(&Z, static_cast<uLong>(Bytes.size())) + 32, '\0');
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Bytes.data()));
    Z.avail_in = static_cast<uInt>(Bytes.size());
    Z.next_out = reinterpret_cast<Bytef*>(Out.data());
    Z.avail_out = static_cast<uInt>(Out.size());
    int R = deflate(&Z, Z_FINISH);
    Out.resize(Z.total_out);
    // deflateEnd runs before the result is checked, so a failure throws without leaking the
    // stream.
    deflateEnd(&Z);
    if (R != Z_STREAM_END) throw std::runtime_error("deflate");
    return Out;
}
} // namespace

std::string Zlib(const std::string& Bytes) {
    return Deflate(Bytes, MAX_WBITS);
}
std::string Gzip(const std::string& Bytes) {
    return Deflate(Bytes, 16 + MAX_WBITS);
}
std::string Zstd(const std::string& Bytes) {
    std::string Out(ZSTD_compressBound(Bytes.size()), '\0');
    std::size_t N = ZSTD_compress(Out.data(), Out.size(), Bytes.data(), Bytes.size(), 3);
    if (ZSTD_isError(N)) throw std::runtime_error("ZSTD_compress");
    Out.resize(N);
    return Out;
}

std::string ZstdStream(const std::string& Bytes) {
    // The context is freed by ZSTD_freeCCtx when C leaves scope, also when a throw follows.
    std::unique_ptr<ZSTD_CCtx, std::size_t (*)(ZSTD_CCtx*)> C(ZSTD_createCCtx(), ZSTD_freeCCtx);
    if (!C) throw std::runtime_error("ZSTD_createCCtx");
    // Level 19 and a window log of 23; with the content-size flag off, the frame header carries no
    // size.
    ZSTD_CCtx_setParameter(C.get(), ZSTD_c_compressionLevel, 19);
    ZSTD_CCtx_setParameter(C.get(), ZSTD_c_windowLog, 23);
    ZSTD_CCtx_setParameter(C.get(), ZSTD_c_contentSizeFlag, 0);
    std::string Out(ZSTD_compressBound(Bytes.size()) + 64, '\0');
    ZSTD_outBuffer O{Out.data(), Out.size(), 0};
    // The input first, then its end: the size is never known in advance,
    // as from a pipe.
    ZSTD_inBuffer I{Bytes.data(), Bytes.size(), 0};
    while (I.pos < I.size)
        if (ZSTD_isError(ZSTD_compressStream2(C.get(), &O, &I, ZSTD_e_continue)))
            throw std::runtime_error("ZSTD_compressStream2");
    ZSTD_inBuffer None{nullptr, 0, 0};
    for (;;) {
        // ZSTD_e_end flushes and closes the frame; the return is what is still left to flush, and
        // 0 means the frame is complete.
        std::size_t Left = ZSTD_compressStream2(C.get(), &O, &None, ZSTD_e_end);
        if (ZSTD_isError(Left)) throw std::runtime_error("ZSTD_compressStream2");
        if (Left == 0) break;
    }
    Out.resize(O.pos);
    return Out;
}

namespace {
// Cells as little-endian bytes, compressed as E asks and then base64. Any other value, Base64
// included, gives the bytes uncompressed.
std::string Packed(const std::vector<uint32_t>& Cells, TEncoding E) {
    std::string Raw = CellBytes(Cells);
    switch (E) {
    case TEncoding::Zlib:
        return Base64(Zlib(Raw));
    case TEncoding::Gzip:
        return Base64(Gzip(Raw));
    case TEncoding::Zstd:
        return Base64(Zstd(Raw));
    default:
        return Base64(Raw);
    }
}

// Starts and ends with a newline and breaks after each 16th value. 17 cells give a newline, 16
// values each with a comma, a newline, the 17th value and a final newline; no cells give two
// newlines.
std::string CsvText(const std::vector<uint32_t>& Cells) {
    std::string S = "\n";
    for (std::size_t I = 0; I < Cells.size(); ++I) {
        S += std::to_string(Cells[I]);
        if (I + 1 < Cells.size()) S += ",";
        if (I % 16 == 15) S += "\n";
    }
    return S + "\n";
}

std::string TmxBody(const std::vector<uint32_t>& Cells, TEncoding E) {
    if (E == TEncoding::Xml) {
        std::string S;
        for (uint32_t C : Cells)
            S += C ? "<tile gid=\"" + std::to_string(C) + "\"/>" : "<tile/>";
        return S;
    }
    if (E == TEncoding::Csv) return CsvText(Cells);
    return "\n   " + Packed(Cells, E) + "\n  ";
}
} // namespace

std::string TmxDataOpen(TEncoding E) {
    switch (E) {
    case TEncoding::Xml:
        return "<data>";
    case TEncoding::Csv:
        return "<data encoding=\"csv\">";
    case TEncoding::Base64:
        return "<data encoding=\"base64\">";
    default:
        // Zlib, Gzip and Zstd name their compression here; any value outside those also lands here
        // and gets Name's text.
        return std::string("<data encoding=\"base64\" compression=\"") + Name(E) + "\">";
    }
}

std::string TmxData(const std::vector<uint32_t>& Cells, TEncoding E) {
    return TmxDataOpen(E) + TmxBody(Cells, E) + "</data>";
}

// Chunk text as used by infinite maps: position and size as attributes, and cells encoded as
// inside a data element but with no data tag.
std::string TmxChunk(int X, int Y, int W, int H, const std::vector<uint32_t>& Cells, TEncoding E) {
    return "<chunk x=\"" + std::to_string(X) + "\" y=\"" + std::to_string(Y) + "\" width=\"" +
           std::to_string(W) + "\" height=\"" + std::to_string(H) + "\">" + TmxBody(Cells, E) +
           "</chunk>";
}

std::string TmxLayer(const std::string& Name, int W, int H, const std::vector<uint32_t>& Cells,
                     TEncoding E, const std::string& Extra) {
    // Extra is pasted raw into the tag after a space, so it must be attribute text or empty.
    return " <layer name=\"" + Name + "\" width=\"" + std::to_string(W) + "\" height=\"" +
           std::to_string(H) + "\" " + Extra + ">\n  " + TmxData(Cells, E) + "\n </layer>\n";
}

std::string TmxMap(int W, int H, const std::string& Body, const std::string& Extra) {
    // A fixed orthogonal header with 16 x 16 tiles; Body is layer text that has already been
    // built.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" +
           std::to_string(W) + "\" height=\"" + std::to_string(H) +
           "\" tilewidth=\"16\" tileheight=\"16\" " + Extra + ">\n" + Body + "</map>\n";
}

std::string TmjData(const std::vector<uint32_t>& Cells, TEncoding E) {
    // JSON data has no XML form, so Xml is written as a CSV number array, just as Csv is.
    if (E == TEncoding::Csv || E == TEncoding::Xml) {
        std::string S = "\"encoding\":\"csv\",\"data\":[";
        for (std::size_t I = 0; I < Cells.size(); ++I)
            S += (I ? "," : "") + std::to_string(Cells[I]);
        return S + "]";
    }
    std::string S = "\"encoding\":\"base64\",";
    if (E != TEncoding::Base64) S += std::string("\"compression\":\"") + Name(E) + "\",";
    return S + "\"data\":\"" + Packed(Cells, E) + "\"";
}

std::string TmjLayer(const std::string& Name, int W, int H, const std::vector<uint32_t>& Cells,
                     TEncoding E, const std::string& Extra) {
    // Extra must be JSON members without a trailing comma; the comma is added only when Extra is
    // non-empty.
    return "{\"type\":\"tilelayer\",\"name\":\"" + Name + "\",\"width\":" + std::to_string(W) +
           ",\"height\":" + std::to_string(H) + ",\"x\":0,\"y\":0,\"opacity\":1,\"visible\":true," +
           (Extra.empty() ? "" : Extra + ",") + TmjData(Cells, E) + "}";
}

std::string TmjMap(int W, int H, const std::string& Layers, const std::string& Extra) {
    // Layers is comma-separated layer objects, placed inside the layers array as given.
    return "{\"type\":\"map\",\"version\":\"1.10\",\"tiledversion\":\"1.10.2\","
           "\"orientation\":\"orthogonal\",\"renderorder\":\"right-down\",\"width\":" +
           std::to_string(W) + ",\"height\":" + std::to_string(H) +
           ",\"tilewidth\":16,\"tileheight\":16,\"infinite\":false," +
           (Extra.empty() ? "" : Extra + ",") + "\"layers\":[" + Layers + "]}\n";
}

// A repeatable cell mix. Each N with N % 5 == 4 gives an empty cell. Every other N gives gid N +
// 1, with the low four bits of N in the top four bits, where Tiled keeps its flip flags. With Salt
// 0, cells 0, 1 and 4 give 1, 0x10000002 and 0.
std::vector<uint32_t> Sample(int Count, uint32_t Salt) {
    std::vector<uint32_t> Cells(static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I) {
        uint32_t N = static_cast<uint32_t>(I) + Salt;
        Cells[static_cast<std::size_t>(I)] =
            (N % 5 == 4) ? 0 : ((N + 1) & 0x0FFFFFFF) | ((N & 15u) << 28);
    }
    return Cells;
}

void WriteFile(const std::string& Path, const std::string& Text) {
    std::filesystem::path P(Path);
    if (P.has_parent_path()) std::filesystem::create_directories(P.parent_path());
    // Binary and truncating, so the text is written byte for byte with no newline conversion.
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
    // The stream's state after the write decides the error; the file is closed when Out goes out
    // of scope.
    if (!Out) throw std::runtime_error("cannot write " + Path);
}

} // namespace tiledfiles
