#include "WindowsModule.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace mapgame {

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

} // namespace mapgame
