// Private to the platform: the SDL renderer behind a started TDXDraw and the
// surfaces made on it.
#pragma once

#include <mapgame/DXDraws.h>

#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

namespace mapgame {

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

// One draw onto a render target: a copy from a picture, or a fill.
struct TDrawOp {
    SDL_Texture* Source = nullptr; // nullptr: fill Dst with Color
    SDL_Rect Src{}, Dst{};
    TColor Color = 0;
    bool Blend = false;
    bool operator==(const TDrawOp& O) const {
        return Source == O.Source && Color == O.Color && Blend == O.Blend &&
               SDL_RectEquals(&Src, &O.Src) && SDL_RectEquals(&Dst, &O.Dst);
    }
};

struct TDirectDrawSurface::TImpl {
    TRenderDevice* Device = nullptr;
    SDL_Texture* Texture = nullptr;
    bool OwnsTexture = false;
    bool IsTarget = false; // a render target (the drawing surface)
    SDL_Rect Region{};     // the surface's part of Texture

    // Draws onto a render target are recorded and carried out when the
    // surface is presented or read. Every draw is an opaque copy, a fill or
    // a copy whose pixels are fully opaque or fully transparent, and none
    // reads the target, so carrying out the same draws twice in a row gives
    // what once gave: a frame redrawn exactly as the last one is left alone.
    std::vector<TDrawOp> Pending;
    std::vector<TDrawOp> Done; // the draws last carried out
    bool Changed = true;       // the contents changed since they were last presented
    static constexpr std::size_t MaxPending = 1 << 16;

    // Carries out the recorded draws, unless they repeat the last ones.
    void Realize();
    ~TImpl() {
        if (OwnsTexture && Texture) SDL_DestroyTexture(Texture);
    }
};

// Writes SDL's reason (or that a test injected the failure) to standard
// error beside a failed picture-surface step of the drawing system, and
// raises it; a failure repeated before the step has succeeded again is
// raised marked Repeated and not written again.
[[noreturn]] void FailDrawingStep(const std::string& Message, bool Injected);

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

struct TDXDraw::TImpl {
    TRenderDevice Device;
    bool VideoStarted = false;
    bool DriverWaits = false; // the driver's present really waits for the refresh
    bool VSyncOn = false;     // the renderer's present waits right now
    int FastWaitingPresents = 0;
    bool ScreenStale = true; // the window's output must be presented again
    TFramePacer Pacer;
};

} // namespace mapgame
