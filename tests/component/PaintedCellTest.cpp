// The cell drawn under a pixel (PaintedCellAt), checked against the paint
// pass itself: every pixel of the view is owned by the last DrawItem
// rectangle that holds it.
#include "MapFixture.h"

#include <algorithm>
#include <climits>
#include <random>
#include <sstream>
#include <string>

using namespace mapgame;

namespace {

struct TGeometry {
    const char* Name;
    int32_t ClientWidth, ClientHeight, ItemWidth, ItemHeight, MapWidth, MapHeight;
};

// How an offset is chosen on one axis of a map of MapSize cells, View wide.
enum TOffsetKind { AtZero, AtOne, Largest, PastTheSeam };

struct TPaintedCase {
    TGeometry Geometry;
    bool Recicled;
    TOffsetKind OffsetKind;
};

int32_t OffsetFor(TOffsetKind Kind, bool Recicled, int32_t MapSize, int32_t View) {
    switch (Kind) {
    case AtZero:
        return 0;
    case AtOne:
        return 1;
    case Largest:
        return Recicled ? MapSize - 1 : MapSize - View;
    case PastTheSeam:
        // Wrapping: the view runs over the seam (set as a negative offset,
        // folded by the setter). Bounded: beyond the end, clamped.
        return Recicled ? -3 : MapSize + 5;
    }
    return 0;
}

std::string CaseName(const ::testing::TestParamInfo<TPaintedCase>& Info) {
    static const char* const Kinds[] = {"AtZero", "AtOne", "Largest", "PastTheSeam"};
    return std::string(Info.param.Geometry.Name) + (Info.param.Recicled ? "Wrapping" : "Bounded") +
           Kinds[Info.param.OffsetKind];
}

class PaintedCell : public ::testing::TestWithParam<TPaintedCase> {};

TEST_P(PaintedCell, IsTheCellWhoseDrawItemRectangleHoldsThePixel) {
    const TPaintedCase& C = GetParam();
    const TGeometry& G = C.Geometry;
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, G.ClientWidth, G.ClientHeight);
    Map.SetItemWidth(G.ItemWidth);
    Map.SetItemHeight(G.ItemHeight);
    Map.SetMapWidth(G.MapWidth);
    Map.SetMapHeight(G.MapHeight);
    Map.SetRecicled(C.Recicled);
    const int32_t W = Map.ViewWidth(), H = Map.ViewHeight();
    // A constructed offset of 0 stays: the bounded setter would clamp 0 to
    // a negative offset in a map narrower than the view.
    if (int32_t OX = OffsetFor(C.OffsetKind, C.Recicled, G.MapWidth, W)) Map.SetOffsetX(OX);
    if (int32_t OY = OffsetFor(C.OffsetKind, C.Recicled, G.MapHeight, H)) Map.SetOffsetY(OY);

    // Who owns each pixel after the pass: the last rectangle drawn over it.
    struct TOwner {
        bool Painted = false;
        int32_t LX = 0, LY = 0;
    };
    std::vector<TOwner> Owners(static_cast<std::size_t>(G.ClientWidth) * G.ClientHeight);
    int Cells = 0;
    Map.DrawItem = [&](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t) {
        ++Cells;
        for (int64_t PY = std::max<int64_t>(Y, 0);
             PY < std::min<int64_t>(int64_t{Y} + G.ItemHeight, G.ClientHeight); ++PY)
            for (int64_t PX = std::max<int64_t>(X, 0);
                 PX < std::min<int64_t>(int64_t{X} + G.ItemWidth, G.ClientWidth); ++PX)
                Owners[static_cast<std::size_t>(PY * G.ClientWidth + PX)] = {true, LX, LY};
    };
    Map.Paint();
    ASSERT_GT(Cells, 0);

