#include "schedule/ClockTicker.h"

#include "schedule/AlarmClock.h"
#include "base/DayTime.h"

namespace {
// A shot that finds its moment still this far ahead came early (the wall clock and the
// timer's monotonic clock may disagree a little): it is aimed again instead of checking.
constexpr int EarlyMargin = 1000;
} // namespace

TClockTicker::TClockTicker(TAlarmClock &clock, QObject *parent)
    : QObject(parent)
    , FClock(clock)
{
    FTicks.setInterval(TickMSecs);
    FTicks.setTimerType(Qt::PreciseTimer);
    FExact.setSingleShot(true);
    FExact.setTimerType(Qt::PreciseTimer);
    connect(&FTicks, &QTimer::timeout, this, &TClockTicker::RegularCheck);
    connect(&FExact, &QTimer::timeout, this, &TClockTicker::ExactCheck);
    connect(&FClock, &TAlarmClock::AlarmChanged, this, &TClockTicker::Reaim);
    // Whichever check fired it, the alarm's next second is a day away unless it is re-armed.
    connect(&FClock, &TAlarmClock::Alarm, this, &TClockTicker::Reaim);
}

void TClockTicker::Start()
{
    FRunning = true;
    FTicks.start();
    Reaim();
}

void TClockTicker::Stop()
{
    FRunning = false;
    FTicks.stop();
    FExact.stop();
}

int TClockTicker::DelayToExactCheck() const
{
    if (!FClock.AlarmEnabled())
        return -1;
    int delay = FClock.AlarmMSecs() - FClock.TimeSource().TimeOfDayMSecs();
    if (delay <= 0)
        delay += int(DayTime::MSecsPerDay);
    return delay;
}

void TClockTicker::RegularCheck()
{
    FClock.CheckAlarm();
    emit Tick();
}

void TClockTicker::Reaim()
{
    const int delay = FRunning ? DelayToExactCheck() : -1;
    if (delay < 0)
        FExact.stop();
    else
        FExact.start(delay);
}

void TClockTicker::ExactCheck()
{
    const int delay = DelayToExactCheck();
    if (delay > 0 && delay <= EarlyMargin) {
        FExact.start(delay);
        return;
    }
    FClock.CheckAlarm();
    Reaim();
}
