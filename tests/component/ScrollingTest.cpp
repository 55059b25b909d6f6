// The scroll position: folded in a wrapping map, clamped in a bounded one.
#include "MapFixture.h"

#include <climits>

using namespace mapgame;

namespace {

enum TAxis { X, Y };

struct TOffsetCase {
    const char* Name;
    TAxis Axis;
    int32_t MapSize;
    bool Recicled;
    int32_t Start, Set, Expected;
};

class OffsetSetters : public ::testing::TestWithParam<TOffsetCase> {};

// In the main form's 536 x 348 view of 32-pixel cells (17 x 11 cells).
TEST_P(OffsetSetters, NormaliseStoreAndRepaintOnlyOnChange) {
    const TOffsetCase& C = GetParam();
    TTestMap Map;
    C.Axis == X ? Map.SetMapWidth(C.MapSize) : Map.SetMapHeight(C.MapSize);
    Map.SetRecicled(C.Recicled);
    auto Set = [&](int32_t V) { C.Axis == X ? Map.SetOffsetX(V) : Map.SetOffsetY(V); };
    auto Get = [&] { return C.Axis == X ? Map.GetOffsetX() : Map.GetOffsetY(); };
    Set(C.Start);
    const int32_t Before = Get();
    Map.GiveWindow();
    Set(C.Set);
    EXPECT_EQ(Get(), C.Expected);
    EXPECT_EQ(Map.Paints, C.Expected == Before ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Scrolling, OffsetSetters,
    ::testing::Values(TOffsetCase{"BelowZeroClampsToZero", X, 40, false, 5, -1, 0},
                      TOffsetCase{"PastTheEndClampsToTheLastView", X, 40, false, 0, 24, 23},
                      TOffsetCase{"LastViewIsAllowed", X, 40, false, 0, 23, 23},
                      TOffsetCase{"RowsClampToTheirLastView", Y, 40, false, 0, 100, 29},
                      TOffsetCase{"ExtremeValuesClamp", Y, 40, false, 5, INT32_MAX, 29},
                      TOffsetCase{"ExtremeNegativeClamps", X, 40, false, 5, INT32_MIN, 0},
                      // Fewer columns than the view: the last view starts left of the map.
                      TOffsetCase{"NarrowMapGivesANegativeOffset", X, 5, false, 0, 3, -12},
                      TOffsetCase{"NarrowMapNegativeValueGivesZero", X, 5, false, 3, -5, 0},
                      TOffsetCase{"EqualValueDoesNotRepaint", X, 40, false, 7, 7, 7},
                      TOffsetCase{"ClampedToTheSameValueDoesNotRepaint", Y, 40, false, 29, 30, 29},
                      TOffsetCase{"WrapsBelowZero", X, 40, true, 5, -1, 39},
                      TOffsetCase{"WrapsAtTheWidth", X, 40, true, 5, 40, 0},
                      TOffsetCase{"WrapsSeveralTimes", X, 40, true, 5, -81, 39},
                      TOffsetCase{"WrapsTheSmallestValue", Y, 40, true, 5, INT32_MIN, 32},
                      TOffsetCase{"WrapsTheLargestValue", Y, 40, true, 5, INT32_MAX, 7},
                      TOffsetCase{"WrapsOnAOneCellMap", X, 1, true, 0, INT32_MIN, 0},
                      TOffsetCase{"CrossesTheSeamLeft", X, 40, true, 0, -1, 39},
                      TOffsetCase{"CrossesTheSeamRight", Y, 40, true, 39, 40, 0}),
    [](const ::testing::TestParamInfo<TOffsetCase>& Info) { return Info.param.Name; });

} // namespace

TEST(Scrolling, TheClampUsesTheCurrentClientSize) {
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, 536, 348);
    Map.SetOffsetX(100);
    EXPECT_EQ(Map.GetOffsetX(), 23);
    Map.SetBounds(0, 0, 1280, 348);  // 40 cells: the whole map fits
    EXPECT_EQ(Map.GetOffsetX(), 23); // not re-clamped until set again
    Map.SetOffsetX(100);
    EXPECT_EQ(Map.GetOffsetX(), 0);
}

