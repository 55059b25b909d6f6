#include "draw/FileBytes.h"

#include "os/Os.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace mapgame {

namespace {

std::filesystem::path PathFromUtf8(const std::string& Path) {
    return std::filesystem::path(std::u8string(Path.begin(), Path.end()));
}

struct TCloser {
    void operator()(std::FILE* F) const { std::fclose(F); }
};

} // namespace

bool ReadFileBytes(const std::string& Path, std::vector<unsigned char>& Bytes,
                   std::string& Reason) {
    Bytes.clear();
    if (Path.empty()) {
        Reason = std::strerror(ENOENT);
        return false;
    }
    const std::filesystem::path Name = PathFromUtf8(Path);
    std::error_code Error;
    // A folder opens for reading on some systems and reads as nothing.
    if (std::filesystem::is_directory(Name, Error)) {
        Reason = std::strerror(EISDIR);
        return false;
    }
    errno = 0;
    std::unique_ptr<std::FILE, TCloser> File(os::OpenForReading(Name));
    if (!File) {
        Reason = std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    unsigned char Buffer[1 << 16];
    for (;;) {
        const std::size_t Got = std::fread(Buffer, 1, sizeof Buffer, File.get());
        Bytes.insert(Bytes.end(), Buffer, Buffer + Got);
        if (Got < sizeof Buffer) break;
    }
    if (std::ferror(File.get())) {
        Reason = std::strerror(errno != 0 ? errno : EIO);
        Bytes.clear();
        return false;
    }
    return true;
}

} // namespace mapgame
