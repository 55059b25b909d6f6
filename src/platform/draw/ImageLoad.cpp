#include "draw/ImageLoad.h"
#include "os/Os.h"

#include <mapgame/controls/SysUtils.h>

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <string>

namespace mapgame {

namespace {

// Each line of Text, without its line end, to the log.
void LogLines(const std::string& Text) {
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos) End = Text.size();
        std::string Line = Text.substr(Start, End - Start);
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        if (!Line.empty()) LogLine(Line);
        Start = End + 1;
    }
}

// True when the decoded bitmap can hold pixels that are not fully opaque.
bool CanBeTranslucent(SDL_Surface* Bitmap) {
    if (SDL_HasColorKey(Bitmap)) return true;
    const SDL_PixelFormat* Format = Bitmap->format;
    if (Format->palette) {
        // A palette's alpha counts only where it is not all one value: BMP
        // palettes carry no alpha at all.
        const SDL_Palette* P = Format->palette;
        for (int I = 1; I < P->ncolors; ++I)
            if (P->colors[I].a != P->colors[0].a) return true;
        return false;
    }
    return Format->Amask != 0;
}

} // namespace

bool DecodePicture(const void* Data, std::size_t Size, TDecodedPicture& Picture,
                   std::string& Reason) {
    if (!Data || Size == 0) {
        Reason = "No picture data";
        return false;
    }
    if (Size > static_cast<std::size_t>(INT_MAX)) {
        Reason = "Picture data too large";
        return false;
    }
    SDL_ClearError();
    // The decoders' own warnings go to the log, line by line.
    os::TErrorCapture Capture = os::BeginErrorCapture();
    SDL_RWops* Stream = SDL_RWFromConstMem(Data, static_cast<int>(Size));
    SDL_Surface* Bitmap = Stream ? IMG_Load_RW(Stream, 1) : nullptr;
    if (!Bitmap) {
        Reason = *SDL_GetError() ? SDL_GetError() : "Unsupported image format";
        // Every other format is known by its first bytes; TGA is not.
        SDL_RWops* Again = SDL_RWFromConstMem(Data, static_cast<int>(Size));
        Bitmap = Again ? IMG_LoadTyped_RW(Again, 1, "TGA") : nullptr;
    }
    LogLines(os::EndErrorCapture(Capture));
    if (!Bitmap) return false;
    const bool Translucent = CanBeTranslucent(Bitmap);
    SDL_Surface* Argb = SDL_ConvertSurfaceFormat(Bitmap, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(Bitmap);
    if (!Argb) {
        Reason = SDL_GetError();
        return false;
    }
    TDecodedPicture Decoded;
    Decoded.Width = Argb->w;
    Decoded.Height = Argb->h;
    const std::size_t W = static_cast<std::size_t>(Argb->w);
    Decoded.Pixels.assign(W * static_cast<std::size_t>(Argb->h), 0);
    for (int Row = 0; Row < Argb->h; ++Row)
        std::memcpy(Decoded.Pixels.data() + static_cast<std::size_t>(Row) * W,
                    static_cast<const Uint8*>(Argb->pixels) +
                        static_cast<std::ptrdiff_t>(Row) * Argb->pitch,
                    W * 4);
    SDL_FreeSurface(Argb);
    if (Translucent)
        for (uint32_t P : Decoded.Pixels)
            if ((P >> 24) != 0xFF) {
                Decoded.Alpha = true;
                break;
            }
    Picture = std::move(Decoded);
    return true;
}

} // namespace mapgame
