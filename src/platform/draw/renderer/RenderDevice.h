// Private to the platform: the drawing device of one drawing control in an
// SDL window. It holds the drawing surface's recorded frame; the renderer,
// the pacing of presents and the sheets that pictures are drawn from are
// the window's, shared with the other devices on it (WindowRenderer.h). It
// knows no control: every step that can fail returns a result naming the
// step and SDL's reason.
#pragma once

#include "DrawDevice.h"
#include "draw/FramePacer.h"
#include "draw/Text.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

class TRenderDevice;
class TWindowRenderer;

// A sheet of pictures on one window's renderer.
class TSheet final : public TPictureSheet {
public:
    // Translucent: it holds pixels that are neither fully opaque nor fully
    // transparent, so that a blended copy from it depends on what it covers.
    TSheet(TWindowRenderer* Owner, SDL_Texture* Texture, int Width, int Height,
           bool Translucent = false);
    ~TSheet() override;
    TSheet(const TSheet&) = delete;
    TSheet& operator=(const TSheet&) = delete;
    SDL_Texture* Texture() const { return FTexture; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Translucent() const { return FTranslucent; }
    bool Usable() const override { return FTexture != nullptr; }
    // The renderer the sheet was made on, or nullptr once orphaned.
    const TWindowRenderer* Owner() const { return FOwner; }
    // The renderer went, taking the texture with it: the sheet draws
    // nothing from now on.
    void Orphan() {
        FOwner = nullptr;
        FTexture = nullptr;
    }

private:
    TWindowRenderer* FOwner;
    SDL_Texture* FTexture;
    int FWidth, FHeight;
    bool FTranslucent;
};

// The colour of a copy that is not tinted: its pixels as they are.
constexpr TColor kUntinted = 0xFFFFFF;

// One draw onto the drawing surface: a copy from a sheet, or a fill.
struct TDrawOp {
    const TSheet* Source = nullptr; // nullptr: fill Dst with Color
    SDL_Rect Src{}, Dst{};
    TColor Color = 0; // a copy's pixels are multiplied by it (text's colour)
    bool Blend = false;
    uint8_t Flip = 0; // kFlip* bits of a copy
    bool operator==(const TDrawOp& O) const {
        return Source == O.Source && Color == O.Color && Blend == O.Blend && Flip == O.Flip &&
               SDL_RectEquals(&Src, &O.Src) && SDL_RectEquals(&Dst, &O.Dst);
    }
};

// The part of a window's output that is drawn: all of it (Whole), unless
// most of the window lies off its displays; then the part on them, empty
// when none is. Output off the displays is never seen, and filling it costs
// what a window far larger than its display costs: gigabytes of back buffer
// touched.
struct TSeenOutput {
    SDL_Rect Rect;
    bool Whole;
};
// The seen part of Window's output of OutW x OutH pixels; Placed says that
// the window system places windows on its displays as asked (elsewhere a
// window's position says nothing of what is seen: all of it is).
TSeenOutput SeenPartOf(SDL_Window* Window, int OutW, int OutH, bool Placed);

class TRenderDevice final : public TDrawDevice, private TGlyphSheets {
public:
    TRenderDevice() = default;
    ~TRenderDevice() override;
    TRenderDevice(const TRenderDevice&) = delete;
    TRenderDevice& operator=(const TRenderDevice&) = delete;

    // SDL's video subsystem.
    TDeviceResult StartVideo() override;
    // The window's renderer (see TWindowRenderer::Open).
    TDeviceResult Open(TWindowHandle Window) override;
    void SetPlacer(const TSurfacePlacer* Placer) override { FPlacer = Placer; }
    // The last device on a window to close takes the renderer with it; its
    // sheets must be gone by then (they are orphaned otherwise).
    void Close() override;
    bool IsOpen() const override { return FRenderer != nullptr; }

    // Output is clipped to Control; the clipper is made first.
    TDeviceResult MakeSurface(const TDeviceRect& Control, TColor Around) override;
    void DropSurface() override;
    bool HasSurface() const { return FSurfaceW > 0; }
    // Lost when no texture could be made to hold the surface's contents.
    bool SurfaceLost() const override { return FLost; }
    int SurfaceWidth() const override { return FSurfaceW; }
    int SurfaceHeight() const override { return FSurfaceH; }

    void Fill(TColor Color) override;
    // The whole surface is a Fill.
    void FillRect(const TDeviceRect& Dst, TColor Color) override;
    void Copy(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
              bool Blend) override;
    void CopyFlipped(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
                     bool Blend, uint8_t Flip) override;
    // Opens the font now; text needs no renderer to be measured.
    TDeviceResult SetFont(const std::string& FileName, int Size) override;
    void DrawText(int X, int Y, const std::string& Text, TColor Color) override;
    void MeasureText(const std::string& Text, int& Width, int& Height) override;
    bool ReadSurface(std::vector<uint32_t>& Pixels) override;

    void Present(bool Wait, const TDeviceRect& Control, TColor Around) override;
    void PresentBeforePaint(const TDeviceRect& Control, TColor Around) override;
    void MarkScreenStale() override;
    const char* Kind() const override { return "renderer"; }

