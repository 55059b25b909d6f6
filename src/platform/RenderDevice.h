// Private to the platform: the SDL renderer behind a started TDXDraw and the
// surfaces made on it.
#pragma once

#include "DXDraws.h"

#include <SDL.h>

#include <chrono>

// The renderer of one window and the render target it currently draws to.
struct TRenderDevice {
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Target = nullptr; // nullptr: the window's output
    // Switches the render target only when it differs from the current one.
    bool SetTarget(SDL_Texture* Texture) {
        if (Texture == Target) return true;
        if (SDL_SetRenderTarget(Renderer, Texture) != 0) return false;
        Target = Texture;
        return true;
    }
};

struct TDirectDrawSurface::TImpl {
    TRenderDevice* Device = nullptr;
    SDL_Texture* Texture = nullptr;
    bool OwnsTexture = false;
    bool IsTarget = false;  // a render target (the drawing surface)
    SDL_Rect Region{};      // the surface's part of Texture
    bool* Dirty = nullptr;  // set when a draw changes a render target
    ~TImpl() {
        if (OwnsTexture && Texture) SDL_DestroyTexture(Texture);
    }
};

// Waits for the display's next refresh where the driver does not.
class TFramePacer {
public:
    using Clock = std::chrono::steady_clock;
    void SetRate(int Hz) { FPeriod = std::chrono::nanoseconds(1'000'000'000LL / (Hz > 0 ? Hz : 60)); }
    // Sleeps until the next refresh of an emulated display whose refreshes
    // fall every period from the first call on.
    void WaitForRefresh();

private:
    std::chrono::nanoseconds FPeriod{1'000'000'000LL / 60};
    Clock::time_point FPhase{};
    bool FStarted = false;
};

struct TDXDraw::TImpl {
    TRenderDevice Device;
    bool VideoStarted = false;
    bool DriverWaits = false;  // the driver's present really waits for the refresh
    bool VSyncOn = false;      // the renderer's present waits right now
    int FastWaitingPresents = 0;
    bool Dirty = true;         // the drawing surface changed since it was last presented
    TFramePacer Pacer;
};
