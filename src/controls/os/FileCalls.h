// Private to the controls and the component: the system's file calls that
// TFileStream and the map file stand on, one of the two system seams (the
// other is the window system's, src/platform/os). Exactly one file
// implements them in a build (FileCallsPosix.cpp or FileCallsWindows.cpp,
// chosen by the build). Adding a system: README.md here.
// Each returns what the system call returns: -1 with errno set on failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mapgame::os {

// Flags added to every open: binary mode where the system has text mode,
// close-on-exec where it has it.
int FileOpenFlags();
// open(2): Name as the system spells it, Flags from <fcntl.h>, Perm for a
// file that is made.
int FileOpen(const char* Name, int Flags, int Perm);
int64_t FileRead(int Handle, void* Buffer, std::size_t Count);
int64_t FileWrite(int Handle, const void* Buffer, std::size_t Count);
int64_t FileSeek(int Handle, int64_t Offset, int Whence);
int FileTruncate(int Handle, int64_t Size);
// Flushes the file's data to the disk (fsync).
int FileSync(int Handle);
int FileClose(int Handle);
// This process's ID, for names of temporary files.
int ProcessId();

} // namespace mapgame::os
