// Private to the platform: the driver that draws through SDL's renderer
// (accelerated where SDL can make one, else its software one). It
// implements what Driver.h asks of a driver: the window's renderer and its
// render targets, sheets as static textures, a drawing surface drawn
// straight into the window's output while the last frame's opaque draws
// hide everything drawn since its last whole fill (else on a target texture
// of its own), the output put whole at every present, pacing in the driver
// where its waits are real, read-back of the target. It does not record
// draws, tell repeats, lay text out, place, order or tile the surfaces, or
// decide when a present shows or waits: the drawing core does that once for
// both drivers (DrawCore.h, WindowFrame.h).
#pragma once

#include "draw/Driver.h"

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mapgame {

class TRendererDriver;

// A sheet as a static texture of the window's renderer.
class TTextureSheet final : public TSheet {
public:
    TTextureSheet(TWindowFrame& Owner, SDL_Texture* Texture, int Width, int Height,
                  bool Translucent, bool Holes)
        : TSheet(Owner, Width, Height, Translucent, Holes), FTexture(Texture) {}
    ~TTextureSheet() override;
    // nullptr once orphaned: the renderer took the texture with it.
    SDL_Texture* Texture() const { return FTexture; }

private:
    void DropImage() override { FTexture = nullptr; }

    SDL_Texture* FTexture;
};

// A drawing surface on the renderer. Its contents are FBase under the draws
// of Done while it is direct (it has no texture then, and each present draws
// them straight into the window's output); otherwise they are held by
// FTexture. It is direct while the places drawn since it was last filled as
// a whole all lie under opaque draws of the last frame, as when a map draws
// its pictures at the same places every frame.
class TTextureTarget final : public TTarget {
public:
    TTextureTarget(TRendererDriver& Driver, int W, int H, std::size_t Draws);
    ~TTextureTarget() override;
    TTextureTarget(const TTextureTarget&) = delete;
    TTextureTarget& operator=(const TTextureTarget&) = delete;

    SDL_Rect Run(const std::vector<TDrawOp>& Ops, const std::vector<TDrawOp>& Done) override;
    void KeepContents(const std::vector<TDrawOp>& Done) override;
    bool Lost() const override { return FLost; }
    bool Read(std::vector<uint32_t>& Pixels, const std::vector<TDrawOp>& Done) override;

    // Puts the contents, landing at Landing, within the clip already set.
    void Put(const std::vector<TDrawOp>& Done, const SDL_Rect& Landing, bool FillsScreen);

private:
    // Gives the surface a texture of its own holding its contents (Done
    // drawn over FBase); false when none can be made: the contents are lost.
    bool MakeTexture(const std::vector<TDrawOp>& Done);
    void DropTexture();
    // True when every place of FHistory lies under an opaque draw of Frame.
    bool FrameHidesHistory(const std::vector<TDrawOp>& Frame);
    // Adds the places of Ops to FHistory (from the first one not a whole
    // fill), replacing what it held when Replace.
    void AddToHistory(const std::vector<TDrawOp>& Ops, bool Replace);

    TRendererDriver& FDriver;
    SDL_Texture* FTexture = nullptr;
    int FW, FH;
    bool FDirect = true;
    bool FLost = false;
    TColor FBase = clBlack;
    // The places of the draws since the last whole fill, up to MaxHistory
    // (FHistoryLost past it): in a direct surface, those of Done.
    std::vector<SDL_Rect> FHistory;
    bool FHistoryLost = false;
    std::vector<SDL_Rect> FScratch; // the places of a frame's opaque draws, sorted
    static constexpr std::size_t MaxHistory = 1 << 20;
};

class TRendererDriver final : public TDriver {
public:
    explicit TRendererDriver(SDL_Window* Window) : FWindow(Window) {}
    ~TRendererDriver() override;
    TRendererDriver(const TRendererDriver&) = delete;
    TRendererDriver& operator=(const TRendererDriver&) = delete;

    const char* Kind() const override { return "renderer"; }
    // Makes the renderer and sets its pacing up: presents wait for the
    // refresh in the driver only where it really does so (an OpenGL swap
    // interval it accepts).
    bool OpenScreen() override;
    // The renderer renders to textures.
    bool DrawsOffscreen() override;
    // Renders to the output from now on, to tell its size.
    bool OutputSize(int& W, int& H) override;
    bool ClipsTo(const SDL_Rect& Rect) override;
    // A renderer's back buffer keeps nothing from one present to the next.
    bool KeepsScreen() const override { return false; }
    bool WaitsForRefresh() const override { return FDriverWaits; }

    // The renderer's largest texture.
    TImageLimit MaxImage() const override;
    // A static texture holding the pixels (a blank one's are not set: only
    // what is put on it is drawn from).
    std::unique_ptr<TSheet> MakeSheet(TWindowFrame& Owner, int Width, int Height,
                                      SDL_Surface* Pixels, bool Translucent, bool Holes) override;
    bool PutPixels(TSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) override;
    // A direct target: its texture is made when a frame needs one.
    std::unique_ptr<TTarget> MakeTarget(int W, int H, std::size_t Draws) override;

    // Renders to the output from now on, the swap interval set as asked.
    bool BeginFrame(bool DriverWait) override;
    // A clear of the whole output, else a fill clipped to Area.
    void FillScreen(const SDL_Rect& Area, bool WholeOutput, TColor Color) override;
    // The target's texture copied, or its draws drawn straight in.
    void PutRegion(TTarget& Target, const std::vector<TDrawOp>& Done, const SDL_Rect& Landing,
                   const SDL_Rect& Part, bool FillsScreen) override;
    // SDL's commands, and OpenGL's, carried out before the wait.
    void FinishBeforeWait() override;
    // The output presented whole; a waiting present is timed, and the
    // driver gives its waits up when they keep returning at once.
    void Show(const std::vector<SDL_Rect>& Areas, bool DriverWait) override;

    // For the targets:
    SDL_Renderer* Renderer() const { return FRenderer; }
    // Renders to Texture (nullptr: the window's output) from now on.
    bool SetTarget(SDL_Texture* Texture);
    // The texture is about to go: the target is the output again if it was.
    void TextureGone(SDL_Texture* Texture) {
        if (FCurrentTarget == Texture) SetTarget(nullptr);
    }
    // Runs Ops into the current target as they are.
    void RunOps(const std::vector<TDrawOp>& Ops);
    // Draws Ops straight into the output, moved by (DX, DY), consecutive
    // copies from one sheet as one batch; a whole fill of a W x H surface
    // first is skipped (it is the base colour, drawn already).
    void DrawDirect(const std::vector<TDrawOp>& Ops, int W, int H, int DX, int DY);
    void FillOutput(const SDL_Rect& Rect, TColor Color);

    static constexpr std::size_t BatchQuads = 4096;

private:
    SDL_Window* FWindow;
    SDL_Renderer* FRenderer = nullptr;
    SDL_RendererInfo FInfo{};
    bool FHaveInfo = false;
    bool FSoftware = false;                // SDL's software renderer
    SDL_Texture* FCurrentTarget = nullptr; // nullptr: the window's output
    std::vector<SDL_Vertex> FVertices;     // reserved room for one batch
    std::vector<int> FIndices;
    void* FFinishGL = nullptr; // OpenGL's glFlush, with an OpenGL renderer
    bool FDriverWaits = false; // the driver's present really waits for the refresh
    bool FVSyncOn = false;     // the renderer's present waits right now
    int FFastWaitingPresents = 0;
    std::chrono::steady_clock::time_point FFrameStart{};
};

} // namespace mapgame
