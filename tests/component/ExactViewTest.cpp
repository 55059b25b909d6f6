// The exact view: pixel positions clamped or folded, the cells a pass
// paints, the cell picked under a pixel, CellRect in both views, and random
// sequences of calls checked against a small model of the rules; and
// TExactView on its own.
#include "ExactView.h"

#include "MapFixture.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <random>
#include <sstream>
#include <string>

using namespace mapgame;

namespace {

enum TAxis { AxisX, AxisY };

// One axis of a map, set up on either axis of a real map: the other axis is
// one cell of 10 pixels in a 10-pixel client, so it paints exactly once.
struct TAxisSetup {
    int32_t Client, ItemSize, MapSize;
    bool Wrapping;
};

// The other axis is one 10-pixel cell in a 10-pixel client, so the count of reported cells equals
// the count along the axis under test; the exact view is turned on after the sizes, since turning
// it on with a cell below one pixel raises.
void SetUpAxis(TMapGame& Map, TAxis Axis, const TAxisSetup& S) {
    if (Axis == AxisX) {
        Map.SetBounds(0, 0, S.Client, 10);
        Map.SetItemWidth(S.ItemSize);
        Map.SetItemHeight(10);
        Map.SetMapWidth(S.MapSize);
        Map.SetMapHeight(1);
    } else {
        Map.SetBounds(0, 0, 10, S.Client);
        Map.SetItemWidth(10);
        Map.SetItemHeight(S.ItemSize);
        Map.SetMapWidth(1);
        Map.SetMapHeight(S.MapSize);
    }
    Map.SetRecicled(S.Wrapping);
    Map.SetExactView(true);
}

// These helpers let each case run unchanged on either axis.
int64_t GetPixel(const TMapGame& Map, TAxis Axis) {
    return Axis == AxisX ? Map.GetScrollPixelX() : Map.GetScrollPixelY();
}
void SetPixel(TMapGame& Map, TAxis Axis, int64_t V) {
    Axis == AxisX ? Map.SetScrollPixelX(V) : Map.SetScrollPixelY(V);
}
int32_t GetOffset(const TMapGame& Map, TAxis Axis) {
    return Axis == AxisX ? Map.GetOffsetX() : Map.GetOffsetY();
}
void SetOffset(TMapGame& Map, TAxis Axis, int32_t V) {
    Axis == AxisX ? Map.SetOffsetX(V) : Map.SetOffsetY(V);
}

// --- Clamp and fold ----------------------------------------------------------

struct TPositionCase {
    const char* Name;
    TAxisSetup Setup;
    bool ByOffset; // SetOffset(Value) instead of SetScrollPixel(Value)
    // Value is a pixel or, when ByOffset is set, an offset, whose every case fits the int32_t
    // cast.
    int64_t Value;
    int64_t Position;
    int32_t Offset;
};

class ExactPosition : public ::testing::TestWithParam<std::tuple<TPositionCase, TAxis>> {};

// The map starts at position 0, so a repaint is expected exactly when the new position differs
// from 0.
TEST_P(ExactPosition, IsClampedOrFoldedAndRepaintsOnChange) {
    const auto& [C, Axis] = GetParam();
    TTestMap Map;
    SetUpAxis(Map, Axis, C.Setup);
    Map.GiveWindow();
    const int64_t Before = GetPixel(Map, Axis);
    C.ByOffset ? SetOffset(Map, Axis, static_cast<int32_t>(C.Value)) : SetPixel(Map, Axis, C.Value);
    EXPECT_EQ(GetPixel(Map, Axis), C.Position);
    EXPECT_EQ(GetOffset(Map, Axis), C.Offset);
    EXPECT_EQ(Map.Paints, C.Position == Before ? 0 : 1);
}

// 640 x 480 of 32-pixel cells is 20 x 15 cells: even and odd views.
constexpr TAxisSetup Bounded120At640{640, 32, 120, false};
// 80 cells of 32 are 2560 pixels, so the last position is 2560 - 480 = 2080, offset 65.
constexpr TAxisSetup Bounded80At480{480, 32, 80, false};
// 5 cells are 160 pixels, less than the 480 of the client, so the only bounded position is 0.
constexpr TAxisSetup Bounded5At480{480, 32, 5, false}; // narrower than the view
// 120 cells of 32 make a wrapping span of 3840 pixels.
constexpr TAxisSetup Wrapping120At640{640, 32, 120, true};
constexpr TAxisSetup Wrapping5At480{480, 32, 5, true};
// Cells INT32_MAX pixels long make a span of 1000 * INT32_MAX, far beyond int32, so positions must
// be kept in 64 bits.
constexpr TAxisSetup HugeCells{640, INT32_MAX, 1000, false};
constexpr TAxisSetup HugeCellsWrapping{640, INT32_MAX, 1000, true};
constexpr int64_t HugeSpan = int64_t{1000} * INT32_MAX;

// By pixel, INT32_MAX folds into 3840 as 2047, offset 63, and INT32_MIN as 1792, offset 56; by
// offset, -1 becomes cell 119 at 3808, and INT32_MIN folds into 120 cells as 112, pixel 3584, so
// an offset is folded in cells before it is turned into pixels.
INSTANTIATE_TEST_SUITE_P(
    ExactView, ExactPosition,
    ::testing::Combine(
        ::testing::Values(
            TPositionCase{"BoundedEvenStart", Bounded120At640, false, 0, 0, 0},
            TPositionCase{"BoundedEvenBelowStart", Bounded120At640, false, -1, 0, 0},
            TPositionCase{"BoundedEvenInside", Bounded120At640, false, 1001, 1001, 31},
            TPositionCase{"BoundedEvenFlushEnd", Bounded120At640, false, 3200, 3200, 100},
            TPositionCase{"BoundedEvenPastEnd", Bounded120At640, false, 3201, 3200, 100},
            TPositionCase{"BoundedOddFlushEnd", Bounded80At480, false, 2080, 2080, 65},
            TPositionCase{"BoundedOddPastEnd", Bounded80At480, false, 1 << 20, 2080, 65},
            TPositionCase{"BoundedOddInt32Max", Bounded80At480, false, INT32_MAX, 2080, 65},
            TPositionCase{"BoundedOddInt32Min", Bounded80At480, false, INT32_MIN, 0, 0},
            TPositionCase{"BoundedOddInt64Min", Bounded80At480, false, INT64_MIN, 0, 0},
            TPositionCase{"BoundedOddOffsetLast", Bounded80At480, true, 65, 2080, 65},
            TPositionCase{"BoundedOddOffsetPastEnd", Bounded80At480, true, 79, 2080, 65},
            TPositionCase{"BoundedOddOffsetInt32Max", Bounded80At480, true, INT32_MAX, 2080, 65},
            TPositionCase{"BoundedOddOffsetInt32Min", Bounded80At480, true, INT32_MIN, 0, 0},
            TPositionCase{"BoundedNarrowStaysAtZero", Bounded5At480, false, 7, 0, 0},
            TPositionCase{"BoundedNarrowOffset", Bounded5At480, true, 3, 0, 0},
            TPositionCase{"WrappingInside", Wrapping120At640, false, 3839, 3839, 119},
            TPositionCase{"WrappingAtSpan", Wrapping120At640, false, 3840, 0, 0},
            TPositionCase{"WrappingMinusOne", Wrapping120At640, false, -1, 3839, 119},
            TPositionCase{"WrappingMinusSpanMinusOne", Wrapping120At640, false, -3841, 3839, 119},
            TPositionCase{"WrappingInt32Max", Wrapping120At640, false, INT32_MAX, 2047, 63},
            TPositionCase{"WrappingInt32Min", Wrapping120At640, false, INT32_MIN, 1792, 56},
            TPositionCase{"WrappingOffsetMinusOne", Wrapping120At640, true, -1, 3808, 119},
            TPositionCase{"WrappingOffsetInt32Min", Wrapping120At640, true, INT32_MIN, 3584, 112},
            TPositionCase{"WrappingNarrowFolds", Wrapping5At480, false, 161, 1, 0},
            TPositionCase{"WrappingNarrowOffset", Wrapping5At480, true, -1, 128, 4},
            TPositionCase{"HugeCellsFlushEnd", HugeCells, false, INT64_MAX, HugeSpan - 640, 999},
            TPositionCase{"HugeCellsOffset", HugeCells, true, INT32_MAX, HugeSpan - 640, 999},
            TPositionCase{"HugeCellsWrappingOffset", HugeCellsWrapping, true, -1,
                          HugeSpan - INT32_MAX, 999},
            TPositionCase{"HugeCellsWrappingInt64Min", HugeCellsWrapping, false, INT64_MIN,
                          1507533520192, 701}),
        ::testing::Values(AxisX, AxisY)),
    [](const auto& Info) {
        // The axis is added to each case's name so the X and Y runs are told apart.
        return std::string(std::get<0>(Info.param).Name) +
               (std::get<1>(Info.param) == AxisX ? "X" : "Y");
    });

// --- Painting ------------------------------------------------------------------

struct TPaintCase {
    const char* Name;
    TAxisSetup Setup;
    int64_t Position;
    // The cells reported along the axis: count, first and last (pixel and
    // the unfolded map position).
    int64_t Count;
    // Cells are the unfolded map positions, so a wrapping pass can report cells past the map's
    // end.
    int32_t FirstPixel, FirstCell, LastPixel, LastCell;
};

class ExactPaint : public ::testing::TestWithParam<std::tuple<TPaintCase, TAxis>> {};

TEST_P(ExactPaint, StartsAtTheOffsetAndGoesOnWhileCellsStartInTheView) {
    const auto& [C, Axis] = GetParam();
    TMapGame Map(nullptr);
    SetUpAxis(Map, Axis, C.Setup);
    FillWithCoordinates(Map);
    SetPixel(Map, Axis, C.Position);
    TPaintRecorder Rec;
    Rec.Attach(Map);
    Map.Paint();
    // The other axis reports a single cell, so the whole pass has Count cells.
    ASSERT_EQ(static_cast<int64_t>(Rec.Drawn.size()), C.Count);
    ASSERT_EQ(Rec.Before, Rec.Drawn);
    auto Pixel = [&](const TReportedCell& R) { return Axis == AxisX ? R.X : R.Y; };
    auto Cell = [&](const TReportedCell& R) { return Axis == AxisX ? R.LX : R.LY; };
    if (C.Count == 0) return;
    EXPECT_EQ(Pixel(Rec.Drawn.front()), C.FirstPixel);
    EXPECT_EQ(Cell(Rec.Drawn.front()), C.FirstCell);
    EXPECT_EQ(Pixel(Rec.Drawn.back()), C.LastPixel);
    EXPECT_EQ(Cell(Rec.Drawn.back()), C.LastCell);
    for (std::size_t I = 0; I < Rec.Drawn.size(); ++I) {
        const TReportedCell& R = Rec.Drawn[I];
        // One step of a cell each, and the value of the folded cell.
        EXPECT_EQ(Cell(R), C.FirstCell + static_cast<int32_t>(I));
        EXPECT_EQ(Pixel(R), C.FirstPixel + static_cast<int32_t>(I) * C.Setup.ItemSize);
        EXPECT_EQ(R.Item, Map.GetItem(R.LX, R.LY));
        // Every reported cell starts inside the client, though its start may be negative.
        EXPECT_LT(Pixel(R), C.Setup.Client);
    }
    // VisibleRange is expected to span the same unfolded cells the pass reported, first to last.
    const TVisibleRange VR = Map.VisibleRange();
    EXPECT_EQ(Axis == AxisX ? VR.X1 : VR.Y1, C.FirstCell);
    EXPECT_EQ(Axis == AxisX ? VR.X2 : VR.Y2, C.LastCell);
}

// Position 1 puts cell 0 at -1, and cells go on while -1 + 32k < 640, which is 21 cells ending at
// 639; -40 wraps to 3800 = 118 * 32 + 24, so cell 118 starts at -24 and cells run to 138; at
// INT64_MAX the huge cells clamp to cell 999 at 640 - INT32_MAX, and the next cell would start at
// 640, outside.
INSTANTIATE_TEST_SUITE_P(
    ExactView, ExactPaint,
    ::testing::Combine(
        ::testing::Values(
            TPaintCase{"EvenAtStart", Bounded120At640, 0, 20, 0, 0, 608, 19},
            TPaintCase{"EvenOnePixelIn", Bounded120At640, 1, 21, -1, 0, 639, 20},
            TPaintCase{"EvenFlushEnd", Bounded120At640, 3200, 20, 0, 100, 608, 119},
            TPaintCase{"EvenLastPixelBeforeEnd", Bounded120At640, 3199, 21, -31, 99, 609, 119},
            // The odd view of the 120 x 80 map: rows 65 .. 79, the
            // last one flush with the bottom edge.
            TPaintCase{"OddAtStart", Bounded80At480, 0, 15, 0, 0, 448, 14},
            TPaintCase{"OddFlushEnd", Bounded80At480, INT32_MAX, 15, 0, 65, 448, 79},
            TPaintCase{"OddHalfCell", Bounded80At480, 16, 16, -16, 0, 464, 15},
            TPaintCase{"BoundedNarrowStopsAtItsEnd", Bounded5At480, 0, 5, 0, 0, 128, 4},
            TPaintCase{"WrappingOverTheSeam", Wrapping120At640, -40, 21, -24, 118, 616, 138},
            TPaintCase{"WrappingNarrowGoesRound", Wrapping5At480, 0, 15, 0, 0, 448, 14},
            TPaintCase{"WrappingNarrowGoesRoundShifted", Wrapping5At480, 159, 16, -31, 4, 449, 19},
            TPaintCase{"HugeCellsOne", HugeCells, INT64_MAX, 1, 640 - INT32_MAX, 999,
                       640 - INT32_MAX, 999},
            TPaintCase{"HugeCellsTwo", HugeCells, int64_t{INT32_MAX} * 5 + 1, 1, -1, 5, -1, 5}),
        ::testing::Values(AxisX, AxisY)),
    [](const auto& Info) {
        return std::string(std::get<0>(Info.param).Name) +
               (std::get<1>(Info.param) == AxisX ? "X" : "Y");
    });

// A client 0 pixels wide paints nothing and so has no cell to pick and no cell rectangle.
TEST(ExactViewPaint, AZeroSizedClientPaintsNothing) {
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, 0, 100);
    Map.SetExactView(true);
    TPaintRecorder Rec;
    Rec.Attach(Map);
    Map.Paint();
    EXPECT_TRUE(Rec.Drawn.empty());
    int32_t LX, LY;
    EXPECT_FALSE(Map.PaintedCellAt(0, 0, LX, LY));
    TRect R;
    EXPECT_FALSE(Map.CellRect(0, 0, R));
}