    const int32_t ShiftX = Map.GetOffsetX() >= W % 2 ? W % 2 : -1;
    const int32_t ShiftY = Map.GetOffsetY() >= H % 2 ? H % 2 : -1;
    std::size_t Painted = 0, Checked = 0;
    for (int32_t Y = 0; Y < G.ClientHeight; ++Y)
        for (int32_t X = 0; X < G.ClientWidth; ++X) {
            const TOwner& O = Owners[static_cast<std::size_t>(Y) * G.ClientWidth + X];
            int32_t LX = -77, LY = -77;
            bool Found = Map.PaintedCellAt(X, Y, LX, LY);
            ASSERT_EQ(Found, O.Painted) << "pixel " << X << ", " << Y;
            if (!Found) {
                ASSERT_EQ(LX, -77);
                ASSERT_EQ(LY, -77);
                continue;
            }
            ++Painted;
            int32_t EX = C.Recicled ? FoldInto(O.LX, G.MapWidth) : O.LX;
            int32_t EY = C.Recicled ? FoldInto(O.LY, G.MapHeight) : O.LY;
            ASSERT_EQ(LX, EX) << "pixel " << X << ", " << Y;
            ASSERT_EQ(LY, EY) << "pixel " << X << ", " << Y;
            // Beside it, picking by PixelToMap names the cell W mod 2
            // columns (H mod 2 rows) further on, unless a bounded view was
            // clamped at the map's start.
            int32_t PX, PY;
            Map.PixelToMap(X, Y, PX, PY);
            if (ShiftX >= 0) {
                int32_t Want = C.Recicled ? FoldInto(LX + ShiftX, G.MapWidth) : LX + ShiftX;
                ASSERT_EQ(PX, Want) << "pixel " << X << ", " << Y;
                ++Checked;
            }
            if (ShiftY >= 0) {
                int32_t Want = C.Recicled ? FoldInto(LY + ShiftY, G.MapHeight) : LY + ShiftY;
                ASSERT_EQ(PY, Want) << "pixel " << X << ", " << Y;
            }
        }
    EXPECT_GT(Painted, 0u);
    // Pixels outside the client area show no cell.
    for (auto [X, Y] : {std::pair{-1, 0},
                        {0, -1},
                        {G.ClientWidth, 0},
                        {0, G.ClientHeight},
                        {INT32_MIN, INT32_MIN},
                        {INT32_MAX, INT32_MAX}}) {
        int32_t LX, LY;
        EXPECT_FALSE(Map.PaintedCellAt(X, Y, LX, LY)) << X << ", " << Y;
    }
}

std::vector<TPaintedCase> AllCases() {
    const TGeometry Geometries[] = {
        // W x H in cells: odd x odd (the main form), even x even, odd x even,
        // even x odd; views that end inside a cell; rounding down; a map
        // narrower than the view; cells that are not square.
        {"OddByOdd", 536, 348, 32, 32, 40, 40},
        {"EvenByEven", 512, 320, 32, 32, 40, 40},
        {"OddByEven", 544, 330, 32, 32, 40, 40},
        {"EvenByOdd", 500, 360, 32, 32, 40, 40},
        {"RoundedDown", 520, 100, 32, 24, 40, 40},
        {"MapNarrowerThanTheView", 536, 348, 32, 32, 5, 7},
        {"WideFlatCells", 301, 203, 24, 10, 30, 50},
        {"OnePixelCells", 41, 23, 1, 1, 60, 60},
    };
    std::vector<TPaintedCase> Cases;
    for (const TGeometry& G : Geometries)
        for (bool Recicled : {false, true})
            for (TOffsetKind Kind : {AtZero, AtOne, Largest, PastTheSeam})
                Cases.push_back({G, Recicled, Kind});
    return Cases;
}

INSTANTIATE_TEST_SUITE_P(Picking, PaintedCell, ::testing::ValuesIn(AllCases()), CaseName);

} // namespace

