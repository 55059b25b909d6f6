// Private to the platform: the pixels of a sheet of pictures, laid out once
// for both drivers (the renderer driver puts them on a texture, the blit
// driver keeps them), and the clipping and row copies of pictures taken
// from them.
#pragma once

#include "DrawDevice.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace mapgame {

// Lays Pictures out on one new surface of 0xAARRGGBB pixels
// (SDL_PIXELFORMAT_ARGB8888, fully transparent where no picture lies):
// shelf packing, left to right with a new row past Limit pixels, the
// pictures first, then each of them turned (its pixel (X, Y) at (Y, X));
// Places and Turned get their places. A picture without alpha is made
// opaque, whatever alpha its pixels hold, and a keyed one leaves its key
// colour fully transparent; one with alpha is copied as it is. A picture
// without pixels keeps its place and leaves it transparent. Returns the
// surface, the caller's to free, or nullptr with SDL's error: a sheet higher
// than MaxHeight is refused ("Surface dimensions are limited to ...").
SDL_Surface* MakeSheetPixels(const std::vector<TSheetPicture>& Pictures, int Limit, int MaxHeight,
                             std::vector<TDeviceRect>& Places, std::vector<TDeviceRect>& Turned);

// A copy of a W x H block from (SX, SY) of a source to (DX, DY), places in
// 64 bits so that any sum of int coordinates fits.
struct TCopyPlace {
    int64_t SX, SY, W, H, DX, DY;
};

// Clips P as SDL_BlitSurface clips a copy: the block to the source's
// SourceW x SourceH pixels, then its place to Area, each cut moving the
// other. Returns false when nothing is left; otherwise Src and Dst get the
// block and its place (of the same size).
bool ClipCopy(const TCopyPlace& P, int SourceW, int SourceH, const SDL_Rect& Area, SDL_Rect& Src,
              SDL_Rect& Dst);

// Copies Src of From to To at At (of Src's size), row by row; both within
// their surfaces, 32 bits a pixel. Plain stores: the pixels stay in the
// cache (SDL's copies write past it).
void CopyRows(SDL_Surface* From, const SDL_Rect& Src, SDL_Surface* To, const SDL_Rect& At);

} // namespace mapgame
