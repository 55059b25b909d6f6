// Private to the platform: the drawing device that composes frames with
// SDL's surface blits and shows them through the window's own surface
// (SDL_GetWindowSurface), for machines where a renderer would rasterise in
// software. Each device keeps its drawing surface's contents in an
// SDL_Surface of its own and draws straight into it; the window's frame is
// composed from them by the window's part (WindowSurface.h). Pictures,
// blends and text give the renderer device's pixels.
#pragma once

#include "DrawDevice.h"
#include "draw/Text.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

class TWindowSurface;

// A sheet of pictures as an ARGB8888 surface of one window's surface
// device, with its mirrored copies made on the first flipped draw.
class TSurfaceSheet final : public TPictureSheet {
public:
    // Takes Pixels over. Translucent: it holds pixels neither fully opaque
    // nor fully transparent; Holes: it holds fully transparent ones, so a
    // blended copy from it is no plain copy.
    TSurfaceSheet(TWindowSurface* Owner, SDL_Surface* Pixels, bool Translucent, bool Holes);
    ~TSurfaceSheet() override;
    TSurfaceSheet(const TSurfaceSheet&) = delete;
    TSurfaceSheet& operator=(const TSurfaceSheet&) = delete;
    bool Usable() const override { return FPixels != nullptr; }
    SDL_Surface* Pixels() const { return FPixels; }
    // The sheet mirrored by Flip (kFlip* bits, not 0): pixel (X, Y) of the
    // sheet at (W - 1 - X, Y) when mirrored horizontally, (X, H - 1 - Y)
    // vertically. Made on first need; nullptr when it cannot be made.
    SDL_Surface* Mirrored(uint8_t Flip) const;
    bool Translucent() const { return FTranslucent; }
    bool Holes() const { return FHoles; }
    // The window the sheet was made for, or nullptr once orphaned.
    const TWindowSurface* Owner() const { return FOwner; }
    // The window's part went: the sheet draws nothing from now on.
    void Orphan();
    // Its pixels changed (a glyph was put on it): the mirrored copies go.
    void Touched();

private:
    void FreeMirrored() const;

    TWindowSurface* FOwner;
    SDL_Surface* FPixels;
    mutable SDL_Surface* FMirrored[3] = {nullptr, nullptr, nullptr}; // by Flip - 1
    bool FTranslucent, FHoles;
};

// One draw onto the drawing surface: a copy from a sheet, or a fill.
struct TSurfaceOp {
    const TSurfaceSheet* Sheet = nullptr; // nullptr: fill Dst with Color
    SDL_Rect Src{}, Dst{};
    TColor Color = 0; // a fill's colour; a copy's pixels are multiplied by it (text's colour)
    bool Blend = false;
    uint8_t Flip = 0; // kFlip* bits of a copy
    bool operator==(const TSurfaceOp& O) const {
        return Sheet == O.Sheet && Color == O.Color && Blend == O.Blend && Flip == O.Flip &&
               SDL_RectEquals(&Src, &O.Src) && SDL_RectEquals(&Dst, &O.Dst);
    }
};

class TSurfaceDevice final : public TDrawDevice, private TGlyphSheets {
public:
    TSurfaceDevice() = default;
    ~TSurfaceDevice() override;
    TSurfaceDevice(const TSurfaceDevice&) = delete;
    TSurfaceDevice& operator=(const TSurfaceDevice&) = delete;

    TDeviceResult StartVideo() override;
    // Joins the window's part (TWindowSurface::Open): the window's own
    // surface must be available.
    TDeviceResult Open(TWindowHandle Window) override;
    void SetPlacer(const TSurfacePlacer* Placer) override { FPlacer = Placer; }
    void Close() override;
    bool IsOpen() const override { return FWindow != nullptr; }

    // Surfaces past 16384 pixels a side are refused, as the renderer's
    // textures are.
    TDeviceResult MakeSurface(const TDeviceRect& Control, TColor Around) override;
    void DropSurface() override;
    bool HasSurface() const { return FSurface != nullptr; }
    // The contents live in memory of the device's own: never lost.
    bool SurfaceLost() const override { return false; }
    int SurfaceWidth() const override { return FSurface ? FSurface->w : 0; }
    int SurfaceHeight() const override { return FSurface ? FSurface->h : 0; }