// --- Picking ------------------------------------------------------------------

struct TPickCase {
    const char* Name;
    TAxisSetup Setup;
    int64_t Position;
    int32_t Pixel;
    std::optional<int32_t> Cell; // none: no cell is drawn there
};

class ExactPick : public ::testing::TestWithParam<std::tuple<TPickCase, TAxis>> {};

// The map must name the cell drawn under the pixel, report a press on it once, or leave the
// outputs untouched and report nothing.
TEST_P(ExactPick, NamesTheDrawnCellOnceOrNone) {
    const auto& [C, Axis] = GetParam();
    TMapGame Map(nullptr);
    SetUpAxis(Map, Axis, C.Setup);
    SetPixel(Map, Axis, C.Position);
    // Pixel 5 lies in the other axis's single 10-pixel cell, so that coordinate is always 0.
    const int32_t X = Axis == AxisX ? C.Pixel : 5, Y = Axis == AxisX ? 5 : C.Pixel;
    int32_t LX = -77, LY = -77;
    const bool Found = Map.PaintedCellAt(X, Y, LX, LY);
    ASSERT_EQ(Found, C.Cell.has_value());
    std::vector<std::pair<int32_t, int32_t>> Reported;
    Map.MouseSelect = [&](TMouseButton, int32_t PX, int32_t PY, int32_t SX, int32_t SY) {
        EXPECT_EQ(PX, X);
        EXPECT_EQ(PY, Y);
        Reported.emplace_back(SX, SY);
    };
    Map.MouseDown(mbLeft, {}, X, Y);
    if (!Found) {
        EXPECT_EQ(LX, -77);
        EXPECT_TRUE(Reported.empty());
        return;
    }
    EXPECT_EQ(Axis == AxisX ? LX : LY, *C.Cell);
    EXPECT_EQ(Axis == AxisX ? LY : LX, 0);
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_EQ(Reported[0], std::make_pair(LX, LY));
    // PixelToMap agrees wherever a cell is drawn.
    int32_t PX, PY;
    Map.PixelToMap(X, Y, PX, PY);
    EXPECT_EQ(std::make_pair(PX, PY), std::make_pair(LX, LY));
}

