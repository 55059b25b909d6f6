// The bytes of sprite.png, built into the probe (cmake/EmbedBytes.cmake).
#pragma once

#include <cstddef>

namespace mapgame {
extern const unsigned char kSpritePng[];
extern const std::size_t kSpritePngSize;
} // namespace mapgame
