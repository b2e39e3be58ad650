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

bool IsPlayable(const TProbeResult &result)
{
    return result.Verdict == TProbeVerdict::Ok;
}

double DurationOf(const TProbeResult &result)
{
    if (result.Verdict == TProbeVerdict::Fail || result.Verdict == TProbeVerdict::NoAnswer)
        return 0;
    return MSecToTime(result.DurationMSecs).value_or(0);
}

TPlayability PlayabilityOf(const TProbeResult &result)
{
    switch (result.Verdict) {
    case TProbeVerdict::Ok:
        return TPlayability::Playable;
    case TProbeVerdict::NoAnswer:
        return TPlayability::NoAnswer;
    case TProbeVerdict::Partial:
    case TProbeVerdict::Fail:
        break;
    }
    return TPlayability::Unplayable;
}

bool CheckMediaFile(IMediaProbe &probe, const QString &fileName)
{
    try {
        return IsPlayable(probe.Probe(fileName));
    } catch (...) {
        return false;
    }
}

TPlayability CheckPlayability(IMediaProbe &probe, const QString &fileName)
{
    try {
        return PlayabilityOf(probe.Probe(fileName));
    } catch (...) {
        return TPlayability::Unplayable;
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
