// The frame timer: ticks from the message loop's idle time.
#pragma once

#include "Classes.h"
#include "Forms.h"

#include <cstdint>
#include <functional>

namespace mapgame {

using TDXTimerEvent = std::function<void(TComponent* Sender, int32_t LagCount)>;

// Ticks only from the application's idle step, on the main thread, one at a
// time: whenever no event waits and at least Interval milliseconds have
// passed since the previous tick began, OnTimer fires once with LagCount =
// elapsed milliseconds div max(Interval, 1), at least 1. Missed ticks are
// not made up. With ActiveOnly, no ticks come while the application is
// inactive, and the first one after it is activated is timed afresh. While
// the timer is not due, the loop may sleep until it is. OnTimer may destroy
// the timer itself, its owner, or other timers.
//
// Enabled is true from construction on, and the timer then ticks as above:
// it ticks exactly while Enabled reads true (ActiveOnly aside). It ticks
// from the application's idle steps, so a timer made while no application
// exists has nothing to tick from: it starts ticking when it is enabled, or
// finishes loading, once one exists.
class TDXTimer : public TComponent, private TApplication::TIdleClient {
public:
    // Enabled, and armed on the application when one exists: the first tick
    // is timed from construction.
    explicit TDXTimer(TComponent* AOwner);
    ~TDXTimer() override;

    bool GetEnabled() const { return FEnabled; }
    // Arms or disarms the timer; arming times the next tick from now. An
    // armed timer enabled again keeps its timing.
    void SetEnabled(bool Value);
    int32_t GetInterval() const { return FInterval; }
    void SetInterval(int32_t Value) { FInterval = Value; }
    bool GetActiveOnly() const { return FActiveOnly; }
    void SetActiveOnly(bool Value) { FActiveOnly = Value; }

    TDXTimerEvent OnTimer;

    // The millisecond clock the timer reads; SDL's by default.
    using TClock = std::function<uint32_t()>;
    void SetClock(TClock Clock);

    void Loaded() override;

private:
    int32_t ApplicationIdle() override;
    void ApplicationActivated(bool Active) override;
    void Arm();
    void Disarm();

    TClock FClock;
    bool FEnabled = true;
    bool FArmed = false;
    bool FInTick = false;
    bool FActiveOnly = true;
    int32_t FInterval = 1000;
    uint32_t FOldTime = 0;
};

} // namespace mapgame
