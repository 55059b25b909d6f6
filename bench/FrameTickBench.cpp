// One frame tick of the main form on the real platform layer, under SDL's
// dummy video driver and software renderer, with the wait for the refresh
// switched off, against a plain SDL loop that copies the same 216 pictures
// from one texture onto a target texture and presents it once.
#include "EmbeddedFiles.h"
#include "MainFormRig.h"
#include "window/InputAccess.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace mapgame;

namespace {

// Each 16-pixel picture sits at the top-left corner of a 32-pixel cell; 18 x 12 cells give the 216
// copies per frame of the plain loop.
constexpr int kWidth = 536, kHeight = 348, kPicture = 16, kCell = 32;
constexpr int kColumns = 18, kRows = 12; // the cells one paint of the main form reports

// Gives 0 to 3 for non-negative cells, e.g. (2, 1) gives 7 % 4 = 3. Both rigs use it, so the
// form's map and the plain loop show the same pictures in the same cells.
int32_t CellValue(int32_t LX, int32_t LY) {
    return (LX * 3 + LY) % 4;
}

std::string RendererName(SDL_Renderer* R) {
    SDL_RendererInfo Info{};
    // Gives "?" when the renderer's info can't be read or has no name.
    return SDL_GetRendererInfo(R, &Info) == 0 && Info.name ? Info.name : "?";
}

// --- The main form ----------------------------------------------------------

struct TKeys {
    bool Left = false, Right = false, Up = false, Down = false;
};

struct TFormRig : TMainFormRig {
    TKeys Keys;

    // Any exception reported through the application aborts the run, so a failed tick can't go on
    // being timed.
    TFormRig() {
        App->OnException = [](const std::string& Caption, const std::string& Message) {
            std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Message.c_str());
            std::abort();
        };
        Show();
        SetWaitVBlank(false);
        // The map's input reads keys from Keys rather than from the keyboard, so SteerDiagonal can
        // drive scrolling under the dummy driver; the lambda captures this, so the rig must
        // outlive the input.
        priv::TInputAccess::SetKeySource(*Form->DXInput1, [this](int32_t Scancode) {
            switch (Scancode) {
            case SDL_SCANCODE_LEFT:
                return Keys.Left;
            case SDL_SCANCODE_RIGHT:
                return Keys.Right;
            case SDL_SCANCODE_UP:
                return Keys.Up;
            case SDL_SCANCODE_DOWN:
                return Keys.Down;
            default:
                return false;
            }
        });
        // Fills every cell of the form's map with the same pattern the plain loop draws.
        TMapGame& Map = *Form->MapGame1;
        for (int32_t LY = 0; LY < Map.GetMapHeight(); ++LY)
            for (int32_t LX = 0; LX < Map.GetMapWidth(); ++LX)
                Map.SetItem(LX, LY, CellValue(LX, LY));
        if (!Form->MapGame1->CanDraw()) {
            std::fprintf(stderr, "the main form's drawing system did not start\n");
            std::abort();
        }
    }

    // Holds a diagonal that keeps both offsets moving: towards the far
    // corner until an edge is reached, then back along that axis.
    int32_t DirX = 1, DirY = 1;
    // LastX and LastY are the largest offsets that keep the view inside the map. Where the map is
    // no wider than the view, LastX <= 0 and both tests pass, so DirX ends at 1.
    void SteerDiagonal() {
        const TMapGame& Map = *Form->MapGame1;
        const int32_t LastX = Map.GetMapWidth() - Map.ViewWidth();
        const int32_t LastY = Map.GetMapHeight() - Map.ViewHeight();
        if (Map.GetOffsetX() >= LastX) DirX = -1;
        if (Map.GetOffsetX() <= 0) DirX = 1;
        if (Map.GetOffsetY() >= LastY) DirY = -1;
        if (Map.GetOffsetY() <= 0) DirY = 1;
        // Left, Right, Up, Down in that order: DirX = -1, DirY = 1 presses Left and Down.
        Keys = {DirX<0, DirX> 0, DirY<0, DirY> 0};
    }

