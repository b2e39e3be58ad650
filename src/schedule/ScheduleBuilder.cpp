#include "schedule/ScheduleBuilder.h"

#include "base/DayTime.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// A schedule row while the day is worked out: small and plain, so that sorting tens of
// thousands of them is quick. Rows are numbered in the order the day's schedule takes them
// (scheduled rows in file and repetition order, then the gaps between them, the leading gap,
// the trailing gap) and stored sorted by start, with those numbers.
struct TRow
{
    double From = 0;
    double Length = 0;
    bool HasLength = true; // the trailing gap has no end
    int FileRow = -1;      // row of the file list; -1 for a gap
    int Second = -1;       // start as whole seconds of the day; scheduled rows only
    qint32 ScheduleID = 0;
};

// "HH:MM:SS" of a time of day in whole seconds, built by hand: it is made for every repetition.
QString SecondsText(int seconds)
{
    const int h = seconds / 3600;
    const int m = seconds / 60 % 60;
    const int s = seconds % 60;
    const QChar text[8] = {QChar(u'0' + h / 10),
                           QChar(u'0' + h % 10),
                           QChar(u':'),
                           QChar(u'0' + m / 10),
                           QChar(u'0' + m % 10),
                           QChar(u':'),
                           QChar(u'0' + s / 10),
                           QChar(u'0' + s % 10)};
    return QString(text, 8);
}

// The starts of one file's repetitions: the first run, then every Interval minutes.
struct TRepetitions
{
    static constexpr qint64 Period = 1440; // repetitions: as many as a day has minutes

    double FirstRun = 0;
    qint32 Interval = 0;

    double Start(qint64 k) const
    {
        // The product is a 32-bit count of minutes and wraps as one.
        const qint32 minutes = qint32(quint32(k) * quint32(Interval));
        return FirstRun + double(minutes) * DayTime::OneMinute;
    }

    // The first of `count` repetitions whose start lies on the other side of zero from the
    // first run's, found before the minute count wraps; -1 when there is none.
    qint64 FirstPastZero(qint32 count) const
    {
        const qint64 first = DayTime::ToMSecs(FirstRun);
        if (Interval == 0 || first == 0 || (first > 0) == (Interval > 0))
            return -1;
        const qint64 unwrapped = (Interval > 0 ? qint64(std::numeric_limits<qint32>::max())
                                               : -qint64(std::numeric_limits<qint32>::min()))
                                 / std::abs(qint64(Interval));
        const auto past = [&](qint64 k) {
            const qint64 start = DayTime::ToMSecs(Start(k));
            return first > 0 ? start < 0 : start > 0;
        };
        // Unwrapped, the starts are monotonic: a binary search finds the crossing.
        qint64 low = 0;
        qint64 high = std::min<qint64>(count - 1, unwrapped);
        if (!past(high))
            return -1;
        while (high - low > 1) {
            const qint64 middle = low + (high - low) / 2;
            (past(middle) ? high : low) = middle;
        }
        return high;
    }
};

class TDayBuilder
{
public:
    std::vector<TRow> Rows;

    void AppendGap(qint64 fromMSecs, double length, bool hasLength = true)
    {
        Rows.push_back({DayTime::FromMSecs(fromMSecs), length, hasLength, -1, -1, ++FLastID});
    }