    TDeviceResult MakeSheet(const std::vector<TSheetPicture>& Pictures,
                            std::shared_ptr<TPictureSheet>& Sheet, std::vector<TDeviceRect>& Places,
                            std::vector<TDeviceRect>& Turned) override;

    // Called by the window's renderer for a sheet about to go: draws
    // recorded from it are carried out now, and the next frame is not taken
    // for a repeat.
    void ForgetSheet(const TSheet& Sheet);
    // The window's renderer, while open (for the glyphs' sheets).
    SDL_Renderer* GetRenderer() const { return FRenderer; }
    TWindowRenderer* GetWindowRenderer() const { return FWindow.get(); }

    // For the window's renderer, putting its frame together:
    // Where the surface shows (nowhere without a placer).
    TSurfacePlace Place() const;
    // Carries out the recorded draws, unless they repeat the last ones.
    void Realize();
    // The contents changed since they were last presented.
    bool Changed() const { return FChanged; }
    void MarkPresented() { FChanged = false; }
    // Draws the surface's contents at Place, clipped to it and to Seen;
    // Alone says that it is the only surface seen in the window.
    void DrawInto(const TSurfacePlace& Place, const TSeenOutput& Seen, bool Alone);
    // The window frame this surface last took part in with a waiting
    // present.
    uint64_t WaitedFrame = 0;

private:
    // The glyphs' sheets: textures of the window's renderer.
    std::unique_ptr<TPictureSheet> MakeGlyphSheet(int Side) override;
    bool PutGlyph(TPictureSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) override;
    // Gives the surface a texture of its own holding its contents.
    bool Materialize();
    void RunOps(const std::vector<TDrawOp>& Ops);
    // True when every place of FHistory lies under an opaque draw of Frame.
    bool Covers(const std::vector<TDrawOp>& Frame);
    // Records the places of Ops in FHistory (from the first one not a
    // whole fill), replacing what it held when Replace.
    void Remember(const std::vector<TDrawOp>& Ops, bool Replace);
    bool WholeFill(const TDrawOp& Op) const {
        return !Op.Source && Op.Dst.x == 0 && Op.Dst.y == 0 && Op.Dst.w == FSurfaceW &&
               Op.Dst.h == FSurfaceH;
    }
    // Draws Ops straight into the window's output, moved by (DX, DY),
    // consecutive copies from one sheet as one batch.
    void DrawDirect(const std::vector<TDrawOp>& Ops, int DX, int DY);
    TDeviceResult Fail(TDeviceStep Step, bool Injected);
    void Record(const TDrawOp& Op);
    // The corners of Op's quad moved by (DX, DY), into Quad[0..3].
    void MakeQuad(const TDrawOp& Op, int DX, int DY, SDL_Vertex* Quad) const;
    bool SetTarget(SDL_Texture* Texture);

    std::shared_ptr<TWindowRenderer> FWindow; // while open
    SDL_Renderer* FRenderer = nullptr;        // the window's, while open
    const TSurfacePlacer* FPlacer = nullptr;
    bool FVideoStarted = false;
    // The renderer is SDL's software one.
    bool FSoftware = false;

    // The drawing surface. Its contents are FBase under the draws of FDone
    // while it is direct (it has no texture then and its frames are drawn
    // straight into the window); otherwise they are held by FTarget. It is
    // direct while the places drawn since it was last filled as a whole all
    // lie under opaque draws of the last frame, as when a map draws its
    // pictures at the same places every frame.
    SDL_Texture* FTarget = nullptr;
    int FSurfaceW = 0, FSurfaceH = 0;
    bool FDirect = true;
    bool FLost = false;
    TColor FBase = clBlack;
    // The places of the draws since the last whole fill, up to MaxHistory
    // (FHistoryLost past it): in a direct surface, those of FDone.
    std::vector<SDL_Rect> FHistory;
    bool FHistoryLost = false;
    std::vector<SDL_Rect> FScratch; // the places of a frame's opaque draws, sorted

public:
    static constexpr std::size_t BatchQuads = 4096;

private:
    static constexpr std::size_t MaxHistory = 1 << 20;
    // A draw that is an opaque copy, a fill or a copy whose pixels are fully
    // opaque or fully transparent does not read the target, so carrying out
    // the same such draws twice in a row gives what once gave: a frame
    // redrawn exactly as the last one is left alone. A blended copy from a
    // translucent sheet (alpha pictures, text) reads it: a frame with one is
    // left alone only when it starts with a whole fill.
    std::vector<TDrawOp> FPending;
    // FPending holds a translucent copy.
    bool FPendingTranslucent = false;
    std::vector<TDrawOp> FDone; // the draws last carried out
    bool FChanged = true;       // the contents changed since they were last presented
    static constexpr std::size_t MaxPending = 1 << 20;
    static constexpr std::size_t ReservedDraws = 1 << 16;
    std::unique_ptr<TTextRenderer> FText; // the font and its glyphs, once text is asked for
    std::vector<TPlacedGlyph> FGlyphs;
};

// The maker that SDL's forms install (see DrawDevice.h).
std::unique_ptr<TDrawDevice> MakeRenderDevice();

} // namespace mapgame
