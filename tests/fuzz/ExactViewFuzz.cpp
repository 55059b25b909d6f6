// Fuzzes the map component's exact view as a plain model: a TMapGame with no
// owner (no window system, no SDL) in the exact view, driven by a sequence
// of calls decoded from the input, checked after every call against rules
// of its own:
//  - nothing but an exception derived from Exception escapes, and none
//    while the cell sizes are 1 pixel or more;
//  - the pixel position lies where the clamp (bounded map: 0 .. map pixels
//    - client size, at least 0) or the fold (wrapping map: 0 .. map pixels
//    - 1) puts it, and the offset is the position's cell;
//  - moving both axes in one call (SetScrollPixel, SetOffset) gives what
//    the two single-axis setters give, and an error changes nothing;
//  - a paint pass starts at the offset's cell, drawn at minus the position
//    within it, steps a cell at a time while a cell starts inside the client
//    area (a bounded map stopping after its last column and row), row by
//    row; an empty client area shows none;
//  - CellRect names each drawn cell's first place and no cell that is not
//    drawn; PaintedCellAt names the cell drawn under a pixel of each one.
//
// Input: one byte naming the operation (byte % kOpCount), then its
// arguments; a value is a selector byte picking one of the interesting
// values or the next bytes. Exhausted input reads as 0.
#include "FuzzCheck.h"

#include <MapGame.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

using namespace mapgame;

namespace {

using fuzz::Fail;

class TReader {
public:
    TReader(const uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
    bool More() const { return FPos < FSize; }
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    int64_t Bytes(int Count) {
        uint64_t V = 0;
        for (int I = 0; I < Count; ++I)
            V |= static_cast<uint64_t>(Byte()) << (8 * I);
        return static_cast<int64_t>(V);
    }
    // A cell size: mostly small and positive, sometimes 0, negative or huge.
    int32_t CellSize() {
        static constexpr int32_t Picks[] = {1, 2, 3, 7, 16, 32, 33, 0, -1, INT32_MAX, 100000};
        const uint8_t S = Byte();
        if (S < sizeof Picks / sizeof Picks[0]) return Picks[S];
        return 1 + S % 48;
    }
    // A client size: 0 .. 255 pixels, so that a pass draws at most 65,536
    // cells.
    int32_t ClientSize() { return Byte(); }
    // A map size, clamped by the component to 1 .. 1000.
    int32_t MapSize() {
        const uint8_t S = Byte();
        if (S == 0) return static_cast<int32_t>(Bytes(4));
        return S % 2 ? 1 + S % 8 : 1 + (S * 7) % 1000;
    }
    // A pixel position: anywhere in 64 bits, or near the edges of the map.
    int64_t Position(int64_t MapPixels) {
        switch (Byte() % 6) {
        case 0:
            return Bytes(8);
        case 1:
            return static_cast<int32_t>(Bytes(4));
        case 2:
            return MapPixels - Byte();
        case 3:
            return -static_cast<int64_t>(Byte());
        case 4:
            return MapPixels + Byte();
        default:
            return Bytes(2);
        }
    }

private:
    const uint8_t* FData;
    std::size_t FSize, FPos = 0;
};

class TFuzzMap : public TMapGame {
public:
    TFuzzMap() : TMapGame(nullptr) {}
};

struct TDraw {
    int32_t X, Y, LX, LY;
};

int64_t Fold(int64_t V, int64_t N) {
    const int64_t R = V % N;
    return R < 0 ? R + N : R;
}

class TRun {
public:
    TRun() {
        Map.SetBounds(0, 0, 64, 48);
        Map.DrawItem = [this](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t) {
            Draws.push_back({X, Y, LX, LY});
        };
        Map.SetExactView(true);
    }

    void Execute(TReader& In) {
        int Steps = 0;
        while (In.More() && ++Steps <= 64) {
            Step(In);
            Check();
        }
        Check();
        Paint();
    }

private:
    bool SizesValid() const { return Map.GetItemWidth() >= 1 && Map.GetItemHeight() >= 1; }

    // Runs Body; an error must derive from Exception, and none may come
    // while the cell sizes are valid.
    template <typename F> void Guarded(const char* What, F Body) {
        const bool Valid = SizesValid();
        try {
            Body();
        } catch (const Exception& E) {
            if (Valid) Fail("%s raised \"%s\" with valid cell sizes", What, E.what());
        } catch (...) {
            Fail("%s raised something that is no Exception", What);
        }
    }

