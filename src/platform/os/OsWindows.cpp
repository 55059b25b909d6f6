// The operating-system seam on Windows: the start name from
// GetModuleFileName, paths split on either slash and drive colons, SDL's
// error box in Windows' own modal loop, and the plain message loop. The only
// source that includes <windows.h>.
#include "Os.h"

#include <SDL.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace mapgame::os {

namespace {

// The running program's file, from GetModuleFileName, in UTF-8; empty when
// Windows cannot give it.
std::string ModuleFileNameUtf8() {
    // A name that fills the buffer may have been cut: try again, larger, up
    // to the longest path Windows has.
    for (DWORD Size = MAX_PATH; Size <= 32768; Size *= 2) {
        std::vector<wchar_t> Wide(Size);
        DWORD Length = GetModuleFileNameW(nullptr, Wide.data(), Size);
        if (Length == 0) return {};
        if (Length >= Size) continue;
        int Bytes = WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Length), nullptr,
                                        0, nullptr, nullptr);
        if (Bytes <= 0) return {};
        std::string Name(static_cast<std::size_t>(Bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Length), Name.data(), Bytes,
                            nullptr, nullptr);
        return Name;
    }
    return {};
}

} // namespace

std::string StartName() {
    // What Windows started: the program's own file.
    return ModuleFileNameUtf8();
}

std::string FileName(const std::string& Path) {
    // Split here: std::filesystem there reads a narrow path in the ANSI code
    // page, and this one is UTF-8.
    return Path.substr(Path.find_last_of("\\/:") + 1);
}

// Windows shows the box in this process, in a modal loop of its own: a close
// request to the box (as taskkill sends one) dismisses it, one to the window
// waits in the queue until the box is gone.
bool ShowModalErrorBox(const std::string& Caption, const std::string& Message, SDL_Window* Parent) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Caption.c_str(), Message.c_str(),
                                    Parent) == 0;
}

void PrepareVideo() {}

uint32_t PreferredWindowFlags() {
    // Not made ready for OpenGL: the renderer is Direct3D, and a window made
    // ready for OpenGL is repainted here after every Direct3D present (seen
    // under Wine), each repaint asking for another present.
    return 0;
}

void WindowMade(uint32_t) {}
void WindowShown() {}

bool TerminationRequested() {
    return false; // the system sends no termination requests
}

bool PacesFrames() {
    return false;
}

void CallGLFlush(void* Flush) {
    reinterpret_cast<void(__stdcall*)()>(Flush)();
}

const char* CallGLGetString(void* GetString, unsigned Name) {
    const auto* Text =
        reinterpret_cast<const unsigned char*(__stdcall*)(unsigned)>(GetString)(Name);
    return reinterpret_cast<const char*>(Text);
}

bool KeepsRenderer() {
    return false;
}

TErrorCapture BeginErrorCapture() {
    return {}; // the libraries' lines go where they go
}

std::string EndErrorCapture(TErrorCapture&) {
    return {};
}

void RunLoop(TLoopStep Step) {
    while (Step(true).Running) {
    }
}

std::FILE* OpenForReading(const std::filesystem::path& Path) {
    return _wfopen(Path.c_str(), L"rb");
}

const char* SystemDefaultFont() {
    return nullptr;
}

} // namespace mapgame::os
