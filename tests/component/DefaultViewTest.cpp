// TDefaultView on its own, over a map used only for its sizes: the paint
// pass's columns and rows, the offsets it keeps and how it takes them over,
// and the cell a press reports.
#include "DefaultView.h"

#include "MapFixture.h"

#include <climits>

using namespace mapgame;

namespace {

// A map of the main form's size: 536 x 348 of 32-pixel cells, W 17, H 11.
struct TDefaultViewTest : ::testing::Test {
    TDefaultViewTest() { Map.SetBounds(0, 0, 536, 348); }
    TMapGame Map{nullptr};
};

struct TAxesCase {
    const char* Name;
    int32_t ClientWidth, MapWidth;
    bool Wrapping;
    int32_t Offset;
    int32_t First;
    int64_t Count;
};

class DefaultViewAxes : public ::testing::TestWithParam<TAxesCase> {};

// Columns from the offset less W mod 2, each at pixel 0 onwards; rows
// the same from the same numbers on the other axis.
TEST_P(DefaultViewAxes, StartOneCellEarlyInAnOddView) {
    const TAxesCase& C = GetParam();
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, C.ClientWidth, C.ClientWidth);
    Map.SetMapWidth(C.MapWidth);
    Map.SetMapHeight(C.MapWidth);
    Map.SetRecicled(C.Wrapping);
    TDefaultView View(Map);
    ASSERT_TRUE(View.SetOffset(C.Offset, C.Offset) || C.Offset == 0);
    TPassAxis Columns, Rows;
    View.PassAxes(Columns, Rows);
    for (const TPassAxis& A : {Columns, Rows}) {
        EXPECT_EQ(A.First, C.First);
        EXPECT_EQ(A.Count, C.Count);
        EXPECT_EQ(A.Start, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DefaultView, DefaultViewAxes,
    ::testing::Values(
        // W 17 (536 / 32 = 16.75): the first column raised from -1 to 0.
        TAxesCase{"OddAtZeroRaisedToZero", 536, 40, false, 0, 0, 18},
        TAxesCase{"OddAtOneStartsAtZero", 536, 40, false, 1, 0, 18},
        TAxesCase{"OddAtTwoStartsAtOne", 536, 40, false, 2, 1, 18},
        TAxesCase{"OddLastView", 536, 40, false, 23, 22, 18},
        // W 16: no early start.
        TAxesCase{"EvenStartsAtTheOffset", 512, 40, false, 5, 5, 17},
        TAxesCase{"BoundedNarrowStopsAtItsEnd", 536, 5, false, 0, 0, 5},
        TAxesCase{"WrappingGoesLeftOfZero", 536, 40, true, 0, -1, 18},
        TAxesCase{"WrappingNarrowShowsEachColumnOnce", 536, 10, true, 3, 2, 10},
        // Half a cell or less: W 0, one column still.
        TAxesCase{"EmptyViewOneColumn", 16, 40, false, 0, 0, 1}),
    [](const ::testing::TestParamInfo<TAxesCase>& Info) { return Info.param.Name; });

TEST_F(TDefaultViewTest, SetOffsetSaysWhetherThePositionMoved) {
    TDefaultView View(Map);
    EXPECT_FALSE(View.SetOffset(0, 0));
    EXPECT_FALSE(View.SetOffset(-5, std::nullopt)); // clamped to 0: no move
    EXPECT_TRUE(View.SetOffset(std::nullopt, 7));
    EXPECT_EQ(View.OffsetX(), 0);
    EXPECT_EQ(View.OffsetY(), 7);
    EXPECT_TRUE(View.SetOffset(100, 100)); // 23 and 29, the last view
    EXPECT_EQ(View.OffsetX(), 23);
    EXPECT_EQ(View.OffsetY(), 29);
    EXPECT_EQ(View.ScrollPixelX(), 23 * 32);
    EXPECT_EQ(View.ScrollPixelY(), 29 * 32);
    EXPECT_FALSE(View.SetOffset(24, 30));
}

TEST_F(TDefaultViewTest, AnErrorOnEitherAxisStoresNeither) {
    TDefaultView View(Map);
    ASSERT_TRUE(View.SetOffset(3, 4));
    Map.SetItemHeight(0);
    EXPECT_THROW(View.SetOffset(9, 9), EZeroDivide);
    EXPECT_EQ(View.OffsetX(), 3);
    EXPECT_EQ(View.OffsetY(), 4);
    // X alone needs no row height.
    EXPECT_TRUE(View.SetOffset(9, std::nullopt));
    EXPECT_EQ(View.OffsetX(), 9);
    // By pixel, both cell sizes are checked first.
    EXPECT_THROW(View.SetScrollPixel(0, std::nullopt), EItemSizeError);
    EXPECT_EQ(View.OffsetX(), 9);
}

TEST_F(TDefaultViewTest, TakesOverOffsetsFoldedOrClamped) {
    const TDefaultView Bounded(Map, 100, -5);
    EXPECT_EQ(Bounded.OffsetX(), 23);
    EXPECT_EQ(Bounded.OffsetY(), 0);
    Map.SetRecicled(true);
    const TDefaultView Wrapping(Map, -1, INT32_MAX);
    EXPECT_EQ(Wrapping.OffsetX(), 39);
    EXPECT_EQ(Wrapping.OffsetY(), INT32_MAX % 40);
    // A new view starts at (0, 0) as given, even where the clamp would
    // make another offset of it (a map narrower than the view).
    Map.SetRecicled(false);
    Map.SetMapWidth(5);
    const TDefaultView Fresh(Map);
    EXPECT_EQ(Fresh.OffsetX(), 0);
    EXPECT_EQ(TDefaultView(Map, 0, 0).OffsetX(), -12);
}

TEST_F(TDefaultViewTest, APressReportsItsCellTwiceUnlessPastABoundedMap) {
    Map.SetMapWidth(5);
    Map.SetMapHeight(5);
    const TDefaultView View(Map);
    EXPECT_TRUE(View.ReportsPressTwice());
    struct TPress {
        int32_t X, Y;
        bool Selected;
        int32_t LX, LY;
    };
    for (const TPress& P : {TPress{165, 10, true, 5, 0},  // one past the map: still reported
                            TPress{200, 10, false, 6, 0}, // beyond it: not
                            TPress{10, 200, false, 0, 6}, TPress{-40, -40, true, -1, -1}}) {
        SCOPED_TRACE(P.X);
        int32_t LX = -77, LY = -77;
        EXPECT_EQ(View.SelectedCell(P.X, P.Y, LX, LY), P.Selected);
        EXPECT_EQ(LX, P.LX);
        EXPECT_EQ(LY, P.LY);
        // The second report's cell, unchecked.
        View.PixelToMap(P.X, P.Y, LX, LY);
        EXPECT_EQ(LX, P.LX);
        EXPECT_EQ(LY, P.LY);
    }
}

TEST_F(TDefaultViewTest, ReadsTheMapsSizesAsTheyAreNow) {
    const TDefaultView View(Map);
    TPassAxis Columns, Rows;
    View.PassAxes(Columns, Rows);
    EXPECT_EQ(Columns.Count, 18);
    Map.SetBounds(0, 0, 1280, 348); // W 40: every column once
    View.PassAxes(Columns, Rows);
    EXPECT_EQ(Columns.Count, 40);
    Map.SetItemWidth(0);
    EXPECT_THROW(View.PassAxes(Columns, Rows), EZeroDivide);
}

} // namespace
