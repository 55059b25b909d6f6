// TStream's buffer helpers and TFileStream, on the system's file calls
// (os/FileCalls.h).
#include <mapgame/controls/Classes.h>

#include <mapgame/controls/SysUtils.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "os/FileCalls.h"

namespace mapgame {

namespace {

// The most one system call moves (within every platform's count type).
constexpr int64_t kMaxChunk = int64_t{1} << 30;

} // namespace

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    // A short read, whether end of file or an error (-1), throws; a Count of zero or less reads
    // nothing and never throws.
    if (Count > 0 && Read(Buffer, Count) != Count) throw EReadError();
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    if (Count > 0 && Write(Buffer, Count) != Count) throw EWriteError();
}

int64_t TStream::GetSize() {
    // The size is the offset of the end; the old position is sought again so that the caller sees
    // no move.
    int64_t Position = Seek(0, soCurrent);
    int64_t Size = Seek(0, soEnd);
    Seek(Position, soBeginning);
    return Size;
}

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FFileName(FileName) {
    // fmCreate counts only when all its bits are set, so a mode with some of them opens an
    // existing file.
    const bool Create = (Mode & fmCreate) == fmCreate;
    const bool Exclusive = Create && (Mode & fmExclusive) != 0;
    const char* What = Create ? "Cannot create file \"%s\". %s" : "Cannot open file \"%s\". %s";
    // The low two bits choose access; any value but write or read-write opens for reading through
    // FileOpenForReading, which refuses anything that is not a regular file.
    const uint16_t Access = Mode & 3;
    if (!Create && Access != fmOpenWrite && Access != fmOpenReadWrite) {
        std::string Reason;
        FHandle = os::FileOpenForReading(std::filesystem::path(FileName), Reason);
        if (FHandle < 0) throw EFOpenError(Format(What, FileName.c_str(), Reason.c_str()));
        return;
    }
    if (Exclusive) {
        // Fails with EEXIST when anything has the name; the lock is taken without waiting, and
        // errno is saved across the close so that the message gives the lock's reason.
        FHandle = os::FileCreateNew(FileName.c_str(), 0666);
        if (FHandle >= 0 && os::FileLock(FHandle) != 0) {
            const int Error = errno;
            os::FileClose(FHandle);
            FHandle = -1;
            errno = Error;
        }
        if (FHandle < 0) throw EFOpenError(Format(What, FileName.c_str(), std::strerror(errno)));
        return;
    }
    int Flags = os::FileOpenFlags();
    if (Create) {
        // Creating truncates an existing file to empty and opens it read-write.
        Flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else if (Access == fmOpenWrite) {
        Flags |= O_WRONLY;
    } else {
        Flags |= O_RDWR;
    }
    // The open is tried again while a signal interrupts it (EINTR).
    do {
        FHandle = os::FileOpen(FileName.c_str(), Flags, 0666);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0) throw EFOpenError(Format(What, FileName.c_str(), std::strerror(errno)));
    // A folder opens for reading on some systems; it is not a file.
    struct stat St {};
    // Only a folder is refused here; any other kind of file opened for writing is kept.
    if (fstat(FHandle, &St) == 0 && S_ISDIR(St.st_mode)) {
        os::FileClose(FHandle);
        FHandle = -1;
        throw EFOpenError(Format(What, FileName.c_str(), std::strerror(EISDIR)));
    }
}

TFileStream::~TFileStream() {
    // A negative handle means no file is held, as after a failed open.
    if (FHandle >= 0) os::FileClose(FHandle);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
    int64_t Done = 0;
    auto* P = static_cast<char*>(Buffer);
    while (Done < Count) {
        // Each call moves at most kMaxChunk bytes: a Count of 3 GiB takes at least three calls.
        int64_t N = os::FileRead(FHandle, P + Done,
                                 static_cast<std::size_t>(std::min(Count - Done, kMaxChunk)));
        // An interrupted read is tried again without counting it.
        if (N < 0 && errno == EINTR) continue;
        // An error after some bytes gives back those bytes as a short read; -1 only when nothing
        // was read.
        if (N < 0) return Done ? Done : -1;
        // Zero means end of file: the loop stops and returns fewer than Count.
        if (N == 0) break;
        Done += N;
    }
    return Done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
    int64_t Done = 0;
    const auto* P = static_cast<const char*>(Buffer);
    while (Done < Count) {
        int64_t N = os::FileWrite(FHandle, P + Done,
                                  static_cast<std::size_t>(std::min(Count - Done, kMaxChunk)));
        if (N < 0 && errno == EINTR) continue;
        // As with Read, a failure after partial progress reports the bytes written, and -1 only
        // when none were.
        if (N < 0) return Done ? Done : -1;
        // A call that writes nothing ends the loop, so that it cannot spin.
        if (N == 0) break;
        Done += N;
    }
    return Done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    // Any origin other than soBeginning or soCurrent seeks from the end.
    int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    int64_t P = os::FileSeek(FHandle, Offset, Whence);
    if (P < 0)
        throw EStreamError(
            Format("Cannot seek in file \"%s\". %s", FFileName.c_str(), std::strerror(errno)));
    return P;
}

void TFileStream::SetSize(int64_t Size) {
    if (os::FileTruncate(FHandle, Size) != 0)
        throw EStreamError(Format("Cannot change the size of file \"%s\". %s", FFileName.c_str(),
                                  std::strerror(errno)));
    // A position past the new size is moved to the new end: at 100, SetSize(40) leaves it at 40.
    if (GetPosition() > Size) Seek(Size, soBeginning);
}

void TFileStream::Flush() {
    // Forces the written data to the disk; a failure throws EWriteError naming the file.
    if (os::FileSync(FHandle) != 0)
        throw EWriteError(
            Format("Cannot write file \"%s\". %s", FFileName.c_str(), std::strerror(errno)));
}

} // namespace mapgame
