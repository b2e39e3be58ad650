#pragma once

#include <QString>
#include <QtGlobal>

// Times of day and lengths are date-time values: double-precision numbers of days
// (1.0 = 24 hours). The whole value is first rounded to the nearest millisecond, then split,
// so that a time stored as a fraction of a day (8:00 is 1/3) falls on its second, not a
// millisecond short of it.
namespace DayTime {

constexpr qint64 MSecsPerDay = 86400000;
constexpr double OneMSec = 1.0 / MSecsPerDay;
constexpr double OneMinute = 1.0 / 1440.0;

// Nearest whole millisecond, ties to even, as stored times have always been read. Values
// outside the range a schedule can mean are clamped instead of overflowing.
qint64 ToMSecs(double dateTime);
double FromMSecs(qint64 msecs);

// Time of day in milliseconds, 0 .. MSecsPerDay-1: the value less its whole days, taken of
// the absolute value for a negative one (-0.25 is 6:00), as stored times have always been read.
int TimeOfDayMSecs(double dateTime);
inline int TimeOfDaySeconds(double dateTime)
{
    return TimeOfDayMSecs(dateTime) / 1000;
}

struct TTimeParts
{
    qint64 Days = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int MSec = 0;
    bool Negative = false;
};
TTimeParts Decode(double dateTime);

double EncodeTime(int hour, int minute, int second, int msec = 0);

// "HH:MM:SS" of the time of day, milliseconds dropped.
QString FormatTimeOfDay(double dateTime);
// "HH:MM:SS.zzz", or "Nd HH:MM:SS.zzz" for a value of one day or more.
QString FormatLength(double dateTime);

// "HH:MM:SS" or "HH:MM:SS.zzz" to milliseconds since midnight; -1 when malformed.
int ParseTimeOfDay(const QString &text);

} // namespace DayTime
