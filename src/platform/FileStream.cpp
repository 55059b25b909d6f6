// TStream's buffer helpers and TFileStream, on the system's file calls
// (POSIX, or the C runtime's on Windows).
#include <mapgame/Classes.h>

#include <mapgame/SysUtils.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace mapgame {

namespace {

#ifdef _WIN32
// On Windows files open in binary mode, so the runtime does not translate line ends. There is no
// close-on-exec flag.
constexpr int kBinary = _O_BINARY;
constexpr int kCloseOnExec = 0;
int SysOpen(const char* Name, int Flags, int Perm) {
    return _open(Name, Flags, Perm);
}
int64_t SysRead(int H, void* B, std::size_t N) {
    return _read(H, B, static_cast<unsigned>(N));
}
int64_t SysWrite(int H, const void* B, std::size_t N) {
    return _write(H, B, static_cast<unsigned>(N));
}
int64_t SysSeek(int H, int64_t Off, int Whence) {
    return _lseeki64(H, Off, Whence);
}
int SysTruncate(int H, int64_t Size) {
    // _chsize_s returns an error code, which is mapped to 0 or -1 to match ftruncate.
    return _chsize_s(H, Size) == 0 ? 0 : -1;
}
int SysSync(int H) {
    return _commit(H);
}
int SysClose(int H) {
    return _close(H);
}
#else
constexpr int kBinary = 0;
// Handles are closed in child programs started with exec.
constexpr int kCloseOnExec = O_CLOEXEC;
int SysOpen(const char* Name, int Flags, int Perm) {
    return ::open(Name, Flags, Perm);
}
int64_t SysRead(int H, void* B, std::size_t N) {
    return ::read(H, B, N);
}
int64_t SysWrite(int H, const void* B, std::size_t N) {
    return ::write(H, B, N);
}
int64_t SysSeek(int H, int64_t Off, int Whence) {
    return ::lseek(H, static_cast<off_t>(Off), Whence);
}
int SysTruncate(int H, int64_t Size) {
    return ::ftruncate(H, static_cast<off_t>(Size));
}
int SysSync(int H) {
    return ::fsync(H);
}
int SysClose(int H) {
    return ::close(H);
}
#endif

// The most one system call moves (within every platform's count type).
constexpr int64_t kMaxChunk = int64_t{1} << 30;

} // namespace

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    // A count of 0 or less does nothing. A short read, or -1, throws.
    if (Count > 0 && Read(Buffer, Count) != Count) throw EReadError();
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    if (Count > 0 && Write(Buffer, Count) != Count) throw EWriteError();
}

// The size is the offset of the end. The position is then restored.
int64_t TStream::GetSize() {
    int64_t Position = Seek(0, soCurrent);
    int64_t Size = Seek(0, soEnd);
    Seek(Position, soBeginning);
    return Size;
}

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FFileName(FileName) {
    // fmCreate is compared as a whole value before any access bits are looked at.
    bool Create = Mode == fmCreate;
    int Flags = kBinary | kCloseOnExec;
    if (Create) {
        Flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        // The low two bits choose the access mode. Any value other than write or read-write opens
        // read-only.
        switch (Mode & 3) {
        case fmOpenWrite:
            Flags |= O_WRONLY;
            break;
        case fmOpenReadWrite:
            Flags |= O_RDWR;
            break;
        default:
            Flags |= O_RDONLY;
            break;
        }
    }
    const char* What = Create ? "Cannot create file \"%s\". %s" : "Cannot open file \"%s\". %s";
    // An open interrupted by a signal is retried.
    do {
        FHandle = SysOpen(FileName.c_str(), Flags, 0666);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0) throw EFOpenError(Format(What, FileName.c_str(), std::strerror(errno)));
    // A folder opens for reading on some systems; it is not a file.
    struct stat St {};
    // A folder that opened is closed again and reported as EISDIR.
    if (fstat(FHandle, &St) == 0 && S_ISDIR(St.st_mode)) {
        SysClose(FHandle);
        FHandle = -1;
        throw EFOpenError(Format(What, FileName.c_str(), std::strerror(EISDIR)));
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) SysClose(FHandle);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
    int64_t Done = 0;
    auto* P = static_cast<char*>(Buffer);
    while (Done < Count) {
        int64_t N =
            SysRead(FHandle, P + Done, static_cast<std::size_t>(std::min(Count - Done, kMaxChunk)));
        if (N < 0 && errno == EINTR) continue;
        // After partial progress the bytes read so far are returned. An error before any progress
        // gives -1.
        if (N < 0) return Done ? Done : -1;
        // End of file: the short count returned is what makes ReadBuffer throw.
        if (N == 0) break;
        Done += N;
    }
    return Done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
    int64_t Done = 0;
    const auto* P = static_cast<const char*>(Buffer);
    while (Done < Count) {
        int64_t N = SysWrite(FHandle, P + Done,
                             static_cast<std::size_t>(std::min(Count - Done, kMaxChunk)));
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) return Done ? Done : -1;
        // A write that moves nothing ends the loop instead of retrying forever.
        if (N == 0) break;
        Done += N;
    }
    return Done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    int64_t P = SysSeek(FHandle, Offset, Whence);
    if (P < 0)
        throw EStreamError(
            Format("Cannot seek in file \"%s\". %s", FFileName.c_str(), std::strerror(errno)));
    return P;
}

void TFileStream::SetSize(int64_t Size) {
    if (SysTruncate(FHandle, Size) != 0)
        throw EStreamError(Format("Cannot change the size of file \"%s\". %s", FFileName.c_str(),
                                  std::strerror(errno)));
    // After a shrink, a position past the new end is moved back to it.
    if (GetPosition() > Size) Seek(Size, soBeginning);
}

void TFileStream::Flush() {
    // Flush asks the system to put the data on storage, not only to empty a buffer.
    if (SysSync(FHandle) != 0)
        throw EWriteError(
            Format("Cannot write file \"%s\". %s", FFileName.c_str(), std::strerror(errno)));
}

} // namespace mapgame
