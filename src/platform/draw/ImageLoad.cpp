// Picture files decoded by SDL_image, their size checked from their header
// before they are decoded.
#include "draw/ImageLoad.h"
#include "os/Os.h"

#include <mapgame/controls/SysUtils.h>

#include <mapgame/platform/DXImageList.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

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

uint32_t Le16(const uint8_t* P) {
    return uint32_t{P[0]} | (uint32_t{P[1]} << 8);
}
uint32_t Le32(const uint8_t* P) {
    return Le16(P) | (Le16(P + 2) << 16);
}
uint32_t Be16(const uint8_t* P) {
    return (uint32_t{P[0]} << 8) | P[1];
}
uint32_t Be32(const uint8_t* P) {
    return (Be16(P) << 16) | Be16(P + 2);
}

// A size as a header states it: known, with its format's name, or not.
struct THeaderSize {
    const char* Format = nullptr;
    int64_t Width = 0, Height = 0;
};

THeaderSize GifSize(const uint8_t* P, std::size_t N) {
    // The screen, and the first image in it (the one decoded), whichever
    // is larger.
    THeaderSize S{"GIF", Le16(P + 6), Le16(P + 8)};
    std::size_t I = 13;
    if (P[10] & 0x80) I += 3 * (std::size_t{2} << (P[10] & 7));
    while (I < N) {
        if (P[I] == 0x21) { // an extension: its label, then blocks to an empty one
            I += 2;
            while (I < N && P[I] != 0)
                I += std::size_t{P[I]} + 1;
            ++I;
        } else if (P[I] == 0x2C && I + 9 <= N) {
            S.Width = std::max<int64_t>(S.Width, Le16(P + I + 5));
            S.Height = std::max<int64_t>(S.Height, Le16(P + I + 7));
            break;
        } else {
            break;
        }
    }
    return S;
}

THeaderSize JpegSize(const uint8_t* P, std::size_t N) {
    std::size_t I = 2;
    while (I + 4 <= N) {
        if (P[I] != 0xFF) break;
        const uint8_t Marker = P[I + 1];
        if (Marker == 0xFF) { // fill
            ++I;
            continue;
        }
        if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD8)) { // no length
            I += 2;
            continue;
        }
        if (Marker == 0xD9 || Marker == 0xDA) break; // the image data with no frame yet
        const std::size_t Length = Be16(P + I + 2);
        const bool Frame =
            Marker >= 0xC0 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC;
        if (Frame && I + 9 <= N) {
            const uint32_t H = Be16(P + I + 5), W = Be16(P + I + 7);
            if (H == 0) break; // the height comes later in the data
            return {"JPEG", W, H};
        }
        if (Length < 2) break;
        I += 2 + Length;
    }
    return {};
}

THeaderSize TiffSize(const uint8_t* P, std::size_t N) {
    const bool Little = P[0] == 'I';
    const auto U16 = [&](std::size_t At) { return Little ? Le16(P + At) : Be16(P + At); };
    const auto U32 = [&](std::size_t At) { return Little ? Le32(P + At) : Be32(P + At); };
    const std::size_t Ifd = U32(4);
    if (Ifd > N || N - Ifd < 2) return {};
    const std::size_t Count = U16(Ifd);
    THeaderSize S{"TIFF", -1, -1};
    for (std::size_t K = 0; K < Count && Ifd + 2 + 12 * (K + 1) <= N; ++K) {
        const std::size_t E = Ifd + 2 + 12 * K;
        const uint32_t Tag = U16(E), Type = U16(E + 2);
        const int64_t Value = Type == 3 ? U16(E + 8) : Type == 4 ? U32(E + 8) : -1;
        if (Tag == 256) S.Width = Value;
        if (Tag == 257) S.Height = Value;
    }
    if (S.Width < 0 || S.Height < 0) return {};
    return S;
}

THeaderSize PnmSize(const uint8_t* P, std::size_t N) {
    // "P1" to "P6", then width and height as decimal text, with comments.
    std::size_t I = 2;
    int64_t Numbers[2] = {0, 0};
    for (int64_t& V : Numbers) {
        for (;;) {
            while (I < N && std::strchr(" \t\r\n\v\f", P[I]) && P[I])
                ++I;
            if (I < N && P[I] == '#') {
                while (I < N && P[I] != '\n')
                    ++I;
                continue;
            }
            break;
        }
        if (I >= N || P[I] < '0' || P[I] > '9') return {};
        for (; I < N && P[I] >= '0' && P[I] <= '9'; ++I)
            V = std::min<int64_t>(V * 10 + (P[I] - '0'), INT64_C(1) << 40);
    }
    return {"PNM", Numbers[0], Numbers[1]};
}