// Position 20 puts cell 0 at -20 to 11, so pixel 11 is cell 0 and 12 is cell 1; at -40 wrapping
// gives 3800, so pixel 10 is map pixel 3810 in cell 119 and pixel 40 is 3840, folding to cell 0; a
// narrow map's 5 cells end at pixel 160.
INSTANTIATE_TEST_SUITE_P(
    ExactView, ExactPick,
    ::testing::Combine(
        ::testing::Values(TPickCase{"FirstPixel", Bounded80At480, 0, 0, 0},
                          TPickCase{"OddViewNoShift", Bounded80At480, 0, 40, 1},
                          TPickCase{"PartCellAtStart", Bounded80At480, 20, 11, 0},
                          TPickCase{"PartCellNext", Bounded80At480, 20, 12, 1},
                          TPickCase{"LastRowFlush", Bounded80At480, 2080, 479, 79},
                          TPickCase{"BeforeTheView", Bounded80At480, 0, -1, std::nullopt},
                          TPickCase{"AfterTheView", Bounded80At480, 0, 480, std::nullopt},
                          TPickCase{"Int32Min", Bounded80At480, 0, INT32_MIN, std::nullopt},
                          TPickCase{"Int32Max", Bounded80At480, 0, INT32_MAX, std::nullopt},
                          TPickCase{"BeyondANarrowMap", Bounded5At480, 0, 160, std::nullopt},
                          TPickCase{"LastOfANarrowMap", Bounded5At480, 0, 159, 4},
                          TPickCase{"WrappingFolded", Wrapping120At640, -40, 10, 119},
                          TPickCase{"WrappingOverTheSeam", Wrapping120At640, -40, 40, 0},
                          TPickCase{"WrappingNarrowRepeats", Wrapping5At480, 0, 170, 0},
                          TPickCase{"HugeCells", HugeCells, INT64_MAX, 639, 999}),
        ::testing::Values(AxisX, AxisY)),
    [](const auto& Info) {
        return std::string(std::get<0>(Info.param).Name) +
               (std::get<1>(Info.param) == AxisX ? "X" : "Y");
    });

