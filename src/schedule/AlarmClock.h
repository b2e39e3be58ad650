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

// The alarm part of the main window's clock. The alarm is due from its second to the end of
// that minute, and fires once per arming: only when some check, or the arming itself, saw the
// time before the alarm time (or the alarm time is midnight). Left enabled after firing, it
// fires again the next day at the same second.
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
    // The alarm time or its enabling changed: the ticker re-aims its exact check.
    void AlarmChanged();

private:
    void UpdateWait(int now);
    void SetAlarmPart(int &part, int value, int highest);

    const ITimeSource &FTime;
    int FAlarmHour = 0;
    int FAlarmMinute = 0;
    int FAlarmSecond = 0;
    bool FAlarmEnabled = false;
    bool FAlarmWait = true;
};
