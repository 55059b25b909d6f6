// Pacing under the dummy driver, whose presents never wait: presenting with
// the vertical-blank wait follows an emulated 60 Hz display, sleeping, and
// presenting without it does not block.
#include "FormRig.h"
#include "Pictures.h"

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

// A 400 x 300 form of the test's own with a 200 x 100 drawing control that
// waits for the refresh when it flips, its drawing system started.
class TPacingTest : public testing::Test, protected TPlainFormRig {
protected:
    TPacingTest() : TPlainFormRig(400, 300) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        Draw = new TDXDraw(Form);
        Draw->SetParent(Form);
        Draw->SetBounds(0, 0, 200, 100);
        TDXDrawOptions Options = Draw->GetOptions();
        Options.Include(doWaitVBlank);
        Draw->SetOptions(Options);
        Show();
        ASSERT_TRUE(Draw->GetInitialized());
        ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    }
    void TearDown() override { ClearFaults(); }

    static constexpr int32_t kFrames = 30;
    static constexpr double kRefreshes = kFrames / 60.0; // seconds at 60 Hz
    TDXDraw* Draw = nullptr;
};

TEST_F(TPacingTest, WaitingFlipsFollowTheDisplayRateAndSleep) {
    Draw->Flip(); // the first refresh sets the phase
    double Cpu = ProcessCpuSeconds();
    auto Start = TClock::now();
    for (int32_t I = 0; I < kFrames; ++I)
        Draw->Flip();
    double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    double CpuSeconds = ProcessCpuSeconds() - Cpu;
    EXPECT_GE(Seconds, 0.8 * kRefreshes);
    EXPECT_LE(Seconds, 3.0 * kRefreshes);
    EXPECT_LT(CpuSeconds, 0.5 * Seconds) << "the wait keeps the processor busy";
}

TEST_F(TPacingTest, PresentWithoutTheWaitDoesNotBlock) {
    Draw->Present();
    auto Start = TClock::now();
    for (int32_t I = 0; I < kFrames; ++I)
        Draw->Present();
    double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    EXPECT_LT(Seconds, 0.4 * kRefreshes);

    // Nor does a paint, which begins with such a present.
    Start = TClock::now();
    for (int32_t I = 0; I < kFrames; ++I)
        Draw->Paint();
    Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    EXPECT_LT(Seconds, 0.8 * kRefreshes);
}

TEST_F(TPacingTest, WithoutTheWaitOptionFlipDoesNotBlock) {
    TDXDrawOptions Options = Draw->GetOptions();
    Options.Exclude(doWaitVBlank);
    Draw->SetOptions(Options);
    auto Start = TClock::now();
    for (int32_t I = 0; I < kFrames; ++I)
        Draw->Flip();
    double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    EXPECT_LT(Seconds, 0.4 * kRefreshes);
}

} // namespace