// --- CellRect in both views, against the pass ----------------------------------

struct TRectCase {
    const char* Name;
    int32_t ClientWidth, ClientHeight, ItemWidth, ItemHeight, MapWidth, MapHeight;
    bool Wrapping, Exact;
    int64_t PixelX, PixelY; // exact: the position; default: the offsets
};

class CellRectAgrees : public ::testing::TestWithParam<TRectCase> {};

// Every cell's rectangle is its first DrawItem rectangle, and a cell the
// pass does not report has none.
TEST_P(CellRectAgrees, WithTheFirstPlaceThePassDrawsEachCell) {
    const TRectCase& C = GetParam();
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, C.ClientWidth, C.ClientHeight);
    Map.SetItemWidth(C.ItemWidth);
    Map.SetItemHeight(C.ItemHeight);
    Map.SetMapWidth(C.MapWidth);
    Map.SetMapHeight(C.MapHeight);
    Map.SetRecicled(C.Wrapping);
    Map.SetExactView(C.Exact);
    if (C.Exact) {
        Map.SetScrollPixelX(C.PixelX);
        Map.SetScrollPixelY(C.PixelY);
    } else {
        Map.SetOffsetX(static_cast<int32_t>(C.PixelX));
        Map.SetOffsetY(static_cast<int32_t>(C.PixelY));
    }
    // One slot per map cell holds the first report of that cell, folded when the map wraps.
    std::vector<std::optional<TReportedCell>> First(static_cast<std::size_t>(C.MapWidth) *
                                                    C.MapHeight);
    auto Fold = [&](int32_t V, int32_t N) { return C.Wrapping ? FoldInto(V, N) : V; };
    Map.DrawItem = [&](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
        int32_t FX = Fold(LX, C.MapWidth), FY = Fold(LY, C.MapHeight);
        ASSERT_TRUE(FX >= 0 && FX < C.MapWidth && FY >= 0 && FY < C.MapHeight);
        auto& Slot = First[static_cast<std::size_t>(FY) * C.MapWidth + FX];
        // A wrapping view can draw a cell more than once; only its first drawing counts.
        if (!Slot) Slot = TReportedCell{X, Y, LX, LY, Item};
    };
    Map.Paint();
    int Drawn = 0;
    // Cells one map size either side of the map are tried as well, so off-map names and their
    // folding are checked.
    for (int32_t LY = -C.MapHeight; LY < 2 * C.MapHeight; ++LY)
        for (int32_t LX = -C.MapWidth; LX < 2 * C.MapWidth; ++LX) {
            TRect R{-7, -7, -7, -7};
            const bool Found = Map.CellRect(LX, LY, R);
            const bool Inside = LX >= 0 && LY >= 0 && LX < C.MapWidth && LY < C.MapHeight;
            // In a bounded map an off-map cell never has a rectangle.
            if (!C.Wrapping && !Inside) {
                ASSERT_FALSE(Found) << LX << ", " << LY;
                continue;
            }
            const auto& Want = First[static_cast<std::size_t>(Fold(LY, C.MapHeight)) * C.MapWidth +
                                     Fold(LX, C.MapWidth)];
            ASSERT_EQ(Found, Want.has_value()) << LX << ", " << LY;
            if (!Found) {
                // A cell the pass did not draw leaves R as it was.
                ASSERT_EQ(R.Left, -7);
                continue;
            }
            ++Drawn;
            ASSERT_EQ(R.Left, Want->X) << LX << ", " << LY;
            ASSERT_EQ(R.Top, Want->Y) << LX << ", " << LY;
            ASSERT_EQ(R.Width(), C.ItemWidth);
            ASSERT_EQ(R.Height(), C.ItemHeight);
        }
    // At least one rectangle must be found, so no case can pass with nothing checked.
    EXPECT_GT(Drawn, 0);
}