TEST(Scrolling, AWrappingMapNeedsNoCellSize) {
    TMapGame Map(nullptr);
    Map.SetItemWidth(0);
    Map.SetRecicled(true);
    EXPECT_NO_THROW(Map.SetOffsetX(-1));
    EXPECT_EQ(Map.GetOffsetX(), 39);
}

// --- Both axes in one call, in either view ------------------------------------

namespace {

struct TBothAxesCase {
    const char* Name;
    bool Exact, Recicled, ByPixel;
    int32_t MapWidth, MapHeight;
    int64_t StartX, StartY; // set one axis at a time first
    int64_t X, Y;           // then both at once
};

// A map of the main form's size in the given view, at its start position.
void SetUpBothAxes(TTestMap& Map, const TBothAxesCase& C) {
    Map.SetMapWidth(C.MapWidth);
    Map.SetMapHeight(C.MapHeight);
    Map.SetRecicled(C.Recicled);
    Map.SetExactView(C.Exact);
    FillWithCoordinates(Map);
    if (C.ByPixel) {
        Map.SetScrollPixelX(C.StartX);
        Map.SetScrollPixelY(C.StartY);
    } else {
        Map.SetOffsetX(static_cast<int32_t>(C.StartX));
        Map.SetOffsetY(static_cast<int32_t>(C.StartY));
    }
}

class BothAxes : public ::testing::TestWithParam<TBothAxesCase> {};

// One call moves both axes as the two single setters do, with one repaint
// that already shows both moved (none when nothing moved).
TEST_P(BothAxes, MoveAsTheTwoSingleSettersWithOneRepaint) {
    const TBothAxesCase& C = GetParam();
    TTestMap Singles, Pair;
    SetUpBothAxes(Singles, C);
    SetUpBothAxes(Pair, C);
    Singles.GiveWindow();
    Pair.GiveWindow();
    if (C.ByPixel) {
        Singles.SetScrollPixelX(C.X);
        Singles.SetScrollPixelY(C.Y);
    } else {
        Singles.SetOffsetX(static_cast<int32_t>(C.X));
        Singles.SetOffsetY(static_cast<int32_t>(C.Y));
    }
    TPaintRecorder Seen;
    Seen.Attach(Pair);
    const int64_t BeforeX = Pair.GetScrollPixelX(), BeforeY = Pair.GetScrollPixelY();
    C.ByPixel ? Pair.SetScrollPixel(C.X, C.Y)
              : Pair.SetOffset(static_cast<int32_t>(C.X), static_cast<int32_t>(C.Y));
    EXPECT_EQ(Pair.GetScrollPixelX(), Singles.GetScrollPixelX());
    EXPECT_EQ(Pair.GetScrollPixelY(), Singles.GetScrollPixelY());
    EXPECT_EQ(Pair.GetOffsetX(), Singles.GetOffsetX());
    EXPECT_EQ(Pair.GetOffsetY(), Singles.GetOffsetY());
    const bool Moved = Pair.GetScrollPixelX() != BeforeX || Pair.GetScrollPixelY() != BeforeY;
    EXPECT_EQ(Pair.Paints, Moved ? 1 : 0);
    // The one pass is the pass of the final position, cell for cell.
    TPaintRecorder Final;
    Final.Attach(Singles);
    Singles.Paint();
    EXPECT_EQ(Seen.Drawn, Moved ? Final.Drawn : std::vector<TReportedCell>{});
}

INSTANTIATE_TEST_SUITE_P(
    Scrolling, BothAxes,
    ::testing::Values(
        // The default view, W 17 and H 11 on a bounded 40 x 40 map.
        TBothAxesCase{"DefaultDiagonal", false, false, false, 40, 40, 0, 0, 5, 7},
        TBothAxesCase{"DefaultClampsEachAxis", false, false, false, 40, 40, 3, 3, 100, -4},
        TBothAxesCase{"DefaultOneAxisMoves", false, false, false, 40, 40, 3, 3, 3, 9},
        TBothAxesCase{"DefaultNothingMoves", false, false, false, 40, 40, 23, 29, 99, 30},
        TBothAxesCase{"DefaultNarrowMap", false, false, false, 5, 40, 0, 0, 3, INT32_MAX},
        TBothAxesCase{"DefaultWrapsTheSeam", false, true, false, 40, 40, 0, 39, -1, 40},
        TBothAxesCase{"DefaultWrapsExtremes", false, true, false, 40, 40, 5, 5, INT32_MIN,
                      INT32_MAX},
        TBothAxesCase{"DefaultByPixel", false, false, true, 40, 40, 0, 0, 100, 200},
        TBothAxesCase{"DefaultByPixelWrapping", false, true, true, 40, 40, 0, 0, -1, INT64_MIN},
        // The exact view.
        TBothAxesCase{"ExactDiagonal", true, false, true, 40, 40, 0, 0, 33, 65},
        TBothAxesCase{"ExactClampsFlush", true, false, true, 40, 40, 10, 10, INT64_MAX, -9},
        TBothAxesCase{"ExactNothingMoves", true, false, true, 40, 40, 744, 932, 900, 1000},
        TBothAxesCase{"ExactFolds", true, true, true, 40, 40, 0, 0, -1, INT64_MIN},
        TBothAxesCase{"ExactByOffset", true, false, false, 40, 40, 1, 1, 12, 20},
        TBothAxesCase{"ExactByOffsetWrapping", true, true, false, 40, 40, 1, 1, -1, INT32_MAX}),
    [](const ::testing::TestParamInfo<TBothAxesCase>& Info) { return Info.param.Name; });

} // namespace

