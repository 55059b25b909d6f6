// The file calls on POSIX systems (Linux, the browser's file system).
#include "FileCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace mapgame::os {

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

} // namespace mapgame::os
