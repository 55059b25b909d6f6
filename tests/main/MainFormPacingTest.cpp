// The main form's pacing as its stored settings ask: its map waits for the
// display's refresh, so under the dummy driver (whose presents never wait)
// frame ticks follow an emulated 60 Hz display.
#include "MainFormFixture.h"

#include <chrono>

using namespace mapgame;

namespace {

using TClock = std::chrono::steady_clock;
using TMainFormPacingTest = TMainFormTest;

TEST_F(TMainFormPacingTest, FrameTicksFollowTheDisplayRateAsTheStoredSettingsAsk) {
    constexpr int32_t kFrames = 30;
    constexpr double kRefreshes = kFrames / 60.0; // seconds at 60 Hz
    Start();
    ASSERT_TRUE(Form->MapGame1->GetOptions().Contains(doWaitVBlank));
    Tick(); // the first refresh sets the phase
    auto Begin = TClock::now();
    for (int32_t I = 0; I < kFrames; ++I)
        Tick();
    double Seconds = std::chrono::duration<double>(TClock::now() - Begin).count();
    EXPECT_GE(Seconds, 0.8 * kRefreshes);
    EXPECT_LE(Seconds, 3.0 * kRefreshes);
}

} // namespace