// Default cases give offsets in cells and exact cases give pixel positions; INT32_MAX is clamped
// to the bounded map's last position.
INSTANTIATE_TEST_SUITE_P(
    BothViews, CellRectAgrees,
    ::testing::Values(
        TRectCase{"DefaultMainForm", 536, 348, 32, 32, 40, 40, false, false, 0, 0},
        TRectCase{"DefaultMainFormLargest", 536, 348, 32, 32, 40, 40, false, false, 23, 29},
        TRectCase{"DefaultWrappingOddSeam", 536, 348, 32, 32, 40, 40, true, false, 0, 0},
        TRectCase{"DefaultWrappingViewAsWideAsTheMapRepeats", 512, 320, 32, 32, 16, 10, true, false,
                  3, 4},
        TRectCase{"DefaultWrappingNarrow", 536, 348, 32, 32, 10, 10, true, false, 7, 2},
        TRectCase{"DefaultBoundedNarrow", 536, 348, 32, 32, 5, 5, false, false, 0, 0},
        TRectCase{"ExactBoundedOdd", 640, 480, 32, 32, 120, 80, false, true, 1234, INT32_MAX},
        TRectCase{"ExactBoundedNarrow", 640, 480, 32, 32, 5, 7, false, true, 3, 3},
        TRectCase{"ExactWrappingSeam", 640, 480, 32, 24, 40, 30, true, true, -5, -700},
        TRectCase{"ExactWrappingNarrowRepeats", 640, 480, 30, 20, 7, 3, true, true, 101, 33},
        TRectCase{"ExactOddCells", 101, 77, 7, 5, 30, 30, true, true, 3, 4}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Position INT32_MAX + 100 puts cell 1 at -100, and its far edge -100 + INT32_MAX still fits; cell
// 0 lies wholly left of the view, and cell 2 starts at INT32_MAX - 100, past the client, so
// neither has a rectangle.
TEST(CellRect, HoldsItsFarEdgeAtInt32Max) {
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, 640, 480);
    Map.SetItemWidth(INT32_MAX);
    Map.SetItemHeight(INT32_MAX);
    Map.SetMapWidth(3);
    Map.SetMapHeight(3);
    Map.SetExactView(true);
    Map.SetScrollPixelX(int64_t{INT32_MAX} + 100);
    Map.SetScrollPixelY(50);
    TRect R;
    ASSERT_TRUE(Map.CellRect(1, 0, R));
    EXPECT_EQ(R.Left, -100);
    EXPECT_EQ(R.Top, -50);
    EXPECT_EQ(R.Right, INT32_MAX - 100);
    EXPECT_EQ(R.Bottom, INT32_MAX - 50);
    EXPECT_FALSE(Map.CellRect(0, 0, R));
    EXPECT_FALSE(Map.CellRect(2, 0, R));
    // The default view too: in a view one cell high, its second row
    // starts at INT32_MAX.
    Map.SetExactView(false);
    Map.SetBounds(0, 0, 640, INT32_MAX);
    ASSERT_TRUE(Map.CellRect(1, 1, R));
    EXPECT_EQ(R.Top, INT32_MAX);
    // The second row's bottom would be 2 * INT32_MAX, which does not fit, so it is held at
    // INT32_MAX and the rectangle has no height.
    EXPECT_EQ(R.Bottom, INT32_MAX);
}

// The default view answers a negative cell size with no rectangle rather than an error.
TEST(CellRect, NoneForNegativeCellSizesInTheDefaultView) {
    TMapGame Map(nullptr);
    Map.SetItemWidth(-32);
    TRect R;
    EXPECT_FALSE(Map.CellRect(0, 0, R));
}

// --- Switching, resizing, sizes -------------------------------------------------

TEST(ExactViewSwitch, IsOffByDefaultAndCarriesThePositionBothWays) {
    TTestMap Map; // 536 x 348, 40 x 40 bounded: W 17, H 11
    EXPECT_FALSE(Map.GetExactView());
    // Offset 23 is the last the default view allows here: 40 columns less a view 17 wide.
    Map.SetOffsetX(23);
    Map.SetOffsetY(29);
    EXPECT_EQ(Map.GetScrollPixelX(), 23 * 32);
    Map.GiveWindow();
    Map.SetExactView(true);
    // Switching the view repaints once.
    EXPECT_EQ(Map.Paints, 1);
    EXPECT_EQ(Map.GetScrollPixelX(), 23 * 32);
    EXPECT_EQ(Map.GetScrollPixelY(), 29 * 32);
    // Further than the default view lets it: the last column in full view.
    Map.SetScrollPixelX(INT32_MAX);
    Map.SetScrollPixelY(INT32_MAX);
    // The exact view reaches 1280 - 536 = 744, past the 736 of offset 23, and 744 / 32 still gives
    // offset 23.
    EXPECT_EQ(Map.GetScrollPixelX(), 40 * 32 - 536);
    EXPECT_EQ(Map.GetScrollPixelY(), 40 * 32 - 348);
    EXPECT_EQ(Map.GetOffsetX(), (40 * 32 - 536) / 32);
    Map.SetExactView(false);
    // The two moves and the switch back each repaint, which makes 4; switching to the view already
    // in use repaints nothing.
    EXPECT_EQ(Map.Paints, 4);
    EXPECT_EQ(Map.GetOffsetX(), 23); // 23 by the default view's clamp
    EXPECT_EQ(Map.GetOffsetY(), 29);
    Map.SetExactView(false);
    EXPECT_EQ(Map.Paints, 4);
}

TEST(ExactViewSwitch, TheDefaultViewTakesPixelsAsWholeCells) {
    TTestMap Map;
    Map.SetRecicled(true);
    // A pixel is taken as the cell holding it, so -1 is cell -1, not 0.
    Map.SetScrollPixelX(-1); // cell -1, folded
    EXPECT_EQ(Map.GetOffsetX(), 39);
    Map.SetScrollPixelY(INT64_MIN);
    EXPECT_EQ(Map.GetOffsetY(), 16); // -2^58 folded into 40
    Map.SetRecicled(false);
    // INT64_MAX is clamped to the last default offset.
    Map.SetScrollPixelX(INT64_MAX);
    EXPECT_EQ(Map.GetOffsetX(), 23);
}

TEST(ExactViewResize, KeepsThePositionClampedAgain) {
    TTestMap Map; // bounded 40 x 40 of 32-pixel cells
    Map.SetExactView(true);
    Map.SetScrollPixelX(700);
    // 700 is past the new largest position and is clamped to 680.
    Map.SetBounds(0, 0, 600, 348); // largest 1280 - 600 = 680
    EXPECT_EQ(Map.GetScrollPixelX(), 680);
    Map.SetBounds(0, 0, 100, 348);
    EXPECT_EQ(Map.GetScrollPixelX(), 680); // kept, not brought back
    // 40 cells of 32 make 1280 pixels, less than the 2000-pixel client, so only position 0
    // remains.
    Map.SetBounds(0, 0, 2000, 348);
    EXPECT_EQ(Map.GetScrollPixelX(), 0);
    // Map and cell sizes and the wrapping clamp or fold it again too.
    Map.SetBounds(0, 0, 536, 348);
    Map.SetScrollPixelX(744);
    Map.SetItemWidth(16); // largest 640 - 536
    EXPECT_EQ(Map.GetScrollPixelX(), 104);
    Map.SetRecicled(true);
    Map.SetScrollPixelX(-1);
    // With 16-pixel cells the span is 640, so -1 folds to 639.
    EXPECT_EQ(Map.GetScrollPixelX(), 639);
    Map.SetMapWidth(10); // folded into 160 pixels
    EXPECT_EQ(Map.GetScrollPixelX(), 639 % 160);
}

TEST(ExactViewSizes, BelowOnePixelRaiseAndChangeNothing) {
    // Setting a bad cell size raises nothing itself; every call that needs it does, and the
    // position stays as it was.
    for (int32_t Bad : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(Bad);
        TTestMap Map;
        Map.SetItemWidth(Bad);
        EXPECT_THROW(Map.SetExactView(true), EItemSizeError);
        EXPECT_FALSE(Map.GetExactView());
        Map.SetItemWidth(32);
        Map.SetExactView(true);
        Map.SetScrollPixelX(100);
        Map.SetItemWidth(Bad);
        EXPECT_EQ(Map.GetScrollPixelX(), 100);
        int32_t LX, LY;
        TRect R;
        EXPECT_THROW(Map.SetScrollPixelX(5), EItemSizeError);
        EXPECT_THROW(Map.SetScrollPixelY(5), EItemSizeError);
        EXPECT_THROW(Map.SetOffsetX(5), EItemSizeError);
        EXPECT_THROW(Map.GetOffsetX(), EItemSizeError);
        EXPECT_THROW(Map.Paint(), EItemSizeError);
        EXPECT_THROW(Map.PaintedCellAt(1, 1, LX, LY), EItemSizeError);
        EXPECT_THROW(Map.PixelToMap(1, 1, LX, LY), EItemSizeError);
        EXPECT_THROW(Map.CellRect(0, 0, R), EItemSizeError);
        EXPECT_THROW(Map.VisibleRange(), EItemSizeError);
        // Switching back to the default view raises too, and leaves the exact view on.
        EXPECT_THROW(Map.SetExactView(false), EItemSizeError);
        EXPECT_EQ(Map.GetScrollPixelX(), 100);
        // Good again: the position is as it was, clamped for the new size.
        Map.SetItemWidth(4); // 160 - 536 < 0: clamped to 0
        EXPECT_EQ(Map.GetScrollPixelX(), 0);
        // The message names the axis and the bad value; Paint is the first call here to need the
        // height.
        try {
            Map.SetItemHeight(Bad);
            Map.Paint();
            ADD_FAILURE() << "no error";
        } catch (const EItemSizeError& E) {
            EXPECT_EQ(std::string(E.what()), "ItemHeight is " + std::to_string(Bad) +
                                                 ": the exact view needs cells at least 1 "
                                                 "pixel in size");
        }
    }
}

// Without a MouseSelect handler a press finds no cell, so even a cell width of 0 raises nothing.
TEST(ExactViewMouse, APressWithoutAHandlerDoesNothing) {
    TTestMap Map;
    Map.SetExactView(true);
    Map.MouseDown(mbLeft, {}, 10, 10);
    Map.SetItemWidth(0);
    Map.MouseDown(mbLeft, {}, 10, 10); // nothing divides: nothing raises
}

// The handler deletes the map while the press is still running; the press must end there with no
// second report.
TEST(ExactViewMouse, AHandlerThatDestroysTheMapEndsThePress) {
    auto* Map = new TTestMap;
    Map->SetExactView(true);
    int Reports = 0;
    Map->MouseSelect = [&](TMouseButton, int32_t, int32_t, int32_t, int32_t) {
        ++Reports;
        delete Map;
    };
    Map->MouseDown(mbLeft, {}, 10, 10);
    EXPECT_EQ(Reports, 1);
}

} // namespace