    void Step(TReader& In) {
        enum {
            kMapW,
            kMapH,
            kItemW,
            kItemH,
            kClient,
            kWrap,
            kPixelX,
            kPixelY,
            kOffset,
            kToggle,
            kBoth,
            kPaint,
            kOpCount
        };
        const int64_t PixelsX = int64_t{Map.GetMapWidth()} * std::max(Map.GetItemWidth(), 1);
        const int64_t PixelsY = int64_t{Map.GetMapHeight()} * std::max(Map.GetItemHeight(), 1);
        switch (In.Byte() % kOpCount) {
        case kMapW:
            Guarded("SetMapWidth", [&] { Map.SetMapWidth(In.MapSize()); });
            break;
        case kMapH:
            Guarded("SetMapHeight", [&] { Map.SetMapHeight(In.MapSize()); });
            break;
        case kItemW:
            Guarded("SetItemWidth", [&] { Map.SetItemWidth(In.CellSize()); });
            break;
        case kItemH:
            Guarded("SetItemHeight", [&] { Map.SetItemHeight(In.CellSize()); });
            break;
        case kClient: {
            const int32_t W = In.ClientSize(), H = In.ClientSize();
            Guarded("SetBounds", [&] { Map.SetBounds(0, 0, W, H); });
            break;
        }
        case kWrap:
            Guarded("SetRecicled", [&] { Map.SetRecicled(!Map.GetRecicled()); });
            break;
        case kPixelX: {
            const int64_t V = In.Position(PixelsX);
            Guarded("SetScrollPixelX", [&] { Map.SetScrollPixelX(V); });
            break;
        }
        case kPixelY: {
            const int64_t V = In.Position(PixelsY);
            Guarded("SetScrollPixelY", [&] { Map.SetScrollPixelY(V); });
            break;
        }
        case kOffset: {
            const int32_t V = static_cast<int32_t>(In.Bytes(4));
            Guarded("SetOffset", [&] { In.Byte() % 2 ? Map.SetOffsetX(V) : Map.SetOffsetY(V); });
            break;
        }
        case kToggle: // off and on again: the position goes through the offset
            Guarded("SetExactView", [&] {
                Map.SetExactView(false);
                Map.SetExactView(true);
            });
            break;
        case kBoth:
            BothAxes(In, PixelsX, PixelsY);
            break;
        default:
            Paint();
            break;
        }
    }

    // Both axes in one call (by pixel or by offset): an error changes
    // nothing; otherwise the position is the one the two single setters
    // give from the same start.
    void BothAxes(TReader& In, int64_t PixelsX, int64_t PixelsY) {
        const bool ByOffset = In.Byte() % 2;
        const int64_t X = ByOffset ? static_cast<int32_t>(In.Bytes(4)) : In.Position(PixelsX);
        const int64_t Y = ByOffset ? static_cast<int32_t>(In.Bytes(4)) : In.Position(PixelsY);
        const int64_t StartX = Map.GetScrollPixelX(), StartY = Map.GetScrollPixelY();
        const bool Valid = SizesValid();
        try {
            ByOffset ? Map.SetOffset(static_cast<int32_t>(X), static_cast<int32_t>(Y))
                     : Map.SetScrollPixel(X, Y);
        } catch (const Exception& E) {
            if (Valid) Fail("moving both axes raised \"%s\" with valid cell sizes", E.what());
            CHECK_EQ(Map.GetScrollPixelX(), StartX);
            CHECK_EQ(Map.GetScrollPixelY(), StartY);
            return;
        } catch (...) {
            Fail("moving both axes raised something that is no Exception");
        }
        if (!Valid) Fail("moving both axes raised nothing with invalid cell sizes");
        const int64_t PairX = Map.GetScrollPixelX(), PairY = Map.GetScrollPixelY();
        Map.SetScrollPixel(StartX, StartY); // the start lies in range: it stays as it is
        CHECK_EQ(Map.GetScrollPixelX(), StartX);
        CHECK_EQ(Map.GetScrollPixelY(), StartY);
        if (ByOffset) {
            Map.SetOffsetX(static_cast<int32_t>(X));
            Map.SetOffsetY(static_cast<int32_t>(Y));
        } else {
            Map.SetScrollPixelX(X);
            Map.SetScrollPixelY(Y);
        }
        CHECK_EQ(Map.GetScrollPixelX(), PairX);
        CHECK_EQ(Map.GetScrollPixelY(), PairY);
    }

    // The position and the offset on one axis.
    static void CheckAxis(int64_t Position, int32_t Offset, int32_t Cells, int32_t Cell,
                          int32_t Client, bool Wrapping) {
        const int64_t Pixels = int64_t{Cells} * Cell;
        if (Wrapping) {
            if (Position < 0 || Position >= Pixels)
                Fail("position %lld folded outside 0 .. %lld", static_cast<long long>(Position),
                     static_cast<long long>(Pixels - 1));
        } else {
            const int64_t Last = std::max<int64_t>(0, Pixels - Client);
            if (Position < 0 || Position > Last)
                Fail("position %lld clamped outside 0 .. %lld", static_cast<long long>(Position),
                     static_cast<long long>(Last));
        }
        CHECK_EQ(Offset, Position / Cell);
    }

