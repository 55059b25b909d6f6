// Blending 0xAARRGGBB pixels over others, four at a time where the processor
// allows: the surface device's copies of pictures with alpha.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mapgame {

// Blends a W x H block of 0xAARRGGBB pixels (rows SrcPitch bytes apart) over
// another (rows DstPitch bytes apart), in place. For a source pixel of alpha
// A: A == 0 leaves the destination pixel as it is, A == 255 puts the source
// pixel, and otherwise each colour channel becomes
// (S * A >> 8) + (D * (255 - A) >> 8) and alpha (A * 255 >> 8) +
// (DA * (255 - A) >> 8). That is the rule of SDL's own blend of such
// pixels on x86, so a surface blended here is the same to the bit as one
// SDL blended (the renderer device's software path). W or H below 1 does
// nothing; the blocks must not overlap.
void BlendOver(const uint32_t* Src, std::ptrdiff_t SrcPitch, uint32_t* Dst, std::ptrdiff_t DstPitch,
               int W, int H);

// As BlendOver, the source tinted by Tint (0x00BBGGRR, not white): SDL's
// rule for a tinted blend, each product divided by 255 and rounded down —
// colour C = S * T / 255 * A / 255 + D * (255 - A) / 255, alpha
// A + DA * (255 - A) / 255 — to the same pixels as SDL's.
void BlendTinted(const uint32_t* Src, std::ptrdiff_t SrcPitch, uint32_t* Dst,
                 std::ptrdiff_t DstPitch, int W, int H, uint32_t Tint);

} // namespace mapgame
