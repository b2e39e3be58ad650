/*
 * Turns play records into CSV lines and back, and day-file names into dates and back, without
 * opening a file or keeping state between calls. Writing goes from Line through the text helpers
 * to CsvLine, which quotes the fields and ends the line. Reading goes the other way: ParseText
 * cuts a text into records, ParseLine takes one through SplitCsv and the helpers that read each
 * text, and one unreadable field drops the whole record. The writing and reading helpers mirror
 * each other, so a format has to change on both sides at once.
 */
#include "schedule/PlayLog.h"

#include <QTimeZone>

#include <array>

namespace PlayLog {

namespace {

// The order is the file format: Line lists its values in this order, and ParseLine reads them by
// index and rejects a record with another number of fields.
constexpr std::array<const char *, 13> Columns{"started_utc",
                                               "utc_offset",
                                               "kind",
                                               "planned",
                                               "late_ms",
                                               "first_frame_ms",
                                               "played_ms",
                                               "end",
                                               "caption",
                                               "file",
                                               "size",
                                               "mtime",
                                               "error"};

// Read in both directions, by EndText and EndOfText. The texts are stored in the logs, so a line
// written with a text that is no longer here fails to parse.
constexpr std::array<std::pair<TPlayEnd, const char *>, 8> Ends{{
        {TPlayEnd::Completed, "completed"},
        {TPlayEnd::Interrupted, "interrupted"},
        {TPlayEnd::Stopped, "stopped"},
        {TPlayEnd::Failed, "failed"},
        {TPlayEnd::Closed, "closed"},
        {TPlayEnd::Missed, "missed"},
        {TPlayEnd::Playing, "playing"},
        {TPlayEnd::Aborted, "aborted"},
}};

QString UtcText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
                          : QString();
}

QDateTime UtcOfText(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    // The text is read without a zone. setTimeZone keeps the clock digits and only says that they
    // are UTC; a conversion would shift them.
    if (time.isValid())
        time.setTimeZone(QTimeZone::utc());
    return time;
}

QString OffsetText(int secs)
{
    // The sign is written separately, so the division works on the absolute value: -12600 gives
    // 210 minutes and "-03:30". Seconds short of a whole minute are dropped.
    const int minutes = std::abs(secs) / 60;
    return QStringLiteral("%1%2:%3")
            .arg(secs < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> OffsetOfText(const QString &text)
{
    // Checking the length first makes the fixed positions below valid. "-03:30" then reads as 3
    // and 30, which is 12600 seconds, negated at the end.
    if (text.size() != 6 || (text[0] != u'+' && text[0] != u'-') || text[3] != u':')
        return std::nullopt;
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = text.mid(1, 2).toInt(&hoursOk);
    const int minutes = text.mid(4, 2).toInt(&minutesOk);
    if (!hoursOk || !minutesOk || minutes >= 60)
        return std::nullopt;
    const int secs = (hours * 60 + minutes) * 60;
    return text[0] == u'-' ? -secs : secs;
}

QString SecondText(int second)
{
    // Loop plays carry -1 and get an empty field. Otherwise 45296 becomes "12:34:56".
    if (second < 0)
        return {};
    return QStringLiteral("%1:%2:%3")
            .arg(second / 3600, 2, 10, QLatin1Char('0'))
            .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(second % 60, 2, 10, QLatin1Char('0'));
}

// Two different misses: an empty field is valid and gives -1 (no planned second), while text that
// is no time gives nullopt, which makes ParseLine reject the record.
std::optional<int> SecondOfText(const QString &text)
{
    if (text.isEmpty())
        return -1;
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return time.msecsSinceStartOfDay() / 1000;
}

QString NumberText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QString();
}

// Empty is no value; anything else must be a whole number.
bool NumberOfText(const QString &text, std::optional<qint64> &value)
{
    if (text.isEmpty()) {
        value.reset();
        return true;
    }
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok;
}

QByteArray Quoted(const QString &field)
{
    // The search runs on UTF-8 bytes, which is sound because the bytes of a multi-byte character
    // never equal an ASCII quote, comma or line end. A field holding a,"b" comes out as "a,""b""".
    QByteArray bytes = field.toUtf8();
    if (!bytes.contains('"') && !bytes.contains(',') && !bytes.contains('\n')
        && !bytes.contains('\r'))
        return bytes;
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

} // namespace

QByteArray CsvLine(const QStringList &fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += Quoted(fields[i]);
    }
    line += "\r\n";
    return line;
}

QByteArray Header()
{
    QStringList names;
    for (const char *name : Columns)
        names << QString::fromLatin1(name);
    return CsvLine(names);
}

QString EndText(TPlayEnd end)
{
    for (const auto &[value, text] : Ends) {
        if (value == end)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<TPlayEnd> EndOfText(QStringView text)
{
    for (const auto &[value, name] : Ends) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// The values must stay in the order of Columns. What is not known (no value, an invalid time, a
// negative size) becomes an empty field, which ParseLine turns back into the same absence.
QByteArray Line(const TPlayRecord &r)
{
    return CsvLine(
            {UtcText(r.StartedUtc),
             OffsetText(r.UtcOffsetSecs),
             r.Kind == TPlayKind::Scheduled ? QStringLiteral("scheduled") : QStringLiteral("loop"),
             SecondText(r.PlannedSecond),
             NumberText(r.LateMSecs),
             NumberText(r.FirstFrameMSecs),
             NumberText(r.PlayedMSecs),
             EndText(r.End),
             r.Caption,
             r.File,
             r.Size >= 0 ? QString::number(r.Size) : QString(),
             UtcText(r.MTimeUtc),
             r.Error});
}

// Walks the bytes with two flags: `quoted` while inside quotes, `wasQuoted` from a field's opening
// quote until the comma after it. So "a,""b""",c gives two fields, a,"b" and c. Decoding from
// UTF-8 waits until a field is complete, so no character is split.
std::optional<QStringList> SplitCsv(const QByteArray &line)
{
    QByteArray text = line;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    QStringList fields;
    QByteArray field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // A doubled quote stands for one; the index steps over the second so that it is
                // not taken for the closing quote.
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            // A quote opens a field only at its start.
            if (!field.isEmpty() || wasQuoted)
                return std::nullopt;
            quoted = wasQuoted = true;
        } else if (c == ',') {
            fields << QString::fromUtf8(field);
            field.clear();
            wasQuoted = false;
        } else {
            // After a closing quote only a comma or the end of the record may follow.
            if (wasQuoted)
                return std::nullopt;
            field += c;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last field has no comma after it and is added here; an empty text therefore yields one
    // empty field, not none.
    fields << QString::fromUtf8(field);
    return fields;
}

// The header has the right number of fields but is refused too, because its first field is not a
// time.
std::optional<TPlayRecord> ParseLine(const QByteArray &line)
{
    const std::optional<QStringList> fields = SplitCsv(line);
    if (!fields || fields->size() != qsizetype(Columns.size()))
        return std::nullopt;
    const QStringList &f = *fields;
    TPlayRecord r;
    r.StartedUtc = UtcOfText(f[0]);
    const std::optional<int> offset = OffsetOfText(f[1]);
    const std::optional<int> planned = SecondOfText(f[3]);
    const std::optional<TPlayEnd> end = EndOfText(f[7]);
    if (!r.StartedUtc.isValid() || !offset || !planned || !end)
        return std::nullopt;
    if (f[2] == u"scheduled")
        r.Kind = TPlayKind::Scheduled;
    else if (f[2] != u"loop")
        return std::nullopt;
    r.UtcOffsetSecs = *offset;
    r.PlannedSecond = *planned;
    if (!NumberOfText(f[4], r.LateMSecs) || !NumberOfText(f[5], r.FirstFrameMSecs)
        || !NumberOfText(f[6], r.PlayedMSecs))
        return std::nullopt;
    r.End = *end;
    r.Caption = f[8];
    r.File = f[9];
    std::optional<qint64> size;
    if (!NumberOfText(f[10], size))
        return std::nullopt;
    // The counterpart of Line, which leaves the field empty for a negative size.
    r.Size = size.value_or(-1);
    // An empty time means the file could not be seen and leaves MTimeUtc null; a time that is
    // present but unreadable rejects the record.
    if (!f[11].isEmpty()) {
        r.MTimeUtc = UtcOfText(f[11]);
        if (!r.MTimeUtc.isValid())
            return std::nullopt;
    }
    r.Error = f[12];
    return r;
}

// A line that is neither a record nor the header, nor empty.
static bool IsBroken(const QByteArray &line)
{
    // Trimming removes the line end, so the header is recognised with LF as well as CR LF, and a
    // bare line end counts as empty.
    const QByteArray text = line.trimmed();
    return !text.isEmpty() && text != Header().trimmed();
}

// Each whole line on its own: a broken quote must not take the lines after it along.
static void ParseLinesOneByOne(const QByteArray &text,
                               bool lastIsWhole,
                               std::vector<TPlayRecord> &records,
                               int &skipped)
{
    // A text ending in a line end leaves an empty last piece, which is not counted as broken. When
    // the last line is not whole, it is taken off first and at most counted, never parsed as a
    // record.
    QList<QByteArray> lines = text.split('\n');
    if (!lastIsWhole)
        skipped += IsBroken(lines.takeLast()) ? 1 : 0;
    for (const QByteArray &line : std::as_const(lines)) {
        if (std::optional<TPlayRecord> record = ParseLine(line))
            records.push_back(std::move(*record));
        else if (IsBroken(line))
            ++skipped;
    }
}

std::vector<TPlayRecord> ParseText(const QByteArray &text, int *skipped)
{
    std::vector<TPlayRecord> records;
    int broken = 0;
    // A field may hold a line break inside its quotes: records end at a line break outside them.
    QByteArray record;
    // Flipping on each quote is enough: a doubled quote flips twice and leaves the state as it
    // was.
    bool quoted = false;
    for (const char c : text) {
        record += c;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\n' && !quoted) {
            // A failure here is either the header, which is not counted, or a record that a stray
            // quote has stretched over several lines, whose good lines are then saved one by one.
            if (std::optional<TPlayRecord> r = ParseLine(record))
                records.push_back(std::move(*r));
            else
                ParseLinesOneByOne(record, true, records, broken);
            record.clear();
        }
    }
    // A last line without its end was cut off by a write that never finished. Within an open
    // quote, the whole lines before it still count.
    if (quoted)
        ParseLinesOneByOne(record, false, records, broken);
    else if (IsBroken(record))
        ++broken;
    if (skipped)
        *skipped = broken;
    return records;
}

QDate LocalDay(const TPlayRecord &record)
{
    // Uses the offset stored in the record, not the zone of the machine that reads it. A start at
    // 22:30 UTC with an offset of 10800 is 01:30 on the next day.
    return record.StartedUtc.toUTC().addSecs(record.UtcOffsetSecs).date();
}

bool SamePlay(const TPlayRecord &a, const TPlayRecord &b)
{
    return a.StartedUtc == b.StartedUtc && a.File == b.File;
}

QString FileName(const QDate &day)
{
    return QStringLiteral("plays-%1.csv").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QDate DayOfFileName(const QString &fileName)
{
    // The length is 6 for "plays-", 10 for the date and 4 for ".csv". The date is then cut from
    // position 6, and one that does not exist, such as month 13, gives an invalid QDate.
    if (!fileName.startsWith(u"plays-") || !fileName.endsWith(u".csv") || fileName.size() != 20)
        return {};
    return QDate::fromString(fileName.mid(6, 10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace PlayLog
