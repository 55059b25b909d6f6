// The file calls on Windows, through the C runtime.
#include "FileCalls.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace mapgame::os {

// Binary mode, so the runtime translates no line ends in reads or writes.
int FileOpenFlags() {
    return _O_BINARY;
}
int FileOpen(const char* Name, int Flags, int Perm) {
    return _open(Name, Flags, Perm);
}
int64_t FileRead(int Handle, void* Buffer, std::size_t Count) {
    return _read(Handle, Buffer, static_cast<unsigned>(Count));
}
int64_t FileWrite(int Handle, const void* Buffer, std::size_t Count) {
    return _write(Handle, Buffer, static_cast<unsigned>(Count));
}
int64_t FileSeek(int Handle, int64_t Offset, int Whence) {
    return _lseeki64(Handle, Offset, Whence);
}
int FileTruncate(int Handle, int64_t Size) {
    // _chsize_s returns an error code, which is mapped to 0 or -1 to match the POSIX build.
    return _chsize_s(Handle, Size) == 0 ? 0 : -1;
}
int FileSync(int Handle) {
    // _commit writes the handle's buffered data to disk.
    return _commit(Handle);
}
int FileClose(int Handle) {
    return _close(Handle);
}
int ProcessId() {
    return _getpid();
}

// Returns a read-only binary handle that child processes do not inherit, or -1 with Reason set.
// The folder test uses the name before opening; the type tests use the handle after.
int FileOpenForReading(const std::filesystem::path& Name, std::string& Reason) {
    // A folder does not open here at all, for a reason of its own.
    std::error_code Ec;
    // If the test itself fails, Ec is set and false comes back, so the open below reports the
    // error.
    if (std::filesystem::is_directory(Name, Ec)) {
        Reason = std::strerror(EISDIR);
        return -1;
    }
    const int Handle = _wopen(Name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (Handle < 0) {
        Reason = std::strerror(errno);
        return -1;
    }
    struct _stat64 St {};
    const char* Refusal = nullptr;
    if (_fstat64(Handle, &St) != 0)
        Refusal = std::strerror(errno);
    else if ((St.st_mode & _S_IFMT) == _S_IFDIR)
        Refusal = std::strerror(EISDIR);
    else if ((St.st_mode & _S_IFMT) == _S_IFCHR)
        Refusal = "Is a device, not a file";
    else if ((St.st_mode & _S_IFMT) == _S_IFIFO)
        Refusal = "Is a pipe, not a file";
    else if ((St.st_mode & _S_IFMT) != _S_IFREG)
        Refusal = "Is not a regular file";
    // Nothing to undo here, as the open used no non-blocking flag.
    if (!Refusal) return Handle;
    Reason = Refusal;
    _close(Handle);
    return -1;
}

int FileCreateNew(const char* Name, int Perm) {
    // CREATE_NEW: fails on any name that exists, a link included.
    return _open(Name, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, Perm);
}

// Locks nothing and always reports success.
int FileLock(int) {
    return 0;
}

bool RenamesOpenFiles() {
    return false;
}

// Removes Name only when it is a regular file, not a link, with one hard link, and either
// non-empty or last written at least a minute ago. Any error from these calls returns false.
bool RemoveLeftoverFile(const std::filesystem::path& Name) {
    namespace fs = std::filesystem;
    std::error_code Ec;
    // symlink_status judges a link by itself, not by its target.
    if (fs::symlink_status(Name, Ec).type() != fs::file_type::regular || Ec) return false;
    if (fs::hard_link_count(Name, Ec) != 1 || Ec) return false;
    const std::uintmax_t Size = fs::file_size(Name, Ec);
    if (Ec) return false;
    if (Size == 0) {
        const fs::file_time_type Written = fs::last_write_time(Name, Ec);
        // A file written 40 s ago is under a minute old, so it is kept.
        if (Ec || fs::file_time_type::clock::now() - Written < std::chrono::minutes(1))
            return false;
    }
    // A file some process holds open is not removed: the system refuses.
    return fs::remove(Name, Ec) && !Ec;
}

} // namespace mapgame::os
