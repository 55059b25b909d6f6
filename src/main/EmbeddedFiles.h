// Files built into the executable (the pictures under assets/).
#pragma once

#include <cstddef>
#include <span>

struct TEmbeddedFile {
    const char* Name;
    const unsigned char* Data;
    std::size_t Size;
};

std::span<const TEmbeddedFile> EmbeddedFiles();
