/*
 * Reads the play log back for a span of days and sums it up per clip. ReadPlayLog gathers the day
 * files in order of day, then adds the play on screen unless its day has it already, and collects
 * unreadable files as messages instead of stopping. PlayStatsOf takes such records, groups them by
 * file and kind, counts how they ended and works out the lateness through NearestRank, for each
 * clip and for the total.
 */
#include "schedule/PlayStats.h"

#include "base/RegularFile.h"
#include "schedule/ReportWriter.h"

#include <QDir>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Kinds of error with a fixed wording get it here; the others fall through to the reason the
// reader gave.
QString ReadErrorText(const TFileReadResult &file)
{
    switch (file.Error) {
    case TFileReadError::Folder:
        return QStringLiteral("это папка");
    case TFileReadError::NotRegular:
        return QStringLiteral("это не обычный файл");
    case TFileReadError::TooLarge:
        return QStringLiteral("файл слишком велик");
    case TFileReadError::None:
    case TFileReadError::Missing:
    case TFileReadError::Failed:
        break;
    }
    return file.Reason;
}

// The records of one file; none, and a message when it is there but cannot be read.
std::vector<TPlayRecord> ReadLogFile(const QString &path, TPlayLogRead &read)
{
    const TFileReadResult file = ReadRegularFile(path, PlayLog::MaxFileBytes);
    // A missing file is no problem to report: it may go between the listing and the reading, and
    // "playing.csv" is there only while a play is on or after a kill.
    if (file.Error == TFileReadError::Missing)
        return {};
    if (!file.Ok()) {
        read.Problems << QStringLiteral("Файл журнала показов \"%1\" не читается: %2!")
                                 .arg(path, ReadErrorText(file));
        return {};
    }
    int broken = 0;
    std::vector<TPlayRecord> records = PlayLog::ParseText(file.Bytes, &broken);
    read.BrokenLines += broken;
    return records;
}

} // namespace

TPlayLogRead ReadPlayLog(const QString &folder, const TDayRange &days)
{
    TPlayLogRead read;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("plays-*.csv")}, QDir::Files);
    for (const QString &name : names) {
        const QDate day = PlayLog::DayOfFileName(name);
        // A name that fits the pattern but holds no valid day is dropped here, since Contains
        // refuses an invalid day even when both ends are open.
        if (days.Contains(day))
            read.Days.push_back(day);
    }
    // The records follow the order of this list, so it is sorted before the files are read.
    std::sort(read.Days.begin(), read.Days.end());
    for (const QDate &day : read.Days) {
        std::vector<TPlayRecord> records = ReadLogFile(dir.filePath(PlayLog::FileName(day)), read);
        std::move(records.begin(), records.end(), std::back_inserter(read.Records));
    }

    // Only the day files' records are searched for duplicates, not those the loop below adds. It
    // is a count and not an iterator, as push_back may move the vector's storage.
    const qsizetype fromDays = qsizetype(read.Records.size());
    for (TPlayRecord &record : ReadLogFile(dir.filePath(TReportWriter::PlayingFileName()), read)) {
        if (!days.Contains(PlayLog::LocalDay(record)))
            continue;
        // Its line went to its day just before a kill, which left the file behind.
        const auto recorded = std::any_of(read.Records.begin(),
                                          read.Records.begin() + fromDays,
                                          [&](const TPlayRecord &done) {
                                              return PlayLog::SamePlay(done, record);
                                          });
        if (recorded)
            continue;
        record.End = TPlayEnd::Playing;
        read.Records.push_back(std::move(record));
    }
    return read;
}

// Takes a copy because nth_element reorders the values. For 7 values the median has rank (350 +
// 99) / 100 = 4, the 95th percentile (665 + 99) / 100 = 7, the largest.
std::optional<qint64> NearestRank(std::vector<qint64> values, int percent)
{
    if (values.empty())
        return std::nullopt;
    const qint64 count = qint64(values.size());
    // ceil(percent / 100 * count), in whole numbers; at least the first.
    const qint64 rank = std::max<qint64>(1, (qint64(percent) * count + 99) / 100);
    // Ranks count from 1, positions from 0; the min keeps a percent over 100 within the values.
    const auto nth = values.begin() + std::min(rank, count) - 1;
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}

namespace {

TLateness LatenessOf(const std::vector<qint64> &values)
{
    TLateness late;
    late.Median = NearestRank(values, 50);
    late.P95 = NearestRank(values, 95);
    // The largest with its sign: of -200 and -50, both early, it is -50. Without values all three
    // stay unset.
    if (!values.empty())
        late.Worst = *std::max_element(values.begin(), values.end());
    return late;
}

void Count(TClipStats &stats, const TPlayRecord &record)
{
    if (record.Kind == TPlayKind::Scheduled)
        ++stats.Planned;
    // Each record adds to exactly one of these counters, whatever Planned got, so a missed run
    // counts both as planned and as missed.
    switch (record.End) {
    case TPlayEnd::Completed:
        ++stats.Completed;
        break;
    case TPlayEnd::Interrupted:
    case TPlayEnd::Stopped:
    case TPlayEnd::Closed:
    case TPlayEnd::Aborted:
        ++stats.Interrupted;
        break;
    case TPlayEnd::Failed:
        ++stats.Failed;
        break;
    case TPlayEnd::Missed:
        ++stats.Missed;
        break;
    case TPlayEnd::Playing:
        ++stats.Playing;
        break;
    }
}

} // namespace

TPlayStats PlayStatsOf(const std::vector<TPlayRecord> &records)
{
    struct TGathered
    {
        TClipStats Stats;
        QDateTime Latest;
        std::vector<qint64> Late;
    };
    std::map<std::pair<QString, TPlayKind>, TGathered> clips;
    TPlayStats result;
    std::vector<qint64> allLate;
    for (const TPlayRecord &record : records) {
        // The kind is part of the key: a file played both in the loop and on schedule gives two
        // entries.
        TGathered &clip = clips[{record.File, record.Kind}];
        clip.Stats.File = record.File;
        clip.Stats.Kind = record.Kind;
        // Of records that started at the same moment, the later in the log.
        if (!clip.Latest.isValid() || record.StartedUtc >= clip.Latest) {
            clip.Latest = record.StartedUtc;
            clip.Stats.Caption = record.Caption;
        }
        Count(clip.Stats, record);
        Count(result.Total, record);
        // Loop plays have no planned second, and a run without a first frame has no lateness;
        // neither may enter the percentiles as a zero.
        if (record.Kind == TPlayKind::Scheduled && record.LateMSecs) {
            clip.Late.push_back(*record.LateMSecs);
            allLate.push_back(*record.LateMSecs);
        }
    }
    for (auto &[key, clip] : clips) {
        clip.Stats.Late = LatenessOf(clip.Late);
        result.Clips.push_back(std::move(clip.Stats));
    }
    // The map is ordered by file and kind, so the order by caption has to be made here.
    std::sort(
            result.Clips.begin(), result.Clips.end(), [](const TClipStats &a, const TClipStats &b) {
                return std::tie(a.Caption, a.File, a.Kind) < std::tie(b.Caption, b.File, b.Kind);
            });
    // Percentiles cannot be merged from those of the clips, hence the separate list. With 1, 2, 3
    // for one clip and 100 for another the medians are 2 and 100, while that of all four is 2.
    result.Total.Late = LatenessOf(allLate);
    return result;
}
