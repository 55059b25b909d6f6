/*
 * A timer driven by the application's idle pass rather than by the system: arming registers it as
 * an idle client and disarming removes it. On each pass ApplicationIdle reports the milliseconds
 * until the next tick, or fires OnTimer with the number of whole intervals that passed and returns
 * 0. FClock starts as SDL's tick count and can be replaced; FOldTime holds the last tick's
 * reading.
 */
#include <mapgame/platform/DXClass.h>

#include <SDL.h>

#include <algorithm>

namespace mapgame {

TDXTimer::TDXTimer(TComponent* AOwner) : TComponent(AOwner), FClock([] { return SDL_GetTicks(); }) {
    // Enabled from the start, so ticking from the start: what Enabled reads
    // is what the timer does.
    Arm();
}

TDXTimer::~TDXTimer() {
    Disarm();
}

void TDXTimer::SetEnabled(bool Value) {
    FEnabled = Value;
    if (FEnabled)
        Arm();
    else
        Disarm();
}

// The new clock is read at once, so Elapsed never mixes readings of two clocks.
void TDXTimer::SetClock(TClock Clock) {
    if (!Clock) throw Exception("Timer clock is missing");
    FClock = std::move(Clock);
    FOldTime = FClock();
}

void TDXTimer::Loaded() {
    if (FEnabled) Arm();
}

void TDXTimer::Arm() {
    // Without an Application, FArmed stays false, so a later SetEnabled or Loaded can still
    // register the timer.
    if (FArmed || !Application) return;
    Application->AddIdleClient(this);
    FArmed = true;
    FOldTime = FClock();
}

void TDXTimer::Disarm() {
    if (!FArmed) return;
    if (Application) Application->RemoveIdleClient(this);
    FArmed = false;
}

int32_t TDXTimer::ApplicationIdle() {
    // FInTick makes a call that arrives while OnTimer runs return -1 instead of ticking again.
    if (!FEnabled || FInTick) return -1;
    if (FActiveOnly && Application && !Application->GetActive()) return -1;
    uint32_t Now = FClock();
    // Unsigned subtraction stays right when the 32-bit clock wraps.
    uint32_t Elapsed = Now - FOldTime;
    int64_t Interval = FInterval;
    if (static_cast<int64_t>(Elapsed) < Interval)
        return static_cast<int32_t>(Interval - static_cast<int64_t>(Elapsed));
    FOldTime = Now;
    // Lag counts whole intervals, at least 1: Interval 16 and Elapsed 50 give 3; Interval 0
    // divides by 1.
    int64_t Lag =
        std::max<int64_t>(static_cast<int64_t>(Elapsed) / std::max<int64_t>(Interval, 1), 1);
    Lag = std::min<int64_t>(Lag, INT32_MAX);
    FInTick = true;
    // The handler may destroy the timer (or its owner): nothing of it is
    // touched afterwards then.
    TDestroyWatch Watch(this);
    try {
        if (OnTimer) OnTimer(this, static_cast<int32_t>(Lag));
    } catch (...) {
        // A throw clears FInTick unless the handler destroyed the timer, so the next pass can tick
        // again.
        if (!Watch.Destroyed()) FInTick = false;
        throw;
    }
    if (Watch.Destroyed()) return 0;
    FInTick = false;
    return 0;
}

void TDXTimer::ApplicationActivated(bool Active) {
    if (Active) FOldTime = FClock();
}

} // namespace mapgame
