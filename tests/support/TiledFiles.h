// Writers of Tiled map text for the tests, the fuzzers' seeds and the
// benchmarks: cells in each of Tiled's encodings, TMX and JSON pieces. The
// maps the project reads in its tests are all made here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiledfiles {

enum class TEncoding { Xml, Csv, Base64, Zlib, Gzip, Zstd };
inline const TEncoding AllEncodings[] = {TEncoding::Xml,  TEncoding::Csv,  TEncoding::Base64,
                                         TEncoding::Zlib, TEncoding::Gzip, TEncoding::Zstd};
const char* Name(TEncoding E);

// The cells as Tiled stores them: 32-bit little-endian values.
std::string CellBytes(const std::vector<uint32_t>& Cells);
std::string Base64(const std::string& Bytes);
std::string Zlib(const std::string& Bytes);
std::string Gzip(const std::string& Bytes);
std::string Zstd(const std::string& Bytes);
// A zstd frame as `zstd -19` writes it from standard input: level 19, an
// 8 MiB window stated in its header, no content size.
std::string ZstdStream(const std::string& Bytes);

// A TMX <data> element holding the cells (for a finite layer), or the
// attributes and body of one, for chunks: TmxDataOpen(E) + chunks + "</data>".
std::string TmxData(const std::vector<uint32_t>& Cells, TEncoding E);
std::string TmxDataOpen(TEncoding E);
std::string TmxChunk(int X, int Y, int W, int H, const std::vector<uint32_t>& Cells, TEncoding E);
std::string TmxLayer(const std::string& Name, int W, int H, const std::vector<uint32_t>& Cells,
                     TEncoding E, const std::string& Extra = {});
// A whole TMX map: header attributes, then the body as given.
std::string TmxMap(int W, int H, const std::string& Body, const std::string& Extra = {});

// JSON fields of a layer's data: "encoding", "compression" and "data" (the
// CSV encoding as an array of numbers). Xml is not a JSON encoding.
std::string TmjData(const std::vector<uint32_t>& Cells, TEncoding E);
std::string TmjLayer(const std::string& Name, int W, int H, const std::vector<uint32_t>& Cells,
                     TEncoding E, const std::string& Extra = {});
std::string TmjMap(int W, int H, const std::string& Layers, const std::string& Extra = {});

// Cells 1, 2, 3 ... with the flag bits of every cell number n set as n's
// low four bits say, so flips and the hexagonal bit all appear.
std::vector<uint32_t> Sample(int Count, uint32_t Salt = 0);

void WriteFile(const std::string& Path, const std::string& Text);

} // namespace tiledfiles
