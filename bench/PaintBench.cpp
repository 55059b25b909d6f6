// The paint pass of the map component against the least a per-cell-event
// design can cost: a plain loop over the same cells that reads each value
// from a std::vector and makes the same two calls through std::function.
// Also the pass of the exact view against the default view's, for the same
// number of cells.
//
// The component runs as a model (no owner, no SDL), so only the pass itself
// is timed: range, cell reads and the two events per visible cell.
#include <MapGame.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace mapgame;

namespace {

struct TViewCase {
    int32_t Width, Height;
};
struct TMapCase {
    int32_t Size;
    bool Wrapping;
};

constexpr TViewCase kViews[] = {{536, 348}, {1920, 1080}, {3840, 2160}};
constexpr TMapCase kMaps[] = {{40, false}, {1000, false}, {1000, true}};

// Cheap handlers: each folds its arguments into a sink the optimiser must keep.
struct TSink {
    uint64_t Value = 0;
};

TDrawItem MakeHandler(TSink* Sink) {
    return [Sink](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
        Sink->Value += static_cast<uint32_t>(X ^ Y ^ LX ^ LY) + static_cast<uint32_t>(Item);
    };
}

int32_t CellValue(int32_t LX, int32_t LY) {
    return (LX * 7 + LY * 3) & 3;
}

// A map as the benchmarks use it: filled, sized to the view, and scrolled
// into the middle of a large map so a pass never touches its edges.
void SetUpMap(TMapGame& Map, const TViewCase& View, const TMapCase& M) {
    Map.SetBounds(0, 0, View.Width, View.Height);
    Map.SetMapWidth(M.Size);
    Map.SetMapHeight(M.Size);
    Map.SetRecicled(M.Wrapping);
    for (int32_t LY = 0; LY < M.Size; ++LY)
        for (int32_t LX = 0; LX < M.Size; ++LX)
            Map.SetItem(LX, LY, CellValue(LX, LY));
    if (M.Size > 40) {
        Map.SetOffsetX(M.Size / 2);
        Map.SetOffsetY(M.Size / 2);
    }
}

int64_t CellCount(const TVisibleRange& R) {
    if (R.Y2 < R.Y1 || R.X2 < R.X1) return 0;
    return (int64_t{R.X2} - R.X1 + 1) * (int64_t{R.Y2} - R.Y1 + 1);
}

void SetLabels(benchmark::State& State, const TVisibleRange& R, int64_t Cells) {
    State.counters["cells"] = static_cast<double>(Cells);
    State.counters["columns"] = static_cast<double>(R.X2 - R.X1 + 1);
    State.counters["rows"] = static_cast<double>(R.Y2 - R.Y1 + 1);
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * Cells);
}

void BM_Paint(benchmark::State& State, TViewCase View, TMapCase M) {
    TMapGame Map(nullptr);
    SetUpMap(Map, View, M);
    TSink Sink;
    Map.DrawItemBefore = MakeHandler(&Sink);
    Map.DrawItem = MakeHandler(&Sink);
    const TVisibleRange R = Map.VisibleRange();
    for (auto _ : State) {
        Map.Paint();
        benchmark::DoNotOptimize(Sink.Value);
    }
    SetLabels(State, R, CellCount(R));
}

// The exact view over as many columns and rows as the default view's pass
// above: a client area 16 pixels short of them each way, scrolled 16 pixels
// into its first cell, so that both edges show part cells.
void BM_PaintExact(benchmark::State& State, TViewCase View, TMapCase M) {
    TMapGame Map(nullptr);
    SetUpMap(Map, View, M);
    const TVisibleRange Default = Map.VisibleRange();
    const int32_t IW = Map.GetItemWidth(), IH = Map.GetItemHeight();
    Map.SetBounds(0, 0, (Default.X2 - Default.X1 + 1) * IW - IW / 2,
                  (Default.Y2 - Default.Y1 + 1) * IH - IH / 2);
    Map.SetExactView(true);
    Map.SetScrollPixelX(int64_t{Default.X1} * IW + IW / 2);
    Map.SetScrollPixelY(int64_t{Default.Y1} * IH + IH / 2);
    TSink Sink;
    Map.DrawItemBefore = MakeHandler(&Sink);
    Map.DrawItem = MakeHandler(&Sink);
    const TVisibleRange R = Map.VisibleRange();
    if (CellCount(R) != CellCount(Default)) {
        State.SkipWithError("the exact view paints another number of cells");
        return;
    }
    for (auto _ : State) {
        Map.Paint();
        benchmark::DoNotOptimize(Sink.Value);
    }
    SetLabels(State, R, CellCount(R));
}

// The same cells, read from an equivalent vector (row-major, wrapping
// folded by stepping the column and row along with the loop), with the same
// two calls per cell.
void BM_Baseline(benchmark::State& State, TViewCase View, TMapCase M) {
    TMapGame Map(nullptr); // only to find the same visible range
    SetUpMap(Map, View, M);
    const TVisibleRange R = Map.VisibleRange();
    const int32_t MW = M.Size, MH = M.Size;
    std::vector<int32_t> Cells(static_cast<std::size_t>(MW) * static_cast<std::size_t>(MH));
    for (int32_t LY = 0; LY < MH; ++LY)
        for (int32_t LX = 0; LX < MW; ++LX)
            Cells[static_cast<std::size_t>(LY) * MW + LX] = CellValue(LX, LY);
    TSink Sink;
    TDrawItem Before = MakeHandler(&Sink);
    TDrawItem Draw = MakeHandler(&Sink);
    auto Fold = [](int32_t V, int32_t N) { return ((V % N) + N) % N; };
    const int32_t IW = Map.GetItemWidth(), IH = Map.GetItemHeight();
    for (auto _ : State) {
        int32_t Row = M.Wrapping ? Fold(R.Y1, MH) : R.Y1;
        const int32_t FirstCol = M.Wrapping ? Fold(R.X1, MW) : R.X1;
        int32_t Y = 0;
        for (int32_t LY = R.Y1; LY <= R.Y2; ++LY) {
            const int32_t* Line = Cells.data() + static_cast<std::size_t>(Row) * MW;
            int32_t Col = FirstCol;
            int32_t X = 0;
            for (int32_t LX = R.X1; LX <= R.X2; ++LX) {
                const int32_t Item = Line[Col];
                if (Before) Before(X, Y, LX, LY, Item);
                if (Draw) Draw(X, Y, LX, LY, Item);
                X += IW;
                if (++Col == MW) Col = 0;
            }
            Y += IH;
            if (++Row == MH) Row = 0;
        }
        benchmark::DoNotOptimize(Sink.Value);
    }
    SetLabels(State, R, CellCount(R));
}

// Names: Paint/<view>/<map>, e.g. Paint/536x348/bounded40, Baseline/..., PaintExact/...
int RegisterAll() {
    for (const TViewCase& V : kViews)
        for (const TMapCase& M : kMaps) {
            std::string Suffix = std::to_string(V.Width) + "x" + std::to_string(V.Height) + "/" +
                                 (M.Wrapping ? "wrapping" : "bounded") + std::to_string(M.Size);
            benchmark::RegisterBenchmark(("Paint/" + Suffix).c_str(), BM_Paint, V, M);
            benchmark::RegisterBenchmark(("Baseline/" + Suffix).c_str(), BM_Baseline, V, M);
            benchmark::RegisterBenchmark(("PaintExact/" + Suffix).c_str(), BM_PaintExact, V, M);
        }
    return 0;
}
const int Registered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
