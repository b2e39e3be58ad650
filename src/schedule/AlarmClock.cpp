#include "AlarmClock.h"

#include <QTime>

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

void TAlarmClock::UpdateWait(int now)
{
    const int alarm = AlarmMSecs();
    FAlarmWait = alarm > now || alarm == 0;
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
    const int hour = now / 3600000;
    const int minute = now / 60000 % 60;
    const int second = now / 1000 % 60;
    const bool due = FAlarmEnabled && hour == FAlarmHour && minute == FAlarmMinute
                     && second >= FAlarmSecond;
    if (!due) {
        UpdateWait(now);
        return;
    }
    if (FAlarmWait) {
        FAlarmWait = false;
        emit Alarm();
    }
}
