// The blit driver: the window's own surface, pixel sheets, drawing surfaces
// as pixels of their own drawn into with blits, and the changed regions put
// on the window's surface and shown.
#include "draw/surface/BlitDriver.h"

#include "Faults.h"
#include "draw/PixelBlend.h"
#include "draw/SheetPixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mapgame {

namespace {

constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

Uint32 Opaque(const SDL_Surface* S, TColor Color) {
    return SDL_MapRGB(S->format, Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

uint32_t* Row(SDL_Surface* S, int Y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(S->pixels) +
                                       static_cast<std::ptrdiff_t>(Y) * S->pitch);
}

// True when S's pixels are 0xAARRGGBB words this driver may read and write
// as they are: the drawing format, no lock, no colour key.
bool Plain(SDL_Surface* S) {
    return S->format->format == kPixelFormat && !SDL_MUSTLOCK(S) && !SDL_HasColorKey(S);
}

// Fills R, clipped to S's clip rectangle, with Pixel (a pixel of S's
// format). Plain stores: the pixels stay in the cache for what is drawn
// over them next.
void FillPixels(SDL_Surface* S, const SDL_Rect& R, Uint32 Pixel) {
    SDL_Rect Part{};
    if (!Plain(S)) {
        SDL_Rect Copy = R;
        SDL_FillRect(S, &Copy, Pixel);
        return;
    }
    if (!SDL_IntersectRect(&R, &S->clip_rect, &Part)) return;
    for (int Y = 0; Y < Part.h; ++Y)
        std::fill_n(Row(S, Part.y + Y) + Part.x, Part.w, Pixel);
}

// True when From's pixels can be copied into To as they are: both 32 bits
// a pixel with the colours at the same places (To's fourth byte, unused or
// alpha, then gets From's alpha, which the window system ignores).
bool SameLayout(const SDL_Surface* From, const SDL_Surface* To) {
    const SDL_PixelFormat* F = From->format;
    const SDL_PixelFormat* T = To->format;
    return F->BytesPerPixel == 4 && T->BytesPerPixel == 4 && F->Rmask == T->Rmask &&
           F->Gmask == T->Gmask && F->Bmask == T->Bmask && (T->Amask == 0 || T->Amask == F->Amask);
}

} // namespace

std::unique_ptr<TDriver> MakeBlitDriver(SDL_Window* Window) {
    return std::make_unique<TBlitDriver>(Window);
}

// --- Sheets ----------------------------------------------------------------

TPixelSheet::~TPixelSheet() {
    Leave();
    DropImage();
}

void TPixelSheet::FreeMirrored() const {
    for (SDL_Surface*& M : FMirrored) {
        if (M) SDL_FreeSurface(M);
        M = nullptr;
    }
}

void TPixelSheet::DropImage() {
    FreeMirrored();
    if (FPixels) SDL_FreeSurface(FPixels);
    FPixels = nullptr;
}

SDL_Surface* TPixelSheet::Mirrored(uint8_t Flip) const {
    Flip &= kFlipHorizontal | kFlipVertical;
    if (!FPixels || Flip == 0) return FPixels;
    SDL_Surface*& M = FMirrored[Flip - 1];
    if (M) return M;
    M = SDL_CreateRGBSurfaceWithFormat(0, FPixels->w, FPixels->h, 32, kPixelFormat);
    if (!M) return nullptr;
    const int W = FPixels->w, H = FPixels->h;
    for (int Y = 0; Y < H; ++Y) {
        const uint32_t* From = Row(FPixels, (Flip & kFlipVertical) ? H - 1 - Y : Y);
        uint32_t* To = Row(M, Y);
        if (Flip & kFlipHorizontal)
            for (int X = 0; X < W; ++X)
                To[X] = From[W - 1 - X];
        else
            std::memcpy(To, From, static_cast<std::size_t>(W) * 4);
    }
    return M;
}

std::unique_ptr<TSheet> TBlitDriver::MakeSheet(TWindowFrame& Owner, int Width, int Height,
                                               SDL_Surface* Pixels, bool Translucent, bool Holes) {
    if (!Pixels) {
        Pixels = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, kPixelFormat);
        if (!Pixels) return nullptr;
        SDL_FillRect(Pixels, nullptr, 0);
    }
    return std::make_unique<TPixelSheet>(Owner, Pixels, Translucent, Holes);
}

bool TBlitDriver::PutPixels(TSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) {
    auto& On = static_cast<TPixelSheet&>(Sheet);
    SDL_Surface* S = On.Pixels();
    if (!S || Where.x < 0 || Where.y < 0 || Where.x + Where.w > S->w || Where.y + Where.h > S->h)
        return false;
    for (int Y = 0; Y < Where.h; ++Y)
        std::memcpy(Row(S, Where.y + Y) + Where.x,
                    Pixels + static_cast<std::size_t>(Y) * static_cast<std::size_t>(Where.w),
                    static_cast<std::size_t>(Where.w) * 4);
    On.PixelsChanged();
    return true;
}

