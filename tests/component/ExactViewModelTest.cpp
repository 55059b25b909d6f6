// Random sequences of calls on a map in the exact view, each checked against
// a small model of the view's rules written out plainly here: positions,
// offsets, repaints, every cell a pass reports, the cell picked under a
// pixel, a press's reports and CellRect.
#include "MapFixture.h"

#include <array>
#include <climits>
#include <optional>
#include <random>
#include <sstream>

using namespace mapgame;

namespace {

// The rules, one axis at a time, as the view is described to its users.
struct TModelAxis {
    // Client and ItemSize are in pixels and MapSize in cells; Position is the scroll pixel, held
    // in 64 bits so the int64 values PickPosition tries fit before they are normalised.
    int32_t Client = 0, ItemSize = 32, MapSize = 40;
    int64_t Position = 0;

    // Span is the map's length in pixels, e.g. 40 cells of 32 give 1280.
    int64_t Span() const { return int64_t{MapSize} * ItemSize; }
    // With wrapping the value is reduced into 0 .. Span-1, so -1 gives 1279 on a 1280-pixel span;
    // bounded, it is clamped to 0 .. Span - Client, so 536 pixels of client give 744, and a map
    // narrower than the client keeps 0.
    int64_t Normalised(int64_t V, bool Wrapping) const {
        if (Wrapping) {
            int64_t R = V % Span();
            return R < 0 ? R + Span() : R;
        }
        int64_t Largest = Span() - Client;
        if (Largest < 0) Largest = 0;
        if (V < 0) return 0;
        return V > Largest ? Largest : V;
    }
    // Position is never negative once normalised, so this division floors: 1001 / 32 gives offset
    // 31.
    int32_t Offset() const { return static_cast<int32_t>(Position / ItemSize); }
    // The cells painted along the axis: (unfolded cell, pixel), in order.
    // The first is the cell at the position, at -(position mod size); more
    // follow while they start inside the client area and, in a bounded
    // map, lie on it. An empty client area shows nothing.
    std::vector<std::pair<int32_t, int32_t>> Painted(bool Wrapping) const {
        std::vector<std::pair<int32_t, int32_t>> Cells;
        // Without this return the do-while below would still add one cell to an empty client area.
        if (Client <= 0) return Cells;
        int64_t Cell = Position / ItemSize;
        int64_t Pixel = -(Position % ItemSize);
        do {
            // Only a bounded map stops at its last cell; with wrapping, cells run on past MapSize
            // unfolded and are folded only when compared.
            if (!Wrapping && Cell >= MapSize) break;
            Cells.emplace_back(static_cast<int32_t>(Cell), static_cast<int32_t>(Pixel));
            ++Cell;
            Pixel += ItemSize;
        } while (Pixel < Client);
        return Cells;
    }
};

struct TModel {
    // These are the sizes the map is expected to start with; Step's first assertions fail if the
    // real map starts elsewhere.
    TModelAxis X{536, 32, 40}, Y{348, 32, 40};
    bool Wrapping = false;

    // Position is normalised again after every call, since a change of client, cell or map size,
    // or of wrapping, can clamp or fold it anew.
    void Keep() {
        X.Position = X.Normalised(X.Position, Wrapping);
        Y.Position = Y.Normalised(Y.Position, Wrapping);
    }
    // Reported cells are compared folded onto the map in a wrapping view and as they are in a
    // bounded one.
    int32_t FoldX(int32_t LX) const { return Wrapping ? FoldInto(LX, X.MapSize) : LX; }
    int32_t FoldY(int32_t LY) const { return Wrapping ? FoldInto(LY, Y.MapSize) : LY; }
};

class TRandomMap {
public:
    // A fixed seed replays the same sequence of calls, and Trace names the seed, so a failure can
    // be repeated.
    explicit TRandomMap(uint32_t Seed) : Random(Seed) {
        Map.GiveWindow();
        Map.SetExactView(true);
        // Check expects each cell's item to be row * 1000 + column, the value this fill is relied
        // on to give.
        FillWithCoordinates(Map);
    }

    // A position worth trying: near the map, at its ends, or extreme.
    int64_t PickPosition(const TModelAxis& A) {
        // Cases 0 to 3 try within two spans either side, around the bounded end (Span - Client),
        // around 0, and the int32 and int64 extremes; cases 4 and 5 both stay within 40 pixels of
        // where the axis already is.
        switch (Pick(0, 5)) {
        case 0:
            return Pick64(-2 * A.Span(), 2 * A.Span());
        case 1:
            return A.Span() - A.Client + Pick(-2, 2);
        case 2:
            return Pick(-2, 2);
        case 3:
            return std::array<int64_t, 4>{INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX}[Pick(0, 3)];
        default:
            return A.Position + Pick(-40, 40);
        }
    }
    int32_t PickOffset(const TModelAxis& A) {
        // One offset in seven is an int32 extreme; the rest lie within two map sizes either side
        // of 0.
        if (Pick(0, 6) == 0) return Pick(0, 1) ? INT32_MIN : INT32_MAX;
        return Pick(-2 * A.MapSize, 2 * A.MapSize);
    }

