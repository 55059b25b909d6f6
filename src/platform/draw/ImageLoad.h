// Private to the platform: picture files decoded by SDL_image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mapgame {

struct TDecodedPicture {
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels; // 0xAARRGGBB, row by row
    // The file has an alpha channel (or a transparent colour) and some
    // pixel is not fully opaque.
    bool Alpha = false;
};

// True for a size within TPicture's limits (MaxSide a side, MaxPixels in
// all).
bool PictureSizeFits(int64_t Width, int64_t Height);

// Decodes a picture file's bytes (any format SDL_image reads: BMP, PNG,
// JPEG, GIF, TGA, ...). False with the decoder's reason when they are no
// picture, or with the size when it is beyond TPicture's limits (read from
// the header of PNG, GIF, JPEG, BMP, TGA, QOI, TIFF, WebP, PNM and PCX
// before anything is decoded, from the decoded picture for the others) or
// beyond what memory holds; Picture is then untouched. TGA, which has no
// signature, is tried last.
bool DecodePicture(const void* Data, std::size_t Size, TDecodedPicture& Picture,
                   std::string& Reason);

} // namespace mapgame
