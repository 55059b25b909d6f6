// Which cells a paint pass reports, where, and in what order.
#include "MapFixture.h"

#include <climits>

using namespace mapgame;

namespace {

struct TRangeCase {
    const char* Name;
    int32_t ClientWidth, ClientHeight, MapWidth, MapHeight;
    bool Recicled;
    int32_t OffsetX, OffsetY;
    TVisibleRange Expected;
};

// Offsets are stored straight through the setters' own rules, so stale
// values (beyond what a setter would leave) are reached by changing the
// map after setting them.
class VisibleRangeRows : public ::testing::TestWithParam<TRangeCase> {};

TEST_P(VisibleRangeRows, GiveTheColumnsAndRowsOfThePass) {
    const TRangeCase& C = GetParam();
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, C.ClientWidth, C.ClientHeight);
    Map.SetMapWidth(C.MapWidth);
    Map.SetMapHeight(C.MapHeight);
    Map.SetRecicled(C.Recicled);
    Map.SetOffsetX(C.OffsetX);
    Map.SetOffsetY(C.OffsetY);
    TVisibleRange R = Map.VisibleRange();
    EXPECT_EQ(R.X1, C.Expected.X1);
    EXPECT_EQ(R.X2, C.Expected.X2);
    EXPECT_EQ(R.Y1, C.Expected.Y1);
    EXPECT_EQ(R.Y2, C.Expected.Y2);

    // The pass reports exactly that range, row by row, cells 32 pixels apart.
    TPaintRecorder Rec;
    Rec.Attach(Map);
    Map.Paint();
    std::size_t Columns = R.X2 >= R.X1 ? static_cast<std::size_t>(R.X2 - R.X1 + 1) : 0;
    std::size_t Rows = R.Y2 >= R.Y1 ? static_cast<std::size_t>(R.Y2 - R.Y1 + 1) : 0;
    ASSERT_EQ(Rec.Drawn.size(), Columns * Rows);
    for (std::size_t I = 0; I < Rec.Drawn.size(); ++I) {
        int32_t Col = static_cast<int32_t>(I % Columns), Row = static_cast<int32_t>(I / Columns);
        const TReportedCell& Cell = Rec.Drawn[I];
        ASSERT_EQ(Cell.LX, R.X1 + Col);
        ASSERT_EQ(Cell.LY, R.Y1 + Row);
        ASSERT_EQ(Cell.X, Col * 32);
        ASSERT_EQ(Cell.Y, Row * 32);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Painting, VisibleRangeRows,
    ::testing::Values(
        // The main form: 17 x 11 cells in view; odd sizes start one early.
        TRangeCase{"MainFormAtZero", 536, 348, 40, 40, false, 0, 0, {0, 17, 0, 11}},
        TRangeCase{"OffsetOneShowsTheSameColumns", 536, 348, 40, 40, false, 1, 0, {0, 17, 0, 11}},
        TRangeCase{"OffsetTwoStartsAtColumnOne", 536, 348, 40, 40, false, 2, 0, {1, 18, 0, 11}},
        TRangeCase{"LargestOffsets", 536, 348, 40, 40, false, 23, 29, {22, 39, 28, 39}},
        TRangeCase{"EvenViewStartsAtTheOffset", 512, 320, 40, 40, false, 5, 5, {5, 21, 5, 15}},
        TRangeCase{"WrappingStartsBeforeTheSeam", 536, 348, 40, 40, true, 0, 0, {-1, 16, -1, 10}},
        TRangeCase{
            "WrappingSmallMapReportsEachCellOnce", 536, 348, 10, 10, true, 0, 0, {-1, 8, -1, 8}},
        TRangeCase{"ViewOfZeroCellsStillReportsOne", 16, 16, 40, 40, false, 0, 0, {0, 0, 0, 0}},
        TRangeCase{"MapNarrowerThanTheView", 536, 348, 5, 5, false, 3, 3, {0, 4, 0, 4}}),
    [](const ::testing::TestParamInfo<TRangeCase>& Info) { return Info.param.Name; });

} // namespace

TEST(Painting, ReportsEveryCellOfTheMainFormViewInOrder) {
    TTestMap Map;
    FillWithCoordinates(Map);
    TPaintRecorder Rec;
    Rec.Attach(Map);
    Map.Paint();
    ASSERT_EQ(Rec.Drawn.size(), 216u);
    EXPECT_EQ(Rec.Drawn.front(), (TReportedCell{0, 0, 0, 0, 0}));
    EXPECT_EQ(Rec.Drawn.back(), (TReportedCell{544, 352, 17, 11, 11017}));
    // DrawItemBefore comes just before DrawItem, with the same arguments.
    EXPECT_EQ(Rec.Before, Rec.Drawn);
    for (std::size_t I = 0; I < Rec.Order.size(); I += 2) {
        ASSERT_EQ(Rec.Order[I], 'b');
        ASSERT_EQ(Rec.Order[I + 1], 'd');
    }
    for (const TReportedCell& C : Rec.Drawn)
        ASSERT_EQ(C.Item, C.LY * 1000 + C.LX);
}

