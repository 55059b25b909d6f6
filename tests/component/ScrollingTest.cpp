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
