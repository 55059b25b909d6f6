// The surface drawing device: its start and stop, the drawing surface as an
// SDL_Surface drawn into with SDL's blits, pictures on surface sheets,
// text, read-back and presents through the window's part.
#include "draw/surface/SurfaceDevice.h"

#include "Faults.h"
#include "draw/PixelBlend.h"
#include "draw/SheetPixels.h"
#include "window/Video.h"
#include "draw/surface/WindowSurface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace mapgame {

namespace {

constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;
// The colour of a copy that is not tinted: its pixels as they are.
constexpr TColor kWhite = 0xFFFFFF;

SDL_Rect ToSdl(const TDeviceRect& R) {
    return SDL_Rect{R.X, R.Y, R.W, R.H};
}

Uint32 Opaque(const SDL_Surface* S, TColor Color) {
    return SDL_MapRGB(S->format, Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

uint32_t* Row(SDL_Surface* S, int Y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(S->pixels) +
                                       static_cast<std::ptrdiff_t>(Y) * S->pitch);
}

// True when S's pixels are 0xAARRGGBB words this device may read and write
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

} // namespace

// --- TSurfaceSheet ---------------------------------------------------------

TSurfaceSheet::TSurfaceSheet(TWindowSurface* Owner, SDL_Surface* Pixels, bool Translucent,
                             bool Holes)
    : FOwner(Owner), FPixels(Pixels), FTranslucent(Translucent), FHoles(Holes) {
    if (FOwner) FOwner->AddSheet(*this);
}

TSurfaceSheet::~TSurfaceSheet() {
    if (FOwner) FOwner->ForgetSheet(*this);
    Orphan();
}

void TSurfaceSheet::FreeMirrored() const {
    for (SDL_Surface*& M : FMirrored) {
        if (M) SDL_FreeSurface(M);
        M = nullptr;
    }
}

void TSurfaceSheet::Orphan() {
    FOwner = nullptr;
    FreeMirrored();
    if (FPixels) SDL_FreeSurface(FPixels);
    FPixels = nullptr;
}

void TSurfaceSheet::Touched() {
    FreeMirrored();
}

SDL_Surface* TSurfaceSheet::Mirrored(uint8_t Flip) const {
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

// --- Start and stop --------------------------------------------------------

std::unique_ptr<TDrawDevice> MakeSurfaceDevice() {
    return std::make_unique<TSurfaceDevice>();
}

TSurfaceDevice::~TSurfaceDevice() {
    Close();
}

TDeviceResult TSurfaceDevice::Fail(TDeviceStep Step, bool Injected) {
    return TDeviceResult{Step, Injected ? "failure injected by a test" : SDL_GetError()};
}

TDeviceResult TSurfaceDevice::StartVideo() {
    if (FVideoStarted) return {};
    bool Injected = FaultActive(TFault::VideoInit);
    if (Injected || !mapgame::StartVideo()) return Fail(TDeviceStep::Video, Injected);
    FVideoStarted = true;
    return {};
}

TDeviceResult TSurfaceDevice::Open(TWindowHandle Window) {
    FWindow = TWindowSurface::ForWindow(NativeWindow(Window));
    TDeviceResult Result = FWindow->Open();
    if (!Result.Ok()) {
        FWindow.reset();
        return Result;
    }
    FWindow->AddSurface(*this);
    return {};
}

void TSurfaceDevice::Close() {
    DropSurface();
    // The glyphs' sheets go with the window's part; the font stays.
    if (FText) FText->DropSheets();
    if (FWindow) FWindow->RemoveSurface(*this);
    FWindow.reset();
    if (FVideoStarted) mapgame::StopVideo();
    FVideoStarted = false;
}

void TSurfaceDevice::MarkScreenStale() {
    if (FWindow) FWindow->MarkScreenStale();
}

// --- The drawing surface ---------------------------------------------------

void TSurfaceDevice::DropSurface() {
    FPending.clear();
    FPendingTranslucent = false;
    FDone.clear();
    if (FSurface) SDL_FreeSurface(FSurface);
    FSurface = nullptr;
    std::free(FPixels);
    FPixels = nullptr;
    FValid = FWritten = SDL_Rect{0, 0, 0, 0};
    FBase = clBlack;
    // What the window showed of the surface goes at its next present.
    MarkScreenStale();
    MarkPresented();
}

TDeviceResult TSurfaceDevice::MakeSurface(const TDeviceRect& ControlRect, TColor Around) {
    static_cast<void>(Around);
    DropSurface();
    if (!FWindow) {
        SDL_SetError("The device is not open");
        return Fail(TDeviceStep::Surface, false);
    }
    const int W = std::max(ControlRect.W, 1), H = std::max(ControlRect.H, 1);
    // A blit clips to its destination: clipping cannot fail here, but a
    // test can make it.
    if (FaultActive(TFault::ClipRect)) return Fail(TDeviceStep::Clipper, true);
    if (FaultActive(TFault::DrawingSurface)) return Fail(TDeviceStep::Surface, true);
    if (W > MaxSide || H > MaxSide) {
        SDL_SetError("Surface dimensions are limited to %dx%d", MaxSide, MaxSide);
        return Fail(TDeviceStep::Surface, false);
    }
    // Memory the system gives untouched: pages are only taken as they are
    // filled, so a control far larger than its display costs what is drawn
    // and seen of it.
    FPixels = std::calloc(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 4);
    FSurface = FPixels ? SDL_CreateRGBSurfaceWithFormatFrom(FPixels, W, H, 32, W * 4, kPixelFormat)
                       : nullptr;
    if (!FSurface) {
        if (!FPixels) SDL_OutOfMemory();
        TDeviceResult Failed = Fail(TDeviceStep::Surface, false);
        std::free(FPixels);
        FPixels = nullptr;
        return Failed;
    }
    SDL_SetSurfaceBlendMode(FSurface, SDL_BLENDMODE_NONE);
    // Room for a frame of one draw per 16 x 16 pixels, so that recording a
    // frame allocates nothing during a paint; larger frames grow the lists.
    const std::size_t Draws =
        std::min(static_cast<std::size_t>(W / 16 + 2) * static_cast<std::size_t>(H / 16 + 2) + 1,
                 ReservedDraws);
    FPending.reserve(Draws);
    FDone.reserve(Draws);
    // Black, not yet filled in, and not yet shown.
    FBase = clBlack;
    FValid = FWritten = SDL_Rect{0, 0, 0, 0};
    FChanged = true;
    FDirty = SDL_Rect{0, 0, W, H};
    MarkScreenStale();
    return {};
}

namespace {
// Grows Box (empty when its width is 0) by R.
void Grow(SDL_Rect& Box, const SDL_Rect& R) {
    if (R.w <= 0 || R.h <= 0) return;
    if (Box.w <= 0 || Box.h <= 0) {
        Box = R;
        return;
    }
    SDL_Rect Both{};
    SDL_UnionRect(&Box, &R, &Both);
    Box = Both;
}
} // namespace

void TSurfaceDevice::Touch(const SDL_Rect& Dst) {
    if (!FChanged) FDirty = SDL_Rect{0, 0, 0, 0};
    Grow(FDirty, Dst);
    Grow(FWritten, Dst);
    FChanged = true;
}

void TSurfaceDevice::Ensure(const SDL_Rect& Wanted) {
    const SDL_Rect Whole{0, 0, FSurface->w, FSurface->h};
    SDL_Rect R{};
    if (!SDL_IntersectRect(&Wanted, &Whole, &R)) return;
    SDL_Rect U = FValid;
    Grow(U, R);
    if (U.x == FValid.x && U.y == FValid.y && U.w == FValid.w && U.h == FValid.h) return;
    const Uint32 Base = Opaque(FSurface, FBase);
    const auto Put = [&](int X, int Y, int W, int H) {
        if (W <= 0 || H <= 0) return;
        FillPixels(FSurface, SDL_Rect{X, Y, W, H}, Base);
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

SDL_Surface* TSurfaceDevice::ContentsFor(const SDL_Rect& Part) {
    if (FSurface) Ensure(Part);
    return FSurface;
}

void TSurfaceDevice::RunFill(TColor Color) {
    Color &= 0xFFFFFF;
    if (Color == FBase) {
        // Outside what was drawn since the last whole fill the surface is
        // that fill's colour already: only the rest is filled, so that a
        // frame costs what its draws cost, not the control's size.
        if (FWritten.w > 0 && FWritten.h > 0) {
            FillPixels(FSurface, FWritten, Opaque(FSurface, Color));
            Touch(FWritten);
        }
    } else {
        // Filled in as it is drawn on, read or seen.
        FBase = Color;
        FValid = SDL_Rect{0, 0, 0, 0};
        Touch(SDL_Rect{0, 0, FSurface->w, FSurface->h});
    }
    FWritten = SDL_Rect{0, 0, 0, 0};
}

void TSurfaceDevice::RunOp(const TSurfaceOp& Op) {
    if (!Op.Sheet) {
        if (Op.Dst.x == 0 && Op.Dst.y == 0 && Op.Dst.w == FSurface->w && Op.Dst.h == FSurface->h)
            return RunFill(Op.Color);
        Ensure(Op.Dst);
        FillPixels(FSurface, Op.Dst, Opaque(FSurface, Op.Color));
        Touch(Op.Dst);
        return;
    }
    if (!Op.Sheet->Pixels()) return;
    // A blended copy of pixels that are all opaque is a plain copy.
    const bool Blend = Op.Blend && Op.Sheet->Holes();
    if (Op.Flip == 0) return Blit(Op.Sheet->Pixels(), Blend, Op.Color, Op.Src, Op.Dst);
    // The same pixels at their places on the mirrored sheet.
    SDL_Rect From = Op.Src;
    const SDL_Surface* Sheet = Op.Sheet->Pixels();
    if (Op.Flip & kFlipHorizontal) From.x = Sheet->w - From.x - From.w;
    if (Op.Flip & kFlipVertical) From.y = Sheet->h - From.y - From.h;
    Blit(Op.Sheet->Mirrored(Op.Flip), Blend, Op.Color, From, Op.Dst);
}

void TSurfaceDevice::Record(const TSurfaceOp& Op) {
    if (FPending.size() >= MaxPending) Realize();
    if (Op.Sheet && Op.Blend && Op.Sheet->Translucent()) FPendingTranslucent = true;
    FPending.push_back(Op);
}

void TSurfaceDevice::Realize() {
    if (FPending.empty() || !FSurface) return;
    const TSurfaceOp& First = FPending.front();
    const bool Cleared = !First.Sheet && First.Dst.x == 0 && First.Dst.y == 0 &&
                         First.Dst.w == FSurface->w && First.Dst.h == FSurface->h;
    // Fills, plain and keyed copies set pixels or leave them: the same
    // draws carried out twice in a row give what once gave. A blended copy
    // of translucent pixels (alpha pictures, text) reads what it covers: a
    // frame with one is left alone only when it starts with a whole fill.
    const bool Repeat = FPending == FDone && (Cleared || !FPendingTranslucent);
    if (!Repeat)
        for (const TSurfaceOp& Op : FPending)
            RunOp(Op);
    // Copied, not swapped: both lists keep their room, so steady frames
    // allocate nothing.
    FDone.assign(FPending.begin(), FPending.end());
    FPending.clear();
    FPendingTranslucent = false;
}

void TSurfaceDevice::ForgetSheet(const TSurfaceSheet& Sheet) {
    // The surface keeps what was drawn from the sheet.
    auto Uses = [&](const std::vector<TSurfaceOp>& Ops) {
        return std::any_of(Ops.begin(), Ops.end(),
                           [&](const TSurfaceOp& Op) { return Op.Sheet == &Sheet; });
    };
    if (Uses(FPending)) Realize();
    // A later sheet at the same address would pass for this one.
    if (Uses(FDone)) FDone.clear();
}

void TSurfaceDevice::Fill(TColor Color) {
    if (!HasSurface()) return;
    // A whole fill hides every draw recorded before it.
    FPending.clear();
    FPendingTranslucent = false;
    TSurfaceOp Op;
    Op.Dst = SDL_Rect{0, 0, FSurface->w, FSurface->h};
    Op.Color = Color & 0xFFFFFF;
    FPending.push_back(Op);
}

void TSurfaceDevice::FillRect(const TDeviceRect& Dst, TColor Color) {
    if (!HasSurface() || Dst.W <= 0 || Dst.H <= 0) return;
    const SDL_Rect R = ToSdl(Dst);
    if (R.x == 0 && R.y == 0 && R.w == FSurface->w && R.h == FSurface->h) return Fill(Color);
    TSurfaceOp Op;
    Op.Dst = R;
    Op.Color = Color & 0xFFFFFF;
    Record(Op);
}

void TSurfaceDevice::Blit(SDL_Surface* From, bool Blend, TColor Tint, const SDL_Rect& Src,
                          const SDL_Rect& Dst) {
    if (!From) return;
    // Copies between surfaces of the drawing format are done here, to the
    // same pixels as SDL's: plain copies row by row, blends eight or four
    // pixels at a time, tinted or not (a tinted copy without blending is
    // left to SDL). SDL's copies and fills write past the cache, so the
    // blends over them and the present would read the frame back from
    // memory.
    const bool Tinted = (Tint & 0xFFFFFF) != kWhite;
    if ((Blend || !Tinted) && Plain(From) && Plain(FSurface)) {
        SDL_Rect S{}, D{};
        if (!ClipCopy(TCopyPlace{Src.x, Src.y, Src.w, Src.h, Dst.x, Dst.y}, From->w, From->h,
                      FSurface->clip_rect, S, D))
            return;
        Ensure(Dst);
        const uint32_t* Pixels = Row(From, S.y) + S.x;
        uint32_t* To = Row(FSurface, D.y) + D.x;
        if (Blend && Tinted)
            BlendTinted(Pixels, From->pitch, To, FSurface->pitch, S.w, S.h, Tint & 0xFFFFFF);
        else if (Blend)
            BlendOver(Pixels, From->pitch, To, FSurface->pitch, S.w, S.h);
        else
            CopyRows(From, S, FSurface, D);
        Touch(Dst);
        return;
    }
    SDL_BlendMode Mode = Blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE, Current;
    if (SDL_GetSurfaceBlendMode(From, &Current) == 0 && Current != Mode)
        SDL_SetSurfaceBlendMode(From, Mode);
    SDL_SetSurfaceColorMod(From, Tint & 0xFF, (Tint >> 8) & 0xFF, (Tint >> 16) & 0xFF);
    SDL_Rect S = Src, D = Dst; // SDL clips them in place
    Ensure(Dst);
    // A failed copy is not reported.
    SDL_BlitSurface(From, &S, FSurface, &D);
    Touch(Dst);
}

void TSurfaceDevice::Copy(const TPictureSheet& Picture, const TDeviceRect& Src,
                          const TDeviceRect& Dst, bool Blend) {
    CopyFlipped(Picture, Src, Dst, Blend, 0);
}

void TSurfaceDevice::CopyFlipped(const TPictureSheet& Picture, const TDeviceRect& Src,
                                 const TDeviceRect& Dst, bool Blend, uint8_t Flip) {
    // Every sheet drawn from was made by a device of this kind.
    const auto& Source = static_cast<const TSurfaceSheet&>(Picture);
    // A sheet of another window cannot be drawn from here.
    if (!HasSurface() || !Source.Pixels() || Source.Owner() != FWindow.get()) return;
    TSurfaceOp Op;
    Op.Sheet = &Source;
    Op.Src = ToSdl(Src);
    Op.Dst = ToSdl(Dst);
    Op.Color = kWhite;
    Op.Blend = Blend;
    Op.Flip = Flip & (kFlipHorizontal | kFlipVertical);
    Record(Op);
}

bool TSurfaceDevice::ReadSurface(std::vector<uint32_t>& Pixels) {
    if (!HasSurface()) return false;
    Realize();
    const int W = FSurface->w, H = FSurface->h;
    Ensure(SDL_Rect{0, 0, W, H});
    Pixels.resize(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    for (int Y = 0; Y < H; ++Y)
        std::memcpy(&Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(W)],
                    Row(FSurface, Y), static_cast<std::size_t>(W) * 4);
    return true;
}

// --- Text ------------------------------------------------------------------

TDeviceResult TSurfaceDevice::SetFont(const std::string& FileName, int Size) {
    if (!FText) FText = std::make_unique<TTextRenderer>();
    std::string Reason;
    if (!FText->SetFont(FileName, Size, Reason)) return TDeviceResult{TDeviceStep::Surface, Reason};
    return {};
}

void TSurfaceDevice::MeasureText(const std::string& Text, int& Width, int& Height) {
    if (!FText) FText = std::make_unique<TTextRenderer>();
    FText->Layout(Text, nullptr, nullptr, Width, Height);
}

void TSurfaceDevice::DrawText(int X, int Y, const std::string& Text, TColor Color) {
    if (!HasSurface() || Text.empty()) return;
    if (!FText) FText = std::make_unique<TTextRenderer>();
    int W = 0, H = 0;
    FText->Layout(Text, this, &FGlyphs, W, H);
    for (const TPlacedGlyph& G : FGlyphs) {
        TSurfaceOp Op;
        if (!ClipGlyph(G, X, Y, FSurface->w, FSurface->h, Op.Src, Op.Dst)) continue;
        Op.Sheet = static_cast<const TSurfaceSheet*>(G.Sheet);
        Op.Color = Color & 0xFFFFFF;
        Op.Blend = true;
        Record(Op);
    }
}

std::unique_ptr<TPictureSheet> TSurfaceDevice::MakeGlyphSheet(int Side) {
    if (!FWindow || Side > MaxSide) return nullptr;
    SDL_Surface* Pixels = SDL_CreateRGBSurfaceWithFormat(0, Side, Side, 32, kPixelFormat);
    if (!Pixels) return nullptr;
    SDL_FillRect(Pixels, nullptr, 0);
    return std::make_unique<TSurfaceSheet>(FWindow.get(), Pixels, true, true);
}

bool TSurfaceDevice::PutGlyph(TPictureSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) {
    auto& On = static_cast<TSurfaceSheet&>(Sheet);
    SDL_Surface* S = On.Pixels();
    if (!S || Where.x < 0 || Where.y < 0 || Where.x + Where.w > S->w || Where.y + Where.h > S->h)
        return false;
    for (int Y = 0; Y < Where.h; ++Y)
        std::memcpy(Row(S, Where.y + Y) + Where.x,
                    Pixels + static_cast<std::size_t>(Y) * static_cast<std::size_t>(Where.w),
                    static_cast<std::size_t>(Where.w) * 4);
    On.Touched();
    return true;
}

// --- Presents --------------------------------------------------------------

void TSurfaceDevice::Present(bool Wait, const TDeviceRect&, TColor) {
    // Where the surface shows is the placer's to say.
    if (!HasSurface() || !FWindow) return;
    FWindow->Present(*this, Wait);
}

void TSurfaceDevice::PresentBeforePaint(const TDeviceRect&, TColor) {
    if (!HasSurface() || !FWindow) return;
    if (FWindow->PresentedByWaits()) {
        Realize(); // shown by the window's next waiting present
        return;
    }
    FWindow->Present(*this, false);
}

TSurfacePlace TSurfaceDevice::Place() const {
    if (!FPlacer) return {};
    return FPlacer->SurfacePlace();
}

// --- Picture sheets --------------------------------------------------------

TDeviceResult TSurfaceDevice::MakeSheet(const std::vector<TSheetPicture>& Pictures,
                                        std::shared_ptr<TPictureSheet>& Sheet,
                                        std::vector<TDeviceRect>& Places,
                                        std::vector<TDeviceRect>& Turned) {
    Sheet.reset();
    Places.clear();
    Turned.clear();
    if (FaultActive(TFault::PictureSurface)) return Fail(TDeviceStep::Surface, true);
    if (!FWindow) {
        SDL_SetError("The device is not open");
        return Fail(TDeviceStep::Surface, false);
    }

    // Rows of at most 2048 pixels, as on the renderer device's sheets.
    SDL_Surface* Pixels = MakeSheetPixels(Pictures, 2048, MaxSide, Places, Turned);
    if (!Pixels) return Fail(TDeviceStep::Surface, false);
    const bool Translucent = std::any_of(Pictures.begin(), Pictures.end(),
                                         [](const TSheetPicture& P) { return P.Alpha; });
    // Keyed pictures and pictures without pixels leave holes in the sheet.
    const bool Keyed = std::any_of(Pictures.begin(), Pictures.end(),
                                   [](const TSheetPicture& P) { return P.Keyed || !P.Pixels; });
    Sheet =
        std::make_shared<TSurfaceSheet>(FWindow.get(), Pixels, Translucent, Translucent || Keyed);
    return {};
}

} // namespace mapgame