TEST(Scrolling, BothAxesRaiseAsTheSingleSettersAndChangeNothing) {
    // Bounded, default view: a cell size of 0 makes the clamp divide by
    // zero, on the second axis as on the first.
    TTestMap Map;
    Map.SetOffset(4, 6);
    Map.SetItemHeight(0);
    Map.GiveWindow();
    const int Paints = Map.Paints;
    EXPECT_THROW(Map.SetOffsetY(8), EZeroDivide);
    EXPECT_THROW(Map.SetOffset(9, 8), EZeroDivide);
    EXPECT_EQ(Map.GetOffsetX(), 4); // not moved along X either
    EXPECT_EQ(Map.GetOffsetY(), 6);
    EXPECT_EQ(Map.Paints, Paints);
    // By pixel, in both views: EItemSizeError for either cell size.
    for (bool Exact : {false, true}) {
        SCOPED_TRACE(Exact);
        TTestMap M;
        M.SetExactView(Exact);
        M.SetScrollPixel(64, 96);
        M.SetItemWidth(-1);
        EXPECT_THROW(M.SetScrollPixelX(1), EItemSizeError);
        EXPECT_THROW(M.SetScrollPixel(1, 1), EItemSizeError);
        M.SetItemWidth(32);
        M.SetItemHeight(0);
        EXPECT_THROW(M.SetScrollPixel(1, 1), EItemSizeError);
        M.SetItemHeight(32);
        EXPECT_EQ(M.GetScrollPixelX(), 64);
        EXPECT_EQ(M.GetScrollPixelY(), 96);
    }
    // A wrapping map needs no cell size to move by whole cells.
    TTestMap Wrapping;
    Wrapping.SetRecicled(true);
    Wrapping.SetItemWidth(0);
    Wrapping.SetItemHeight(0);
    EXPECT_NO_THROW(Wrapping.SetOffset(-1, 41));
    EXPECT_EQ(Wrapping.GetOffsetX(), 39);
    EXPECT_EQ(Wrapping.GetOffsetY(), 1);
}
