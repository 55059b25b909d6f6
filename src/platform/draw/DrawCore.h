// Private to the platform: the drawing device of one drawing control in an
// SDL window, the one implementation of the controls' TDrawDevice. It
// records the draws onto its drawing surface, tells a frame that repeats
// the last one, lays text out into draws from glyph sheets and joins its
// window's frame (WindowFrame.h), whose driver does what differs between
// SDL's ways of drawing (Driver.h). It knows no control: every step that
// can fail returns a result naming the step and SDL's reason.
#pragma once

#include "DrawDevice.h"
#include "draw/Driver.h"
#include "draw/Text.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

class TWindowFrame;

class TCoreDevice final : public TDrawDevice, private TGlyphSheets {
public:
    TCoreDevice() = default;
    ~TCoreDevice() override;
    TCoreDevice(const TCoreDevice&) = delete;
    TCoreDevice& operator=(const TCoreDevice&) = delete;

    // SDL's video subsystem.
    TDeviceResult StartVideo() override;
    // Joins the window's frame, which chooses and opens the window's driver
    // when this is the first device on it.
    TDeviceResult Open(TWindowHandle Window) override;
    void SetPlacer(const TSurfacePlacer* Placer) override { FPlacer = Placer; }
    // The last device on a window to close takes its frame and driver with
    // it; sheets still alive then are orphaned.
    void Close() override;
    bool IsOpen() const override { return FFrame != nullptr; }

    TDeviceResult MakeSurface(const TDeviceRect& Control) override;
    void DropSurface() override;
    bool HasSurface() const { return FTarget != nullptr; }
    bool SurfaceLost() const override { return FTarget && FTarget->Lost(); }
    int SurfaceWidth() const override { return FSurfaceW; }
    int SurfaceHeight() const override { return FSurfaceH; }

    void Fill(TColor Color) override;
    void FillRect(const TDeviceRect& Dst, TColor Color) override;
    void Copy(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
              bool Blend) override;
    void CopyFlipped(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
                     bool Blend, uint8_t Flip) override;
    // Opens the font now; text needs no window to be measured.
    TDeviceResult SetFont(const std::string& FileName, int Size) override;
    void DrawText(int X, int Y, const std::string& Text, TColor Color) override;
    void MeasureText(const std::string& Text, int& Width, int& Height) override;
    bool ReadSurface(std::vector<uint32_t>& Pixels) override;

    void Present(bool Wait) override;
    void PresentBeforePaint() override;
    void MarkScreenStale() override;
    const char* Kind() const override;

    TDeviceResult MakeSheet(const std::vector<TSheetPicture>& Pictures,
                            std::shared_ptr<TPictureSheet>& Sheet, std::vector<TDeviceRect>& Places,
                            std::vector<TDeviceRect>& Turned) override;

    // For the window's frame:
    // A sheet about to go: draws recorded from it are carried out now, and
    // the next frame is not taken for a repeat of one drawn from it.
    void ForgetSheet(const TSheet& Sheet);
    // Carries out the recorded draws, unless they repeat the last ones.
    void CarryOut();
    // Where the surface shows (nowhere without a placer).
    TSurfacePlace Place() const;
    TTarget* Target() const { return FTarget.get(); }
    const std::vector<TDrawOp>& Done() const { return FDone; }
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

private:
    // The glyphs' sheets: blank sheets of the window's driver.
    std::unique_ptr<TPictureSheet> MakeGlyphSheet(int Side) override;
    bool PutGlyph(TPictureSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) override;
    void Record(const TDrawOp& Op);
    TTextRenderer& Text();

    std::shared_ptr<TWindowFrame> FFrame; // while open
    const TSurfacePlacer* FPlacer = nullptr;
    bool FVideoStarted = false;

    std::unique_ptr<TTarget> FTarget; // the drawing surface, once made
    int FSurfaceW = 0, FSurfaceH = 0;
    // A draw that is an opaque copy, a fill or a copy whose pixels are fully
    // opaque or fully transparent does not read the target, so carrying out
    // the same such draws twice in a row gives what once gave: a frame
    // redrawn exactly as the last one is left alone. A blended copy from a
    // translucent sheet (alpha pictures, text) reads it: a frame with one is
    // left alone only when it starts with a whole fill.
    std::vector<TDrawOp> FPending;
    bool FPendingTranslucent = false; // FPending holds a blended copy from a translucent sheet
    std::vector<TDrawOp> FDone;       // the draws last carried out
    bool FChanged = true;
    SDL_Rect FDirty{0, 0, 0, 0};
    static constexpr std::size_t MaxPending = 1 << 20;
    static constexpr std::size_t ReservedDraws = 1 << 16;
    std::unique_ptr<TTextRenderer> FText; // the font and its glyphs, once text is asked for
    std::vector<TPlacedGlyph> FGlyphs;
};

// The device that SDL's forms install (see DrawDevice.h).
std::unique_ptr<TDrawDevice> MakeCoreDevice();

} // namespace mapgame
