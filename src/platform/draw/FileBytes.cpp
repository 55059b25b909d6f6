// A whole file read into memory, through the controls' file calls.
#include "draw/FileBytes.h"

#include "os/FileCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

namespace mapgame {

namespace {

// The path is built from UTF-8 code units, so the bytes of Path are read as UTF-8 rather than in
// the system's narrow encoding.
std::filesystem::path PathFromUtf8(const std::string& Path) {
    return std::filesystem::path(std::u8string(Path.begin(), Path.end()));
}

// Closes the handle when it leaves scope, on every return including the one after bad_alloc; a
// negative handle from a failed open is never closed.
class THandle {
public:
    explicit THandle(int Handle) : FHandle(Handle) {}
    ~THandle() {
        if (FHandle >= 0) os::FileClose(FHandle);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    int Get() const { return FHandle; }

private:
    int FHandle;
};

constexpr std::size_t kChunk = std::size_t{1} << 16;

} // namespace

bool ReadFileBytes(const std::string& Path, std::vector<unsigned char>& Bytes,
                   std::string& Reason) {
    Bytes.clear();
    if (Path.empty()) {
        Reason = std::strerror(ENOENT);
        return false;
    }
    const THandle File(os::FileOpenForReading(PathFromUtf8(Path), Reason));
    if (File.Get() < 0) return false;
    try {
        // A regular file: its size is known, but it may change while read.
        const int64_t Size = os::FileSeek(File.Get(), 0, SEEK_END);
        if (Size > kMaxFileBytes) {
            Reason = "The file is too large (more than 1 GiB)";
            return false;
        }
        // A negative Size is the end seek failing; the rewind must land at 0 before reading.
        if (Size < 0 || os::FileSeek(File.Get(), 0, SEEK_SET) != 0) {
            Reason = std::strerror(errno);
            return false;
        }
        // One chunk beyond the size keeps the last, empty read from regrowing: 100000 bytes
        // reserve 165536, and reads of 65536, 34464 and 0 fit in it.
        Bytes.reserve(static_cast<std::size_t>(Size) + kChunk);
        for (;;) {
            const std::size_t Done = Bytes.size();
            // Checked on every pass because the file may grow while read.
            if (static_cast<int64_t>(Done) > kMaxFileBytes) {
                Bytes.clear();
                Reason = "The file is too large (more than 1 GiB)";
                return false;
            }
            Bytes.resize(Done + kChunk);
            const int64_t Got = os::FileRead(File.Get(), Bytes.data() + Done, kChunk);
            // An interrupted read is retried after the unread chunk is trimmed off again.
            if (Got < 0 && errno == EINTR) {
                Bytes.resize(Done);
                continue;
            }
            if (Got < 0) {
                Reason = std::strerror(errno);
                Bytes.clear();
                return false;
            }
            // Drops the unfilled tail of the chunk; a read of 0 bytes is the end of the file.
            Bytes.resize(Done + static_cast<std::size_t>(Got));
            if (Got == 0) break;
        }
    } catch (const std::bad_alloc&) {
        // shrink_to_fit also releases the capacity, not just the contents.
        Bytes.clear();
        Bytes.shrink_to_fit();
        Reason = "Not enough memory to read the file";
        return false;
    }
    return true;
}

} // namespace mapgame