// --- Views switched from a handler ------------------------------------------------

// The view a handler replaces is gone at once: the pass and the press go on
// with what they took from it before, and touch it no more.
TEST(ExactViewSwitch, FromADrawItemHandlerMidPass) {
    TTestMap Map; // 536 x 348: the default pass is 18 x 12 cells
    Map.GiveWindow();
    int Drawn = 0;
    Map.DrawItem = [&](int32_t, int32_t, int32_t, int32_t, int32_t) {
        // The first report switches to the exact view while the default pass is still running.
        if (Drawn++ == 0) Map.SetExactView(true);
    };
    Map.Paint();
    EXPECT_TRUE(Map.GetExactView());
    // The first pass whole, then the one the switch asked for: 17 x 11.
    EXPECT_EQ(Drawn, 18 * 12 + 17 * 11);
    EXPECT_EQ(Map.Paints, 1);
}

TEST(ExactViewSwitch, FromAMouseSelectHandlerMidPress) {
    for (bool Exact : {false, true}) {
        SCOPED_TRACE(Exact);
        TTestMap Map;
        Map.SetExactView(Exact);
        int Reports = 0;
        Map.MouseSelect = [&](TMouseButton, int32_t, int32_t, int32_t, int32_t) {
            ++Reports;
            // Each report flips the view, yet the count stays that of the view the press began in.
            Map.SetExactView(!Map.GetExactView());
        };
        Map.MouseDown(mbLeft, {}, 70, 40);
        // As many reports as the view the press came to makes.
        EXPECT_EQ(Reports, Exact ? 1 : 2);
    }
}

