// Two maps on one form, each half of a 536 x 348 window, scrolling together,
// against one map filling such a window: one frame tick each (both maps
// painted, then both flipped), on the real platform layer under SDL's dummy
// video driver and software renderer. Flips wait for the (emulated 60 Hz)
// refresh as a program's do, and the figures are CPU time, which the waits
// do not count: what a tick costs the machine. The maps draw the program's
// pictures; the two halves share one picture list, so one sheet.
#include "EmbeddedFiles.h"
#include "FormRig.h"

#include <MapGame.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace mapgame;

namespace {

constexpr int32_t kWidth = 536, kHeight = 348;

[[noreturn]] void Fail(const std::string& What) {
    std::fprintf(stderr, "%s\n", What.c_str());
    std::abort();
}

// A form with Count maps side by side, splitting the window's width, the
// first one's picture list drawing on all of them.
struct TMapsRig {
    TPlainFormRig Rig{kWidth, kHeight};
    std::vector<TMapGame*> Maps;
    TDXImageList* List = nullptr;
    int32_t DirX = 1, DirY = 1;

    explicit TMapsRig(int32_t Count) {
        Rig.App->OnException = [](const std::string& Caption, const std::string& Message) {
            Fail(Caption + ": " + Message);
        };
        List = new TDXImageList(Rig.Form);
        for (const TEmbeddedFile& File : EmbeddedFiles()) {
            TPictureCollectionItem& Item = List->Items().Add();
            Item.Transparent = false;
            Item.Picture.LoadFromMemory(File.Data, File.Size);
        }
        for (int32_t I = 0; I < Count; ++I) {
            auto* Map = new TMapGame(Rig.Form);
            Map->SetParent(Rig.Form);
            Map->SetBounds(I * kWidth / Count, 0, kWidth / Count, kHeight);
            for (int32_t LY = 0; LY < Map->GetMapHeight(); ++LY)
                for (int32_t LX = 0; LX < Map->GetMapWidth(); ++LX)
                    Map->SetItem(LX, LY, (LX * 3 + LY) % 4);
            Map->DrawItem = [this, Map](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
                List->Items()[Item].Draw(Map->GetSurface(), X, Y, 0);
            };
            Maps.push_back(Map);
        }
        List->SetDXDraw(Maps.front());
        Rig.Show();
        for (TMapGame* Map : Maps)
            if (!Map->CanDraw()) Fail("a map's drawing system did not start");
    }

    // All maps one cell along a diagonal that keeps both offsets moving,
    // turning at the edges; then each painted, then each flipped.
    void Tick() {
        const TMapGame& First = *Maps.front();
        if (First.GetOffsetX() >= First.GetMapWidth() - First.ViewWidth()) DirX = -1;
        if (First.GetOffsetX() <= 0) DirX = 1;
        if (First.GetOffsetY() >= First.GetMapHeight() - First.ViewHeight()) DirY = -1;
        if (First.GetOffsetY() <= 0) DirY = 1;
        const int32_t X = First.GetOffsetX() + DirX, Y = First.GetOffsetY() + DirY;
        for (TMapGame* Map : Maps) {
            Map->SetOffsetX(X);
            Map->SetOffsetY(Y);
        }
        for (TMapGame* Map : Maps)
            Map->Paint();
        for (TMapGame* Map : Maps)
            Map->Flip();
    }
};

TMapsRig* One = nullptr;
TMapsRig* Halves = nullptr;

void BM_OneMap(benchmark::State& State) {
    for (auto _ : State)
        One->Tick();
}

void BM_TwoHalves(benchmark::State& State) {
    for (auto _ : State)
        Halves->Tick();
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        TMapsRig OneRig(1);
        TMapsRig HalvesRig(2);
        One = &OneRig;
        Halves = &HalvesRig;
        benchmark::RegisterBenchmark("TwoMaps/one_map", BM_OneMap);
        benchmark::RegisterBenchmark("TwoMaps/two_halves", BM_TwoHalves);
        benchmark::RunSpecifiedBenchmarks();
        One = Halves = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
