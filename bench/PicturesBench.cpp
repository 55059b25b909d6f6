// A frame of the main form's 17 x 11 visible cells on the real platform
// layer (SDL's dummy video driver, the drawing device MAPGAME_DRAW names or
// else the one chosen there, no wait for the refresh), as the program draws
// it today, against the same frame with 8
// alpha-blended 32 x 32 pictures drawn flipped and turned and a 40-character
// status line on top. Every frame differs from the one before (the cells'
// pictures and the status line's counter change), so no frame is skipped as
// a repeat.
#include "MainFormRig.h"

#include <mapgame/controls/DXDraws.h>
#include <mapgame/platform/DXImageList.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace mapgame;

namespace {

constexpr int kColumns = 17, kRows = 11, kCell = 32, kSprite = 32;

struct TRig : TMainFormRig {
    int32_t Sprite = 0; // the alpha picture's index in the list
    int64_t Frame = 0;

    TRig() {
        App->OnException = [](const std::string& Caption, const std::string& Message) {
            std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Message.c_str());
            std::abort();
        };
        // A round sprite fading out to its edge, asymmetric (a notch on its
        // left), so each orientation draws differently.
        std::vector<uint32_t> Pixels(kSprite * kSprite);
        for (int Y = 0; Y < kSprite; ++Y)
            for (int X = 0; X < kSprite; ++X) {
                const int DX = 2 * X - kSprite + 1, DY = 2 * Y - kSprite + 1;
                const int D2 = DX * DX + DY * DY, R2 = kSprite * kSprite;
                uint32_t A = D2 >= R2 ? 0 : static_cast<uint32_t>(255 - 255 * D2 / R2);
                if (X < 6 && Y > 12 && Y < 18) A = 0;
                Pixels[static_cast<std::size_t>(Y * kSprite + X)] =
                    (A << 24) | (static_cast<uint32_t>(X * 8) << 16) | 0x40FF;
            }
        TPictureCollectionItem& Item = Form->DXImageList1->Items().Add();
        Item.Picture.LoadFromPixels(kSprite, kSprite, Pixels.data());
        Sprite = Form->DXImageList1->Items().GetCount() - 1;
        Show();
        SetWaitVBlank(false);
        if (!Form->MapGame1->CanDraw()) {
            std::fprintf(stderr, "the main form's drawing system did not start\n");
            std::abort();
        }
    }

    // Draws one frame and presents it: the cells, then the sprites and the
    // status line as asked.
    void DrawFrame(bool Sprites, bool Status) {
        TMapGame& Map = *Form->MapGame1;
        TDirectDrawSurface* Surface = Map.GetSurface();
        TPictureCollection& Items = Form->DXImageList1->Items();
        Surface->Fill(clBlack);
        ++Frame;
        for (int32_t Y = 0; Y < kRows; ++Y)
            for (int32_t X = 0; X < kColumns; ++X)
                Items[static_cast<int32_t>((X * 3 + Y + Frame) % 4)].Draw(Surface, X * kCell,
                                                                          Y * kCell, 0);
        if (Sprites)
            for (int K = 0; K < 8; ++K) {
                TPatternFlips Flips;
                if (K & 1) Flips.Include(pfHorizontal);
                if (K & 2) Flips.Include(pfVertical);
                if (K & 4) Flips.Include(pfDiagonal);
                Items[Sprite].Draw(Surface, (2 * K + 1) * kCell, (K % 3 + 4) * kCell, 0, Flips);
            }
        if (Status) {
            char Line[64];
            std::snprintf(Line, sizeof Line, "Frame %08lld  17 x 11 cells  8 sprites",
                          static_cast<long long>(Frame)); // 40 characters
            Surface->TextOut(4, 4, Line, 0xFFFFFF);
        }
        Map.Present();
    }
};

TRig* Rig = nullptr;

void BM_FrameToday(benchmark::State& State) {
    for (auto _ : State)
        Rig->DrawFrame(false, false);
}

void BM_FrameWithExtras(benchmark::State& State) {
    for (auto _ : State)
        Rig->DrawFrame(true, true);
}

// Parts, to see where the time goes.
void BM_FrameSprites(benchmark::State& State) {
    for (auto _ : State)
        Rig->DrawFrame(true, false);
}

void BM_FrameStatus(benchmark::State& State) {
    for (auto _ : State)
        Rig->DrawFrame(false, true);
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        TRig FormRig;
        Rig = &FormRig;
        // The glyphs are made once, before anything is timed.
        FormRig.DrawFrame(true, true);
        benchmark::RegisterBenchmark("Frame/today", BM_FrameToday);
        benchmark::RegisterBenchmark("Frame/sprites8_status40", BM_FrameWithExtras);
        benchmark::RegisterBenchmark("FramePart/sprites8", BM_FrameSprites);
        benchmark::RegisterBenchmark("FramePart/status40", BM_FrameStatus);
        benchmark::RunSpecifiedBenchmarks();
        Rig = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