// --- TExactView on its own ----------------------------------------------------------

namespace {

// A map of the main form's size: 536 x 348 of 32-pixel cells on a bounded
// 40 x 40 map, so positions 0 .. 744 across and 0 .. 932 down.
struct TExactViewTest : ::testing::Test {
    TExactViewTest() { Map.SetBounds(0, 0, 536, 348); }
    TMapGame Map{nullptr};
};

// Offsets become pixels and are clamped or folded: offset 40 is 1280, clamped to 744, and
// INT32_MIN is clamped to 0; wrapping, -1 folds to cell 39 and 41 to cell 1.
TEST_F(TExactViewTest, TakesOverOffsetsAsPixelsClampedOrFolded) {
    const TExactView Inside(Map, 3, 5);
    EXPECT_EQ(Inside.ScrollPixelX(), 96);
    EXPECT_EQ(Inside.ScrollPixelY(), 160);
    const TExactView Past(Map, 40, INT32_MIN);
    EXPECT_EQ(Past.ScrollPixelX(), 744);
    EXPECT_EQ(Past.ScrollPixelY(), 0);
    EXPECT_EQ(Past.OffsetX(), 744 / 32);
    Map.SetRecicled(true);
    const TExactView Wrapping(Map, -1, 41);
    EXPECT_EQ(Wrapping.ScrollPixelX(), 39 * 32);
    EXPECT_EQ(Wrapping.ScrollPixelY(), 32);
    Map.SetItemHeight(0);
    // A cell height of 0 raises at construction.
    EXPECT_THROW(TExactView(Map, 0, 0), EItemSizeError);
}

TEST_F(TExactViewTest, SetScrollPixelSaysWhetherThePositionMovedAndStoresAllOrNothing) {
    TExactView View(Map, 0, 0);
    // -1 on both axes clamps to 0, 0 where the view already is, so nothing moved.
    EXPECT_FALSE(View.SetScrollPixel(-1, -1));
    EXPECT_TRUE(View.SetScrollPixel(std::nullopt, 17));
    EXPECT_EQ(View.ScrollPixelX(), 0);
    EXPECT_EQ(View.ScrollPixelY(), 17);
    EXPECT_TRUE(View.SetOffset(2, std::nullopt)); // pixel 64
    EXPECT_EQ(View.ScrollPixelX(), 64);
    EXPECT_FALSE(View.SetScrollPixel(64, 17));
    // A height below one pixel makes even an X-only call raise, and neither axis is stored.
    Map.SetItemHeight(-1);
    EXPECT_THROW(View.SetScrollPixel(100, std::nullopt), EItemSizeError);
    EXPECT_THROW(View.SetOffset(1, 1), EItemSizeError);
    EXPECT_EQ(View.ScrollPixelX(), 64);
    EXPECT_EQ(View.ScrollPixelY(), 17);
}

TEST_F(TExactViewTest, KeepsItsPositionThroughSizesItCannotUse) {
    TExactView View(Map, 0, 0);
    ASSERT_TRUE(View.SetScrollPixel(700, 900));
    // This view is not the map's own: it is told of changes by hand.
    Map.SetBounds(0, 0, 640, 480); // largest 640 and 800
    View.SizesChanged();
    EXPECT_EQ(View.ScrollPixelX(), 640);
    EXPECT_EQ(View.ScrollPixelY(), 800);
    Map.SetItemWidth(0);
    View.SizesChanged(); // raises nothing, changes nothing
    EXPECT_EQ(View.ScrollPixelX(), 640);
    // 40 cells of 16 are 640 pixels, no more than the client, so X is clamped to 0 while Y keeps
    // 800.
    Map.SetItemWidth(16); // 640 - 640 = 0
    View.SizesChanged();
    EXPECT_EQ(View.ScrollPixelX(), 0);
    EXPECT_EQ(View.ScrollPixelY(), 800);
}

// 932 is 29 * 32 + 4, so row 29 starts at -4 and rows go on while -4 + 32k < 348, which is 11
// rows, the last flush with the bottom edge.
TEST_F(TExactViewTest, PassAxesStartAtThePositionsCellWithinIt) {
    TExactView View(Map, 0, 0);
    ASSERT_TRUE(View.SetScrollPixel(40, 932));
    TPassAxis Columns, Rows;
    View.PassAxes(Columns, Rows);
    // Across: cell 1 at -8, then while cells start before pixel 536.
    EXPECT_EQ(Columns.First, 1);
    EXPECT_EQ(Columns.Start, -8);
    EXPECT_EQ(Columns.Count, 17);
    // Down: flush with the bottom, rows 29 .. 39 from -4.
    EXPECT_EQ(Rows.First, 29);
    EXPECT_EQ(Rows.Start, -4);
    EXPECT_EQ(Rows.Count, 11);
}

// At position 40 the pixel is offset by 40 before dividing by the cell size; pixels outside the
// client give no cell and leave LX untouched.
TEST_F(TExactViewTest, APressReportsTheDrawnCellOnceOrNone) {
    TExactView View(Map, 0, 0);
    ASSERT_TRUE(View.SetScrollPixel(40, 0));
    EXPECT_FALSE(View.ReportsPressTwice());
    int32_t LX = -77, LY = -77;
    ASSERT_TRUE(View.SelectedCell(23, 0, LX, LY)); // map pixel 63: cell 1
    EXPECT_EQ(LX, 1);
    ASSERT_TRUE(View.SelectedCell(24, 0, LX, LY)); // map pixel 64: cell 2
    EXPECT_EQ(LX, 2);
    LX = -77;
    EXPECT_FALSE(View.SelectedCell(536, 0, LX, LY));
    EXPECT_FALSE(View.SelectedCell(-1, 0, LX, LY));
    EXPECT_EQ(LX, -77);
}

} // namespace
