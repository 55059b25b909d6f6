// Private to the platform: the pixels of a sheet of pictures, laid out as
// both drawing devices lay them out; the renderer device puts them on a
// texture, the surface device keeps them.
#pragma once

#include "DrawDevice.h"

#include <SDL.h>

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

} // namespace mapgame
