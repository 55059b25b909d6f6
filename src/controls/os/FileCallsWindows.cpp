// The file calls on Windows, through the C runtime.
#include "FileCalls.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace mapgame::os {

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
    return _chsize_s(Handle, Size) == 0 ? 0 : -1;
}
int FileSync(int Handle) {
    return _commit(Handle);
}
int FileClose(int Handle) {
    return _close(Handle);
}
int ProcessId() {
    return _getpid();
}

} // namespace mapgame::os