    // Paints per tick, counted outside the timed loop.
    double PaintsPerTick(bool Diagonal) {
        // Counts DrawItemBefore calls over 20 ticks and divides by the 216 cells and the ticks:
        // 4320 calls give 1.0, one full paint per tick, and 0 means ticks skipped painting.
        int64_t Cells = 0;
        Form->MapGame1->DrawItemBefore = [&Cells](int32_t, int32_t, int32_t, int32_t, int32_t) {
            ++Cells;
        };
        constexpr int kTicks = 20;
        for (int I = 0; I < kTicks; ++I) {
            if (Diagonal) SteerDiagonal();
            Tick();
        }
        // The handler captures the local Cells by reference, so it must be removed before
        // returning; it also keeps the count out of the timed loops.
        Form->MapGame1->DrawItemBefore = nullptr;
        return static_cast<double>(Cells) / (kColumns * kRows) / kTicks;
    }
};

TFormRig* Rig = nullptr;

// The drawing device the main form's map draws with, and the renderer's
// name where it is the renderer device.
std::string DeviceName() {
    // Names the form map's drawing device and, for the renderer device, the SDL renderer behind
    // the form's window.
    const std::string Device = Rig->Form->MapGame1->GetDrawingDevice();
    if (Device != "renderer") return Device + " device";
    return "renderer device, " +
           RendererName(SDL_GetRenderer(static_cast<SDL_Window*>(Rig->Form->GetHandle())));
}

void BM_TickIdle(benchmark::State& State) {
    // No key held, so the view never scrolls and the paint count shows what an idle tick repaints.
    Rig->Keys = {};
    const double Paints = Rig->PaintsPerTick(false);
    for (auto _ : State)
        Rig->Tick();
    State.counters["paints"] = Paints;
    State.SetLabel(DeviceName());
}

void BM_TickDiagonal(benchmark::State& State) {
    const double Paints = Rig->PaintsPerTick(true);
    for (auto _ : State) {
        // Steering runs inside the timed loop, so its small cost is part of each diagonal tick.
        Rig->SteerDiagonal();
        Rig->Tick();
    }
    // Keys are released so benchmarks run after this one start idle.
    Rig->Keys = {};
    State.counters["paints"] = Paints;
}

// Parts of a tick, to see where its time goes.
void BM_PartPresent(benchmark::State& State) {

    for (auto _ : State)
        Rig->Form->MapGame1->Present();
}

void BM_PartPaint(benchmark::State& State) {
    for (auto _ : State)
        Rig->Form->MapGame1->Paint();
}

// --- The plain SDL loop -----------------------------------------------------

struct TPlainRig {
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Pictures = nullptr; // all six pictures side by side
    SDL_Texture* Target = nullptr;

    TPlainRig() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("SDL_InitSubSystem");
        Window = SDL_CreateWindow("Baseline", 0, 0, kWidth, kHeight, 0);
        if (!Window) Fail("SDL_CreateWindow");
        // The platform's choice: an accelerated renderer when there is one,
        // else the software one.
        Renderer =
            SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
        if (!Renderer) Fail("SDL_CreateRenderer");
        SDL_RenderSetVSync(Renderer, 0);