// Cells and views at the limits of 32 bits: the answer is the last
// rectangle the pass reports over the pixel, computed in 64 bits.
TEST(Picking, HugeCellsAndViewsAnswerLikeThePaintPass) {
    struct TCase {
        int32_t ClientWidth, ClientHeight, ItemWidth, ItemHeight, MapSize;
        bool Recicled;
    };
    const TCase Cases[] = {
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 40, false},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 40, true},
        {INT32_MAX, INT32_MAX, 1431655765, 1431655765, 40, false},
        {INT32_MAX, INT32_MAX, 1431655765, 1431655765, 3, true},
        {INT32_MAX, 1000, 1 << 28, 7, 1000, true},
        {INT32_MAX, 1000, 3000000, 1, 1000, false},
        {100, 100, INT32_MAX, INT32_MAX, 40, true},
    };
    for (const TCase& C : Cases) {
        TMapGame Map(nullptr);
        Map.SetBounds(0, 0, C.ClientWidth, C.ClientHeight);
        Map.SetItemWidth(C.ItemWidth);
        Map.SetItemHeight(C.ItemHeight);
        Map.SetMapWidth(C.MapSize);
        Map.SetMapHeight(C.MapSize);
        Map.SetRecicled(C.Recicled);
        std::vector<TReportedCell> Drawn;
        Map.DrawItem = [&](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
            Drawn.push_back({X, Y, LX, LY, Item});
        };
        Map.Paint();
        ASSERT_LE(Drawn.size(), 1'001'000u);
        std::ostringstream Name;
        Name << C.ClientWidth << "x" << C.ClientHeight << " cells " << C.ItemWidth << "x"
             << C.ItemHeight << (C.Recicled ? " wrapping" : " bounded");
        const int32_t Pixels[] = {
            0,
            1,
            C.ItemWidth - 1,
            C.ItemWidth,
            static_cast<int32_t>(std::min<int64_t>(int64_t{C.ItemWidth} / 2 * 3, INT32_MAX)),
            C.ClientWidth / 2,
            C.ClientWidth - 1,
            C.ClientHeight - 1};
        for (int32_t X : Pixels)
            for (int32_t Y : Pixels) {
                if (X < 0 || Y < 0 || X >= C.ClientWidth || Y >= C.ClientHeight) continue;
                bool Want = false;
                int32_t WX = 0, WY = 0;
                for (const TReportedCell& D : Drawn)
                    if (D.X <= X && X < int64_t{D.X} + C.ItemWidth && D.Y <= Y &&
                        Y < int64_t{D.Y} + C.ItemHeight) {
                        Want = true;
                        WX = C.Recicled ? FoldInto(D.LX, C.MapSize) : D.LX;
                        WY = C.Recicled ? FoldInto(D.LY, C.MapSize) : D.LY;
                    }
                int32_t LX = -1, LY = -1;
                ASSERT_EQ(Map.PaintedCellAt(X, Y, LX, LY), Want)
                    << Name.str() << " at " << X << ", " << Y;
                if (Want) {
                    ASSERT_EQ(LX, WX) << Name.str() << " at " << X << ", " << Y;
                    ASSERT_EQ(LY, WY) << Name.str() << " at " << X << ", " << Y;
                }
            }
    }
}

TEST(Picking, ACellSizeOfZeroRaisesAsPaintingDoes) {
    for (auto [IW, IH] : {std::pair{0, 32}, {32, 0}, {0, 0}}) {
        TMapGame Map(nullptr);
        Map.SetBounds(0, 0, 536, 348);
        Map.SetItemWidth(IW);
        Map.SetItemHeight(IH);
        int32_t LX = 5, LY = 6;
        EXPECT_THROW(Map.Paint(), EMathError) << IW << " x " << IH;
        EXPECT_THROW(Map.PaintedCellAt(10, 10, LX, LY), EMathError) << IW << " x " << IH;
        EXPECT_THROW(Map.PaintedCellAt(-1, -1, LX, LY), EMathError) << IW << " x " << IH;
        EXPECT_EQ(LX, 5);
        EXPECT_EQ(LY, 6);
    }
    // An empty client area has views of 0 cells: no error, no pixel.
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, 0, 0);
    int32_t LX, LY;
    EXPECT_FALSE(Map.PaintedCellAt(0, 0, LX, LY));
}

