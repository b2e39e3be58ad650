#include "MediaProbe.h"

#include "FfmpegProbe.h"
#include "playlist/DayTime.h"

// Encoding a time of day accepts 0-23 hours, 0-59 minutes and seconds and 0-999 milliseconds;
// splitting the count that way fails for exactly the counts below zero or of a day and more,
// whatever the 16-bit hour count wraps to.
std::optional<double> MSecToTime(qint64 msecs)
{
    if (msecs < 0 || msecs >= DayTime::MSecsPerDay)
        return std::nullopt;
    return DayTime::FromMSecs(msecs);
}

bool IsPlayable(const TProbeResult &result)
{
    return result.Verdict == TProbeVerdict::Ok;
}

double DurationOf(const TProbeResult &result)
{
    if (result.Verdict == TProbeVerdict::Fail)
        return 0;
    return MSecToTime(result.DurationMSecs).value_or(0);
}

bool CheckMediaFile(IMediaProbe &probe, const QString &fileName)
{
    try {
        return IsPlayable(probe.Probe(fileName));
    } catch (...) {
        return false;
    }
}

double GetMediaDuration(IMediaProbe &probe, const QString &fileName)
{
    try {
        return DurationOf(probe.Probe(fileName));
    } catch (...) {
        return 0;
    }
}

bool CheckMediaFile(const QString &fileName)
{
    TFfmpegProbe probe;
    return CheckMediaFile(probe, fileName);
}

double GetMediaDuration(const QString &fileName)
{
    TFfmpegProbe probe;
    return GetMediaDuration(probe, fileName);
}
