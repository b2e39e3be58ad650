#include "playlist/MediaProbe.h"

#include "base/DayTime.h"

// Encoding a time of day accepts 0-23 hours, 0-59 minutes and seconds and 0-999 milliseconds;
// splitting the count that way fails for exactly the counts below zero or of a day and more,
// whatever the 16-bit hour count wraps to.
std::optional<double> MSecToTime(qint64 msecs)
{
    if (msecs < 0 || msecs >= DayTime::MSecsPerDay)
        return std::nullopt;
    return DayTime::FromMSecs(msecs);
}
