// Private to the platform: a whole file read into memory, with the system's
// reason when it cannot be.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mapgame {

// The most ReadFileBytes reads: 1 GiB.
constexpr int64_t kMaxFileBytes = int64_t{1} << 30;

// Reads the regular file at Path (UTF-8) into Bytes. False when it cannot be
// read, with Reason in words: the system's ("No such file or directory",
// "Is a directory" for a folder), what the name is instead of a file ("Is a
// device, not a file", "Is a pipe, not a file": refused at once, nothing
// read), or that it is larger than kMaxFileBytes or than memory holds;
// Bytes is then left empty.
bool ReadFileBytes(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Reason);

} // namespace mapgame