// --- The screen ------------------------------------------------------------

bool TBlitDriver::OpenScreen() {
    // The window system's own framebuffer (shared memory on X11), not one
    // that SDL would put on a renderer's texture: SDL decides that at the
    // first window surface, and a setting in the environment still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (FaultActive(TFault::WindowSurface)) {
        SDL_SetError("failure injected by a test");
        return false;
    }
    FScreen = SDL_GetWindowSurface(FWindow);
    return FScreen != nullptr;
}

bool TBlitDriver::OutputSize(int& W, int& H) {
    // A new size of the window is a new window surface.
    FScreen = SDL_GetWindowSurface(FWindow);
    if (!FScreen) return false;
    W = FScreen->w;
    H = FScreen->h;
    return true;
}

// --- Targets ---------------------------------------------------------------

std::unique_ptr<TTarget> TBlitDriver::MakeTarget(int W, int H, std::size_t) {
    if (W > MaxSide || H > MaxSide) {
        SDL_SetError("Surface dimensions are limited to %dx%d", MaxSide, MaxSide);
        return nullptr;
    }
    // Memory the system gives untouched: pages are only taken as they are
    // filled, so a control far larger than its display costs what is drawn
    // and seen of it.
    void* Memory = std::calloc(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 4);
    SDL_Surface* Surface =
        Memory ? SDL_CreateRGBSurfaceWithFormatFrom(Memory, W, H, 32, W * 4, kPixelFormat)
               : nullptr;
    if (!Surface) {
        if (!Memory) SDL_OutOfMemory();
        std::free(Memory);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(Surface, SDL_BLENDMODE_NONE);
    return std::make_unique<TPixelTarget>(Memory, Surface);
}

TPixelTarget::~TPixelTarget() {
    SDL_FreeSurface(FImage);
    std::free(FMemory);
}

void TPixelTarget::MarkDrawn(const SDL_Rect& Dst) {
    GrowBox(FDrawn, Dst);
    GrowBox(FWritten, Dst);
}

void TPixelTarget::FillInBase(const SDL_Rect& Wanted) {
    const SDL_Rect Whole{0, 0, FImage->w, FImage->h};
    SDL_Rect R{};
    if (!SDL_IntersectRect(&Wanted, &Whole, &R)) return;
    SDL_Rect U = FValid;
    GrowBox(U, R);
    if (U.x == FValid.x && U.y == FValid.y && U.w == FValid.w && U.h == FValid.h) return;
    const Uint32 Base = Opaque(FImage, FBase);
    const auto Put = [&](int X, int Y, int W, int H) {
        if (W <= 0 || H <= 0) return;
        FillPixels(FImage, SDL_Rect{X, Y, W, H}, Base);
    };
    const SDL_Rect V = FValid;
    if (V.w <= 0 || V.h <= 0) {
        Put(U.x, U.y, U.w, U.h);
    } else {
        // U less V: the bands above and below V, then left and right of it.
        Put(U.x, U.y, U.w, V.y - U.y);
        Put(U.x, V.y + V.h, U.w, U.y + U.h - (V.y + V.h));
        Put(U.x, V.y, V.x - U.x, V.h);
        Put(V.x + V.w, V.y, U.x + U.w - (V.x + V.w), V.h);
    }
    FValid = U;
}

SDL_Surface* TPixelTarget::PixelsFor(const SDL_Rect& Part) {
    FillInBase(Part);
    return FImage;
}

void TPixelTarget::RunFill(TColor Color) {
    Color &= 0xFFFFFF;
    if (Color == FBase) {
        // Outside what was drawn since the last whole fill the surface is
        // that fill's colour already: only the rest is filled, so that a
        // frame costs what its draws cost, not the control's size.
        if (FWritten.w > 0 && FWritten.h > 0) {
            FillPixels(FImage, FWritten, Opaque(FImage, Color));
            GrowBox(FDrawn, FWritten);
        }
    } else {
        // Filled in as it is drawn on, read or seen.
        FBase = Color;
        FValid = SDL_Rect{0, 0, 0, 0};
        GrowBox(FDrawn, SDL_Rect{0, 0, FImage->w, FImage->h});
    }
    FWritten = SDL_Rect{0, 0, 0, 0};
}

void TPixelTarget::RunOp(const TDrawOp& Op) {
    if (!Op.Sheet) {
        if (WholeFill(Op, FImage->w, FImage->h)) return RunFill(Op.Color);
        FillInBase(Op.Dst);
        FillPixels(FImage, Op.Dst, Opaque(FImage, Op.Color));
        MarkDrawn(Op.Dst);
        return;
    }
    const auto& Sheet = static_cast<const TPixelSheet&>(*Op.Sheet);
    if (!Sheet.Pixels()) return;
    // A blended copy of pixels that are all opaque is a plain copy.
    const bool Blend = Op.Blend && Sheet.Holes();
    if (Op.Flip == 0) return Blit(Sheet.Pixels(), Blend, Op.Color, Op.Src, Op.Dst);
    // The same pixels at their places on the mirrored sheet.
    SDL_Rect From = Op.Src;
    if (Op.Flip & kFlipHorizontal) From.x = Sheet.Width() - From.x - From.w;
    if (Op.Flip & kFlipVertical) From.y = Sheet.Height() - From.y - From.h;
    Blit(Sheet.Mirrored(Op.Flip), Blend, Op.Color, From, Op.Dst);
}

SDL_Rect TPixelTarget::Run(const std::vector<TDrawOp>& Ops, const std::vector<TDrawOp>&) {
    FDrawn = SDL_Rect{0, 0, 0, 0};
    for (const TDrawOp& Op : Ops)
        RunOp(Op);
    return FDrawn;
}

void TPixelTarget::Blit(SDL_Surface* From, bool Blend, TColor Tint, const SDL_Rect& Src,
                        const SDL_Rect& Dst) {
    if (!From) return;
    // Copies between surfaces of the drawing format are done here, to the
    // same pixels as SDL's: plain copies row by row, blends eight or four
    // pixels at a time, tinted or not (a tinted copy without blending is
    // left to SDL). SDL's copies and fills write past the cache, so the
    // blends over them and the present would read the frame back from
    // memory.
    const bool Tinted = (Tint & 0xFFFFFF) != kUntinted;
    if ((Blend || !Tinted) && Plain(From) && Plain(FImage)) {
        SDL_Rect S{}, D{};
        if (!ClipCopy(TCopyPlace{Src.x, Src.y, Src.w, Src.h, Dst.x, Dst.y}, From->w, From->h,
                      FImage->clip_rect, S, D))
            return;
        FillInBase(Dst);
        const uint32_t* Pixels = Row(From, S.y) + S.x;
        uint32_t* To = Row(FImage, D.y) + D.x;
        if (Blend && Tinted)
            BlendTinted(Pixels, From->pitch, To, FImage->pitch, S.w, S.h, Tint & 0xFFFFFF);
        else if (Blend)
            BlendOver(Pixels, From->pitch, To, FImage->pitch, S.w, S.h);
        else
            CopyRows(From, S, FImage, D);
        MarkDrawn(Dst);
        return;
    }
    SDL_BlendMode Mode = Blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE, Current;
    if (SDL_GetSurfaceBlendMode(From, &Current) == 0 && Current != Mode)
        SDL_SetSurfaceBlendMode(From, Mode);
    SDL_SetSurfaceColorMod(From, Tint & 0xFF, (Tint >> 8) & 0xFF, (Tint >> 16) & 0xFF);
    SDL_Rect S = Src, D = Dst; // SDL clips them in place
    FillInBase(Dst);
    // A failed copy is not reported.
    SDL_BlitSurface(From, &S, FImage, &D);
    MarkDrawn(Dst);
}

bool TPixelTarget::Read(std::vector<uint32_t>& Pixels, const std::vector<TDrawOp>&) {
    const int W = FImage->w, H = FImage->h;
    FillInBase(SDL_Rect{0, 0, W, H});
    Pixels.resize(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    for (int Y = 0; Y < H; ++Y)
        std::memcpy(&Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(W)],
                    Row(FImage, Y), static_cast<std::size_t>(W) * 4);
    return true;
}

// --- Presents --------------------------------------------------------------

bool TBlitDriver::BeginFrame(bool) {
    if (!FScreen) return false;
    SDL_SetClipRect(FScreen, nullptr);
    return true;
}

void TBlitDriver::FillScreen(const SDL_Rect& Area, bool, TColor Color) {
    SDL_Rect Fill = Area;
    SDL_FillRect(FScreen, &Fill, Opaque(FScreen, Color));
}

void TBlitDriver::PutRegion(TTarget& Target, const std::vector<TDrawOp>&, const SDL_Rect& Landing,
                            const SDL_Rect& Part, bool) {
    SDL_Rect Src{Part.x - Landing.x, Part.y - Landing.y, Part.w, Part.h};
    SDL_Rect At = Part;
    SDL_Surface* Pixels = static_cast<TPixelTarget&>(Target).PixelsFor(Src);
    if (SameLayout(Pixels, FScreen))
        CopyRows(Pixels, Src, FScreen, At);
    else
        SDL_BlitSurface(Pixels, &Src, FScreen, &At);
}

void TBlitDriver::Show(const std::vector<SDL_Rect>& Areas, bool) {
    if (Areas.empty()) return;
    if (Areas.size() == 1 && Areas[0].x == 0 && Areas[0].y == 0 && Areas[0].w == FScreen->w &&
        Areas[0].h == FScreen->h)
        SDL_UpdateWindowSurface(FWindow);
    else
        SDL_UpdateWindowSurfaceRects(FWindow, Areas.data(), static_cast<int>(Areas.size()));
}

} // namespace mapgame
