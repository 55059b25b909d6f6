// Private to the platform: the driver that composes frames with SDL's
// surface blits and shows them through the window's own surface
// (SDL_GetWindowSurface), for machines where a renderer would rasterise in
// software. It implements what Driver.h asks of a driver: the window's
// surface as its screen, sheets as ARGB8888 pixels (with their mirrored
// copies made on first need), each drawing surface as pixels of its own
// drawn into with blits (its own copies and blends for the drawing format),
// filled in with its base colour only where drawn, read or seen, the
// changed regions copied onto the window's surface and shown. It does not
// record draws, tell repeats, lay text out, place, order or tile the
// surfaces, or decide when a present shows or waits: the drawing core does
// that once for both drivers (DrawCore.h, WindowFrame.h). Pictures, blends
// and text give the renderer driver's pixels.
#pragma once

#include "draw/Driver.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mapgame {

// A sheet as ARGB8888 pixels, with its mirrored copies made on the first
// flipped draw.
class TPixelSheet final : public TSheet {
public:
    // Takes Pixels over.
    TPixelSheet(TWindowFrame& Owner, SDL_Surface* Pixels, bool Translucent, bool Holes)
        : TSheet(Owner, Pixels->w, Pixels->h, Translucent, Holes), FPixels(Pixels) {}
    ~TPixelSheet() override;
    SDL_Surface* Pixels() const { return FPixels; }
    // The sheet mirrored by Flip (kFlip* bits, not 0): pixel (X, Y) of the
    // sheet at (W - 1 - X, Y) when mirrored horizontally, (X, H - 1 - Y)
    // vertically. Made on first need; nullptr when it cannot be made.
    SDL_Surface* Mirrored(uint8_t Flip) const;
    // Its pixels changed (a glyph was put on it): the mirrored copies go.
    void PixelsChanged() { FreeMirrored(); }

private:
    void DropImage() override;
    void FreeMirrored() const;

    SDL_Surface* FPixels;
    mutable SDL_Surface* FMirrored[3] = {nullptr, nullptr, nullptr}; // by Flip - 1
};

// A drawing surface as pixels of its own. They are FBase (0x00BBGGRR, the
// last whole fill's) outside FWritten, the bound of what was drawn since.
// Its memory holds them only within FValid (which holds FWritten); the rest
// is filled in as it is drawn on, read or seen.
class TPixelTarget final : public TTarget {
public:
    // Takes Memory (W x H zeroed pixels, from calloc) and Image (an SDL
    // surface on that memory) over.
    TPixelTarget(void* Memory, SDL_Surface* Image) : FMemory(Memory), FImage(Image) {}
    ~TPixelTarget() override;
    TPixelTarget(const TPixelTarget&) = delete;
    TPixelTarget& operator=(const TPixelTarget&) = delete;

    SDL_Rect Run(const std::vector<TDrawOp>& Ops, const std::vector<TDrawOp>& Done) override;
    // The pixels hold the contents already.
    void KeepContents(const std::vector<TDrawOp>&) override {}
    // The contents live in memory of the target's own: never lost.
    bool Lost() const override { return false; }
    bool Read(std::vector<uint32_t>& Pixels, const std::vector<TDrawOp>& Done) override;

    // The pixels, with Part of them (in their own coordinates) filled in to
    // be read.
    SDL_Surface* PixelsFor(const SDL_Rect& Part);

private:
    // Fills in what of Wanted lies outside FValid with FBase, growing
    // FValid over it.
    void FillInBase(const SDL_Rect& Wanted);
    // Dst of the surface was drawn on.
    void MarkDrawn(const SDL_Rect& Dst);
    void RunOp(const TDrawOp& Op);
    void RunFill(TColor Color);
    // Blits Src of From (a sheet's pixels) to Dst, blended or copied, its
    // pixels multiplied by Tint (0x00BBGGRR; white leaves them as they are).
    void Blit(SDL_Surface* From, bool Blend, TColor Tint, const SDL_Rect& Src, const SDL_Rect& Dst);

    void* FMemory;
    SDL_Surface* FImage;
    TColor FBase = clBlack;
    SDL_Rect FWritten{0, 0, 0, 0};
    SDL_Rect FValid{0, 0, 0, 0};
    SDL_Rect FDrawn{0, 0, 0, 0}; // what the run under way drew
};

class TBlitDriver final : public TDriver {
public:
    explicit TBlitDriver(SDL_Window* Window) : FWindow(Window) {}

    const char* Kind() const override { return "surface"; }
    // Gets the window's own surface: SDL's framebuffer of the window, not
    // one through a renderer.
    bool OpenScreen() override;
    // Its drawing surfaces are memory of its own.
    bool DrawsOffscreen() override { return true; }
    // The window surface's size; false when SDL gives the window none.
    bool OutputSize(int& W, int& H) override;
    // A blit clips to its destination: nothing to set up, nothing to fail.
    bool ClipsTo(const SDL_Rect&) override { return true; }
    // The window's surface keeps its pixels until they are put again.
    bool KeepsScreen() const override { return true; }
    bool WaitsForRefresh() const override { return false; }

    TImageLimit MaxImage() const override { return TImageLimit{MaxSide, MaxSide}; }
    // Keeps the pixels as they are (a blank sheet's all transparent).
    std::unique_ptr<TSheet> MakeSheet(TWindowFrame& Owner, int Width, int Height,
                                      SDL_Surface* Pixels, bool Translucent, bool Holes) override;
    bool PutPixels(TSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) override;
    // Surfaces past MaxSide pixels a side are refused, as the renderer's
    // textures are; their memory is taken as it is filled in.
    std::unique_ptr<TTarget> MakeTarget(int W, int H, std::size_t) override;

    // The window's surface as asked for the output's size; this driver
    // never waits itself.
    bool BeginFrame(bool) override;
    void FillScreen(const SDL_Rect& Area, bool, TColor Color) override;
    // The target's pixels, filled in where they are seen, copied over.
    void PutRegion(TTarget& Target, const std::vector<TDrawOp>&, const SDL_Rect& Landing,
                   const SDL_Rect& Part, bool) override;
    // Nothing is left to carry out: the areas are composed already.
    void FinishBeforeWait() override {}
    // The areas shown (the whole surface as one update).
    void Show(const std::vector<SDL_Rect>& Areas, bool) override;

    static constexpr int MaxSide = 16384;

private:
    SDL_Window* FWindow;
    SDL_Surface* FScreen = nullptr; // the window's surface, as last asked
};

} // namespace mapgame
