// The tile data decoders of the Tiled reader: base64, zlib and gzip, zstd,
// CSV. Each fills exactly the cells a layer states, or raises TDataError
// saying what is wrong; none reads or writes beyond the buffers it is
// given, and none produces more output than the layer's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mapgame::tiled {

// A problem with tile data; the reader adds the file and the layer.
class TDataError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Decodes base64 text (whitespace anywhere ignored, padding optional).
std::vector<uint8_t> DecodeBase64(std::string_view Text);
// The most bytes base64 text of this length can hold.
inline std::size_t Base64Capacity(std::size_t Length) {
    return Length / 4 * 3 + 3;
}

// Inflates a zlib (or, with Gzip, a gzip) stream into exactly Size bytes at
// Out. Raises when the stream is corrupt, ends early, holds more than Size
// bytes or is followed by more data.
void Inflate(const uint8_t* In, std::size_t InSize, uint8_t* Out, std::size_t Size, bool Gzip);
// The same for a zstd frame; the decoder's window is bounded by Size.
void DecodeZstd(const uint8_t* In, std::size_t InSize, uint8_t* Out, std::size_t Size);

// Reads exactly Count unsigned 32-bit values from comma-separated text
// (whitespace ignored, one trailing comma allowed) into Out.
void ParseCsv(std::string_view Text, std::vector<uint32_t>& Out, std::size_t Count);

// Decodes a layer's data given as text in one of Tiled's encodings:
// Encoding "csv" or "base64" (Compression "", "zlib", "gzip", "zstd").
// Count is the number of cells, at most TiledMaxLayerCells. Memory is only
// reserved once the text could hold that many cells.
std::vector<uint32_t> DecodeLayerText(std::string_view Text, std::string_view Encoding,
                                      std::string_view Compression, std::size_t Count);

} // namespace mapgame::tiled
