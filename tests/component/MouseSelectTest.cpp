// The cell under a mouse press, reported through MouseSelect.
#include "MapFixture.h"

#include <climits>

using namespace mapgame;

namespace {

struct TReport {
    TMouseButton Button;
    int32_t X, Y, LX, LY;
    bool operator==(const TReport&) const = default;
};

// A square map of MapSize cells, the offsets, the pressed pixel, the cell expected and how many
// reports the press must give.
struct TPressCase {
    const char* Name;
    int32_t MapSize;
    bool Recicled;
    int32_t OffsetX, OffsetY;
    int32_t X, Y;
    int32_t LX, LY;
    int Reports;
};

class Presses : public ::testing::TestWithParam<TPressCase> {};

// A right press with shift must report the button, the pixel and its cell each time, and
// PixelToMap must give the same cell whatever the report count.
TEST_P(Presses, ReportTheCellUnderThePointer) {
    const TPressCase& C = GetParam();
    TTestMap Map;
    Map.SetMapWidth(C.MapSize);
    Map.SetMapHeight(C.MapSize);
    Map.SetRecicled(C.Recicled);
    // Offsets 0 are the constructed ones: in a map narrower than the view
    // the setter would clamp 0 to a negative offset.
    if (C.OffsetX) Map.SetOffsetX(C.OffsetX);
    if (C.OffsetY) Map.SetOffsetY(C.OffsetY);
    std::vector<TReport> Reports;
    Map.MouseSelect = [&](TMouseButton B, int32_t X, int32_t Y, int32_t LX, int32_t LY) {
        Reports.push_back({B, X, Y, LX, LY});
    };
    Map.MouseDown(mbRight, TShiftState{ssShift}, C.X, C.Y);
    // The count is checked first, so a missing or extra report fails before the contents are
    // compared.
    ASSERT_EQ(Reports.size(), static_cast<std::size_t>(C.Reports));
    for (const TReport& R : Reports)
        EXPECT_EQ(R, (TReport{mbRight, C.X, C.Y, C.LX, C.LY}));
    int32_t LX, LY;
    Map.PixelToMap(C.X, C.Y, LX, LY);
    EXPECT_EQ(LX, C.LX);
    EXPECT_EQ(LY, C.LY);
}

// The cell is the pixel divided by 32, truncated toward zero, plus the offset, folded mod 40 when
// wrapping: 70 / 32 + 3 = 5, and 64 / 32 + 39 = 41 folds to 1. A press gives two reports unless
// the cell lies beyond the right or bottom edge of a bounded map: on 5 cells, 200 / 32 = 6 gives
// one, but 165 / 32 = 5 still gives two.
INSTANTIATE_TEST_SUITE_P(
    MouseSelect, Presses,
    ::testing::Values(TPressCase{"ReportedTwice", 40, false, 3, 5, 70, 40, 5, 6, 2},
                      TPressCase{"WrappingFoldsPastTheEdge", 40, true, 39, 0, 64, 0, 1, 0, 2},
                      TPressCase{"WrappingFoldsNegativeCells", 40, true, 0, 0, -40, -40, 39, 39, 2},
                      // Beyond the right edge the first report is left out; one past it is not.
                      TPressCase{"BeyondABoundedMapOnce", 5, false, 0, 0, 200, 10, 6, 0, 1},
                      TPressCase{"OnePastABoundedMapTwice", 5, false, 0, 0, 165, 10, 5, 0, 2},
                      TPressCase{"BelowABoundedMapOnce", 5, false, 0, 0, 10, 200, 0, 6, 1},
                      // Truncation toward zero: -10 div 32 is 0, -40 div 32 is -1.
                      TPressCase{"SmallNegativeTruncatesToZero", 40, false, 4, 0, -10, 0, 4, 0, 2},
                      TPressCase{"NegativeIsNotTestedAgainstTheMap", 40, false, 0, 0, -40, -33000,
                                 -1, -1031, 2},
                      TPressCase{"ExtremeRightIsBeyondTheMap", 40, false, 23, 0, INT32_MAX, 0,
                                 INT32_MAX / 32 + 23, 0, 1},
                      TPressCase{"ExtremeLeftIsReportedTwice", 40, false, 23, 0, INT32_MIN, 0,
                                 INT32_MIN / 32 + 23, 0, 2}),
    [](const ::testing::TestParamInfo<TPressCase>& Info) { return Info.param.Name; });

} // namespace

// With no MouseSelect, the press and release compute nothing, so the zero cell width raises
// nothing, and the assigned OnMouseDown and OnMouseUp are never called, not even once MouseSelect
// is set.
TEST(MouseSelect, UnassignedPressesDoNothingAndTheBaseHandlersNeverFire) {
    TTestMap Map;
    int BaseCalls = 0;
    Map.OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int32_t, int32_t) {
        ++BaseCalls;
    };
    Map.OnMouseUp = [&](TComponent*, TMouseButton, TShiftState, int32_t, int32_t) { ++BaseCalls; };
    Map.SetItemWidth(0); // would raise if the press computed anything
    EXPECT_NO_THROW(Map.MouseDown(mbLeft, {}, 10, 10));
    EXPECT_NO_THROW(Map.MouseUp(mbLeft, {}, 10, 10));
    int Reports = 0;
    Map.SetItemWidth(32);
    Map.MouseSelect = [&](TMouseButton, int32_t, int32_t, int32_t, int32_t) { ++Reports; };
    Map.MouseDown(mbLeft, {}, 10, 10);
    Map.MouseUp(mbLeft, {}, 10, 10);
    EXPECT_EQ(Reports, 2);
    EXPECT_EQ(BaseCalls, 0);
}

// MouseMove still passes the move on to OnMouseMove.
TEST(MouseSelect, MouseMoveStillReachesItsEvent) {
    TTestMap Map;
    int Moves = 0;
    Map.OnMouseMove = [&](TComponent*, TShiftState, int32_t, int32_t) { ++Moves; };
    Map.MouseMove({}, 5, 5);
    EXPECT_EQ(Moves, 1);
}

// With a handler assigned, a zero cell width or height makes the press throw EDivByZero, which the
// caller can catch.
TEST(MouseSelect, ACellSizeOfZeroRaisesAnErrorInsteadOfTrapping) {
    TTestMap Map;
    Map.MouseSelect = [](TMouseButton, int32_t, int32_t, int32_t, int32_t) {};
    Map.SetItemWidth(0);
    EXPECT_THROW(Map.MouseDown(mbLeft, {}, 10, 10), EDivByZero);
    Map.SetItemWidth(32);
    Map.SetItemHeight(0);
    EXPECT_THROW(Map.MouseDown(mbLeft, {}, 10, 10), EDivByZero);
}