THeaderSize WebpSize(const uint8_t* P, std::size_t N) {
    if (N < 30) return {};
    if (std::memcmp(P + 12, "VP8X", 4) == 0)
        return {"WEBP", int64_t{(Le32(P + 24) & 0xFFFFFF)} + 1,
                int64_t{(Le32(P + 27) & 0xFFFFFF)} + 1};
    if (std::memcmp(P + 12, "VP8L", 4) == 0 && P[20] == 0x2F) {
        const uint32_t Bits = Le32(P + 21);
        return {"WEBP", int64_t{Bits & 0x3FFF} + 1, int64_t{(Bits >> 14) & 0x3FFF} + 1};
    }
    if (std::memcmp(P + 12, "VP8 ", 4) == 0)
        return {"WEBP", Le16(P + 26) & 0x3FFF, Le16(P + 28) & 0x3FFF};
    return {};
}

// A number of an SVG length in pixels, as the decoder reads it (96 to the
// inch); -1 when there is none.
double SvgPixels(const std::string& Value) {
    char* End = nullptr;
    const double N = std::strtod(Value.c_str(), &End);
    if (End == Value.c_str() || !(N >= 0)) return -1;
    const std::string Unit(End, std::strcspn(End, "\"' "));
    const struct {
        const char* Name;
        double Scale;
    } Units[] = {{"in", 96}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"pt", 96 / 72.0},
                 {"pc", 16}, {"em", 16},        {"ex", 8}};
    for (const auto& U : Units)
        if (Unit == U.Name) return N * U.Scale;
    return N;
}

// The value of attribute Name in Tag, or "".
std::string Attribute(const std::string& Tag, const char* Name) {
    for (std::size_t At = Tag.find(Name); At != std::string::npos; At = Tag.find(Name, At + 1)) {
        if (At == 0 || !std::isspace(static_cast<unsigned char>(Tag[At - 1]))) continue;
        std::size_t I = At + std::strlen(Name);
        while (I < Tag.size() && std::isspace(static_cast<unsigned char>(Tag[I])))
            ++I;
        if (I >= Tag.size() || Tag[I] != '=') continue;
        ++I;
        while (I < Tag.size() && std::isspace(static_cast<unsigned char>(Tag[I])))
            ++I;
        if (I >= Tag.size() || (Tag[I] != '"' && Tag[I] != '\'')) continue;
        const std::size_t Close = Tag.find(Tag[I], I + 1);
        if (Close == std::string::npos) return "";
        return Tag.substr(I + 1, Close - I - 1);
    }
    return "";
}

