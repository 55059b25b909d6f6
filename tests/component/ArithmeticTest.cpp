// The arithmetic rules: rounding, division and wraparound.
#include "MapFixture.h"

#include <mapgame/controls/SysUtils.h>

#include <climits>
#include <cmath>

using namespace mapgame;

// Round sends halves to the even neighbour, not away from zero, so 2.5 gives 2, 3.5 gives 4, and
// both 0.5 and -0.5 give 0; every other value goes to the nearest integer, as 16.75 to 17.
TEST(Arithmetic, RoundGoesToTheNearestAndHalvesToEven) {
    const std::pair<double, int32_t> Cases[] = {{2.5, 2},
                                                {3.5, 4},
                                                {-2.5, -2},
                                                {-3.5, -4},
                                                {0.5, 0},
                                                {1.5, 2},
                                                {16.75, 17},
                                                {10.875, 11},
                                                {2.4999, 2},
                                                {-0.5, 0},
                                                {2147483647.0, INT32_MAX}};
    for (auto [V, Expected] : Cases)
        EXPECT_EQ(Round(V), Expected) << V;
    // 2147483648.0 is one past INT32_MAX, so no int32_t holds the result and Round raises
    // EInvalidOp instead of returning a wrapped or saturated value.
    EXPECT_THROW(Round(2147483648.0), EInvalidOp);
    EXPECT_THROW(Round(std::nan("")), EInvalidOp);
}

// 536 / 32 = 16.75 is the ratio the main form's view width is rounded from.
TEST(Arithmetic, FloatDivisionRaisesInsteadOfTrapping) {
    EXPECT_DOUBLE_EQ(FloatDiv(536, 32), 16.75);
    // A nonzero numerator over zero raises EZeroDivide whatever its sign; only 0 / 0 raises
    // EInvalidOp, and a quotient past the double range (1e308 / 1e-308) raises EOverflow.
    EXPECT_THROW(FloatDiv(536, 0), EZeroDivide);
    EXPECT_THROW(FloatDiv(-1, 0), EZeroDivide);
    EXPECT_THROW(FloatDiv(0, 0), EInvalidOp);
    EXPECT_THROW(FloatDiv(1e308, 1e-308), EOverflow);
    try {
        FloatDiv(1, 0);
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "Floating point division by zero");
    }
}

// -40 / 32 is -1.25 and gives -1 rather than -2, and -10 / 32 gives 0, so a negative pixel does
// not floor into the cell before it.
TEST(Arithmetic, IntegerDivisionTruncatesTowardZero) {
    const int32_t Cases[][3] = {{70, 32, 2},
                                {-10, 32, 0},
                                {-40, 32, -1},
                                {-64, 32, -2},
                                {40, -32, -1},
                                {INT32_MIN, -1, INT32_MIN},
                                {INT32_MIN, 1, INT32_MIN}};
    for (auto& C : Cases)
        EXPECT_EQ(IntDiv(C[0], C[1]), C[2]) << C[0] << " div " << C[1];
    // The remainder takes the dividend's sign, as with C++ %: -17 mod 2 is -1, and INT32_MIN mod
    // -1 is 0.
    EXPECT_EQ(IntMod(-17, 2), -1);
    EXPECT_EQ(IntMod(17, 2), 1);
    EXPECT_EQ(IntMod(INT32_MIN, -1), 0);
    EXPECT_THROW(IntDiv(1, 0), EDivByZero);
    EXPECT_THROW(IntMod(1, 0), EDivByZero);
}

// FoldInto gives a value in 0 .. N-1 as if N were added or taken away until it fits: -81 into 40
// is -81 + 120 = 39, and INT32_MIN into 40 is 32 since 2147483648 mod 40 is 8 and 40 - 8 = 32.
TEST(Arithmetic, FoldingGivesWhatRepeatedAddingOrSubtractingGives) {
    const int32_t Cases[][3] = {{-1, 40, 39},      {40, 40, 0},           {-81, 40, 39},
                                {39, 40, 39},      {INT32_MIN, 40, 32},   {INT32_MAX, 40, 7},
                                {INT32_MIN, 1, 0}, {INT32_MAX, 1000, 647}};
    for (auto& C : Cases)
        EXPECT_EQ(FoldInto(C[0], C[1]), C[2]) << C[0] << " into " << C[1];
    // WrapAdd and WrapSub wrap in two's complement instead of overflowing.
    EXPECT_EQ(WrapAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(WrapSub(INT32_MIN, 1), INT32_MAX);
}

struct TViewCase {
    int32_t ClientWidth, ItemWidth, W;
};

// The view size is ClientWidth / ItemWidth rounded with Round, halves to even: 80 / 32 = 2.5 gives
// 2, 112 / 32 = 3.5 gives 4, 16 / 32 = 0.5 gives 0, and 1 / INT32_MIN, a tiny negative, gives 0.
TEST(Arithmetic, ViewSizeRoundsClientOverCellSize) {
    const TViewCase Cases[] = {{536, 32, 17}, {348, 32, 11}, {80, 32, 2},      {112, 32, 4},
                               {16, 32, 0},   {17, 32, 1},   {0, 32, 0},       {536, -32, -17},
                               {536, 1, 536}, {48, 32, 2},   {1, INT32_MIN, 0}};
    for (const TViewCase& C : Cases) {
        TMapGame Map(nullptr);
        // The client is square and both cell sizes are the same, so ViewWidth and ViewHeight must
        // agree.
        Map.SetBounds(0, 0, C.ClientWidth, C.ClientWidth);
        Map.SetItemWidth(C.ItemWidth);
        Map.SetItemHeight(C.ItemWidth);
        EXPECT_EQ(Map.ViewWidth(), C.W) << C.ClientWidth << " / " << C.ItemWidth;
        EXPECT_EQ(Map.ViewHeight(), C.W) << C.ClientWidth << " / " << C.ItemWidth;
    }
}

// With cells of 0 pixels, 536 / 0 and 0 / 0 take the two floating-point error paths of FloatDiv,
// while PixelToMap divides integers and raises EDivByZero instead.
TEST(Arithmetic, ACellSizeOfZeroRaisesAnError) {
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, 536, 0);
    Map.SetItemWidth(0);
    Map.SetItemHeight(0);
    EXPECT_THROW(Map.ViewWidth(), EZeroDivide);
    EXPECT_THROW(Map.ViewHeight(), EInvalidOp); // 0 / 0
    // Paint is only required to raise something derived from EMathError.
    EXPECT_THROW(Map.Paint(), EMathError);
    EXPECT_THROW(Map.SetOffsetX(1), EZeroDivide);
    int32_t LX, LY;
    EXPECT_THROW(Map.PixelToMap(1, 1, LX, LY), EDivByZero);
}
