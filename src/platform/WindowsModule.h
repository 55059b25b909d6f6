// What the platform asks of Windows itself. Kept in a file of its own, built
// for Windows only, so that <windows.h> and its macros reach no other source.
#pragma once

#include <string>

namespace mapgame {

// The running program's file, from GetModuleFileName, in UTF-8; empty when
// Windows cannot give it.
std::string ModuleFileNameUtf8();

} // namespace mapgame
