// Private to the platform: what a drawing driver does for the drawing core
// (DrawCore.h, WindowFrame.h), and what the two share: the sheets pictures
// and glyphs are copied from, and the recorded draw. The core records the
// draws, tells repeated frames, lays text out and puts each window's frame
// together; a driver (renderer/RendererDriver.h, surface/BlitDriver.h) does
// only what differs between SDL's two ways of drawing: open the window's
// screen, make a sheet, run recorded draws into a target, put a region of
// a target on the screen, read a target back.
#pragma once

#include "DrawDevice.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace mapgame {

class TWindowFrame;

// Pictures (or glyphs) side by side on one image of a driver, the source of
// copies onto the drawing surfaces of the devices on one window. It belongs
// to that window's frame while the frame lives; the frame orphans it when it
// goes, and an orphan draws nothing.
class TSheet : public TPictureSheet {
public:
    // Translucent: it holds pixels neither fully opaque nor fully
    // transparent, so that a blended copy from it depends on what it
    // covers. Holes: it holds fully transparent pixels, so that a blended
    // copy from it is no plain copy.
    TSheet(TWindowFrame& Owner, int Width, int Height, bool Translucent, bool Holes);
    TSheet(const TSheet&) = delete;
    TSheet& operator=(const TSheet&) = delete;
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Translucent() const { return FTranslucent; }
    bool Holes() const { return FHoles; }
    // False once orphaned: its image went with its frame's driver.
    bool Usable() const override { return FOwner != nullptr; }
    // The frame the sheet was made for, or nullptr once orphaned.
    const TWindowFrame* Owner() const { return FOwner; }
    // The frame goes, and its driver with it: the image goes too.
    void Orphan() {
        FOwner = nullptr;
        DropImage();
    }

protected:
    // A driver's sheet calls Leave first thing in its destructor, while its
    // image is still there: the draws recorded from it are carried out.
    void Leave();
    // Frees the driver's image (safe to repeat).
    virtual void DropImage() = 0;

private:
    TWindowFrame* FOwner;
    int FWidth, FHeight;
    bool FTranslucent, FHoles;
};

// The colour of a copy that is not tinted: its pixels as they are.
constexpr TColor kUntinted = 0xFFFFFF;

// One draw onto a drawing surface: a copy from a sheet, or a fill.
struct TDrawOp {
    const TSheet* Sheet = nullptr; // nullptr: fill Dst with Color
    SDL_Rect Src{}, Dst{};
    TColor Color = 0; // 0x00BBGGRR: a fill's colour; a copy's pixels are multiplied by it
    bool Blend = false;
    uint8_t Flip = 0; // kFlip* bits of a copy
    bool operator==(const TDrawOp& O) const {
        return Sheet == O.Sheet && Color == O.Color && Blend == O.Blend && Flip == O.Flip &&
               SDL_RectEquals(&Src, &O.Src) && SDL_RectEquals(&Dst, &O.Dst);
    }
};

// Grows Box (empty when its width is 0) by R, an empty R leaving it as it
// is.
inline void GrowBox(SDL_Rect& Box, const SDL_Rect& R) {
    if (R.w <= 0 || R.h <= 0) return;
    if (Box.w <= 0 || Box.h <= 0) {
        Box = R;
        return;
    }
    SDL_Rect Both{};
    SDL_UnionRect(&Box, &R, &Both);
    Box = Both;
}

// True when Op fills the whole of a W x H surface.
inline bool WholeFill(const TDrawOp& Op, int W, int H) {
    return !Op.Sheet && Op.Dst.x == 0 && Op.Dst.y == 0 && Op.Dst.w == W && Op.Dst.h == H;
}

