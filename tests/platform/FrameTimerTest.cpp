// The frame timer under a clock the test sets: when it ticks, with which
// LagCount, and how long the loop may sleep while it is not due.
#include "Pictures.h"

#include <mapgame/platform/DXClass.h>

#include <chrono>
#include <string>
#include <vector>

using namespace mapgame;

namespace {

class TFrameTimerTest : public testing::Test {
protected:
    void SetUp() override { App.Initialize(); }

    // A timer with the given interval, armed at clock time Start.
    std::unique_ptr<TDXTimer> MakeTimer(int32_t Interval, uint32_t Start) {
        Now = Start;
        auto Timer = std::make_unique<TDXTimer>(nullptr);
        Timer->SetClock([this] { return Now; });
        Timer->SetInterval(Interval);
        Timer->OnTimer = [this](TComponent*, int32_t LagCount) { Lags.push_back(LagCount); };
        Timer->SetEnabled(true);
        return Timer;
    }
    // One idle step; the lag of the tick it gave, or 0 for none.
    int32_t IdleTick(int32_t* Wait = nullptr) {
        std::size_t Before = Lags.size();
        int32_t W = App.Idle();
        if (Wait) *Wait = W;
        if (Lags.size() == Before) return 0;
        EXPECT_EQ(Lags.size(), Before + 1) << "more than one tick in one idle step";
        return Lags.back();
    }

    TApplication App;
    uint32_t Now = 0;
    std::vector<int32_t> Lags;
};

TEST_F(TFrameTimerTest, TicksWhenDueWithElapsedDivIntervalAtLeastOne) {
    struct TCase {
        int32_t Interval;
        uint32_t Start, Elapsed;
        int32_t Lag;  // 0: no tick
        int32_t Wait; // when no tick: what the idle step asks to wait
    } Cases[] = {
        {10, 1000, 0, 0, 10},
        {10, 1000, 9, 0, 1},
        {10, 1000, 10, 1, 0},
        {10, 1000, 19, 1, 0},
        {10, 1000, 20, 2, 0},
        {10, 1000, 95, 9, 0},
        {1, 0, 1, 1, 0},
        {1, 0, 16, 16, 0},
        {0, 0, 0, 1, 0},
        {0, 0, 7, 7, 0},
        {-5, 0, 0, 1, 0},
        {-5, 0, 3, 3, 0},
        {16, 0xFFFFFFF8u, 16, 1, 0}, // the millisecond clock wraps around
        {16, 0xFFFFFFF8u, 8, 0, 8},
    };
    for (const TCase& C : Cases) {
        auto Timer = MakeTimer(C.Interval, C.Start);
        Now = C.Start + C.Elapsed;
        int32_t Wait = 0;
        int32_t Lag = IdleTick(&Wait);
        EXPECT_EQ(Lag, C.Lag) << "interval " << C.Interval << ", elapsed " << C.Elapsed;
        if (C.Lag == 0) {
            EXPECT_EQ(Wait, C.Wait) << "interval " << C.Interval << ", elapsed " << C.Elapsed;
        }
    }
}

TEST_F(TFrameTimerTest, EachTickIsTimedFromThePreviousOneAndLateTicksAreNotMadeUp) {
    auto Timer = MakeTimer(10, 0);
    struct TStep {
        uint32_t Now;
        int32_t Lag;
    } Steps[] = {{10, 1}, {15, 0}, {20, 1}, {55, 3}, {55, 0}, {60, 0}, {65, 1}, {65, 0}};
    for (const TStep& S : Steps) {
        Now = S.Now;
        EXPECT_EQ(IdleTick(), S.Lag) << "at " << S.Now;
    }
}

TEST_F(TFrameTimerTest, TicksOnlyFromTheIdleStepAfterWaitingEvents) {
    TForm* Form = App.CreateForm<TForm>();
    Form->HandleNeeded(); // the event queue exists from here on
    while (App.ProcessMessage()) {
    }
    auto Timer = MakeTimer(1, 0);
    Now = 5;
    EXPECT_FALSE(App.ProcessMessage());
    SDL_Event Event{};
    Event.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
    App.HandleMessage(); // handles the event only
    EXPECT_TRUE(Lags.empty());
    App.HandleMessage(); // nothing waits: the idle step ticks
    EXPECT_EQ(Lags, std::vector<int32_t>{5});
}

TEST_F(TFrameTimerTest, OneTickAtATime) {
    auto Timer = MakeTimer(1, 0);
    int32_t Nested = -1;
    Timer->OnTimer = [&](TComponent*, int32_t LagCount) {
        Lags.push_back(LagCount);
        Now += 10;
        Nested = App.Idle(); // an idle step from within the tick
    };
    Now = 1;
    EXPECT_EQ(IdleTick(), 1);
    EXPECT_EQ(Lags.size(), 1u);
    EXPECT_EQ(Nested, -1);
    EXPECT_EQ(IdleTick(), 10); // the next idle step ticks again
}

TEST_F(TFrameTimerTest, NoTicksWhileInactiveAndTheFirstAfterActivationTimedAfresh) {
    auto Timer = MakeTimer(10, 0);
    App.SetActive(false);
    Now = 100;
    int32_t Wait = 0;
    EXPECT_EQ(IdleTick(&Wait), 0);
    EXPECT_EQ(Wait, -1) << "an inactive timer needs no idle time";
    Now = 250;
    EXPECT_EQ(IdleTick(), 0);

    App.SetActive(true);
    EXPECT_EQ(IdleTick(&Wait), 0);
    EXPECT_EQ(Wait, 10);
    Now = 260;
    EXPECT_EQ(IdleTick(), 1) << "the time while inactive counted";
}

TEST_F(TFrameTimerTest, WithoutActiveOnlyTicksWhileInactive) {
    auto Timer = MakeTimer(10, 0);
    Timer->SetActiveOnly(false);
    App.SetActive(false);
    Now = 100;
    EXPECT_EQ(IdleTick(), 10);
}

TEST_F(TFrameTimerTest, AnEmptyClockIsRefusedAndTheOldOneKept) {
    auto Timer = MakeTimer(10, 0);
    try {
        Timer->SetClock(nullptr);
        FAIL() << "an empty clock was taken";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "Timer clock is missing");
    }
    Now = 20;
    EXPECT_EQ(IdleTick(), 2); // still on the test's clock, timed from 0
}

