#include "draw/FramePacer.h"

#include "os/Os.h"

#include <thread>

namespace mapgame {

void TFramePacer::WaitForRefresh() {
    // Where the system runs the loop a frame per refresh (the browser's
    // frame callback), the wait is the return to the system.
    if (os::PacesFrames()) return;
    Clock::time_point Now = Clock::now();
    if (!FStarted) {
        FStarted = true;
        FPhase = Now;
    }
    auto Elapsed = Now - FPhase;
    auto Refreshes = Elapsed / FPeriod + 1;
    Clock::time_point Refresh = FPhase + Refreshes * FPeriod;
    std::this_thread::sleep_until(Refresh);
    // Where sleeps are whole milliseconds, cut down (mingw-w64's), that one
    // can end before the refresh: sleep on, a millisecond at a time.
    while (Clock::now() < Refresh)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace mapgame