    // Repetitions of every active scheduled file. Two starts in the same second give one row,
    // the first in file and repetition order; starts that pass midnight and land before the
    // file's first run of the day are dropped.
    void AppendRepetitions(const TClipList &clips)
    {
        std::vector<bool> taken(DayTime::MSecsPerDay / 1000, false);
        for (int row = 0; row < clips.Count(); ++row) {
            const TClip &clip = clips.At(row);
            if (!clip.Active || !clip.Schedule)
                continue;
            const qint32 repCount = clip.RepCount;
            if (repCount <= 0)
                continue;
            const TRepetitions repetitions{clip.FirstRun, clip.Interval};
            const int firstSecond = DayTime::TimeOfDaySeconds(repetitions.FirstRun);
            const double length = clip.Duration;
            const auto walk = [&](qint64 from, qint64 to) {
                for (qint64 k = from; k < std::min<qint64>(to, repCount); ++k) {
                    const double start = repetitions.Start(k);
                    const int second = DayTime::TimeOfDaySeconds(start);
                    if (taken[size_t(second)] || second < firstSecond)
                        continue;
                    taken[size_t(second)] = true;
                    Rows.push_back({start, length, true, row, second, ++FLastID});
                }
            };
            // Repetition k + 1440 starts Interval whole days after repetition k, so at the same
            // time of day: it meets the second that k took or found taken, or falls before the
            // first run as k did, and adds nothing. Two things break the pairing: starts on
            // either side of zero (a negative start's time of day is its absolute value's) and
            // the 32-bit minute count wrapping between them. Until the count wraps the starts
            // move one way and pass zero at most once, so the first 1,440 repetitions and the
            // 1,440 from the first one past zero give every row the full count would. Beyond
            // those, repetitions whose count has wrapped (past 2^31 minutes, 4,000 years on:
            // only a hand-edited RepCount gets there) are left out with any row only they would
            // give; walking them all takes seconds a file.
            walk(0, TRepetitions::Period);
            if (const qint64 pastZero = repetitions.FirstPastZero(repCount); pastZero > 0)
                walk(std::max<qint64>(pastZero, TRepetitions::Period),
                     pastZero + TRepetitions::Period);
        }
    }

    void SortByStart()
    {
        std::stable_sort(Rows.begin(), Rows.end(), [](const TRow &a, const TRow &b) {
            return a.From < b.From;
        });
    }

    // Ends and starts are compared in whole milliseconds: rows meant to meet exactly may differ
    // in the last bits of a double, and must not get a gap of about -1 ms between them.
    void AppendGaps()
    {
        const size_t n = Rows.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            const qint64 end = DayTime::ToMSecs(Rows[i].From + Rows[i].Length);
            const qint64 next = DayTime::ToMSecs(Rows[i + 1].From);
            if (end < next)
                AppendGap(end + 1, DayTime::FromMSecs(next - end - 1));
        }
    }

    void AppendLeadingGap()
    {
        if (Rows.empty())
            return;
        const bool atMidnight = std::any_of(Rows.begin(), Rows.end(), [](const TRow &r) {
            return DayTime::ToMSecs(r.From) == 0;
        });
        if (!atMidnight)
            AppendGap(0, Rows.front().From);
    }

    // Only a last row that lies within the first day, lasts, and ends before midnight is
    // followed by a trailing gap; it has no end of its own.
    void AppendTrailingGap()
    {
        if (Rows.empty())
            return;
        const TRow &last = Rows.back();
        const double end = last.From + last.Length;
        if (DayTime::TimeOfDayMSecs(end) > DayTime::ToMSecs(last.From))
            AppendGap(DayTime::ToMSecs(end) + 1, 0, false);
    }

private:
    qint32 FLastID = 0;
};

} // namespace

std::vector<TScheduleRow> BuildSchedule(const TClipList &clips)
{
    TDayBuilder day;
    day.AppendRepetitions(clips);
    day.SortByStart();
    day.AppendGaps();
    day.AppendLeadingGap();
    day.SortByStart();
    day.AppendTrailingGap();

    const QString constantList = ConstantListText();
    std::vector<TScheduleRow> rows;
    rows.reserve(day.Rows.size());
    for (const TRow &row : day.Rows) {
        TScheduleRow &out = rows.emplace_back();
        out.FromTime = row.From;
        if (row.HasLength)
            out.Duration = row.Length;
        out.ScheduleID = row.ScheduleID;
        if (row.FileRow < 0) {
            out.Caption = constantList;
            out.FileName = constantList;
        } else {
            const TClip &clip = clips.At(row.FileRow);
            out.Caption = clip.Caption;
            out.FileName = clip.FileName;
            out.FileID = clips.IdAt(row.FileRow);
            out.FromTimeText = SecondsText(row.Second);
        }
    }
    return rows;
}