// An SVG's size from its root element: width and height, else its view box.
THeaderSize SvgSize(const uint8_t* P, std::size_t N) {
    const std::string Text(reinterpret_cast<const char*>(P), std::min<std::size_t>(N, 1 << 16));
    const std::size_t Start = Text.find("<svg");
    if (Start == std::string::npos) return {};
    const std::string Tag = Text.substr(Start, Text.find('>', Start) - Start);
    double W = SvgPixels(Attribute(Tag, "width")), H = SvgPixels(Attribute(Tag, "height"));
    const std::string Box = Attribute(Tag, "viewBox");
    double X = 0, Y = 0, BoxW = -1, BoxH = -1;
    if (!Box.empty() &&
        std::sscanf(Box.c_str(), "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &X, &Y, &BoxW, &BoxH) == 4) {
        if (W < 0) W = BoxW;
        if (H < 0) H = BoxH;
    }
    if (W < 0 || H < 0) return {};
    const double Most = 1e12;
    return {"SVG", static_cast<int64_t>(std::min(W, Most)),
            static_cast<int64_t>(std::min(H, Most))};
}

// The first two numbers of an XPM's first string: its width and height.
THeaderSize XpmSize(const uint8_t* P, std::size_t N) {
    const std::string Text(reinterpret_cast<const char*>(P), std::min<std::size_t>(N, 4096));
    const std::size_t Quote = Text.find('"');
    long long W = 0, H = 0;
    if (Quote == std::string::npos ||
        std::sscanf(Text.c_str() + Quote + 1, "%lld %lld", &W, &H) != 2)
        return {};
    return {"XPM", W, H};
}

// The size the first bytes of a picture file state, for the formats whose
// header tells it cheaply; TGA (which has no signature) only when asked.
THeaderSize HeaderSize(const uint8_t* P, std::size_t N, bool Tga) {
    if (Tga) {
        // Only a header TGA's decoder would go on with: a colour map type,
        // an image type and a pixel depth it knows.
        const bool Known =
            N >= 18 && P[1] <= 1 &&
            (P[2] == 1 || P[2] == 2 || P[2] == 3 || P[2] == 9 || P[2] == 10 || P[2] == 11) &&
            (P[16] == 8 || P[16] == 15 || P[16] == 16 || P[16] == 24 || P[16] == 32);
        return Known ? THeaderSize{"TGA", Le16(P + 12), Le16(P + 14)} : THeaderSize{};
    }
    if (N >= 24 && std::memcmp(P, "\x89PNG\r\n\x1a\n", 8) == 0)
        return {"PNG", Be32(P + 16), Be32(P + 20)};
    if (N >= 13 && (std::memcmp(P, "GIF87a", 6) == 0 || std::memcmp(P, "GIF89a", 6) == 0))
        return GifSize(P, N);
    if (N >= 4 && P[0] == 0xFF && P[1] == 0xD8) return JpegSize(P, N);
    if (N >= 26 && P[0] == 'B' && P[1] == 'M') {
        if (Le32(P + 14) == 12) return {"BMP", Le16(P + 18), Le16(P + 20)};
        const int64_t W = static_cast<int32_t>(Le32(P + 18)),
                      H = static_cast<int32_t>(Le32(P + 22));
        return {"BMP", W < 0 ? -W : W, H < 0 ? -H : H};
    }
    if (N >= 14 && std::memcmp(P, "qoif", 4) == 0) return {"QOI", Be32(P + 4), Be32(P + 8)};
    if (N >= 8 && (std::memcmp(P, "II*\0", 4) == 0 || std::memcmp(P, "MM\0*", 4) == 0))
        return TiffSize(P, N);
    if (N >= 12 && std::memcmp(P, "RIFF", 4) == 0 && std::memcmp(P + 8, "WEBP", 4) == 0)
        return WebpSize(P, N);
    if (N >= 3 && P[0] == 'P' && P[1] >= '1' && P[1] <= '6') return PnmSize(P, N);
    if (N >= 22 && std::memcmp(P, "gimp xcf ", 9) == 0) return {"XCF", Be32(P + 14), Be32(P + 18)};
    if (N >= 24 && std::memcmp(P, "FORM", 4) == 0 &&
        (std::memcmp(P + 8, "ILBM", 4) == 0 || std::memcmp(P + 8, "PBM ", 4) == 0) &&
        std::memcmp(P + 12, "BMHD", 4) == 0)
        return {"LBM", Be16(P + 20), Be16(P + 22)};
    if (N >= 9 && std::memcmp(P, "/* XPM */", 9) == 0) return XpmSize(P, N);
    if (N >= 4 &&
        std::string_view(reinterpret_cast<const char*>(P), std::min<std::size_t>(N, 1 << 16))
                .find("<svg") != std::string_view::npos)
        return SvgSize(P, N);
    if (N >= 12 && P[0] == 0x0A && P[1] <= 5 && P[2] == 1)
        return {"PCX", int64_t{Le16(P + 8)} - Le16(P + 4) + 1,
                int64_t{Le16(P + 10)} - Le16(P + 6) + 1};
    return {};
}

bool SizeFits(int64_t W, int64_t H) {
    return W >= 1 && H >= 1 && W <= TPicture::MaxSide && H <= TPicture::MaxSide &&
           W * H <= TPicture::MaxPixels;
}

std::string TooLarge(const char* Format, int64_t W, int64_t H) {
    return std::string(Format ? Format : "The picture") + (Format ? " picture of " : " of ") +
           std::to_string(W) + "x" + std::to_string(H) +
           " pixels is larger than pictures may be (" + std::to_string(TPicture::MaxSide) +
           " a side, " + std::to_string(TPicture::MaxPixels) + " pixels in all)";
}

// A header stating a size beyond the limit: its reason, before anything is
// decoded. A size of 0 is left to the decoder to refuse.
bool HeaderRefuses(const void* Data, std::size_t Size, bool Tga, std::string& Reason) {
    const THeaderSize S = HeaderSize(static_cast<const uint8_t*>(Data), Size, Tga);
    if (!S.Format || S.Width < 1 || S.Height < 1 || SizeFits(S.Width, S.Height)) return false;
    Reason = TooLarge(S.Format, S.Width, S.Height);
    return true;
}

} // namespace

bool PictureSizeFits(int64_t Width, int64_t Height) {
    return SizeFits(Width, Height);
}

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
    if (HeaderRefuses(Data, Size, false, Reason)) return false;
    SDL_ClearError();
    // The decoders' own warnings go to the log, line by line.
    os::TErrorCapture Capture = os::BeginErrorCapture();
    SDL_RWops* Stream = SDL_RWFromConstMem(Data, static_cast<int>(Size));
    SDL_Surface* Bitmap = Stream ? IMG_Load_RW(Stream, 1) : nullptr;
    if (!Bitmap) {
        Reason = *SDL_GetError() ? SDL_GetError() : "Unsupported image format";
        // Every other format is known by its first bytes; TGA is not.
        if (HeaderRefuses(Data, Size, true, Reason)) {
            LogLines(os::EndErrorCapture(Capture));
            return false;
        }
        SDL_RWops* Again = SDL_RWFromConstMem(Data, static_cast<int>(Size));
        Bitmap = Again ? IMG_LoadTyped_RW(Again, 1, "TGA") : nullptr;
    }
    LogLines(os::EndErrorCapture(Capture));
    if (!Bitmap) return false;
    // Formats whose header was not read are held to the limit once decoded.
    if (!SizeFits(Bitmap->w, Bitmap->h)) {
        Reason = TooLarge(nullptr, Bitmap->w, Bitmap->h);
        SDL_FreeSurface(Bitmap);
        return false;
    }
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
    try {
        Decoded.Pixels.assign(W * static_cast<std::size_t>(Argb->h), 0);
    } catch (const std::bad_alloc&) {
        SDL_FreeSurface(Argb);
        Reason = "Not enough memory for a picture of " + std::to_string(Decoded.Width) + "x" +
                 std::to_string(Decoded.Height) + " pixels";
        return false;
    }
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