    // One random call, made on the map and on the model.
    void Step() {
        // The positions and paint count before the call are kept to tell whether a setter moved
        // the view.
        const int64_t BeforeX = Map.GetScrollPixelX(), BeforeY = Map.GetScrollPixelY();
        const int PaintsBefore = Map.Paints;
        // Only the four position setters are checked for repaints; size and wrapping changes are
        // not.
        bool PositionCall = true;
        switch (Pick(0, 9)) {
        case 0: {
            int64_t V = PickPosition(M.X);
            Trace << "SetScrollPixelX(" << V << ") ";
            Map.SetScrollPixelX(V);
            M.X.Position = M.X.Normalised(V, M.Wrapping);
            break;
        }
        case 1: {
            int64_t V = PickPosition(M.Y);
            Trace << "SetScrollPixelY(" << V << ") ";
            Map.SetScrollPixelY(V);
            M.Y.Position = M.Y.Normalised(V, M.Wrapping);
            break;
        }
        case 2: {
            int32_t V = PickOffset(M.X);
            Trace << "SetOffsetX(" << V << ") ";
            Map.SetOffsetX(V);
            // The offset is multiplied in 64 bits because INT32_MAX * 32 does not fit in an
            // int32_t.
            M.X.Position = M.X.Normalised(int64_t{V} * M.X.ItemSize, M.Wrapping);
            break;
        }
        case 3: {
            int32_t V = PickOffset(M.Y);
            Trace << "SetOffsetY(" << V << ") ";
            Map.SetOffsetY(V);
            M.Y.Position = M.Y.Normalised(int64_t{V} * M.Y.ItemSize, M.Wrapping);
            break;
        }
        case 4:
            PositionCall = false;
            // One client size in four is 0, the case where a pass paints nothing.
            M.X.Client = Pick(0, 3) ? Pick(1, 100) : 0;
            M.Y.Client = Pick(0, 3) ? Pick(1, 100) : 0;
            Trace << "SetBounds(" << M.X.Client << ", " << M.Y.Client << ") ";
            Map.SetBounds(0, 0, M.X.Client, M.Y.Client);
            break;
        case 5:
        case 6: {
            PositionCall = false;
            TModelAxis& A = Pick(0, 1) ? M.X : M.Y;
            // One cell size in five is a single pixel, the smallest the exact view accepts; none
            // is ever below it.
            A.ItemSize = Pick(0, 4) ? Pick(2, 33) : 1;
            Trace << (&A == &M.X ? "SetItemWidth(" : "SetItemHeight(") << A.ItemSize << ") ";
            &A == &M.X ? Map.SetItemWidth(A.ItemSize) : Map.SetItemHeight(A.ItemSize);
            break;
        }
        case 7:
        case 8: {
            PositionCall = false;
            TModelAxis& A = Pick(0, 1) ? M.X : M.Y;
            // Maps of 1 to 12 cells are often narrower than the client, so wrapping views repeat
            // cells and bounded views stop short.
            A.MapSize = Pick(1, 12);
            Trace << (&A == &M.X ? "SetMapWidth(" : "SetMapHeight(") << A.MapSize << ") ";
            &A == &M.X ? Map.SetMapWidth(A.MapSize) : Map.SetMapHeight(A.MapSize);
            // The items are filled again after a resize, since Check reads each cell's item.
            FillWithCoordinates(Map);
            break;
        }
        default:
            PositionCall = false;
            M.Wrapping = !M.Wrapping;
            Trace << "SetRecicled(" << M.Wrapping << ") ";
            Map.SetRecicled(M.Wrapping);
            break;
        }
        M.Keep();
        ASSERT_EQ(Map.GetScrollPixelX(), M.X.Position) << Trace.str();
        ASSERT_EQ(Map.GetScrollPixelY(), M.Y.Position) << Trace.str();
        ASSERT_EQ(Map.GetOffsetX(), M.X.Offset()) << Trace.str();
        ASSERT_EQ(Map.GetOffsetY(), M.Y.Offset()) << Trace.str();
        // A position call must repaint exactly once if either axis moved and not at all otherwise,
        // even when it was clamped or folded back to where it was.
        if (PositionCall) {
            const bool Changed = BeforeX != M.X.Position || BeforeY != M.Y.Position;
            ASSERT_EQ(Map.Paints - PaintsBefore, Changed ? 1 : 0) << Trace.str();
        }
    }

