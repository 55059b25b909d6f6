// Private to the platform: the render device of one window. It holds the
// renderer, the drawing surface's recorded frame, the pacing of presents and
// the sheets that pictures are drawn from. It knows no control: every step
// that can fail returns a result naming the step and SDL's reason, and the
// caller decides what to make of it.
#pragma once

#include <mapgame/Controls.h>

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

// The step of the drawing system that failed, in the order they are taken.
enum class TDeviceStep {
    None,
    Video,          // SDL's video subsystem
    Renderer,       // any renderer for the window
    TargetTextures, // rendering to textures
    Output,         // the renderer's output
    Clipper,        // clipping output to the control
    Surface,        // the drawing surface or a picture sheet
};

struct TDeviceResult {
    TDeviceStep Failed = TDeviceStep::None;
    std::string Reason; // SDL's reason, or that a test injected the failure
    bool Ok() const { return Failed == TDeviceStep::None; }
};

// Waits for the display's next refresh where the driver does not.
class TFramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // A rate outside 1 to 1000 Hz counts as unknown: 60 Hz.
    void SetRate(int Hz) {
        FPeriod = std::chrono::nanoseconds(1'000'000'000LL / (Hz >= 1 && Hz <= 1000 ? Hz : 60));
    }
    std::chrono::nanoseconds GetPeriod() const { return FPeriod; }
    // Sleeps until the next refresh of an emulated display whose refreshes
    // fall every period from the first call on.
    void WaitForRefresh();

private:
    std::chrono::nanoseconds FPeriod{1'000'000'000LL / 60};
    Clock::time_point FPhase{};
    bool FStarted = false;
};

class TRenderDevice;

// A texture holding pictures side by side. Made by a device and shared by the
// surfaces cut from it; when the last one lets go, draws still recorded from
// it are carried out first.
class TSheet {
public:
    TSheet(TRenderDevice* Device, SDL_Texture* Texture, int Width, int Height);
    ~TSheet();
    TSheet(const TSheet&) = delete;
    TSheet& operator=(const TSheet&) = delete;
    SDL_Texture* Texture() const { return FTexture; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The device closed, taking the texture with its renderer: the sheet
    // draws nothing from now on.
    void Orphan() {
        FDevice = nullptr;
        FTexture = nullptr;
    }

private:
    TRenderDevice* FDevice;
    SDL_Texture* FTexture;
    int FWidth, FHeight;
};

// One picture to put on a sheet: Width x Height pixels as 0xAARRGGBB, row by
// row. Keyed pictures leave their key colour (0x00BBGGRR) out.
struct TSheetPicture {
    const uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0;
    bool Keyed = false;
    TColor Key = 0;
};

// One draw onto the drawing surface: a copy from a sheet, or a fill.
struct TDrawOp {
    const TSheet* Source = nullptr; // nullptr: fill Dst with Color
    SDL_Rect Src{}, Dst{};
    TColor Color = 0;
    bool Blend = false;
    bool operator==(const TDrawOp& O) const {
        return Source == O.Source && Color == O.Color && Blend == O.Blend &&
               SDL_RectEquals(&Src, &O.Src) && SDL_RectEquals(&Dst, &O.Dst);
    }
};

class TRenderDevice {
public:
    TRenderDevice() = default;
    ~TRenderDevice();
    TRenderDevice(const TRenderDevice&) = delete;
    TRenderDevice& operator=(const TRenderDevice&) = delete;

    // Starts SDL's video subsystem for this device; stopped by Close.
    TDeviceResult StartVideo();
    // Makes the renderer of Window (accelerated where SDL can, else the
    // software one), checks it renders to textures and has an output, and
    // sets up pacing for the window's display.
    TDeviceResult Open(SDL_Window* Window);
    // Frees the drawing surface and the renderer and stops the video
    // subsystem if this device started it. Sheets must be gone by then.
    void Close();
    bool IsOpen() const { return FRenderer != nullptr; }

    // (Re)makes the drawing surface: Control.w x Control.h, black, shown at
    // Control's place in the window; output is clipped to Control and the
    // rest of the window shows Around. The clipper is made first.
    TDeviceResult MakeSurface(const SDL_Rect& Control, TColor Around);
    // Forgets the drawing surface, carrying out no recorded draw.
    void DropSurface();
    bool HasSurface() const { return FSurfaceW > 0; }
    // The surface's contents could not be kept (no texture could be made to
    // hold them); they stay lost until the surface is made again.
    bool SurfaceLost() const { return FLost; }
    int SurfaceWidth() const { return FSurfaceW; }
    int SurfaceHeight() const { return FSurfaceH; }

    // Records draws onto the drawing surface; they are carried out when it
    // is presented or read. Dst and Src are already clipped.
    void Fill(TColor Color);
    // Fills Dst (already clipped) with Color; the whole surface is a Fill.
    void FillRect(const SDL_Rect& Dst, TColor Color);
    void Copy(const TSheet& Source, const SDL_Rect& Src, const SDL_Rect& Dst, bool Blend);
    // The drawing surface as 0xAARRGGBB values, row by row.
    bool ReadSurface(std::vector<uint32_t>& Pixels);

    // Presents the drawing surface at Control's place (Around around it);
    // with Wait first waits for the display's next refresh. Presenting what
    // the window already shows is skipped.
    void Present(bool Wait, const SDL_Rect& Control, TColor Around);
    // The window's output must be presented again (it was uncovered).
    void MarkScreenStale() { FScreenStale = true; }

    // Puts the pictures on one sheet; Places gets each picture's place.
    TDeviceResult MakeSheet(const std::vector<TSheetPicture>& Pictures,
                            std::shared_ptr<TSheet>& Sheet, std::vector<SDL_Rect>& Places);

    // Called by a sheet about to go: draws recorded from it are carried out
    // now, and the next frame is not taken for a repeat.
    void ForgetSheet(const TSheet& Sheet);
    void AddSheet(TSheet& Sheet) { FSheets.push_back(&Sheet); }

private:
    // Carries out the recorded draws, unless they repeat the last ones.
    void Realize();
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
    bool SetTarget(SDL_Texture* Texture);

    SDL_Renderer* FRenderer = nullptr;
    SDL_Texture* FCurrentTarget = nullptr; // nullptr: the window's output
    bool FVideoStarted = false;
    std::vector<TSheet*> FSheets; // the sheets alive on this renderer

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
    std::vector<SDL_Vertex> FVertices;
    std::vector<int> FIndices;
    static constexpr std::size_t BatchQuads = 4096;
    static constexpr std::size_t MaxHistory = 1 << 20;
    // Every draw is an opaque copy, a fill or a copy whose pixels are fully
    // opaque or fully transparent, and none reads the target, so carrying
    // out the same draws twice in a row gives what once gave: a frame redrawn
    // exactly as the last one is left alone.
    std::vector<TDrawOp> FPending;
    std::vector<TDrawOp> FDone; // the draws last carried out
    bool FChanged = true;       // the contents changed since they were last presented
    static constexpr std::size_t MaxPending = 1 << 20;
    static constexpr std::size_t ReservedDraws = 1 << 16;

    bool FDriverWaits = false; // the driver's present really waits for the refresh
    bool FVSyncOn = false;     // the renderer's present waits right now
    int FFastWaitingPresents = 0;
    bool FScreenStale = true; // the window's output must be presented again
    TFramePacer FPacer;
};

} // namespace mapgame
