// Cells, map sizes and the coordinate rule.
#include "MapFixture.h"

#include <climits>

using namespace mapgame;

// A fresh map is 40 by 40 cells of 32 pixels, does not wrap, has the mask MAP0 and zero offsets,
// while the component itself is 128 by 96 pixels and opaque; every one of its 1600 cells must read
// 0.
TEST(MapModel, StartsWithItsDefaultsAndAnAllZeroStore) {
    TMapGame Map(nullptr);
    EXPECT_EQ(Map.GetMapWidth(), 40);
    EXPECT_EQ(Map.GetMapHeight(), 40);
    EXPECT_EQ(Map.GetItemWidth(), 32);
    EXPECT_EQ(Map.GetItemHeight(), 32);
    EXPECT_FALSE(Map.GetRecicled());
    EXPECT_EQ(Map.GetFileMask(), "MAP0");
    EXPECT_EQ(Map.GetOffsetX(), 0);
    EXPECT_EQ(Map.GetOffsetY(), 0);
    EXPECT_EQ(Map.GetWidth(), 128);
    EXPECT_EQ(Map.GetHeight(), 96);
    EXPECT_TRUE(Map.GetOpaque());
    for (int32_t LY = 0; LY < 40; ++LY)
        for (int32_t LX = 0; LX < 40; ++LX)
            ASSERT_EQ(Map.GetItem(LX, LY), 0);
}

// With wrapping off, a read outside the grid gives 0 and a write there is dropped rather than
// landing in some in-range cell.
TEST(MapModel, BoundedMapIgnoresCoordinatesOutsideIt) {
    TMapGame Map(nullptr);
    FillWithCoordinates(Map);
    const int32_t Outside[][2] = {{40, 0},        {0, 40},        {-1, 0}, {0, -1},
                                  {INT32_MIN, 0}, {0, INT32_MAX}, {40, 40}};
    for (auto [LX, LY] : Outside) {
        EXPECT_EQ(Map.GetItem(LX, LY), 0) << LX << "," << LY;
        Map.SetItem(LX, LY, -7);
    }
    // Each cell must still hold LY * 1000 + LX, so none of the seven -7 writes reached the store.
    for (int32_t LY = 0; LY < 40; ++LY)
        for (int32_t LX = 0; LX < 40; ++LX)
            ASSERT_EQ(Map.GetItem(LX, LY), LY * 1000 + LX);
}

struct TWrapCase {
    int32_t LX, LY;       // as asked
    int32_t CellX, CellY; // the cell they name
};

class WrappingCoordinates : public ::testing::TestWithParam<TWrapCase> {};

TEST_P(WrappingCoordinates, NameTheFoldedCellForReadsAndWrites) {
    const TWrapCase C = GetParam();
    TMapGame Map(nullptr);
    FillWithCoordinates(Map);
    Map.SetRecicled(true);
    EXPECT_EQ(Map.GetItem(C.LX, C.LY), C.CellY * 1000 + C.CellX);
    Map.SetItem(C.LX, C.LY, -7);
    Map.SetRecicled(false);
    EXPECT_EQ(Map.GetItem(C.CellX, C.CellY), -7);
}

// Worked folds on 40 cells: -41 mod 40 is 39, 81 mod 40 is 1, and INT32_MIN, -2147483648, is
// -53687092 * 40 + 32, so it names column 32, while INT32_MAX leaves 7.
INSTANTIATE_TEST_SUITE_P(MapModel, WrappingCoordinates,
                         ::testing::Values(TWrapCase{-1, -1, 39, 39}, TWrapCase{40, 81, 0, 1},
                                           TWrapCase{-41, 0, 39, 0}, TWrapCase{-80, 120, 0, 0},
                                           TWrapCase{INT32_MIN, INT32_MAX, 32, 7},
                                           TWrapCase{INT32_MAX, INT32_MIN, 7, 32}));

// On a 1-by-3 wrapping map the extremes fold in one step: every X names column 0 and Y is taken
// mod 3, so the first write leaves row 1 at 0.
TEST(MapModel, ExtremeCoordinatesOnAOneColumnWrappingMapFoldAtOnce) {
    TMapGame Map(nullptr);
    Map.SetMapWidth(1);
    Map.SetMapHeight(3);
    Map.SetRecicled(true);
    Map.SetItem(INT32_MIN, 0, 5); // every column is column 0
    EXPECT_EQ(Map.GetItem(0, 1), 0);
    EXPECT_EQ(Map.GetItem(0, 0), 5);
    Map.SetItem(0, INT32_MIN, 9);
    EXPECT_EQ(Map.GetItem(INT32_MAX, 1), 9); // INT32_MIN is 1 more than a multiple of 3
}

struct TSizeCase {
    int32_t Before, Set, After;
    bool Cleared;
};

class MapSizeSetter : public ::testing::TestWithParam<TSizeCase> {};