    void Fill(TColor Color) override;
    void FillRect(const TDeviceRect& Dst, TColor Color) override;
    void Copy(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
              bool Blend) override;
    void CopyFlipped(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
                     bool Blend, uint8_t Flip) override;
    TDeviceResult SetFont(const std::string& FileName, int Size) override;
    void DrawText(int X, int Y, const std::string& Text, TColor Color) override;
    void MeasureText(const std::string& Text, int& Width, int& Height) override;
    bool ReadSurface(std::vector<uint32_t>& Pixels) override;

    void Present(bool Wait, const TDeviceRect& Control, TColor Around) override;
    void PresentBeforePaint(const TDeviceRect& Control, TColor Around) override;
    void MarkScreenStale() override;
    const char* Kind() const override { return "surface"; }

    TDeviceResult MakeSheet(const std::vector<TSheetPicture>& Pictures,
                            std::shared_ptr<TPictureSheet>& Sheet, std::vector<TDeviceRect>& Places,
                            std::vector<TDeviceRect>& Turned) override;

    // Called by the window's part for a sheet about to go: draws recorded
    // from it are carried out now, and the next frame is not taken for a
    // repeat.
    void ForgetSheet(const TSurfaceSheet& Sheet);

    // For the window's part, composing its frame:
    // Carries out the recorded draws, unless they repeat the last ones.
    void Realize();
    // Where the surface shows (nowhere without a placer).
    TSurfacePlace Place() const;
    // The drawing surface (ARGB8888), or nullptr before it is made, with
    // Part of it (in its own coordinates) filled in to be read.
    SDL_Surface* ContentsFor(const SDL_Rect& Part);
    // The same, for its size and format only: its pixels are read through
    // ContentsFor.
    SDL_Surface* Contents() const { return FSurface; }
    // The contents changed since they were last presented; Dirty bounds
    // the change, in the surface's coordinates.
    bool Changed() const { return FChanged; }
    const SDL_Rect& Dirty() const { return FDirty; }
    void MarkPresented() {
        FChanged = false;
        FDirty = SDL_Rect{0, 0, 0, 0};
    }
    // The window frame this surface last took part in with a waiting
    // present.
    uint64_t WaitedFrame = 0;

    static constexpr int MaxSide = 16384;

private:
    std::unique_ptr<TPictureSheet> MakeGlyphSheet(int Side) override;
    bool PutGlyph(TPictureSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) override;
    TDeviceResult Fail(TDeviceStep Step, bool Injected);
    // Dst of the surface changed.
    void Touch(const SDL_Rect& Dst);
    // Fills in what of Wanted lies outside FValid with FBase, growing
    // FValid over it.
    void Ensure(const SDL_Rect& Wanted);
    void Record(const TSurfaceOp& Op);
    // Carries out one draw, and a whole fill.
    void RunOp(const TSurfaceOp& Op);
    void RunFill(TColor Color);
    // Blits Src of From (a sheet's surface) to Dst, blended or copied, its
    // pixels multiplied by Tint (0x00BBGGRR; white leaves them as they are).
    void Blit(SDL_Surface* From, bool Blend, TColor Tint, const SDL_Rect& Src, const SDL_Rect& Dst);

    std::shared_ptr<TWindowSurface> FWindow; // while open
    const TSurfacePlacer* FPlacer = nullptr;
    bool FVideoStarted = false;
    SDL_Surface* FSurface = nullptr;
    void* FPixels = nullptr; // FSurface's pixels, owned
    bool FChanged = true;
    SDL_Rect FDirty{0, 0, 0, 0};
    // The surface's pixels are FBase (0x00BBGGRR, the last whole fill's)
    // outside FWritten, the bound of what was drawn since. Its memory holds
    // them only within FValid (which holds FWritten); the rest is filled in
    // as it is drawn on, read or seen.
    TColor FBase = clBlack;
    SDL_Rect FWritten{0, 0, 0, 0};
    SDL_Rect FValid{0, 0, 0, 0};
    // The draws recorded since the surface was last realized, and those
    // carried out then (see Realize).
    std::vector<TSurfaceOp> FPending, FDone;
    bool FPendingTranslucent = false; // FPending holds a blended copy of translucent pixels
    static constexpr std::size_t MaxPending = 1 << 20;
    static constexpr std::size_t ReservedDraws = 1 << 16;
    std::unique_ptr<TTextRenderer> FText; // the font and its glyphs, once text is asked for
    std::vector<TPlacedGlyph> FGlyphs;
};

// A new surface device (see DrawDevice.h).
std::unique_ptr<TDrawDevice> MakeSurfaceDevice();

} // namespace mapgame
