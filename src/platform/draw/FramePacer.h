// Private to the platform: the pacing of presents where the driver does not
// wait for the display's refresh itself. One pacer per window, shared by the
// drawing devices on it.
#pragma once

#include <chrono>

namespace mapgame {

// Waits for the display's next refresh where the driver does not.
class TFramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // A rate outside 1 to 1000 Hz counts as unknown: 60 Hz.
    void SetRate(int Hz) {
        FPeriod = std::chrono::nanoseconds(1'000'000'000LL / (Hz >= 1 && Hz <= 1000 ? Hz : 60));
    }
    std::chrono::nanoseconds GetPeriod() const { return FPeriod; }
    // Sleeps until the next refresh of an emulated display whose refreshes
    // fall every period from the first call on. Returns at once where the
    // system runs the loop a frame per refresh (the browser).
    void WaitForRefresh();

private:
    std::chrono::nanoseconds FPeriod{1'000'000'000LL / 60};
    Clock::time_point FPhase{};
    bool FStarted = false;
};

} // namespace mapgame