// A driver's image of one drawing surface: what its recorded draws run
// into, and what the window's frame shows of it.
class TTarget {
public:
    virtual ~TTarget() = default;
    // Runs Ops, recorded since the last run and no repeat of Done (the draws
    // run last time, which the surface's contents are made of so far).
    // Returns the bound of the pixels that changed (empty: none).
    virtual SDL_Rect Run(const std::vector<TDrawOp>& Ops, const std::vector<TDrawOp>& Done) = 0;
    // A sheet that Done draws from is going: the contents are kept in the
    // target's own pixels, so that Done is no longer needed to show them.
    virtual void KeepContents(const std::vector<TDrawOp>& Done) = 0;
    // The contents could not be kept (no image could be made for them).
    virtual bool Lost() const = 0;
    // The contents (Done run last) as 0xAARRGGBB values, row by row.
    virtual bool Read(std::vector<uint32_t>& Pixels, const std::vector<TDrawOp>& Done) = 0;
};

// The largest image a driver makes, in pixels.
struct TImageLimit {
    int W = 0, H = 0;
};

// The driver of one window: made for it by its frame and destroyed with it.
// What can fail returns false with SDL's reason in SDL_GetError.
class TDriver {
public:
    virtual ~TDriver() = default;
    // The kind's name, as the drawing control reports it.
    virtual const char* Kind() const = 0;

    // The start on the window, in the core's steps: what draws into the
    // window's output (the screen), drawing into images off the screen,
    // and the output's size (also asked at each present).
    virtual bool OpenScreen() = 0;
    virtual bool DrawsOffscreen() = 0;
    virtual bool OutputSize(int& W, int& H) = 0;
    // Output of later presents can be clipped to Rect (a drawing surface's
    // control, made).
    virtual bool ClipsTo(const SDL_Rect& Rect) = 0;
    // The screen keeps what was put on it until it is put again (so that a
    // present puts only what changed); otherwise each present puts all of
    // it.
    virtual bool KeepsScreen() const = 0;
    // Presents wait for the display's refresh in the driver itself.
    virtual bool WaitsForRefresh() const = 0;

    // Sheets and targets. MakeSheet takes Pixels over (an ARGB8888 surface
    // of Width x Height; nullptr: a blank, fully transparent sheet); PutPixels
    // puts W x H pixels (0xAARRGGBB, row by row) at Where on a sheet of this
    // driver.
    virtual TImageLimit MaxImage() const = 0;
    virtual std::unique_ptr<TSheet> MakeSheet(TWindowFrame& Owner, int Width, int Height,
                                              SDL_Surface* Pixels, bool Translucent,
                                              bool Holes) = 0;
    virtual bool PutPixels(TSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) = 0;
    // A black W x H target, for Draws draws a frame at most without
    // allocating.
    virtual std::unique_ptr<TTarget> MakeTarget(int W, int H, std::size_t Draws) = 0;

    // One present: BeginFrame (false: nothing can be put now), then
    // FillScreen and PutRegion for each area put, FinishBeforeWait before
    // the core's wait for the refresh, and Show with the areas put (window
    // pixels). DriverWait: this present waits in the driver.
    virtual bool BeginFrame(bool DriverWait) = 0;
    // Fills Area with Color; WholeOutput: Area is the whole output.
    virtual void FillScreen(const SDL_Rect& Area, bool WholeOutput, TColor Color) = 0;
    // Puts the part Part (window pixels) of Target, which lands at Landing,
    // on the screen. FillsScreen: it is the only surface put and Part is the
    // whole output.
    virtual void PutRegion(TTarget& Target, const std::vector<TDrawOp>& Done,
                           const SDL_Rect& Landing, const SDL_Rect& Part, bool FillsScreen) = 0;
    virtual void FinishBeforeWait() = 0;
    virtual void Show(const std::vector<SDL_Rect>& Areas, bool DriverWait) = 0;
};

// A failed step: its reason is that a test injected the failure, or SDL's.
inline TDeviceResult FailedStep(TDeviceStep Step, bool Injected) {
    return TDeviceResult{Step, Injected ? "failure injected by a test" : SDL_GetError()};
}

// The two drivers, for Window (not opened yet).
std::unique_ptr<TDriver> MakeRendererDriver(SDL_Window* Window);
std::unique_ptr<TDriver> MakeBlitDriver(SDL_Window* Window);

} // namespace mapgame