    // The pass, a few pixels, a press and a few cells, against the model.
    void Check() {
        // The expected cells go row by row, each row left to right, the order the pass must report
        // them in.
        const auto Columns = M.X.Painted(M.Wrapping), Rows = M.Y.Painted(M.Wrapping);
        std::vector<TReportedCell> Want;
        for (const auto& [LY, Y] : Rows)
            for (const auto& [LX, X] : Columns)
                Want.push_back({X, Y, LX, LY, M.FoldY(LY) * 1000 + M.FoldX(LX)});
        TPaintRecorder Rec;
        Rec.Attach(Map);
        Map.Paint();
        Map.DrawItem = Map.DrawItemBefore = nullptr; // the recorder goes at the end
        ASSERT_EQ(Rec.Drawn, Want) << Trace.str();
        // DrawItemBefore is expected to see the very same cells as DrawItem.
        ASSERT_EQ(Rec.Before, Want) << Trace.str();

        for (int I = 0; I < 8; ++I) {
            // Pixels run from two before the client to one past it, so both edges and the outside
            // are tried.
            const int32_t PX = Pick(-2, M.X.Client + 1), PY = Pick(-2, M.Y.Client + 1);
            // The model's cell under the pixel: the one whose rectangle holds it.
            std::optional<std::pair<int32_t, int32_t>> Cell;
            // A pixel outside the client has no cell even where the first painted cell, at a
            // negative pixel, covers it; painted cells do not overlap, so at most one rectangle
            // holds the pixel.
            if (PX >= 0 && PY >= 0 && PX < M.X.Client && PY < M.Y.Client)
                for (const TReportedCell& C : Want)
                    if (PX >= C.X && PX < C.X + M.X.ItemSize && PY >= C.Y &&
                        PY < C.Y + M.Y.ItemSize)
                        Cell = {M.FoldX(C.LX), M.FoldY(C.LY)};
            int32_t LX = -77, LY = -77;
            ASSERT_EQ(Map.PaintedCellAt(PX, PY, LX, LY), Cell.has_value())
                << Trace.str() << " pixel " << PX << ", " << PY;
            if (Cell) {
                ASSERT_EQ(std::make_pair(LX, LY), *Cell) << Trace.str();
            }
            std::vector<std::pair<int32_t, int32_t>> Reported;
            // In the exact view a press over a drawn cell is reported once, with the folded cell,
            // and not at all elsewhere.
            Map.MouseSelect = [&](TMouseButton, int32_t, int32_t, int32_t SX, int32_t SY) {
                Reported.emplace_back(SX, SY);
            };
            Map.MouseDown(mbLeft, {}, PX, PY);
            Map.MouseSelect = nullptr;
            ASSERT_EQ(Reported.size(), Cell ? 1u : 0u) << Trace.str();
            if (Cell) {
                ASSERT_EQ(Reported[0], *Cell) << Trace.str();
            }
        }
        // Cells from one map size before the map to one after are tried; with wrapping an off-map
        // cell stands for its folded cell, bounded it has no rectangle.
        for (int I = 0; I < 8; ++I) {
            const int32_t LX = Pick(-M.X.MapSize, 2 * M.X.MapSize);
            const int32_t LY = Pick(-M.Y.MapSize, 2 * M.Y.MapSize);
            std::optional<TReportedCell> First;
            const bool OnMap = LX >= 0 && LY >= 0 && LX < M.X.MapSize && LY < M.Y.MapSize;
            // The rectangle expected is that of the first place the pass draws the cell, in
            // row-by-row order.
            if (M.Wrapping || OnMap)
                for (const TReportedCell& C : Want)
                    if (!First && M.FoldX(C.LX) == M.FoldX(LX) && M.FoldY(C.LY) == M.FoldY(LY))
                        First = C;
            TRect R;
            ASSERT_EQ(Map.CellRect(LX, LY, R), First.has_value())
                << Trace.str() << " cell " << LX << ", " << LY;
            if (First) {
                ASSERT_EQ(R.Left, First->X);
                ASSERT_EQ(R.Top, First->Y);
                ASSERT_EQ(R.Right, First->X + M.X.ItemSize);
                ASSERT_EQ(R.Bottom, First->Y + M.Y.ItemSize);
            }
        }
    }

    // Trace gathers every call made so far, for the failure messages.
    std::ostringstream Trace;

private:
    // Both ends of the range can be picked.
    int32_t Pick(int32_t Lo, int32_t Hi) {
        return std::uniform_int_distribution<int32_t>(Lo, Hi)(Random);
    }
    int64_t Pick64(int64_t Lo, int64_t Hi) {
        return std::uniform_int_distribution<int64_t>(Lo, Hi)(Random);
    }

    std::mt19937 Random;
    TTestMap Map;
    TModel M;
};

TEST(ExactViewModel, RandomCallSequencesFollowTheRules) {
    // An ASSERT inside Step or Check leaves only that helper, so the test itself stops at the
    // first fatal failure.
    for (uint32_t Seed = 1; Seed <= 100; ++Seed) {
        TRandomMap R(Seed);
        R.Trace << "seed " << Seed << ": ";
        for (int I = 0; I < 40; ++I) {
            R.Step();
            if (HasFatalFailure()) return;
            R.Check();
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace
