/*
 * Lays pictures and their turned copies out on one ARGB sheet, clips a block copy as
 * SDL_BlitSurface would, and copies clipped rows. MakeSheetPixels works in two passes over the
 * same order: the first finds every place and the sheet's size, the second makes the surface and
 * blits each picture into its place, so Places[I] and Turned[I] match Pictures[I]. ClipCopy yields
 * the Src and At rectangles that CopyRows needs to lie within both surfaces.
 */
#include "draw/SheetPixels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace mapgame {

SDL_Surface* MakeSheetPixels(const std::vector<TSheetPicture>& Pictures, int Limit, int MaxHeight,
                             std::vector<TDeviceRect>& Places, std::vector<TDeviceRect>& Turned) {
    constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
    Places.clear();
    Turned.clear();
    // The sheet size starts at 1 x 1, so an empty list still gives a surface; the loops do not run
    // for it.
    int X = 0, Y = 0, RowHeight = 0, SheetW = 1, SheetH = 1;
    const std::size_t Count = Pictures.size();
    // Example with Limit 100 and pictures 60x10 and 30x20: (0,0), (60,0), the turned 10x60 at
    // (90,0), then the turned 20x30 overflows to a new row at (0,60); the sheet is 100 x 90.
    for (std::size_t I = 0; I < 2 * Count; ++I) {
        const TSheetPicture& P = Pictures[I % Count];
        const int W = I < Count ? P.Width : P.Height, H = I < Count ? P.Height : P.Width;
        // X > 0 lets a picture wider than Limit sit alone on its row, widening the sheet past
        // Limit rather than never fitting.
        if (X > 0 && X + W > Limit) {
            X = 0;
            Y += RowHeight;
            RowHeight = 0;
        }
        (I < Count ? Places : Turned).push_back(TDeviceRect{X, Y, W, H});
        X += W;
        RowHeight = std::max(RowHeight, H);
        SheetW = std::max(SheetW, X);
        SheetH = std::max(SheetH, Y + RowHeight);
    }
    // Checked before any surface is made, so a refused sheet allocates nothing.
    if (SheetH > MaxHeight) {
        SDL_SetError("Surface dimensions are limited to %dx%d", MaxHeight, MaxHeight);
        return nullptr;
    }

    SDL_Surface* Pixels = SDL_CreateRGBSurfaceWithFormat(0, SheetW, SheetH, 32, kFormat);
    if (!Pixels) return nullptr;
    // Cleared to zero: gaps, skipped pictures and keyed pixels stay fully transparent.
    SDL_FillRect(Pixels, nullptr, 0);
    std::vector<uint32_t> Swapped;
    for (std::size_t I = 0; I < 2 * Count; ++I) {
        const TSheetPicture& P = Pictures[I % Count];
        if (!P.Pixels || P.Width <= 0 || P.Height <= 0) continue;
        const uint32_t* From = P.Pixels;
        int W = P.Width, H = P.Height;
        if (I >= Count) {
            // Turned: pixel (X, Y) of the picture at (Y, X).
            Swapped.resize(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
            for (int Row = 0; Row < H; ++Row)
                for (int Col = 0; Col < W; ++Col)
                    Swapped[static_cast<std::size_t>(Col) * static_cast<std::size_t>(H) +
                            static_cast<std::size_t>(Row)] =
                        P.Pixels[static_cast<std::size_t>(Row) * static_cast<std::size_t>(W) +
                                 static_cast<std::size_t>(Col)];
            From = Swapped.data();
            std::swap(W, H);
        }
        // Without alpha, read as XRGB and converted: every pixel put on the
        // sheet is fully opaque, whatever alpha the file had. A colour key
        // leaves the key colour out, fully transparent on the cleared sheet.
        // With alpha, copied as it is.
        SDL_Surface* View = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(From), W, H, 32, W * 4,
            P.Alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
        SDL_Surface* Picture = View ? SDL_ConvertSurfaceFormat(View, kFormat, 0) : nullptr;
        if (View) SDL_FreeSurface(View);
        if (!Picture) {
            SDL_FreeSurface(Pixels);
            return nullptr;
        }
        // Without blending, the blit copies each pixel and its alpha instead of mixing it with the
        // cleared sheet.
        SDL_SetSurfaceBlendMode(Picture, SDL_BLENDMODE_NONE);
        if (P.Keyed && !P.Alpha)
            SDL_SetColorKey(Picture, SDL_TRUE,
                            SDL_MapRGB(Picture->format, P.Key & 0xFF, (P.Key >> 8) & 0xFF,
                                       (P.Key >> 16) & 0xFF));
        const TDeviceRect& R = I < Count ? Places[I] : Turned[I - Count];
        SDL_Rect Place{R.X, R.Y, R.W, R.H};
        const int Blitted = SDL_BlitSurface(Picture, nullptr, Pixels, &Place);
        SDL_FreeSurface(Picture);
        // Any failure frees the half-filled sheet and leaves SDL's error as the reason.
        if (Blitted != 0) {
            SDL_FreeSurface(Pixels);
            return nullptr;
        }
    }
    return Pixels;
}

bool ClipCopy(const TCopyPlace& P, int SourceW, int SourceH, const SDL_Rect& Area, SDL_Rect& Src,
              SDL_Rect& Dst) {
    // In 64 bits, so sums such as Area.x + Area.w or DX - SX cannot overflow.
    int64_t SX = P.SX, SY = P.SY, W = P.W, H = P.H, DX = P.DX, DY = P.DY;
    // A negative source origin cuts the block and moves its place by the same amount: SX -3, W 10,
    // DX 5 becomes SX 0, W 7, DX 8.
    if (SX < 0) {
        W += SX;
        DX -= SX;
        SX = 0;
    }
    if (SY < 0) {
        H += SY;
        DY -= SY;
        SY = 0;
    }
    W = std::min<int64_t>(W, SourceW - SX);
    H = std::min<int64_t>(H, SourceH - SY);
    // A place left of Area cuts the block and moves the source start right by the same amount.
    if (DX < Area.x) {
        W -= Area.x - DX;
        SX += Area.x - DX;
        DX = Area.x;
    }
    if (DY < Area.y) {
        H -= Area.y - DY;
        SY += Area.y - DY;
        DY = Area.y;
    }
    W = std::min<int64_t>(W, int64_t{Area.x} + Area.w - DX);
    H = std::min<int64_t>(H, int64_t{Area.y} + Area.h - DY);
    // A size of zero or less means the block and Area do not overlap.
    if (W <= 0 || H <= 0) return false;
    Src = SDL_Rect{static_cast<int>(SX), static_cast<int>(SY), static_cast<int>(W),
                   static_cast<int>(H)};
    Dst = SDL_Rect{static_cast<int>(DX), static_cast<int>(DY), static_cast<int>(W),
                   static_cast<int>(H)};
    return true;
}

void CopyRows(SDL_Surface* From, const SDL_Rect& Src, SDL_Surface* To, const SDL_Rect& At) {
    // If the lock fails, nothing is copied.
    if (SDL_MUSTLOCK(To) && SDL_LockSurface(To) != 0) return;
    const auto* S = static_cast<const uint8_t*>(From->pixels) +
                    static_cast<std::ptrdiff_t>(Src.y) * From->pitch +
                    static_cast<std::ptrdiff_t>(Src.x) * 4;
    auto* D = static_cast<uint8_t*>(To->pixels) + static_cast<std::ptrdiff_t>(At.y) * To->pitch +
              static_cast<std::ptrdiff_t>(At.x) * 4;
    const std::size_t Bytes = static_cast<std::size_t>(Src.w) * 4;
    // Each row steps by its surface's pitch, which may exceed the row's width times 4.
    for (int Y = 0; Y < Src.h; ++Y, S += From->pitch, D += To->pitch)
        std::memcpy(D, S, Bytes);
    if (SDL_MUSTLOCK(To)) SDL_UnlockSurface(To);
}

} // namespace mapgame
