// Private to the platform: a whole file read into memory, with the system's
// reason when it cannot be.
#pragma once

#include <string>
#include <vector>

namespace mapgame {

// Reads the file at Path (UTF-8) into Bytes. False when it cannot be read,
// with Reason the system's words for why ("No such file or directory", "Is a
// directory" for a folder); Bytes is then left empty.
bool ReadFileBytes(const std::string& Path, std::vector<unsigned char>& Bytes, std::string& Reason);

} // namespace mapgame
