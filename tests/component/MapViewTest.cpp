// What the views share: the wide arithmetic, the cell-size check and the
// place of a cell in a pass laid out as a grid.
#include "MapView.h"

#include "MapFixture.h"

#include <climits>
#include <string>

using namespace mapgame;

namespace {

// FloorDiv and FloorMod round toward negative infinity, so -7 by 2 gives -4 remainder 1 where C++
// division gives -3 remainder -1; for INT64_MIN by 40 the floored quotient is one below the
// truncated one and the remainder is 40 - 8 = 32.
TEST(MapView, FloorDivisionAndRemainderRoundDown) {
    struct TCase {
        int64_t A, B, Quotient, Remainder;
    };
    for (const TCase& C :
         {TCase{7, 2, 3, 1}, TCase{-7, 2, -4, 1}, TCase{-8, 2, -4, 0}, TCase{-1, 32, -1, 31},
          TCase{0, 5, 0, 0}, TCase{INT64_MIN, 40, INT64_MIN / 40 - 1, 32},
          TCase{INT64_MAX, 1, INT64_MAX, 0}}) {
        SCOPED_TRACE(C.A);
        EXPECT_EQ(FloorDiv(C.A, C.B), C.Quotient);
        EXPECT_EQ(FloorMod(C.A, C.B), C.Remainder);
    }
    // Wrap32 keeps the low 32 bits as a signed value: 2^31 becomes INT32_MIN and 2^32 becomes 0.
    EXPECT_EQ(Wrap32(int64_t{INT32_MAX} + 1), INT32_MIN);
    EXPECT_EQ(Wrap32(-1), -1);
    EXPECT_EQ(Wrap32(int64_t{1} << 32), 0);
}

// CheckItemSizes throws EItemSizeError and, with both sizes bad, names ItemWidth; fixing the width
// alone still leaves the -3 height failing.
TEST(MapView, TheCellSizeCheckNamesTheWidthFirst) {
    TMapGame Map(nullptr);
    EXPECT_NO_THROW(CheckItemSizes(Map));
    EXPECT_TRUE(ItemSizesValid(Map));
    Map.SetItemWidth(0);
    Map.SetItemHeight(-3);
    EXPECT_FALSE(ItemSizesValid(Map));
    try {
        CheckItemSizes(Map);
        ADD_FAILURE() << "no error";
    } catch (const EItemSizeError& E) {
        EXPECT_EQ(std::string(E.what()),
                  "ItemWidth is 0: the exact view needs cells at least 1 pixel in size");
    }
    Map.SetItemWidth(1);
    EXPECT_THROW(CheckItemSizes(Map), EItemSizeError);
}

struct TGridCase {
    const char* Name;
    bool Wrapping;
    TPassAxis Columns;
    int32_t LX;
    bool Found;
    int32_t Left, Right;
};

class GridCellRectCases : public ::testing::TestWithParam<TGridCase> {};

// Along X, on a 10-column map of 32-pixel cells; one row at pixel 5.
TEST_P(GridCellRectCases, IsTheCellsFirstPlaceInThePass) {
    const TGridCase& C = GetParam();
    TMapGame Map(nullptr);
    Map.SetMapWidth(10);
    Map.SetMapHeight(1);
    Map.SetRecicled(C.Wrapping);
    const TPassAxis Rows{0, 1, 5};
    // R starts at -7 so that a miss can be seen to leave it untouched.
    TRect R{-7, -7, -7, -7};
    ASSERT_EQ(GridCellRect(Map, C.Columns, Rows, C.LX, 0, R), C.Found);
    if (!C.Found) {
        EXPECT_EQ(R.Left, -7);
        return;
    }
    EXPECT_EQ(R.Left, C.Left);
    EXPECT_EQ(R.Right, C.Right);
    EXPECT_EQ(R.Top, 5);
    EXPECT_EQ(R.Bottom, 37);
}

// Read from the expected edges, {2, 4, -10} places four columns from column 2 starting at pixel
// -10, so column 5 spans -10 + 3 * 32 = 86 to 118; on wrapping maps {-1, 5, 0} shows cells 9, 0,
// 1, 2, 3, so -8, which folds to 2, sits fourth at 96.
INSTANTIATE_TEST_SUITE_P(
    MapView, GridCellRectCases,
    ::testing::Values(TGridCase{"First", false, {2, 4, -10}, 2, true, -10, 22},
                      TGridCase{"Last", false, {2, 4, -10}, 5, true, 86, 118},
                      TGridCase{"BeforeThePass", false, {2, 4, -10}, 1, false, 0, 0},
                      TGridCase{"AfterThePass", false, {2, 4, -10}, 6, false, 0, 0},
                      TGridCase{"EmptyPass", false, {2, 0, 0}, 2, false, 0, 0},
                      // From column -1 (cell 9) round the seam.
                      TGridCase{"WrappingSeamCell", true, {-1, 5, 0}, 9, true, 0, 32},
                      TGridCase{"WrappingAnyNameOfTheCell", true, {-1, 5, 0}, -8, true, 96, 128},
                      TGridCase{"WrappingNotInThePass", true, {-1, 5, 0}, 5, false, 0, 0},
                      // Shown twice: the first place counts.
                      TGridCase{"WrappingRepeatsFirstPlace", true, {0, 15, 0}, 3, true, 96, 128}),
    [](const ::testing::TestParamInfo<TGridCase>& Info) { return Info.param.Name; });

// Cell 1 of width INT32_MAX starts at INT32_MAX, and its far edge, which would be twice that, is
// held at INT32_MAX; a zero width or negative height gives false here rather than an exception.
TEST(MapView, AGridCellHoldsItsFarEdgeAtInt32MaxAndNeedsPositiveSizes) {
    TMapGame Map(nullptr);
    Map.SetItemWidth(INT32_MAX);
    TRect R;
    ASSERT_TRUE(GridCellRect(Map, {0, 2, 0}, {0, 1, 0}, 1, 0, R));
    EXPECT_EQ(R.Left, INT32_MAX);
    EXPECT_EQ(R.Right, INT32_MAX);
    Map.SetItemWidth(0);
    EXPECT_FALSE(GridCellRect(Map, {0, 2, 0}, {0, 1, 0}, 0, 0, R));
    Map.SetItemWidth(32);
    Map.SetItemHeight(-1);
    EXPECT_FALSE(GridCellRect(Map, {0, 2, 0}, {0, 1, 0}, 0, 0, R));
}

} // namespace