TEST_F(TFrameTimerTest, DisabledTimerNeverTicks) {
    auto Timer = MakeTimer(10, 0);
    Timer->SetEnabled(false);
    Now = 1000;
    int32_t Wait = 0;
    EXPECT_EQ(IdleTick(&Wait), 0);
    EXPECT_EQ(Wait, -1);
    Timer->Loaded();
    EXPECT_EQ(IdleTick(), 0);

    // Enabled again: timed from then.
    Timer->SetEnabled(true);
    Now = 1005;
    EXPECT_EQ(IdleTick(&Wait), 0);
    EXPECT_EQ(Wait, 5);
    Now = 1010;
    EXPECT_EQ(IdleTick(), 1);

    // Never enabled from loading either.
    TDXTimer Unarmed(nullptr);
    Unarmed.SetEnabled(false);
    Unarmed.Loaded();
    int32_t UnarmedTicks = 0;
    Unarmed.OnTimer = [&](TComponent*, int32_t) { ++UnarmedTicks; };
    EXPECT_EQ(App.Idle(), 10) << "only the armed timer asks for time";
    EXPECT_EQ(UnarmedTicks, 0);
}

// Enabled reads what the timer does: after any of these steps, a due idle
// step ticks exactly when GetEnabled() is true, from construction on (a
// timer made in a form's constructor and never enabled by hand ticks).
TEST_F(TFrameTimerTest, TicksExactlyWhenEnabledReadsTrue) {
    enum TStep { Construct, Enable, Disable, Load };
    const std::vector<std::vector<TStep>> Cases = {
        {Construct},
        {Construct, Load},
        {Construct, Enable},
        {Construct, Disable},
        {Construct, Disable, Load},
        {Construct, Disable, Enable},
        {Construct, Enable, Disable, Enable, Load},
        {Construct, Load, Disable, Load},
    };
    for (const auto& Steps : Cases) {
        std::unique_ptr<TDXTimer> Timer;
        int32_t Ticks = 0;
        std::string Trace;
        for (TStep Step : Steps) {
            switch (Step) {
            case Construct:
                Now = 0;
                Timer = std::make_unique<TDXTimer>(nullptr);
                Timer->SetClock([this] { return Now; });
                Timer->SetInterval(10);
                Timer->OnTimer = [&Ticks](TComponent*, int32_t) { ++Ticks; };
                Trace += "construct ";
                break;
            case Enable:
                Timer->SetEnabled(true);
                Trace += "enable ";
                break;
            case Disable:
                Timer->SetEnabled(false);
                Trace += "disable ";
                break;
            case Load:
                Timer->Loaded();
                Trace += "load ";
                break;
            }
            const int32_t Before = Ticks;
            Now += 10;
            App.Idle();
            EXPECT_EQ(Ticks - Before, Timer->GetEnabled() ? 1 : 0)
                << "after " << Trace << "Enabled reads " << Timer->GetEnabled();
        }
    }
}

TEST_F(TFrameTimerTest, LoopSleepsWhileTheTimerIsNotDue) {
    TForm* Form = App.CreateForm<TForm>();
    Form->HandleNeeded();
    while (App.ProcessMessage()) {
    }
    auto Timer = MakeTimer(60, 0); // the clock stands still: never due
    auto Start = std::chrono::steady_clock::now();
    App.HandleMessage();
    auto Took = std::chrono::steady_clock::now() - Start;
    EXPECT_TRUE(Lags.empty());
    EXPECT_GE(Took, std::chrono::milliseconds(45));
    EXPECT_LT(Took, std::chrono::milliseconds(1000));
}

} // namespace
