#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The play log: one CSV line per play that started, in a file per local day, so that what was
// shown is tied to the content (its file, size and time) and to the second it was planned for,
// not to a row number. UTF-8, a header line, RFC 4180 quoting, CR LF line ends.

enum class TPlayKind { Loop, Scheduled };

enum class TPlayEnd {
    Completed,   // played to its end
    Interrupted, // cut by a scheduled clip or another list
    Stopped,     // the operator stopped the show
    Failed,      // it did not start, or broke off at its start
    Closed,      // the program ended while it played
    Missed,      // a scheduled run that did not play at all
    Playing,     // still on screen (only what a reader shows, never written as an end)
    Aborted,     // the program ended without recording the end (killed, a power cut)
};

struct TPlayRecord
{
    // When PlayFile was called; UTC with milliseconds. For a missed run, its planned moment.
    QDateTime StartedUtc;
    // The local time's offset from UTC then, in seconds (+03:00 is 10800).
    int UtcOffsetSecs = 0;
    TPlayKind Kind = TPlayKind::Loop;
    // The second of the local day the run was planned for; -1 for loop plays.
    int PlannedSecond = -1;
    // The first frame drawn after the planned second (negative when early); scheduled only.
    std::optional<qint64> LateMSecs;
    // From PlayFile to the first frame drawn.
    std::optional<qint64> FirstFrameMSecs;
    // From the first frame to the end.
    std::optional<qint64> PlayedMSecs;
    TPlayEnd End = TPlayEnd::Completed;
    QString Caption;
    QString File;
    // The file as it was when the play started; -1 and null when it could not be seen.
    qint64 Size = -1;
    QDateTime MTimeUtc;
    // Why it failed or was missed.
    QString Error;

    bool operator==(const TPlayRecord &) const = default;
};

namespace PlayLog {

QByteArray Header();
// One line, CR LF included.
QByteArray Line(const TPlayRecord &record);
// The record of a line (without or with its line end); nothing for the header or a line that
// is not one of ours.
std::optional<TPlayRecord> ParseLine(const QByteArray &line);
// The records of a whole file's text, in file order; broken lines are skipped, and counted in
// `skipped` when given (the header and empty lines are not broken).
std::vector<TPlayRecord> ParseText(const QByteArray &text, int *skipped = nullptr);
// The local day a record's play started on, whose file holds it.
QDate LocalDay(const TPlayRecord &record);
// Whether two records are of the same play (a play on screen and its line, say): it started at
// the same moment with the same file.
bool SamePlay(const TPlayRecord &a, const TPlayRecord &b);
// A day's file is a few hundred bytes a play; a file larger than this is no log of ours and is
// not read.
inline constexpr qint64 MaxFileBytes = qint64(256) << 20;
// "plays-YYYY-MM-DD.csv" for a local day.
QString FileName(const QDate &day);
// The local day a file name stands for; invalid for another name.
QDate DayOfFileName(const QString &fileName);

QString EndText(TPlayEnd end);
std::optional<TPlayEnd> EndOfText(QStringView text);

// One CSV record of these fields (RFC 4180, quoted where needed), CR LF included.
QByteArray CsvLine(const QStringList &fields);
// The fields of one CSV record (RFC 4180); nothing when its quotes are broken.
std::optional<QStringList> SplitCsv(const QByteArray &line);

} // namespace PlayLog
