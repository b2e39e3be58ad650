#include "schedule/AlarmClock.h"

#include "base/DayTime.h"

#include <QTime>

namespace {
constexpr int Day = int(DayTime::MSecsPerDay);
} // namespace

int TSystemTimeSource::TimeOfDayMSecs() const
{
    return QTime::currentTime().msecsSinceStartOfDay();
}

TAlarmClock::TAlarmClock(const ITimeSource &time, QObject *parent)
    : QObject(parent)
    , FTime(time)
{
    UpdateWait(FTime.TimeOfDayMSecs());
}

int TAlarmClock::AlarmMSecs() const
{
    return ((FAlarmHour * 60 + FAlarmMinute) * 60 + FAlarmSecond) * 1000;
}

bool TAlarmClock::InDueMinute(int now) const
{
    return now / 3600000 == FAlarmHour && now / 60000 % 60 == FAlarmMinute
           && now / 1000 % 60 >= FAlarmSecond;
}

// Whether the alarm's second came in (last, now], the time running forward across midnight.
// A step back (the clock set back a little) passes nothing; going back by more than half a day
// can only be the day turning over between two looks.
bool TAlarmClock::PassedSince(int last, int now) const
{
    const int span = (now - last + Day) % Day;
    if (span > Day / 2)
        return false;
    const int toAlarm = (AlarmMSecs() - last + Day) % Day;
    return toAlarm > 0 && toAlarm <= span;
}

// The alarm waits while its second is still ahead today. A midnight alarm has no earlier time
// of its own day: it waits from the end of its due minute on, for the next midnight.
void TAlarmClock::UpdateWait(int now)
{
    const int alarm = AlarmMSecs();
    FAlarmWait = alarm / 1000 > now / 1000 || (alarm == 0 && !InDueMinute(now));
    FLastSeen = now;
}

void TAlarmClock::SetAlarmPart(int &part, int value, int highest)
{
    if (value < 0 || value > highest)
        return;
    part = value;
    UpdateWait(FTime.TimeOfDayMSecs());
    emit AlarmChanged();
}

void TAlarmClock::SetAlarmHour(int value)
{
    SetAlarmPart(FAlarmHour, value, 23);
}

void TAlarmClock::SetAlarmMinute(int value)
{
    SetAlarmPart(FAlarmMinute, value, 59);
}

void TAlarmClock::SetAlarmSecond(int value)
{
    SetAlarmPart(FAlarmSecond, value, 59);
}

void TAlarmClock::SetAlarmEnabled(bool value)
{
    if (FAlarmEnabled == value)
        return;
    FAlarmEnabled = value;
    emit AlarmChanged();
}

void TAlarmClock::CheckAlarm()
{
    const int now = FTime.TimeOfDayMSecs();
    const int last = FLastSeen;
    FLastSeen = now;
    if (FAlarmEnabled && InDueMinute(now)) {
        if (FAlarmWait) {
            FAlarmWait = false;
            emit Alarm();
        }
        return;
    }
    const bool missed = FAlarmEnabled && FAlarmWait && last >= 0 && PassedSince(last, now);
    UpdateWait(now);
    if (missed)
        emit AlarmMissed();
}
