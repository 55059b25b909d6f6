// Shared helpers for the map component's tests: a map sized like the main
// form's, and a recorder for the cells a paint pass reports.
#pragma once

#include <MapGame.h>

#include <gtest/gtest.h>

#include <vector>

namespace mapgame {

struct TReportedCell {
    int32_t X, Y, LX, LY, Item;
    bool operator==(const TReportedCell&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const TReportedCell& C) {
    return Out << "{X " << C.X << ", Y " << C.Y << ", LX " << C.LX << ", LY " << C.LY << ", Item "
               << C.Item << "}";
}

// A map component with a window stand-in: repaints run Paint, which is
// counted. Without the drawing system the base paint presents nothing.
class TTestMap : public TMapGame {
public:
    TTestMap() : TMapGame(nullptr) { SetBounds(0, 0, 536, 348); }
    void GiveWindow() { SetHandleAllocated(true); }
    void Paint() override {
        ++Paints;
        TMapGame::Paint();
    }
    int Paints = 0;
};

// Records every DrawItem (and DrawItemBefore) call of a paint pass.
struct TPaintRecorder {
    std::vector<TReportedCell> Drawn;
    std::vector<TReportedCell> Before;
    std::vector<char> Order; // 'b' for DrawItemBefore, 'd' for DrawItem

    void Attach(TMapGame& Map) {
        Map.DrawItem = [this](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
            Drawn.push_back({X, Y, LX, LY, Item});
            Order.push_back('d');
        };
        Map.DrawItemBefore = [this](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
            Before.push_back({X, Y, LX, LY, Item});
            Order.push_back('b');
        };
    }
};

// Fills every cell with a value that names it: LY * 1000 + LX.
inline void FillWithCoordinates(TMapGame& Map) {
    for (int32_t LY = 0; LY < Map.GetMapHeight(); ++LY)
        for (int32_t LX = 0; LX < Map.GetMapWidth(); ++LX)
            Map.SetItem(LX, LY, LY * 1000 + LX);
}

} // namespace mapgame
