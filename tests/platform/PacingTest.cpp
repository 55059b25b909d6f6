// Pacing under the dummy driver, whose presents never wait: presenting with
// the vertical-blank wait follows an emulated 60 Hz display, sleeping, and
// presenting without it does not block.
#include "MainFormFixture.h"

#include <chrono>
#include <ctime>

using namespace mapgame;

namespace {

using TClock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) / 1e9;
}

class TPacingTest : public TMainFormTest {
protected:
    static constexpr int32_t kFrames = 30;
    static constexpr double kRefreshes = kFrames / 60.0; // seconds at 60 Hz
};

TEST_F(TPacingTest, WaitingPresentsFollowTheDisplayRateAndSleep) {
    Start();
    ASSERT_TRUE(Form->MapGame1->GetOptions().Contains(doWaitVBlank));
    struct TCase {
        const char* Name;
        std::function<void()> Frame;
        bool MostlyAsleep; // a bare present leaves the processor nearly idle
    } Cases[] = {
        {"Flip", [this] { Form->MapGame1->Flip(); }, true},
        {"frame tick", [this] { Tick(); }, false},
    };
    for (const TCase& C : Cases) {
        C.Frame(); // the first refresh sets the phase
        double Cpu = ProcessCpuSeconds();
        auto Start = TClock::now();
        for (int32_t I = 0; I < kFrames; ++I)
            C.Frame();
        double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
        double CpuSeconds = ProcessCpuSeconds() - Cpu;
        EXPECT_GE(Seconds, 0.8 * kRefreshes) << C.Name;
        EXPECT_LE(Seconds, 3.0 * kRefreshes) << C.Name;
        if (C.MostlyAsleep) {
            EXPECT_LT(CpuSeconds, 0.5 * Seconds) << "the wait keeps the processor busy";
        }
    }
}

TEST_F(TPacingTest, PresentWithoutTheWaitDoesNotBlock) {
    Start();
    Form->MapGame1->Present();
    auto Start = TClock::now();
    for (int32_t I = 0; I < kFrames; ++I)
        Form->MapGame1->Present();
    double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    EXPECT_LT(Seconds, 0.4 * kRefreshes);

    // Nor does a paint, which begins with such a present.
    Start = TClock::now();
    for (int32_t I = 0; I < kFrames; ++I)
        Form->MapGame1->Paint();
    Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    EXPECT_LT(Seconds, 0.8 * kRefreshes);
}

TEST_F(TPacingTest, WithoutTheWaitOptionFlipDoesNotBlock) {
    Start();
    TDXDrawOptions Options = Form->MapGame1->GetOptions();
    Options.Exclude(doWaitVBlank);
    Form->MapGame1->SetOptions(Options);
    auto Start = TClock::now();
    for (int32_t I = 0; I < kFrames; ++I)
        Form->MapGame1->Flip();
    double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    EXPECT_LT(Seconds, 0.4 * kRefreshes);
}

} // namespace
