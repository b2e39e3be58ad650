#pragma once

#include "schedule/PlayLog.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the play log says of a span of days: the records of the day files in the report folder,
// and per clip how many runs were planned, how they ended and how late the scheduled ones
// started.
//
// Percentiles are nearest-rank: the p-th percentile of N values (N >= 1) is the
// ceil(p/100 * N)-th smallest of them, always one of the values; the median is the 50th. Of
// 1..20 the median is 10 and the 95th percentile 19; of one value, both are that value.

// Local days from From to Until, both included; an invalid end is open.
struct TDayRange
{
    QDate From;
    QDate Until;

    bool Contains(const QDate &day) const
    {
        return day.isValid() && (!From.isValid() || day >= From)
               && (!Until.isValid() || day <= Until);
    }
};

struct TPlayLogRead
{
    // The day files' records in the order of the days and of each file, then the play on
    // screen (its end Playing) when it started within the range and is not in its day's file.
    std::vector<TPlayRecord> Records;
    // The days whose file is in the folder, in order; a day without a file has no records.
    std::vector<QDate> Days;
    // Lines that are no record of the log, in all the files read.
    int BrokenLines = 0;
    // Files that are there but could not be read, one message each.
    QStringList Problems;
};

// The day files of `folder` ("plays-YYYY-MM-DD.csv") whose day is in `days`, and
// "playing.csv". A folder that is missing reads as one without files.
TPlayLogRead ReadPlayLog(const QString &folder, const TDayRange &days);

// The nearest-rank `percent`-th percentile (1..100) of `values`; nothing when there is none.
std::optional<qint64> NearestRank(std::vector<qint64> values, int percent);

// How late the scheduled starts were (first frame against the planned second, in ms; negative
// when early), over the records that have a lateness.
struct TLateness
{
    std::optional<qint64> Median;
    std::optional<qint64> P95;
    std::optional<qint64> Worst; // the largest

    bool operator==(const TLateness &) const = default;
};

// One clip: its file played as a loop play or as a scheduled run.
struct TClipStats
{
    QString File;
    TPlayKind Kind = TPlayKind::Loop;
    // Of its latest record.
    QString Caption;
    // Scheduled runs whatever their end, the one on screen included; 0 for loop plays.
    int Planned = 0;
    int Completed = 0;
    // Cut before their end: interrupted, stopped, closed, or aborted by a kill.
    int Interrupted = 0;
    int Failed = 0;
    int Missed = 0;
    int Playing = 0;
    TLateness Late;
};

struct TPlayStats
{
    // Ordered by caption, then file, then kind (loop first).
    std::vector<TClipStats> Clips;
    // Every clip's counts added up, and the lateness of every scheduled start; no file or
    // caption.
    TClipStats Total;
};

TPlayStats PlayStatsOf(const std::vector<TPlayRecord> &records);
