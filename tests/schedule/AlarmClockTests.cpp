#include "FakeTime.h"
#include "schedule/AlarmClock.h"
#include "schedule/ClockTicker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

struct TClockRig
{
    TFakeTime Time;
    TAlarmClock Clock{Time};
    std::vector<int> Fired; // times of day at which the alarm fired

    TClockRig()
    {
        QObject::connect(
                &Clock, &TAlarmClock::Alarm, [this] { Fired.push_back(Time.TimeOfDayMSecs()); });
    }

    void Arm(int h, int m, int s)
    {
        Clock.SetAlarmHour(h);
        Clock.SetAlarmMinute(m);
        Clock.SetAlarmSecond(s);
        Clock.SetAlarmEnabled(true);
    }
    // Checks every `step` ms for `span` ms, as the clock's timer does.
    void Walk(int span, int step = 450)
    {
        for (int t = 0; t < span; t += step) {
            Time.Advance(step);
            Clock.CheckAlarm();
        }
    }
};

} // namespace

TEST(AlarmClock, FiresAtTheFirstCheckInItsSecondAndOnlyOnce)
{
    TClockRig r;
    r.Time.Set(Hms(9, 59, 59, 900));
    r.Arm(10, 0, 0);
    r.Walk(120000);
    ASSERT_EQ(r.Fired.size(), 1u);
    EXPECT_GE(r.Fired[0], Hms(10, 0, 0));
    EXPECT_LT(r.Fired[0], Hms(10, 0, 0, 450));
}

TEST(AlarmClock, ArmedWithinItsOwnSecondItWaitsForTheNextDay)
{
    TClockRig r;
    r.Time.Set(Hms(10, 0, 0));
    r.Arm(10, 0, 0);
    r.Walk(3600000);
    EXPECT_TRUE(r.Fired.empty());
    // Left enabled, it fires the next day at the same second.
    r.Walk(23 * 3600000);
    ASSERT_EQ(r.Fired.size(), 1u);
    EXPECT_LT(r.Fired[0] - Hms(10, 0, 0), 450);
}

TEST(AlarmClock, IsDueOnlyUntilTheEndOfItsMinute)
{
    struct
    {
        int ResumeAt; // the first check after the clock got no turn
        bool Fires;
    } cases[] = {
            {Hms(10, 0, 0), true},
            {Hms(10, 0, 59, 999), true},
            {Hms(10, 1, 0), false},
    };
    for (const auto &c : cases) {
        TClockRig r;
        r.Time.Set(Hms(9, 0, 0));
        r.Arm(10, 0, 0);
        r.Clock.CheckAlarm();
        r.Time.Set(c.ResumeAt);
        r.Clock.CheckAlarm();
        EXPECT_EQ(r.Fired.size(), c.Fires ? 1u : 0u) << c.ResumeAt;
    }
}

TEST(AlarmClock, AMissedAlarmFiresTheNextDayIfLeftEnabled)
{
    TClockRig r;
    r.Time.Set(Hms(9, 0, 0));
    r.Arm(10, 0, 5);
    r.Clock.CheckAlarm();
    r.Time.Set(Hms(10, 2, 0)); // suspended across the whole minute
    r.Walk(24 * 3600000);
    ASSERT_EQ(r.Fired.size(), 1u);
    EXPECT_GE(r.Fired[0], Hms(10, 0, 5));
    EXPECT_LT(r.Fired[0], Hms(10, 0, 6));
}

TEST(AlarmClock, AMidnightAlarmAlwaysWaits)
{
    TClockRig r;
    r.Time.Set(Hms(23, 59, 0));
    r.Arm(0, 0, 0);
    r.Walk(120000);
    ASSERT_EQ(r.Fired.size(), 1u);
    EXPECT_LT(r.Fired[0], 450);
}

TEST(AlarmClock, ADisabledAlarmNeverFires)
{
    TClockRig r;
    r.Time.Set(Hms(9, 59, 0));
    r.Arm(10, 0, 0);
    r.Clock.SetAlarmEnabled(false);
    r.Walk(120000);
    EXPECT_TRUE(r.Fired.empty());
}

