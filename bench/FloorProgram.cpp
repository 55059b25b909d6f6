// The floor for any program that must present every refresh: a window of the
// main form's size and place whose 536 x 348 target texture is presented at
// 60 Hz, paced as the platform paces (sleep to the next 1/60 s deadline),
// and nothing else drawn. The texture is filled once at the start, magenta,
// so the first presented frame can be seen from outside. Given a width and a
// height, window and texture have that size instead.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const int W = argc > 2 ? std::atoi(argv[1]) : 536, H = argc > 2 ? std::atoi(argv[2]) : 348;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* Window = SDL_CreateWindow("Floor", 192, 107, W, H, SDL_WINDOW_RESIZABLE);
    if (!Window) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* Renderer =
        SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (!Renderer) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetVSync(Renderer, 0);
    SDL_Texture* Target =
        SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W, H);
    SDL_SetTextureBlendMode(Target, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(Renderer, Target);
    SDL_SetRenderDrawColor(Renderer, 255, 0, 255, 255);
    SDL_RenderClear(Renderer);
    SDL_SetRenderTarget(Renderer, nullptr);

    using Clock = std::chrono::steady_clock;
    const auto Period = std::chrono::nanoseconds(1'000'000'000LL / 60);
    const Clock::time_point Phase = Clock::now();
    bool Running = true;
    while (Running) {
        SDL_Event Event;
        while (SDL_PollEvent(&Event))
            if (Event.type == SDL_QUIT) Running = false;
        auto Refreshes = (Clock::now() - Phase) / Period + 1;
        std::this_thread::sleep_until(Phase + Refreshes * Period);
        SDL_RenderCopy(Renderer, Target, nullptr, nullptr);
        SDL_RenderPresent(Renderer);
    }
    SDL_DestroyTexture(Target);
    SDL_DestroyRenderer(Renderer);
    SDL_DestroyWindow(Window);
    SDL_Quit();
    return 0;
}
