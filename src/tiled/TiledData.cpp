// The tile data decoders of the Tiled reader: base64, zlib/gzip, zstd, CSV.
#include "TiledData.h"
#include "TiledText.h"

#include <mapgame/tiled/Tiled.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

namespace mapgame::tiled {

namespace {

// The markers are 64 or above, so any table entry below 64 is a 6-bit value of the alphabet.
constexpr uint8_t kSkip = 64; // whitespace
constexpr uint8_t kPad = 65;  // '='
constexpr uint8_t kBad = 255;

// The table is built at compile time. Every byte outside the alphabet, the six whitespace
// characters and '=' maps to kBad.
constexpr std::array<uint8_t, 256> MakeBase64Table() {
    std::array<uint8_t, 256> T{};
    for (auto& V : T)
        V = kBad;
    const char* Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (uint8_t I = 0; I < 64; ++I)
        T[static_cast<uint8_t>(Alphabet[I])] = I;
    T[' '] = T['\t'] = T['\n'] = T['\r'] = T['\f'] = T['\v'] = kSkip;
    T['='] = kPad;
    return T;
}
constexpr std::array<uint8_t, 256> kBase64 = MakeBase64Table();

// Decoders raise TDataError without a file name; LayerCells turns it into an ETiledError naming
// the file and place.
[[noreturn]] void Bad(const std::string& What) {
    throw TDataError(What);
}

// The cells' bytes as stored: little-endian 32-bit values.
void FromLittleEndian(std::vector<uint32_t>& Cells) {
    // On a little-endian machine this does nothing. On a big-endian one, the stored bytes 01 00 00
    // 00 load as 0x01000000 and are swapped back to 1.
    if constexpr (std::endian::native == std::endian::big) {
        for (uint32_t& C : Cells)
            C = (C >> 24) | ((C >> 8) & 0xFF00u) | ((C << 8) & 0xFF0000u) | (C << 24);
    }
}

std::string Sizes(std::size_t Got, std::size_t Want) {
    return std::to_string(Got) + " bytes where the layer needs " + std::to_string(Want);
}

} // namespace

std::vector<uint8_t> DecodeBase64(std::string_view Text) {
    std::vector<uint8_t> Out(Base64Capacity(Text.size()));
    uint8_t* O = Out.data();
    const auto* P = reinterpret_cast<const uint8_t*>(Text.data());
    const auto* End = P + Text.size();
    uint32_t Acc = 0;
    int N = 0;
    int Pads = 0;
    while (P < End) {
        // Four characters at a time while there is no whitespace or padding.
        if (N == 0 && End - P >= 4) {
            uint8_t A = kBase64[P[0]], B = kBase64[P[1]], C = kBase64[P[2]], D = kBase64[P[3]];
            // The OR stays below 64 only if none of the four bytes is a marker. For example,
            // "TWFu" gives 19, 22, 5 and 46, which packs to 0x4D616E and yields the bytes 0x4D,
            // 0x61 and 0x6E.
            if ((A | B | C | D) < 64) {
                uint32_t V = (uint32_t{A} << 18) | (uint32_t{B} << 12) | (uint32_t{C} << 6) | D;
                O[0] = static_cast<uint8_t>(V >> 16);
                O[1] = static_cast<uint8_t>(V >> 8);
                O[2] = static_cast<uint8_t>(V);
                O += 3;
                P += 4;
                continue;
            }
        }
        // Whitespace maps to kSkip and falls through every branch below, so it is ignored
        // anywhere.
        uint8_t V = kBase64[*P++];
        if (V < 64) {
            // N is not reset by '=', so any value after padding fails here rather than starting a
            // new group.
            if (Pads) Bad("base64 data goes on after its padding");
            Acc = (Acc << 6) | V;
            if (++N == 4) {
                O[0] = static_cast<uint8_t>(Acc >> 16);
                O[1] = static_cast<uint8_t>(Acc >> 8);
                O[2] = static_cast<uint8_t>(Acc);
                O += 3;
                N = 0;
                Acc = 0;
            }
        } else if (V == kPad) {
            // '=' may follow only 2 or 3 values of a group, and at most 4 - N of them: two after
            // two values, one after three. Padding left out is also accepted.
            if (N < 2 || ++Pads > 4 - N) Bad("misplaced '=' in base64 data");
        } else if (V == kBad) {
            // P has already moved past the bad byte, hence P[-1]. Printable characters are quoted;
            // any other byte is given by its code.
            char C = static_cast<char>(P[-1]);
            bool Printable = C > ' ' && C < 127;
            Bad(Printable ? std::string("bad character '") + C + "' in base64 data"
                          : "bad character (code " + std::to_string(static_cast<uint8_t>(C)) +
                                ") in base64 data");
        }
    }
    // A single leftover value holds only 6 bits, too few for a byte.
    if (N == 1) Bad("base64 data ends in the middle of a byte");
    // Two leftover values hold 12 bits, whose top 8 are one byte. Three hold 18 bits, giving two
    // bytes, and the low bits are dropped.
    if (N == 2) *O++ = static_cast<uint8_t>(Acc >> 4);
    if (N == 3) {
        *O++ = static_cast<uint8_t>(Acc >> 10);
        *O++ = static_cast<uint8_t>(Acc >> 2);
    }
    // The buffer is cut back to what was written.
    Out.resize(static_cast<std::size_t>(O - Out.data()));
    return Out;
}

void Inflate(const uint8_t* In, std::size_t InSize, uint8_t* Out, std::size_t Size, bool Gzip) {
    const char* Kind = Gzip ? "gzip" : "zlib";
    // zlib counts input and output in uInt, so sizes above 32 bits are refused before the casts
    // below.
    if (InSize > UINT32_MAX || Size > UINT32_MAX) Bad(std::string(Kind) + " data too large");
    z_stream S{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of a zlib
    // one.
    if (inflateInit2(&S, Gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
        Bad(std::string("cannot start the ") + Kind + " decoder");
    // The guard calls inflateEnd on every exit, including each Bad throw.
    std::unique_ptr<z_stream, int (*)(z_stream*)> Guard(&S, inflateEnd);
    S.next_in = const_cast<Bytef*>(In);
    S.avail_in = static_cast<uInt>(InSize);
    S.next_out = Out;
    S.avail_out = static_cast<uInt>(Size);
    // Once the layer is full, one byte more is asked for: getting it means
    // the stream holds more than the layer.
    uint8_t Extra = 0;
    bool Full = false;
    for (;;) {
        // This runs once: after the layer fills, the output is pointed at the one spare byte.
        if (S.avail_out == 0 && !Full) {
            Full = true;
            S.next_out = &Extra;
            S.avail_out = 1;
        }
        // A stream that ends exactly as the layer fills returns Z_STREAM_END with avail_out 0 and
        // never reaches the spare byte.
        int R = inflate(&S, Z_NO_FLUSH);
        if (Full && S.avail_out == 0)
            Bad(std::string(Kind) + " data holds more than the layer's " + std::to_string(Size) +
                " bytes");
        if (R == Z_STREAM_END) break;
        if (R == Z_OK) continue; // progress was made
        // After a full layer, the bytes produced so far are all of Size; otherwise they are Size
        // minus what is still free.
        if (R == Z_BUF_ERROR)    // no progress possible: the input ran out
            Bad(std::string(Kind) +
                " data is truncated: " + Sizes(Size - (Full ? 0 : S.avail_out), Size));
        Bad(std::string("corrupt ") + Kind + " data" + (S.msg ? std::string(": ") + S.msg : ""));
    }
    // The stream ended cleanly but left some of the layer unfilled.
    if (!Full && S.avail_out != 0)
        Bad(std::string(Kind) +
            " data is shorter than the layer: " + Sizes(Size - S.avail_out, Size));
    // Bytes left over after the stream's end are refused.
    if (S.avail_in != 0) Bad(std::string("more data after the end of the ") + Kind + " stream");
}

void DecodeZstd(const uint8_t* In, std::size_t InSize, uint8_t* Out, std::size_t Size) {
    // A size stated in the frame header that differs from the layer's fails before any decoding.
    // An unstated size is left to the decoder's own result.
    unsigned long long Declared = ZSTD_getFrameContentSize(In, InSize);
    if (Declared == ZSTD_CONTENTSIZE_ERROR) Bad("corrupt zstd data: not a zstd frame");
    if (Declared != ZSTD_CONTENTSIZE_UNKNOWN && Declared != Size)
        Bad("zstd data holds " + std::to_string(Declared) + " bytes where the layer needs " +
            std::to_string(Size));
    // Exactly one frame, nothing after it.
    const std::size_t Frame = ZSTD_findFrameCompressedSize(In, InSize);
    if (ZSTD_isError(Frame)) {
        // A frame cut short reports srcSize_wrong here, which is named as truncation; any other
        // error is reported as corruption.
        if (ZSTD_getErrorCode(Frame) == ZSTD_error_srcSize_wrong) Bad("zstd data is truncated");
        Bad(std::string("corrupt zstd data: ") + ZSTD_getErrorName(Frame));
    }
    // The input must be exactly one frame, with nothing after it.
    if (Frame != InSize) Bad("more data after the end of the zstd frame");
    std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> D(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!D) Bad("cannot start the zstd decoder");
    // Decoded at once into the layer's own cells: the decoder keeps no
    // window of its own, so a frame stating a large window (zstd -19 writes
    // 8 MiB) costs no more memory than the layer and the decoder's tables.
    const std::size_t R = ZSTD_decompressDCtx(D.get(), Out, Size, In, InSize);
    if (ZSTD_isError(R)) {
        // With the output limited to the layer's size, too much data shows up as dstSize_tooSmall.
        if (ZSTD_getErrorCode(R) == ZSTD_error_dstSize_tooSmall)
            Bad("zstd data holds more than the layer's " + std::to_string(Size) + " bytes");
        Bad(std::string("corrupt zstd data: ") + ZSTD_getErrorName(R));
    }
    if (R != Size) Bad("zstd data is shorter than the layer: " + Sizes(R, Size));
}

void ParseCsv(std::string_view Text, std::vector<uint32_t>& Out, std::size_t Count) {
    // Each value takes a digit and, but the last, a comma: no more is
    // reserved than the text can hold.
    Out.clear();
    // For example, the text "1,2,3" has 5 bytes, so it reserves 3 cells even when the layer asks
    // for a million.
    Out.reserve(std::min(Count, Text.size() / 2 + 1));
    std::size_t N = 0;
    const char* P = Text.data();
    const char* End = P + Text.size();
    auto SkipSpace = [&] {
        while (P < End && (*P == ' ' || *P == '\n' || *P == '\r' || *P == '\t'))
            ++P;
    };
    SkipSpace();
    while (P < End) {
        // Each value must start with a digit. A comma here means two commas in a row, or a comma
        // at the start.
        if (*P < '0' || *P > '9') {
            if (*P == ',') Bad("empty value in CSV data");
            Bad(std::string("bad character '") + (*P > ' ' && *P < 127 ? *P : '?') +
                "' in CSV data");
        }
        uint64_t V = 0;
        while (P < End && *P >= '0' && *P <= '9') {
            V = V * 10 + static_cast<uint64_t>(*P++ - '0');
            // Checking after each digit keeps V at or below UINT32_MAX before the next multiply by
            // 10, so it fits in 64 bits. Leading zeros are accepted.
            if (V > UINT32_MAX) Bad("value in CSV data beyond 32 bits");
        }
        // Too many cells fail at the first extra value, before it is stored.
        if (N == Count)
            Bad("CSV data holds more than the layer's " + std::to_string(Count) + " cells");
        Out.push_back(static_cast<uint32_t>(V));
        ++N;
        SkipSpace();
        if (P < End) {
            if (*P != ',')
                Bad(std::string("bad character '") + (*P > ' ' && *P < 127 ? *P : '?') +
                    "' in CSV data");
            // Only space, tab, newline and carriage return may surround a comma. A comma at the
            // very end leaves P at End and is accepted.
            ++P;
            SkipSpace();
        }
    }
    if (N != Count)
        Bad("CSV data holds " + std::to_string(N) + " cells where the layer needs " +
            std::to_string(Count));
}

std::vector<uint32_t> DecodeLayerText(std::string_view Text, std::string_view Encoding,
                                      std::string_view Compression, std::size_t Count) {
    // Each cell is one 32-bit little-endian value, so a layer of Count cells needs four times as
    // many bytes.
    const std::size_t Bytes = Count * 4;
    if (Encoding == "csv") {
        if (!Compression.empty()) Bad("CSV data cannot be compressed");
        std::vector<uint32_t> Cells;
        ParseCsv(Text, Cells, Count);
        return Cells;
    }
    if (Encoding != "base64") Bad("unknown encoding " + Quoted(Encoding));
    if (Compression.empty()) {
        std::vector<uint8_t> Raw = DecodeBase64(Text);
        // Uncompressed data must give exactly the layer's bytes, no more and no fewer.
        if (Raw.size() != Bytes) Bad("base64 data holds " + Sizes(Raw.size(), Bytes));
        std::vector<uint32_t> Cells(Count);
        if (Bytes) std::memcpy(Cells.data(), Raw.data(), Bytes);
        FromLittleEndian(Cells);
        return Cells;
    }
    bool Zstd = Compression == "zstd";
    if (!Zstd && Compression != "zlib" && Compression != "gzip")
        Bad("unknown compression " + Quoted(Compression));
    std::vector<uint8_t> Packed = DecodeBase64(Text);
    // No stream of these kinds expands further than this (deflate about
    // 1032 to 1, zstd's run blocks about 2^15 to 1): a layer beyond it is
    // refused before its memory is reserved.
    const std::size_t MaxRatio = Zstd ? 32768 : 1040;
    // For example, 1,000,000 cells need 4,000,000 bytes, and zlib then needs at least 4,000,000 /
    // 1040 - 64 = 3782 packed bytes. The 64 leaves room for headers on tiny layers.
    if (Bytes / MaxRatio > Packed.size() + 64)
        Bad(std::string(Compression) + " data too short for the layer's " + std::to_string(Count) +
            " cells");
    std::vector<uint32_t> Cells(Count);
    // Both decoders write straight into the cells' own bytes, and the byte order is fixed
    // afterwards.
    auto* Out = reinterpret_cast<uint8_t*>(Cells.data());
    if (Zstd)
        DecodeZstd(Packed.data(), Packed.size(), Out, Bytes);
    else
        Inflate(Packed.data(), Packed.size(), Out, Bytes, Compression == "gzip");
    FromLittleEndian(Cells);
    return Cells;
}

} // namespace mapgame::tiled
