#pragma once

#include <QLabel>

class ITimeSource;

// The main window's clock: a 24-hour digital clock with seconds, read from the same time
// source as the alarm and refreshed by the same ticker, so what it shows is what the alarm
// sees.
class TDigitalClock final : public QLabel
{
    Q_OBJECT
public:
    static constexpr int DesignedHeight = 41;

    explicit TDigitalClock(const ITimeSource &time, QWidget *parent = nullptr);

    void Refresh();

private:
    const ITimeSource &FTime;
};

// "HH:MM:SS" with leading zeros, for a time of day in milliseconds.
QString ClockText(int timeOfDayMSecs);
