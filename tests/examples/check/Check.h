// Shared by the example checks: a headless start (SDL's dummy video driver),
// a check that counts failures, frames run through the application's own
// loop, and the drawing surface read back.
#pragma once

#include <MapGame.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace check {

inline int Failures = 0;

#define CHECK(Cond, ...)                                                                           \
    do {                                                                                           \
        if (!(Cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: %s: ", __FILE__, __LINE__, #Cond);                        \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fputc('\n', stderr);                                                              \
            ++check::Failures;                                                                     \
        }                                                                                          \
    } while (0)

// No display: the dummy video driver, and joystick events without focus.
inline void Headless() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

// Errors the application would show in a message box count as failures.
inline void ReportErrors(mapgame::TApplication& App) {
    App.OnException = [](const std::string& Caption, const std::string& Message) {
        std::fprintf(stderr, "reported: %s: %s\n", Caption.c_str(), Message.c_str());
        ++Failures;
    };
}

// Runs the application's loop (events, then idle time, where the frame
// timer ticks) until Timer has fired Frames more times; fails after 10 s.
inline void RunFrames(mapgame::TApplication& App, mapgame::TDXTimer& Timer, int Frames) {
    int Fired = 0;
    mapgame::TDXTimerEvent Tick = Timer.OnTimer;
    Timer.OnTimer = [&](mapgame::TComponent* Sender, int32_t Lag) {
        ++Fired;
        Tick(Sender, Lag);
    };
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Fired < Frames && std::chrono::steady_clock::now() < Deadline) {
        while (App.ProcessMessage()) {
        }
        int32_t Wait = App.Idle();
        SDL_Delay(static_cast<Uint32>(Wait > 0 && Wait < 5 ? Wait : 1));
    }
    Timer.OnTimer = Tick;
    CHECK(Fired >= Frames, "only %d of %d frames ticked", Fired, Frames);
}

// A colour (0x00BBGGRR) as a read-back pixel (0xAARRGGBB).
inline uint32_t Pixel(mapgame::TColor Color) {
    return 0xFF000000u | (Color & 0xFFu) << 16 | (Color & 0xFF00u) | (Color >> 16 & 0xFFu);
}

struct TImage {
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int32_t X, int32_t Y) const {
        return Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(X)];
    }
};

inline TImage ReadBack(const mapgame::TDXDraw& Draw) {
    TImage Image;
    const mapgame::TDirectDrawSurface* Surface = Draw.GetSurface();
    CHECK(Surface != nullptr, "the drawing system has not started");
    if (!Surface) return Image;
    Image.Width = Surface->GetWidth();
    Image.Height = Surface->GetHeight();
    CHECK(Surface->ReadPixels(Image.Pixels), "the surface cannot be read: %s", SDL_GetError());
    return Image;
}

// Compares every pixel with Expected(X, Y); reports the first few misses.
template <typename F> void ExpectImage(const TImage& Image, const char* What, F Expected) {
    int Misses = 0;
    for (int32_t Y = 0; Y < Image.Height; ++Y)
        for (int32_t X = 0; X < Image.Width; ++X) {
            uint32_t Want = Expected(X, Y);
            if (Image.At(X, Y) != Want && ++Misses <= 5)
                std::fprintf(stderr, "%s: pixel %d, %d is %08X, not %08X\n", What, X, Y,
                             Image.At(X, Y), Want);
        }
    CHECK(Misses == 0, "%s: %d pixels differ", What, Misses);
    CHECK(Image.Width > 0 && Image.Height > 0, "%s: no pixels", What);
}

inline int32_t Fold(int32_t V, int32_t N) {
    return ((V % N) + N) % N;
}

inline int Result(const char* Name) {
    if (Failures) {
        std::fprintf(stderr, "%s: %d checks failed\n", Name, Failures);
        return 1;
    }
    std::printf("%s: all checks passed\n", Name);
    return 0;
}

} // namespace check