TEST(Painting, WrappingMapPassesLoopCoordinatesWithTheFoldedCellsValue) {
    TTestMap Map;
    FillWithCoordinates(Map);
    Map.SetRecicled(true);
    TPaintRecorder Rec;
    Rec.Attach(Map);
    Map.Paint();
    ASSERT_EQ(Rec.Drawn.size(), 18u * 12u);
    EXPECT_EQ(Rec.Drawn.front(), (TReportedCell{0, 0, -1, -1, 39039}));
    EXPECT_EQ(Rec.Drawn[17], (TReportedCell{544, 0, 16, -1, 39016}));
    for (const TReportedCell& C : Rec.Drawn)
        ASSERT_EQ(C.Item, FoldInto(C.LY, 40) * 1000 + FoldInto(C.LX, 40));
}

TEST(Painting, WrappingAcrossTheSeamAndFromStaleOffsets) {
    TTestMap Map;
    FillWithCoordinates(Map);
    Map.SetRecicled(true);
    Map.SetOffsetX(39);
    Map.SetOffsetY(39);
    TPaintRecorder Rec;
    Rec.Attach(Map);
    Map.Paint();
    ASSERT_FALSE(Rec.Drawn.empty());
    EXPECT_EQ(Rec.Drawn.front(), (TReportedCell{0, 0, 38, 38, 38038}));
    EXPECT_EQ(Rec.Drawn.back(), (TReportedCell{544, 352, 55, 49, 9015}));

    // An offset left far out by the bounded map is only folded for reading.
    TTestMap Stale;
    FillWithCoordinates(Stale);
    Stale.SetBounds(0, 0, INT32_MAX - 40, 348);
    Stale.SetItemWidth(-1); // W = 40 - INT32_MAX: the clamp allows offsets up to INT32_MAX
    Stale.SetOffsetX(INT32_MAX);
    EXPECT_EQ(Stale.GetOffsetX(), INT32_MAX);
    Stale.SetItemWidth(32);
    Stale.SetBounds(0, 0, 536, 348);
    Stale.SetRecicled(true);
    TPaintRecorder StaleRec;
    StaleRec.Attach(Stale);
    Stale.Paint(); // columns INT32_MAX - 1 .. INT32_MAX + 16 wrap: none reported
    EXPECT_TRUE(StaleRec.Drawn.empty());
}

TEST(Painting, WithNoEventsAssignedOnlyReadsTheCells) {
    TTestMap Map;
    EXPECT_NO_THROW(Map.Paint());
}

TEST(Painting, DoesNotClearAndLeavesTheDrawingToTheOwner) {
    // Two passes report the same cells twice: nothing is cleared between.
    TTestMap Map;
    TPaintRecorder Rec;
    Rec.Attach(Map);
    Map.Paint();
    Map.Paint();
    EXPECT_EQ(Rec.Drawn.size(), 432u);
}

TEST(Painting, AHandlerChangingTheMapMidPassReadsTheNewCells) {
    TTestMap Map;
    FillWithCoordinates(Map);
    int Calls = 0;
    std::vector<TReportedCell> Seen;
    Map.DrawItem = [&](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
        if (++Calls == 3) Map.SetMapWidth(2); // a fresh, all-zero 2 x 40 store
        Seen.push_back({X, Y, LX, LY, Item});
    };
    Map.Paint();
    ASSERT_EQ(Seen.size(), 216u); // the range was fixed when the pass began
    EXPECT_EQ(Seen[1].Item, 1);
    EXPECT_EQ(Seen[3].Item, 0);  // cell (3, 0) is outside the new map
    EXPECT_EQ(Seen[18].Item, 0); // cell (0, 1) of the new store
}

TEST(Painting, ExtremeCellSizesWrapThePixelPositions) {
    TTestMap Map;
    Map.SetBounds(0, 0, INT32_MAX, INT32_MAX);
    Map.SetItemWidth(1 << 30);
    Map.SetItemHeight(1 << 30);
    TPaintRecorder Rec;
    Rec.Attach(Map);
    Map.Paint(); // W = H = 2: three columns, three rows
    ASSERT_EQ(Rec.Drawn.size(), 9u);
    EXPECT_EQ(Rec.Drawn[2].X, INT32_MIN); // 2 * 2^30 wraps around
}