// Each case runs once for width and once for height, each time on a new map; sizes are clamped to
// 1..1000, and any value other than the current one, compared before clamping, gives a new zeroed
// store.
TEST_P(MapSizeSetter, ClampsAndReplacesTheStoreUnlessTheValueIsTheSame) {
    const TSizeCase C = GetParam();
    for (bool Width : {true, false}) {
        TMapGame Map(nullptr);
        auto Set = [&](int32_t V) { Width ? Map.SetMapWidth(V) : Map.SetMapHeight(V); };
        auto Get = [&] { return Width ? Map.GetMapWidth() : Map.GetMapHeight(); };
        Set(C.Before);
        Map.SetItem(0, 0, 42);
        Set(C.Set);
        EXPECT_EQ(Get(), C.After) << (Width ? "width" : "height");
        EXPECT_EQ(Map.GetItem(0, 0), C.Cleared ? 0 : 42) << (Width ? "width" : "height");
    }
}

// Worked cases: 5000 becomes 1000, 0 and -3 become 1, and starting from 1, INT32_MIN still clears
// the store although the size stays 1.
INSTANTIATE_TEST_SUITE_P(MapModel, MapSizeSetter,
                         ::testing::Values(TSizeCase{40, 5000, 1000, true},
                                           TSizeCase{40, 0, 1, true}, TSizeCase{40, -3, 1, true},
                                           TSizeCase{40, 40, 40, false},
                                           TSizeCase{40, 39, 39, true},
                                           // compared before clamping: 5000 is not 1000
                                           TSizeCase{1000, 5000, 1000, true},
                                           TSizeCase{1, INT32_MIN, 1, true}));

// At the largest size the store holds 1000 * 1000 separate cells; the + 1 keeps every stored value
// off the 0 a fresh store holds.
TEST(MapModel, AMillionCellsAreIndependent) {
    TMapGame Map(nullptr);
    Map.SetMapWidth(1000);
    Map.SetMapHeight(1000);
    for (int32_t LY = 0; LY < 1000; ++LY)
        for (int32_t LX = 0; LX < 1000; ++LX)
            Map.SetItem(LX, LY, LY * 1000 + LX + 1);
    for (int32_t LY = 0; LY < 1000; ++LY)
        for (int32_t LX = 0; LX < 1000; ++LX)
            ASSERT_EQ(Map.GetItem(LX, LY), LY * 1000 + LX + 1);
    Map.SetItem(999, 999, INT32_MIN);
    EXPECT_EQ(Map.GetItem(998, 999), 999 * 1000 + 998 + 1);
    EXPECT_EQ(Map.GetItem(999, 998), 998 * 1000 + 999 + 1);
}

// The offsets are set while the map is 40 cells wide in a 536 by 348 view, then the map narrows to
// 10 columns and starts wrapping, and neither offset is clamped again.
TEST(MapModel, OffsetsAreNotAdjustedWhenTheMapChanges) {
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, 536, 348);
    Map.SetOffsetX(23);
    Map.SetOffsetY(29);
    Map.SetMapWidth(10);
    Map.SetRecicled(true);
    EXPECT_EQ(Map.GetOffsetX(), 23);
    EXPECT_EQ(Map.GetOffsetY(), 29);
}

TEST(MapModel, FileMaskKeepsFourCharacters) {
    TMapGame Map(nullptr);
    Map.SetFileMask("LEVEL7");
    EXPECT_EQ(Map.GetFileMask(), "LEVE");
}

// The store is made and freed through the virtual operations, so a derived
// component can keep its cells elsewhere.
TEST(MapModel, SizeChangesGoThroughTheVirtualAllocation) {
    // Counts each virtual call and then does the base work, so the cells still live in the base
    // store; the counters start at 0 after the base constructor has run.
    struct TCounting : TMapGame {
        TCounting() : TMapGame(nullptr) {}
        int Allocs = 0, Frees = 0;
        void AllocMap() override {
            ++Allocs;
            TMapGame::AllocMap();
        }
        void FreeMap() override {
            ++Frees;
            TMapGame::FreeMap();
        }
    } Map;
    Map.SetMapWidth(40);
    EXPECT_EQ(Map.Allocs, 0);
    Map.SetMapWidth(20);
    Map.SetMapHeight(30);
    // Width 20 and height 30 each differ from the size before, so each frees once and allocates
    // once, while the unchanged width 40 did neither.
    EXPECT_EQ(Map.Allocs, 2);
    EXPECT_EQ(Map.Frees, 2);
}

// Setters repaint only once the component has a window; of the five calls after GiveWindow, every
// one but the unchanged map width repaints, SetRecicled with its current false value included.
TEST(MapModel, SettersRepaintAtOnceOnlyWithAWindow) {
    TTestMap Map;
    Map.SetItemWidth(16);
    Map.SetMapWidth(20);
    EXPECT_EQ(Map.Paints, 0);
    Map.GiveWindow();
    Map.SetItemWidth(16); // stored without comparing: repaints
    Map.SetItemHeight(16);
    Map.SetRecicled(false);
    Map.SetMapWidth(20); // the same: nothing
    Map.SetMapHeight(21);
    EXPECT_EQ(Map.Paints, 4);
    Map.SetItem(0, 0, 1); // the accessors never repaint
    EXPECT_EQ(Map.Paints, 4);
}