TEST(AlarmClock, SettingAPartRecomputesTheWaitingFlag)
{
    TClockRig r;
    r.Time.Set(Hms(12, 0, 0));
    r.Arm(11, 0, 0);
    EXPECT_FALSE(r.Clock.Waiting());
    r.Clock.SetAlarmHour(13);
    EXPECT_TRUE(r.Clock.Waiting());
    r.Clock.SetAlarmHour(24); // refused
    EXPECT_EQ(r.Clock.AlarmHour(), 13);
}

namespace {
// Real time, offset so that the test need not wait for a real alarm second.
class TOffsetTime final : public ITimeSource
{
public:
    explicit TOffsetTime(int start)
        : FStart(start)
    {
        FTimer.start();
    }
    int TimeOfDayMSecs() const override { return int((FStart + FTimer.elapsed()) % 86400000); }

private:
    int FStart;
    QElapsedTimer FTimer;
};
} // namespace

TEST(ClockTicker, AimsAnExactCheckAtTheAlarmSecond)
{
    int argc = 1;
    char name[] = "schedule_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    TOffsetTime time(Hms(9, 59, 59, 700));
    TAlarmClock clock(time);
    TClockTicker ticker(clock);
    int fired = 0;
    QObject::connect(&clock, &TAlarmClock::Alarm, [&] { ++fired; });
    clock.SetAlarmHour(10);
    clock.SetAlarmMinute(0);
    clock.SetAlarmSecond(0);
    clock.SetAlarmEnabled(true);
    EXPECT_FALSE(ticker.ExactCheckPending()) << "not started";

    ticker.Start();
    ASSERT_TRUE(ticker.ExactCheckPending());
    EXPECT_LE(ticker.ExactCheckRemaining(), 301);

    QElapsedTimer wait;
    wait.start();
    while (fired == 0 && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(fired, 1);
    // Aimed again at the same second tomorrow.
    EXPECT_TRUE(ticker.ExactCheckPending());
    EXPECT_GT(ticker.ExactCheckRemaining(), 86000000);

    clock.SetAlarmEnabled(false);
    EXPECT_FALSE(ticker.ExactCheckPending());
    ticker.Stop();
}

TEST(ClockTicker, TheExactCheckComesOneMillisecondIntoTheSecond)
{
    TFakeTime time;
    TAlarmClock clock(time);
    TClockTicker ticker(clock);
    EXPECT_EQ(ticker.DelayToExactCheck(), -1) << "disabled";
    time.Set(Hms(9, 59, 59, 900));
    clock.SetAlarmHour(10);
    clock.SetAlarmEnabled(true);
    const struct
    {
        int Now;
        int Delay;
    } cases[] = {
            {Hms(9, 59, 59, 900), 101},
            {Hms(10, 0, 0), 1},
            {Hms(10, 0, 0, 1), 86400000},
            {Hms(23, 0, 0), Hms(11, 0, 0) + 1},
    };
    for (const auto &c : cases) {
        time.Set(c.Now);
        EXPECT_EQ(ticker.DelayToExactCheck(), c.Delay) << c.Now;
    }
}

TEST(ClockTicker, NoCheckFiresInTheAlarmSecondsFirstMillisecond)
{
    TFakeTime time(Hms(9, 59, 59, 550));
    TAlarmClock clock(time);
    TClockTicker ticker(clock);
    int fired = 0;
    QObject::connect(&clock, &TAlarmClock::Alarm, [&] { ++fired; });
    clock.SetAlarmHour(10);
    clock.SetAlarmEnabled(true);
    ticker.RegularCheck();
    time.Set(Hms(10, 0, 0)); // the next regular check falls right on the alarm
    ticker.RegularCheck();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(clock.Waiting()) << "a skipped check changes nothing";
    time.Set(Hms(10, 0, 0, 1));
    ticker.RegularCheck();
    EXPECT_EQ(fired, 1);
}
