#pragma once

#include "base/DayTime.h"
#include "schedule/AlarmClock.h"

// A time of day that moves only when the test says so; Advance wraps at midnight.
class TFakeTime final : public ITimeSource
{
public:
    explicit TFakeTime(int msecs = 0)
        : FNow(msecs)
    {}
    int TimeOfDayMSecs() const override { return FNow; }
    void Set(int msecs) { FNow = msecs; }
    void Advance(int msecs) { FNow = int((qint64(FNow) + msecs) % DayTime::MSecsPerDay); }

private:
    int FNow;
};

inline int Hms(int h, int m, int s, int ms = 0)
{
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}
