// The frame timer: ticks from the message loop's idle time.
#pragma once

#include "mapgame/controls/Classes.h"
#include "mapgame/platform/Forms.h"

#include <cstdint>
#include <functional>

namespace mapgame {

// A timer tick: the timer and how many intervals have passed since the
// previous tick, at least 1.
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

    // True when the timer is meant to tick; true by default.
    bool GetEnabled() const { return FEnabled; }
    // Arms or disarms the timer; arming times the next tick from now. An
    // armed timer enabled again keeps its timing.
    void SetEnabled(bool Value);
    // The least time between ticks in milliseconds; 1000 by default. At 0 or
    // below the timer ticks at every idle step.
    int32_t GetInterval() const { return FInterval; }
    // Sets the interval: the next tick is due Value milliseconds after the
    // previous one began.
    void SetInterval(int32_t Value) { FInterval = Value; }
    // True when the timer is silent while the application is inactive; true by
    // default.
    bool GetActiveOnly() const { return FActiveOnly; }
    // Sets whether the timer is silent while the application is inactive.
    void SetActiveOnly(bool Value) { FActiveOnly = Value; }

    // Fired at every tick; may be empty. See the class for what it may destroy.
    TDXTimerEvent OnTimer;

    // The millisecond clock the timer reads; SDL's by default.
    using TClock = std::function<uint32_t()>;
    // Replaces the clock and times the next tick from its reading now. An
    // empty clock raises Exception ("Timer clock is missing") and the timer
    // keeps the clock it had.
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