TEST(Picking, NegativeCellSizesShowNoCell) {
    for (auto [IW, IH] : {std::pair{-32, 32}, {32, -32}, {-1, -1}, {INT32_MIN, INT32_MIN}}) {
        TMapGame Map(nullptr);
        Map.SetBounds(0, 0, 536, 348);
        Map.SetItemWidth(IW);
        Map.SetItemHeight(IH);
        for (bool Recicled : {false, true}) {
            Map.SetRecicled(Recicled);
            int32_t LX, LY;
            EXPECT_FALSE(Map.PaintedCellAt(0, 0, LX, LY)) << IW << " x " << IH;
            EXPECT_FALSE(Map.PaintedCellAt(535, 347, LX, LY)) << IW << " x " << IH;
        }
    }
}

// What an owner does to act once per press on the drawn cell: override
// MouseDown. MouseSelect would have been fired twice, one column right.
TEST(Picking, AnOwnerActsOncePerPressOnTheDrawnCell) {
    class TEditorMap : public TMapGame {
    public:
        using TMapGame::TMapGame;
        void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
            int32_t LX, LY;
            if (Button == mbLeft && PaintedCellAt(X, Y, LX, LY))
                SetItem(LX, LY, GetItem(LX, LY) + 1);
            TMapGame::MouseDown(Button, Shift, X, Y);
        }
    };
    TEditorMap Map(nullptr);
    Map.SetBounds(0, 0, 536, 348); // 17 x 11 cells: odd
    Map.SetMapWidth(200);
    Map.SetMapHeight(150);
    Map.SetRecicled(true);
    int Selects = 0;
    int32_t SelectedX = -1;
    Map.MouseSelect = [&](TMouseButton, int32_t, int32_t, int32_t LX, int32_t) {
        ++Selects;
        SelectedX = LX;
    };
    // Column 0 of the view draws map column 199 (the view starts one early).
    Map.MouseDown(mbLeft, {}, 5, 5);
    EXPECT_EQ(Map.GetItem(199, 149), 1);
    EXPECT_EQ(Map.GetItem(0, 0), 0);
    EXPECT_EQ(Selects, 2);
    EXPECT_EQ(SelectedX, 0);
    Map.MouseDown(mbLeft, {}, 5, 5);
    EXPECT_EQ(Map.GetItem(199, 149), 2);
}

