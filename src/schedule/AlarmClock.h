#pragma once

#include <QObject>

// Where the clock reads the local time of day. Tests substitute a fake that they walk across
// seconds, minutes and midnight.
class ITimeSource
{
public:
    virtual ~ITimeSource() = default;
    virtual int TimeOfDayMSecs() const = 0; // 0 .. 86,399,999
};

class TSystemTimeSource final : public ITimeSource
{
public:
    int TimeOfDayMSecs() const override;
};

// The alarm part of the main window's clock, in whole seconds. The alarm is due from its second
// to the end of that minute, and fires once per arming: only when some check, or the arming
// itself, saw the time before the alarm's second. Armed at or after its second, it waits for the
// next day; a midnight alarm armed before midnight fires at midnight, but not when it is armed
// within the minute 00:00 it would be due in. Left enabled after firing, it fires again the next
// day at the same second.
//
// An alarm whose due minute passes between two checks (the process stopped, the machine
// suspended, the clock stepped forward) will not fire today: the clock says so with AlarmMissed,
// so that the next row can be armed instead of the whole day going silent.
class TAlarmClock final : public QObject
{
    Q_OBJECT
public:
    explicit TAlarmClock(const ITimeSource &time, QObject *parent = nullptr);

    int AlarmHour() const { return FAlarmHour; }
    int AlarmMinute() const { return FAlarmMinute; }
    int AlarmSecond() const { return FAlarmSecond; }
    // Out-of-range values are refused (the program never sets one).
    void SetAlarmHour(int value);
    void SetAlarmMinute(int value);
    void SetAlarmSecond(int value);

    bool AlarmEnabled() const { return FAlarmEnabled; }
    void SetAlarmEnabled(bool value);

    // One check of the alarm; the ticker runs it every 450 ms and at the alarm's second.
    void CheckAlarm();

    bool Waiting() const { return FAlarmWait; }
    int AlarmMSecs() const;
    const ITimeSource &TimeSource() const { return FTime; }

signals:
    void Alarm();
    // The enabled alarm's second went by without a check in its minute: it will not fire today.
    void AlarmMissed();
    // The alarm time or its enabling changed: the ticker re-aims its exact check.
    void AlarmChanged();

private:
    bool InDueMinute(int now) const;
    bool PassedSince(int last, int now) const;
    void UpdateWait(int now);
    void SetAlarmPart(int &part, int value, int highest);

    const ITimeSource &FTime;
    int FAlarmHour = 0;
    int FAlarmMinute = 0;
    int FAlarmSecond = 0;
    bool FAlarmEnabled = false;
    bool FAlarmWait = true;
    // When the clock last looked at the time (a check or an arming); -1 before the first.
    int FLastSeen = -1;
};
