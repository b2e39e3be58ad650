/*
 * Checks when an alarm set to a time of day fires, waits a day or is reported missed, and when the
 * ticker aims its exact check. Most tests set a fake time, arm the clock through a rig and call
 * CheckAlarm by hand, so a day of checks needs no waiting and every check falls at a known
 * millisecond. A jump of the fake time between two checks stands for a program that got no turn.
 * One ticker test runs on real time and an event loop instead, started just before the alarm
 * second.
 */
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

    // The handler reads the fake time while the signal is being emitted, so Fired holds the time
    // of the check that raised the alarm.
    TClockRig()
    {
        QObject::connect(
                &Clock, &TAlarmClock::Alarm, [this] { Fired.push_back(Time.TimeOfDayMSecs()); });
    }

    // Enables last, so a new clock is not armed while its time is only partly set.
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
        // Time moves before each check, so the starting moment itself is not checked. A span that
        // is no multiple of the step is overrun: 120000 ms at 450 ms makes 267 checks, the last at
        // 120150 ms.
        for (int t = 0; t < span; t += step) {
            Time.Advance(step);
            Clock.CheckAlarm();
        }
    }
};

} // namespace

// The first check comes at 10:00:00.350 and fires. The next, at 10:00:00.800, is still within the
// alarm second and must not fire again.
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
        // This check at 9:00 comes before the gap, so the clock has seen a time ahead of the
        // alarm.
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
    // The checks continue from 10:02:00 in steps of 450 ms, and the first one inside the alarm
    // second of the next day comes at 10:00:05.250.
    r.Walk(24 * 3600000);
    ASSERT_EQ(r.Fired.size(), 1u);
    EXPECT_GE(r.Fired[0], Hms(10, 0, 5));
    EXPECT_LT(r.Fired[0], Hms(10, 0, 6));
}

// Midnight is 0, less than the 23:59:00 at which it is armed, and still has to count as ahead. The
// check that fires comes at 00:00:00.300.
TEST(AlarmClock, AMidnightAlarmAlwaysWaits)
{
    TClockRig r;
    r.Time.Set(Hms(23, 59, 0));
    r.Arm(0, 0, 0);
    r.Walk(120000);
    ASSERT_EQ(r.Fired.size(), 1u);
    EXPECT_LT(r.Fired[0], 450);
}

TEST(AlarmClock, AMidnightAlarmArmedInItsOwnMinuteWaitsForTheNextMidnight)
{
    TClockRig r;
    r.Time.Set(Hms(0, 0, 30));
    r.Arm(0, 0, 0);
    r.Walk(120000);
    EXPECT_TRUE(r.Fired.empty());
    r.Walk(24 * 3600000);
    ASSERT_EQ(r.Fired.size(), 1u);
    EXPECT_LT(r.Fired[0], 450);
}

// In two cases the time of day goes down between the checks. From 23:59:55 to 00:01:05 midnight
// has passed and its alarm is missed, while from 9:30 to 9:29 the time was only set back and
// nothing is missed.
TEST(AlarmClock, SaysWhenItsSecondWentByUnseen)
{
    struct
    {
        const char *Name;
        int Alarm;
        int ArmedAt;
        int LastCheck; // then nothing until
        int NextCheck;
        int Fired;
        int Missed;
    } cases[] = {
            {"stopped across its minute",
             Hms(10, 0, 58),
             Hms(9, 0, 0),
             Hms(10, 0, 55),
             Hms(10, 1, 5),
             0,
             1},
            {"stopped within its minute: late",
             Hms(10, 0, 50),
             Hms(9, 0, 0),
             Hms(10, 0, 45),
             Hms(10, 0, 55),
             1,
             0},
            {"stopped across midnight", 0, Hms(23, 0, 0), Hms(23, 59, 55), Hms(0, 1, 5), 0, 1},
            {"stepped back a little",
             Hms(10, 0, 0),
             Hms(9, 0, 0),
             Hms(9, 30, 0),
             Hms(9, 29, 0),
             0,
             0},
            {"armed for tomorrow",
             Hms(10, 0, 0),
             Hms(11, 0, 0),
             Hms(11, 0, 0),
             Hms(12, 0, 0),
             0,
             0},
    };
    for (const auto &c : cases) {
        TClockRig r;
        int missed = 0;
        QObject::connect(&r.Clock, &TAlarmClock::AlarmMissed, [&] { ++missed; });
        r.Time.Set(c.ArmedAt);
        // Splits milliseconds into the parts the clock takes: 10:00:58 is 36058000, which gives
        // 10, 600 % 60 = 0 and 36058 % 60 = 58.
        r.Arm(c.Alarm / 3600000, c.Alarm / 60000 % 60, c.Alarm / 1000 % 60);
        r.Time.Set(c.LastCheck);
        r.Clock.CheckAlarm();
        r.Time.Set(c.NextCheck);
        r.Clock.CheckAlarm();
        // Another minute of checks shows that the late alarm does not fire twice and that a miss
        // is not reported again.
        r.Walk(60000);
        EXPECT_EQ(int(r.Fired.size()), c.Fired) << c.Name;
        EXPECT_EQ(missed, c.Missed) << c.Name;
    }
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
    // The sum is 64 bits wide and is wrapped at one day before it is narrowed to int.
    int TimeOfDayMSecs() const override { return int((FStart + FTimer.elapsed()) % 86400000); }

private:
    int FStart;
    QElapsedTimer FTimer;
};
} // namespace

TEST(ClockTicker, AimsAnExactCheckAtTheAlarmSecond)
{
    // QCoreApplication keeps referring to argc and argv, so both must outlive it.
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
    // 300 ms are left to 10:00:00 when the time source starts; one more is allowed for rounding.
    EXPECT_LE(ticker.ExactCheckRemaining(), 301);

    QElapsedTimer wait;
    wait.start();
    // The limit of five seconds lets the test fail at the count below if the alarm does not come.
    while (fired == 0 && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(fired, 1);
    // Aimed again at the same second tomorrow.
    EXPECT_TRUE(ticker.ExactCheckPending());
    EXPECT_GT(ticker.ExactCheckRemaining(), 86000000);

    // Disabling the alarm is enough to drop the exact check; Stop comes only afterwards.
    clock.SetAlarmEnabled(false);
    EXPECT_FALSE(ticker.ExactCheckPending());
    ticker.Stop();
}

// The ticker is never started here, as the delay is worked out from the time and the alarm alone.
// At exactly 10:00:00 it is a whole day and not 0, so a check made on the second is not aimed at
// that same moment again.
TEST(ClockTicker, TheExactCheckComesAtTheStartOfTheSecond)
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
            {Hms(9, 59, 59, 900), 100},
            {Hms(10, 0, 0), 86400000},
            {Hms(10, 0, 0, 1), 86399999},
            {Hms(23, 0, 0), Hms(11, 0, 0)},
    };
    for (const auto &c : cases) {
        time.Set(c.Now);
        EXPECT_EQ(ticker.DelayToExactCheck(), c.Delay) << c.Now;
    }
}