// Random states, stale offsets and all, from a fixed seed: PaintedCellAt
// raises exactly when the paint pass does, and otherwise names the last
// reported cell whose rectangle holds the pixel. The sanitizers catch any
// overflow on the way.
TEST(Picking, AgreesWithThePaintPassInRandomStates) {
    std::mt19937 Random(20261216);
    auto Pick = [&](std::initializer_list<int32_t> Values) {
        std::uniform_int_distribution<std::size_t> Index(0, Values.size() - 1);
        return Values.begin()[Index(Random)];
    };
    auto Any = [&] { return static_cast<int32_t>(Random()); };
    int Compared = 0;
    for (int Round = 0; Round < 1500; ++Round) {
        TMapGame Map(nullptr);
        Map.SetBounds(0, 0, Pick({0, 1, 7, 31, 32, 33, 95, 536, 1000, INT32_MAX, Any()}),
                      Pick({0, 1, 9, 24, 48, 348, 2000, INT32_MAX, Any()}));
        Map.SetItemWidth(Pick({INT32_MIN, -33, -1, 0, 1, 2, 24, 32, 1'000'000, INT32_MAX, Any()}));
        Map.SetItemHeight(Pick({INT32_MIN, -1, 1, 3, 24, 32, 1'000'000, INT32_MAX, Any()}));
        Map.SetMapWidth(Pick({1, 2, 3, 5, 40, 200, 1000}));
        Map.SetMapHeight(Pick({1, 2, 5, 40, 150, 1000}));
        // Offsets set in one mode and read in the other stay stale.
        Map.SetRecicled(Random() & 1);
        for (int I = 0; I < 2; ++I) {
            try {
                Map.SetOffsetX(Pick({0, 1, -1, 39, 999, INT32_MIN, INT32_MAX, Any()}));
                Map.SetOffsetY(Pick({0, 1, -1, 149, 999, INT32_MIN, INT32_MAX, Any()}));
            } catch (const EMathError&) { // a bounded clamp with a cell size of 0
            }
            if (Random() & 1) Map.SetRecicled(!Map.GetRecicled());
        }
        const int32_t CW = Map.GetClientWidth(), CH = Map.GetClientHeight();
        const int32_t IW = Map.GetItemWidth(), IH = Map.GetItemHeight();
        std::vector<std::pair<int32_t, int32_t>> Pixels;
        for (int I = 0; I < 12; ++I) {
            auto Coordinate = [&](int32_t Size, int32_t Cell) {
                switch (Random() % 5) {
                case 0:
                    return static_cast<int32_t>(
                        static_cast<int64_t>(Random()) % (int64_t{Size} + 3) - 1);
                case 1:
                    return Size - 1;
                case 2:
                    return Cell > 0 ? Cell - 1 : 0;
                case 3:
                    return Cell > 0 ? Cell : Any();
                default:
                    return Any();
                }
            };
            Pixels.push_back({Coordinate(CW, IW), Coordinate(CH, IH)});
        }
        bool PaintRaises = false;
        TVisibleRange R;
        try {
            R = Map.VisibleRange();
        } catch (const EMathError&) {
            PaintRaises = true;
        }
        for (auto [X, Y] : Pixels) {
            int32_t LX, LY;
            if (PaintRaises) {
                EXPECT_THROW(Map.PaintedCellAt(X, Y, LX, LY), EMathError);
                continue;
            }
            EXPECT_NO_THROW(Map.PaintedCellAt(X, Y, LX, LY));
        }
        if (PaintRaises) continue;
        int64_t Columns = std::max<int64_t>(int64_t{R.X2} - R.X1 + 1, 0);
        int64_t Rows = std::max<int64_t>(int64_t{R.Y2} - R.Y1 + 1, 0);
        if (Columns * Rows > 4000) continue; // too many to paint here
        std::vector<TReportedCell> Drawn;
        Map.DrawItem = [&](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
            Drawn.push_back({X, Y, LX, LY, Item});
        };
        Map.Paint();
        const bool Wrapping = Map.GetRecicled();
        for (auto [X, Y] : Pixels) {
            bool Want = false;
            int32_t WX = 0, WY = 0;
            if (X >= 0 && Y >= 0 && X < CW && Y < CH)
                for (const TReportedCell& D : Drawn)
                    if (D.X <= X && X < int64_t{D.X} + IW && D.Y <= Y && Y < int64_t{D.Y} + IH) {
                        Want = true;
                        WX = Wrapping ? FoldInto(D.LX, Map.GetMapWidth()) : D.LX;
                        WY = Wrapping ? FoldInto(D.LY, Map.GetMapHeight()) : D.LY;
                    }
            int32_t LX = 0, LY = 0;
            ASSERT_EQ(Map.PaintedCellAt(X, Y, LX, LY), Want)
                << "round " << Round << ", pixel " << X << ", " << Y;
            if (Want) {
                ASSERT_EQ(LX, WX) << "round " << Round << ", pixel " << X << ", " << Y;
                ASSERT_EQ(LY, WY) << "round " << Round << ", pixel " << X << ", " << Y;
            }
            ++Compared;
        }
    }
    EXPECT_GT(Compared, 10000);
}
