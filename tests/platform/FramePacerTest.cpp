// The frame pacer of the render device, on its own: the period a display
// rate gives, rates outside 1 to 1000 Hz counting as 60, and a wait at the
// highest rate still waiting.
#include "draw/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>

using namespace mapgame;

namespace {

TEST(TFramePacerTest, RatesOutsideOneToAThousandHertzCountAsSixty) {
    using std::chrono::nanoseconds;
    struct TCase {
        int Hz;
        int64_t Period; // nanoseconds
    } Cases[] = {
        {2'000'000'000, 16'666'666},
        {1001, 16'666'666},
        {0, 16'666'666},
        {-1, 16'666'666},
        {INT_MIN, 16'666'666},
        {1, 1'000'000'000},
        {1000, 1'000'000},
        {144, 6'944'444},
        {60, 16'666'666},
    };
    for (const TCase& C : Cases) {
        TFramePacer Pacer;
        Pacer.SetRate(C.Hz);
        EXPECT_EQ(Pacer.GetPeriod(), nanoseconds(C.Period)) << C.Hz << " Hz";
    }
    // The highest rate there is still waits (a period of 0 would divide by 0).
    TFramePacer Pacer;
    Pacer.SetRate(2'000'000'000);
    Pacer.WaitForRefresh();
    auto Start = std::chrono::steady_clock::now();
    Pacer.WaitForRefresh();
    EXPECT_GT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(1));
}

} // namespace
