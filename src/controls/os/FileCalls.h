// Private to the controls and the component: the system's file calls that
// TFileStream and the map file stand on, one of the two system seams (the
// other is the window system's, src/platform/os). Exactly one file
// implements them in a build (FileCallsPosix.cpp or FileCallsWindows.cpp,
// chosen by the build). Adding a system: README.md here.
// Each returns what the system call returns: -1 with errno set on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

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

// Opens Name to read, only when it is a regular file: a folder, a device, a
// pipe or a socket is refused without waiting on it (the open does not
// block, as it would on a pipe with no writer) and nothing is read from it.
// The handle (FileOpenFlags added), or -1 with Reason in words: the
// system's ("No such file or directory", "Is a directory" for a folder) or
// what the name is instead ("Is a device, not a file", "Is a pipe, not a
// file", "Is a socket, not a file").
int FileOpenForReading(const std::filesystem::path& Name, std::string& Reason);
// Makes Name anew to read and write (FileOpenFlags added, Perm as open's):
// -1 with errno EEXIST when anything has the name, a link included, which
// is never followed.
int FileCreateNew(const char* Name, int Perm);
// Takes the system's exclusive advisory lock on the file, without waiting;
// the lock goes with the handle's close. Where the system has none (an open
// file there cannot be removed instead) it does nothing. 0, or -1 with errno
// set when another handle holds the lock.
int FileLock(int Handle);
// True where a file can be renamed while it is open.
bool RenamesOpenFiles();
// Removes Name when it is a file left over by a process that ended: a
// regular file (a link is never followed), of this user, with no other
// name, that no handle holds locked (FileLock) or open where the system
// keeps open files, and that has been written to (or has stood empty for a
// minute, so that one just made is left to its maker). True when it was
// removed.
bool RemoveLeftoverFile(const std::filesystem::path& Name);

} // namespace mapgame::os
