// The file calls on POSIX systems (Linux, the browser's file system).
#include "FileCalls.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace mapgame::os {

// The extra flag callers add to their open flags; it closes the handle in any program this process
// starts by exec.
int FileOpenFlags() {
    return O_CLOEXEC;
}
int FileOpen(const char* Name, int Flags, int Perm) {
    return ::open(Name, Flags, Perm);
}
int64_t FileRead(int Handle, void* Buffer, std::size_t Count) {
    return ::read(Handle, Buffer, Count);
}
int64_t FileWrite(int Handle, const void* Buffer, std::size_t Count) {
    return ::write(Handle, Buffer, Count);
}
// Returns the new offset, or -1 with errno set.
int64_t FileSeek(int Handle, int64_t Offset, int Whence) {
    return ::lseek(Handle, static_cast<off_t>(Offset), Whence);
}
int FileTruncate(int Handle, int64_t Size) {
    return ::ftruncate(Handle, static_cast<off_t>(Size));
}
int FileSync(int Handle) {
    return ::fsync(Handle);
}
int FileClose(int Handle) {
    return ::close(Handle);
}
int ProcessId() {
    return static_cast<int>(::getpid());
}

namespace {

// Repeats the open while a signal interrupts it (EINTR). Any other failure returns -1, with errno
// left for the caller to read.
int OpenRetrying(const char* Name, int Flags, int Perm) {
    int Handle;
    do {
        Handle = ::open(Name, Flags, Perm);
    } while (Handle < 0 && errno == EINTR);
    return Handle;
}

} // namespace

// Returns a read-only handle to a regular file, or -1 with Reason set to the system's message or
// to one of the refusals below. A refused handle is closed before returning.
int FileOpenForReading(const std::filesystem::path& Name, std::string& Reason) {
    // Non-blocking for the open only: a pipe opens at once then, and is
    // refused below like any other non-file.
    const int Handle = OpenRetrying(Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (Handle < 0) {
        Reason = std::strerror(errno);
        return -1;
    }
    // Checks the open handle rather than the name, so the tests apply to the very file opened even
    // if the name changes meanwhile.
    struct stat St {};
    const char* Refusal = nullptr;
    if (::fstat(Handle, &St) != 0)
        Refusal = std::strerror(errno);
    else if (S_ISDIR(St.st_mode))
        Refusal = std::strerror(EISDIR);
    else if (S_ISCHR(St.st_mode) || S_ISBLK(St.st_mode))
        Refusal = "Is a device, not a file";
    else if (S_ISFIFO(St.st_mode))
        Refusal = "Is a pipe, not a file";
    else if (S_ISSOCK(St.st_mode))
        Refusal = "Is a socket, not a file";
    else if (!S_ISREG(St.st_mode))
        Refusal = "Is not a regular file";
    if (!Refusal) {
        const int Flags = ::fcntl(Handle, F_GETFL);
        // Clears O_NONBLOCK so later reads block as usual. If F_GETFL fails, the handle is
        // returned still non-blocking.
        if (Flags >= 0) ::fcntl(Handle, F_SETFL, Flags & ~O_NONBLOCK);
        return Handle;
    }
    Reason = Refusal;
    ::close(Handle);
    return -1;
}

int FileCreateNew(const char* Name, int Perm) {
    // O_EXCL with O_NOFOLLOW fails on any existing name, link included, so success means this call
    // made the file; Perm applies only to that new file.
    return OpenRetrying(Name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Perm);
}

// Takes an exclusive lock without waiting: returns 0, or -1 at once if another handle holds it.
// Only interrupted calls are retried.
int FileLock(int Handle) {
    int Result;
    do {
        Result = ::flock(Handle, LOCK_EX | LOCK_NB);
    } while (Result != 0 && errno == EINTR);
    return Result;
}

bool RenamesOpenFiles() {
    return true;
}

// Unlinks Name only when it is a regular file owned by this user with one link, either non-empty
// or older than 60 s. It must also lock now, and the name must still lead to the same device and
// inode. Every other case returns false, including a failed open.
bool RemoveLeftoverFile(const std::filesystem::path& Name) {
    const int Handle =
        OpenRetrying(Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (Handle < 0) return false;
    bool Removed = false;
    struct stat St {
    }, Now{};
    // The age test passes for a file with mtime 1000 at time 1061, but not at 1060.
    if (::fstat(Handle, &St) == 0 && S_ISREG(St.st_mode) && St.st_uid == ::geteuid() &&
        St.st_nlink == 1 && (St.st_size > 0 || St.st_mtime + 60 < std::time(nullptr)) &&
        FileLock(Handle) == 0 && ::lstat(Name.c_str(), &Now) == 0 && Now.st_dev == St.st_dev &&
        Now.st_ino == St.st_ino)
        Removed = ::unlink(Name.c_str()) == 0;
    ::close(Handle);
    return Removed;
}

} // namespace mapgame::os
