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

void TAlarmClock::SetAlarmHour(int value)
{
    if (value < 0 || value > 23)
        return;
    FAlarmHour = value;
    UpdateWait(FTime.TimeOfDayMSecs());
    emit AlarmChanged();
}

void TAlarmClock::SetAlarmMinute(int value)
{
    if (value < 0 || value > 59)
        return;
    FAlarmMinute = value;
    UpdateWait(FTime.TimeOfDayMSecs());
    emit AlarmChanged();
}

void TAlarmClock::SetAlarmSecond(int value)
{
    if (value < 0 || value > 59)
        return;
    FAlarmSecond = value;
    UpdateWait(FTime.TimeOfDayMSecs());
    emit AlarmChanged();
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