    void Check() {
        if (!Map.GetExactView()) Fail("the exact view went off");
        if (!SizesValid()) return;
        CheckAxis(Map.GetScrollPixelX(), Map.GetOffsetX(), Map.GetMapWidth(), Map.GetItemWidth(),
                  Map.GetClientWidth(), Map.GetRecicled());
        CheckAxis(Map.GetScrollPixelY(), Map.GetOffsetY(), Map.GetMapHeight(), Map.GetItemHeight(),
                  Map.GetClientHeight(), Map.GetRecicled());
    }

    void Paint() {
        Draws.clear();
        const bool Valid = SizesValid();
        Guarded("Paint", [&] { Map.Paint(); });
        if (!Valid) return;
        const int32_t IW = Map.GetItemWidth(), IH = Map.GetItemHeight();
        const int32_t CW = Map.GetClientWidth(), CH = Map.GetClientHeight();
        const int32_t MW = Map.GetMapWidth(), MH = Map.GetMapHeight();
        const bool Wrapping = Map.GetRecicled();
        // The pass as the rules draw it.
        const int64_t X0 = -(Map.GetScrollPixelX() % IW), Y0 = -(Map.GetScrollPixelY() % IH);
        std::size_t K = 0;
        // An empty client area shows no cell.
        const bool Empty = CW <= 0 || CH <= 0;
        for (int64_t Y = Y0, LY = Map.GetOffsetY(); !Empty && Y < CH && (Wrapping || LY < MH);
             Y += IH, ++LY)
            for (int64_t X = X0, LX = Map.GetOffsetX(); X < CW && (Wrapping || LX < MW);
                 X += IW, ++LX, ++K) {
                if (K >= Draws.size()) Fail("the pass stopped after %zu cells", K);
                const TDraw& D = Draws[K];
                CHECK_EQ(D.X, X);
                CHECK_EQ(D.Y, Y);
                CHECK_EQ(D.LX, static_cast<int32_t>(LX));
                CHECK_EQ(D.LY, static_cast<int32_t>(LY));
            }
        if (K != Draws.size()) Fail("the pass drew %zu cells, not %zu", Draws.size(), K);

        // Each drawn cell's first place, and the cell under its first pixel.
        std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> First;
        for (const TDraw& D : Draws) {
            const auto Cell = std::make_pair(static_cast<int32_t>(Fold(D.LX, MW)),
                                             static_cast<int32_t>(Fold(D.LY, MH)));
            First.emplace(Cell, std::make_pair(D.X, D.Y));
            const int32_t PX = std::max(D.X, 0), PY = std::max(D.Y, 0);
            if (PX >= CW || PY >= CH) continue; // a cell of an empty client area
            int32_t LX = -1, LY = -1;
            bool Found = false;
            Guarded("PaintedCellAt", [&] { Found = Map.PaintedCellAt(PX, PY, LX, LY); });
            if (!Found) Fail("no cell drawn under %d, %d", PX, PY);
            CHECK_EQ(LX, Cell.first);
            CHECK_EQ(LY, Cell.second);
        }
        for (const auto& Entry : First) {
            const std::pair<int32_t, int32_t>& Cell = Entry.first;
            const std::pair<int32_t, int32_t>& Place = Entry.second;
            TRect R{};
            bool Drawn = false;
            Guarded("CellRect", [&] { Drawn = Map.CellRect(Cell.first, Cell.second, R); });
            if (!Drawn) Fail("CellRect(%d, %d) says a drawn cell is not", Cell.first, Cell.second);
            CHECK_EQ(R.Left, Place.first);
            CHECK_EQ(R.Top, Place.second);
        }
        // A few cells that the pass did not draw.
        for (int32_t LY = 0; LY < std::min(MH, 8); ++LY)
            for (int32_t LX = 0; LX < std::min(MW, 8); ++LX) {
                if (First.count({LX, LY})) continue;
                TRect R{};
                bool Drawn = true;
                Guarded("CellRect", [&] { Drawn = Map.CellRect(LX, LY, R); });
                if (Drawn) Fail("CellRect(%d, %d) places a cell the pass did not draw", LX, LY);
            }
    }

    TFuzzMap Map;
    std::vector<TDraw> Draws;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    TReader In(Data, Size);
    TRun Run;
    Run.Execute(In);
    return 0;
}