        auto Files = EmbeddedFiles();
        SDL_Surface* Sheet = SDL_CreateRGBSurfaceWithFormat(
            0, kPicture * static_cast<int>(Files.size()), kPicture, 32, SDL_PIXELFORMAT_ARGB8888);
        for (std::size_t I = 0; I < Files.size(); ++I) {
            SDL_Surface* Bmp = SDL_LoadBMP_RW(
                SDL_RWFromConstMem(Files[I].Data, static_cast<int>(Files[I].Size)), 1);
            if (!Bmp) Fail("SDL_LoadBMP_RW");
            SDL_Rect Place{kPicture * static_cast<int>(I), 0, kPicture, kPicture};
            SDL_BlitSurface(Bmp, nullptr, Sheet, &Place);
            SDL_FreeSurface(Bmp);
        }
        Pictures = SDL_CreateTextureFromSurface(Renderer, Sheet);
        SDL_FreeSurface(Sheet);
        Target = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   kWidth, kHeight);
        // SDL_Texture calls are made first, so both results are checked together.
        if (!Pictures || !Target) Fail("SDL_CreateTexture");
        // With no blending each copy overwrites, as the form's opaque drawing does.
        SDL_SetTextureBlendMode(Pictures, SDL_BLENDMODE_NONE);
        SDL_SetTextureBlendMode(Target, SDL_BLENDMODE_NONE);
        // The target is cleared to black once; later frames only overwrite the 16 x 16 corners, so
        // the rest of each cell stays black.
        SDL_SetRenderTarget(Renderer, Target);
        SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
        SDL_RenderClear(Renderer);
    }
    ~TPlainRig() {
        // Freed in reverse order of creation, textures before their renderer.
        SDL_DestroyTexture(Target);
        SDL_DestroyTexture(Pictures);
        SDL_DestroyRenderer(Renderer);
        SDL_DestroyWindow(Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    [[noreturn]] static void Fail(const char* What) {
        std::fprintf(stderr, "%s: %s\n", What, SDL_GetError());
        std::abort();
    }

    void Draw() {
        // Set on each frame because Present leaves the window as the render target.
        SDL_SetRenderTarget(Renderer, Target);
        for (int LY = 0; LY < kRows; ++LY)
            for (int LX = 0; LX < kColumns; ++LX) {
                SDL_Rect Src{kPicture * CellValue(LX, LY), 0, kPicture, kPicture};
                SDL_Rect Dst{LX * kCell, LY * kCell, kPicture, kPicture};
                SDL_RenderCopy(Renderer, Pictures, &Src, &Dst);
            }
    }
    void Present() {
        SDL_SetRenderTarget(Renderer, nullptr);
        // Copies the whole target onto the whole window, then presents once.
        SDL_RenderCopy(Renderer, Target, nullptr, nullptr);
        SDL_RenderPresent(Renderer);
    }
};

TPlainRig* Plain = nullptr;

// One frame is all 216 copies onto the target plus one present.
void BM_BaselineFrame(benchmark::State& State) {
    for (auto _ : State) {
        Plain->Draw();
        Plain->Present();
    }
    State.SetLabel(RendererName(Plain->Renderer));
}

void BM_BaselinePresent(benchmark::State& State) {
    for (auto _ : State)
        Plain->Present();
}

} // namespace

int main(int argc, char** argv) {
    // Set before either rig starts SDL video, so both pick the dummy drivers.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        // The form rig is built first and destroyed last; the plain rig's SDL_QuitSubSystem runs
        // when it leaves scope before the form rig's.
        TFormRig FormRig;
        Rig = &FormRig;
        TPlainRig PlainRig;
        Plain = &PlainRig;
        benchmark::RegisterBenchmark("Tick/idle", BM_TickIdle);
        benchmark::RegisterBenchmark("Tick/diagonal", BM_TickDiagonal);
        benchmark::RegisterBenchmark("TickPart/present", BM_PartPresent);
        benchmark::RegisterBenchmark("TickPart/paint", BM_PartPaint);
        benchmark::RegisterBenchmark("Baseline/copy216_present1", BM_BaselineFrame);
        benchmark::RegisterBenchmark("Baseline/present", BM_BaselinePresent);
        benchmark::RunSpecifiedBenchmarks();
        // The globals are cleared before the rigs they point to go out of scope.
        Plain = nullptr;
        Rig = nullptr;
        // The rig deletes the form before the application that owns it.
    }
    benchmark::Shutdown();
    return 0;
}
