#pragma once

#include <QObject>
#include <QTimer>

class TAlarmClock;

// Drives a TAlarmClock in real time: a check every 450 ms (which also paces the clock display
// and the show's retries) and one more aimed at the start of the alarm's second, so a scheduled
// file starts within a few milliseconds of its second instead of up to 450 ms late.
class TClockTicker final : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMSecs = 450;

    explicit TClockTicker(TAlarmClock &clock, QObject *parent = nullptr);

    void Start();
    void Stop();
    // One regular check, as the 450 ms timer makes it.
    void RegularCheck();
    bool ExactCheckPending() const { return FExact.isActive(); }
    int ExactCheckRemaining() const { return FExact.remainingTime(); }

    // Milliseconds until the next exact check is due: the start of the alarm's second, tomorrow's
    // when that moment has passed today; -1 when the alarm is disabled.
    int DelayToExactCheck() const;

signals:
    void Tick();

private:
    void Reaim();
    void ExactCheck();

    TAlarmClock &FClock;
    QTimer FTicks;
    QTimer FExact;
    bool FRunning = false;
};
