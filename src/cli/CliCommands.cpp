/*
 * Runs one seansor-cli command over the playlist, probe and play log code, putting its answer on
 * `out`, messages about failures on `err`, and returning the exit code. `format`, `schedule` and
 * `check` start from Load, which reports its own failure, so on null they just return. From there
 * the playlist is turned into a TClipList, from which schedules are built; `check` builds two, one
 * over all items and one over those kept. `plays` has its own option parser and goes from a folder
 * and a day range to records, then to figures per clip, then to a table or CSV. Captions and paths
 * pass through OneLine before they enter a row of columns, while CSV fields go to the CSV writer
 * as they are.
 */
#include "cli/CliCommands.h"

#include "Version.h"
#include "base/DayTime.h"
#include "base/RegularFile.h"
#include "engine/DeadlineProbe.h"
#include "playlist/ClipList.h"
#include "playlist/FileCheck.h"
#include "playlist/PlayListFormat.h"
#include "playlist/PlayListLoad.h"
#include "playlist/Settings.h"
#include "schedule/PlayStats.h"
#include "schedule/ScheduleBuilder.h"
#include "schedule/Scheduler.h"
#include "schedule/Sequencer.h"

#include <QDir>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <map>

namespace Cli {

namespace {

// Written by UsageError and by `--help` byte for byte, without passing through QString, so the
// literal itself has to be UTF-8. The options and exit codes described here are handled in Run and
// Plays and have to be changed together with them.
const char *const UsageText
        = "Использование:\n"
          "  seansor-cli format ФАЙЛ.apl\n"
          "      вывести список так, как его записало бы сохранение\n"
          "  seansor-cli schedule ФАЙЛ.apl [--now ЧЧ:ММ:СС[.ззз]]\n"
          "      вывести расписание дня: ScheduleID, начало, длительность, FileID, название;\n"
          "      с --now последней строкой указать строку, на которую встанет будильник\n"
          "  seansor-cli probe ФАЙЛ...\n"
          "      проверить видеофайлы, по строке на файл: ok, partial (часть звука или\n"
          "      изображения не воспроизводится) или fail, длительность ЧЧ:ММ:СС.ззз, путь\n"
          "  seansor-cli check ФАЙЛ.apl\n"
          "      проверить список так, как его загрузил бы проигрыватель: по строке на элемент\n"
          "      (ok, partial, fail, missing, not-regular или no-answer, длительность\n"
          "      ЧЧ:ММ:СС.ззз, название, файл), затем каждую проблему и итог\n"
          "  seansor-cli plays [ПАПКА] [--day ДЕНЬ | --since ДЕНЬ --until ДЕНЬ] [--csv]\n"
          "      сводка журнала показов из ПАПКИ (по умолчанию $XDG_STATE_HOME/seansor или\n"
          "      ~/.local/state/seansor) за сегодня, за день --day или за дни от --since до\n"
          "      --until включительно; ДЕНЬ — ГГГГ-ММ-ДД; без --since или --until — с первого\n"
          "      или по последний день журнала. По строке на ролик (файл, показанный в цикле\n"
          "      или по расписанию): название, вид, сеансов по плану, показов целиком,\n"
          "      прервано (в том числе остановлено, закрыто с программой, оборвано), сбоев,\n"
          "      пропущено, идет сейчас, опоздание первого кадра сеансов по расписанию в мс:\n"
          "      медиана, 95-й процентиль (оба по ближайшему рангу: ceil(p/100·N)-е из N\n"
          "      значений по возрастанию) и худшее, путь к файлу; затем строка «Итого».\n"
          "      С --csv — CSV (RFC 4180) с заголовком, по записи на ролик, без итога\n"
          "  seansor-cli --help | --version\n"
          "Коды выхода: 0 — успех (для check: воспроизводится всё); 1 — список не читается,\n"
          "check нашел проблемы, или для plays нет папки или журнала за эти дни; 2 — ошибка\n"
          "в командной строке.\n";

// One call makes one write to the device. Probe relies on that to hand over a whole line at a
// time.
void Write(QIODevice &device, const QString &text)
{
    device.write(text.toUtf8());
}

// Returns the exit code as well as writing the message, so a caller can end with `return
// UsageError(...)`. The full usage text follows the one-line problem.
int UsageError(QIODevice &err, const QString &problem)
{
    Write(err, QStringLiteral("seansor-cli: ") + problem + QLatin1Char('\n'));
    err.write(UsageText);
    return Usage;
}

// The playlist as loading would see it, without checking that its files exist or play.
std::unique_ptr<TPlayList> Load(const QString &fileName, QIODevice &err)
{
    // Null means the failure has already been told on `err`, so callers return Unreadable without
    // adding a message. On success ownership of the playlist passes to the caller.
    TPlayListLoadResult loaded = LoadPlayListFile(fileName);
    if (loaded.Ok())
        return std::move(loaded.PlayList);
    Write(err, PlayListLoadText::LoadError(fileName, loaded) + QLatin1Char('\n'));
    return nullptr;
}

// One line per row: tabs and line breaks inside a caption would break the columns.
QString OneLine(QString text)
{
    // Works on its own copy, and swaps character for character, so the length stays the same: "A",
    // tab, "B" becomes "A B". Codes below 32 include tab (9), line feed (10) and carriage return
    // (13).
    for (QChar &c : text) {
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    }
    return text;
}

int Format(const QString &fileName, QIODevice &out, QIODevice &err)
{
    const std::unique_ptr<TPlayList> loaded = Load(fileName, err);
    if (!loaded)
        return Unreadable;
    // Through the file list, as a save does, so the output is what saving would write.
    TClipList fileList;
    FillFileList(*loaded, fileList);
    TPlayList saved;
    FillPlayList(fileList, saved);
    // A failure of the output rather than of the list, but it ends with the same exit code 1. The
    // message on `err` is what tells the two apart.
    if (!WritePlayListText(saved, out)) {
        Write(err, QStringLiteral("seansor-cli: не удалось вывести список\n"));
        return Unreadable;
    }
    return Success;
}

// `nowMSecs` is a time of day in milliseconds, or negative when no `--now` was given. Midnight is
// 0 and is a real time, hence the test for `>= 0` further down.
int Schedule(const QString &fileName, int nowMSecs, QIODevice &out, QIODevice &err)
{
    const std::unique_ptr<TPlayList> loaded = Load(fileName, err);
    if (!loaded)
        return Unreadable;
    TClipList fileList;
    FillFileList(*loaded, fileList);
    const std::vector<TScheduleRow> schedule = BuildSchedule(fileList);

    QString text;
    for (const TScheduleRow &row : schedule) {
        text += QString::number(row.ScheduleID);
        text += QLatin1Char('\t');
        text += DayTime::FormatLength(row.FromTime);
        text += QLatin1Char('\t');
        // A row without a duration keeps its column, only empty: both tabs are still written, so
        // FileID stays the fourth field.
        if (row.Duration)
            text += DayTime::FormatLength(*row.Duration);
        text += QLatin1Char('\t');
        text += QString::number(row.FileID);
        text += QLatin1Char('\t');
        text += OneLine(row.Caption);
        text += QLatin1Char('\n');
    }
    if (nowMSecs >= 0) {
        // The search returns an index into `schedule`, negative when no row would be armed. The
        // sign has to be tested before the cast to size_t below, which would turn -1 into a huge
        // index.
        const int row = FindAlarmRow(schedule, nowMSecs);
        if (row < 0) {
            text += QStringLiteral("armed\tnone\n");
        } else {
            text += QStringLiteral("armed\t%1\t%2\n")
                            .arg(schedule[size_t(row)].ScheduleID)
                            .arg(DayTime::FormatTimeOfDay(schedule[size_t(row)].FromTime));
        }
    }
    Write(out, text);
    return Success;
}

// The word for `probe` output, which has three of them: a probe that gave no answer shares "fail"
// with a file that does not play. `check` uses CheckWord, which keeps them apart.
const char *VerdictText(TProbeVerdict verdict)
{
    switch (verdict) {
    case TProbeVerdict::Ok:
        return "ok";
    case TProbeVerdict::Partial:
        return "partial";
    case TProbeVerdict::Fail:
    case TProbeVerdict::NoAnswer:
        break;
    }
    // Reached by the two verdicts that break out of the switch, and by a value outside the
    // enumeration. With no `default`, compilers that warn about unhandled enumerators can point
    // here when a verdict is added.
    return "fail";
}

// A file that cannot be probed is an answer, not an error: the exit code stays 0. Each line is
// written as soon as its file is probed, so a run cut short keeps the answers it gave.
int Probe(const QStringList &files, QIODevice &out, QIODevice &err)
{
    const std::unique_ptr<IMediaProbe> probe = MakeGuardedProbe();
    for (const QString &file : files) {
        const TProbeResult result = probe->Probe(file);
        // The line on `out` will say just "fail", so the reason goes to `err` first. Such a file
        // therefore yields two lines, one on each device.
        if (result.Verdict == TProbeVerdict::NoAnswer)
            Write(err, FileCheckText(file, TFileVerdict::NoAnswer) + QLatin1Char('\n'));
        // The three texts go into a single `arg` call, which fills all the places in one pass.
        // With chained calls a file named "a%2.avi" could have its own "%2" taken for a place to
        // fill.
        Write(out,
              QStringLiteral("%1\t%2\t%3\n")
                      .arg(QLatin1String(VerdictText(result.Verdict)),
                           DayTime::FormatLength(FileCheckOf(result).Duration),
                           OneLine(file)));
    }
    return Success;
}

// The guarded probe, noting each file's own verdict: the file check counts a file with a
// stream that cannot be decoded as one that does not play, and the line tells the two apart.
class TNotingProbe final : public IMediaProbe
{
public:
    explicit TNotingProbe(std::unique_ptr<IMediaProbe> inner)
        : FInner(std::move(inner))
    {}

    // On the file check's workers, several at once.
    TProbeResult Probe(const QString &fileName) override
    {
        // The inner probe runs before the lock is taken. Holding the mutex across it would make
        // the workers probe one file at a time, since a probe may last until its deadline.
        const TProbeResult result = FInner->Probe(fileName);
        const QMutexLocker lock(&FMutex);
        // Keyed by the name as given. A file that is in the list twice has one entry, and the
        // later answer replaces the earlier.
        FVerdicts.insert(fileName, result.Verdict);
        return result;
    }

    // True only for a name that was probed and came out partial. A name that was never probed
    // falls back to Fail and gives false, so it is fine to ask about a missing file too.
    bool Partial(const QString &fileName) const
    {
        const QMutexLocker lock(&FMutex);
        return FVerdicts.value(fileName, TProbeVerdict::Fail) == TProbeVerdict::Partial;
    }

private:
    const std::unique_ptr<IMediaProbe> FInner;
    // Guards FVerdicts alone. It is mutable so that the const lookup can lock it.
    mutable QMutex FMutex;
    QHash<QString, TProbeVerdict> FVerdicts;
};

// `partial` matters for an Unplayable file and is ignored for the other verdicts. The file check
// has no verdict of its own for a partly decodable file, so the caller brings that from
// TNotingProbe.
QString CheckWord(const TFileCheck &check, bool partial)
{
    switch (check.Verdict) {
    case TFileVerdict::Playable:
        return QStringLiteral("ok");
    case TFileVerdict::Missing:
        return QStringLiteral("missing");
    case TFileVerdict::NotRegular:
        return QStringLiteral("not-regular");
    case TFileVerdict::Unplayable:
        return partial ? QStringLiteral("partial") : QStringLiteral("fail");
    case TFileVerdict::NoAnswer:
        return QStringLiteral("no-answer");
    }
    return QStringLiteral("fail");
}

// The scheduled runs the day would have if every item played, lost with the items left out:
// one message per item, its runs in the order of the day.
QStringList LeftOutRuns(const TClipList &items, const std::vector<TFileCheck> &checks)
{
    // Keyed by the item's row, so the messages come out in the order of the list, whatever the
    // order of the runs in the day. Rows arrive in schedule order, which keeps each item's times
    // in that order.
    std::map<int, QStringList> times;
    for (const TScheduleRow &row : BuildSchedule(items)) {
        // Gaps have to be skipped before the lookup: the row found from FileID is used at once as
        // an index into `checks`.
        if (row.IsGap())
            continue;
        const int item = items.RowOfId(row.FileID);
        // `checks` must hold one entry per row of `items`, in the same order. That is why the full
        // list is passed in and not the list of items kept.
        if (checks[size_t(item)].Verdict != TFileVerdict::Playable)
            times[item].append(row.FromTimeText);
    }
    QStringList messages;
    for (const auto &[item, runs] : times) {
        const TClip &clip = items.At(item);
        const QString name = clip.Caption.isEmpty() ? clip.FileName : clip.Caption;
        // One run picks the singular wording, several the plural with the times joined: runs at
        // two times give one message naming both, separated by a comma. An item gets into the map
        // with its first run, so `runs` is not empty here.
        const QString text = runs.size() == 1
                                     ? QStringLiteral("Сеанс «%1» в %2 не состоится: файл "
                                                      "исключен из списка!")
                                     : QStringLiteral("Сеансы «%1» в %2 не состоятся: файл "
                                                      "исключен из списка!");
        // Both texts are put in by one call, so a "%2" inside a caption stays as it is and is not
        // replaced by the times.
        messages.append(text.arg(name, runs.join(QStringLiteral(", "))));
    }
    return messages;
}

// The list as the player loads it: the same check of every file, the items left out, and the
// day's schedule over the items kept. Everything is an answer; only a list that cannot be read
// is an error.
int Check(const QString &fileName, QIODevice &out, QIODevice &err)
{
    const std::unique_ptr<TPlayList> loaded = Load(fileName, err);
    if (!loaded)
        return Unreadable;
    // Kept as a local and lent by pointer, because the verdicts it notes during the check are
    // asked for again when the lines are written.
    TNotingProbe probe(MakeGuardedProbe());
    // Never stopped: it always has an answer.
    const std::optional<TCheckedClips> checked = CheckPlayListClips(*loaded, &probe);
    // Every item, numbered as the rows would be with nothing left out.
    TClipList items;
    FillFileList(*loaded, items);
    TClipList kept;
    kept.ReplaceAll(checked->Clips);

    QString text;
    for (int row = 0; row < items.Count(); ++row) {
        const TClip &clip = items.At(row);
        // Check number `row` belongs to item number `row`; this holds because `items` was filled
        // from the whole playlist, with nothing left out.
        const TFileCheck &check = checked->Checks[size_t(row)];
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                        .arg(CheckWord(check, probe.Partial(clip.FileName)),
                             DayTime::FormatLength(check.Duration),
                             OneLine(clip.Caption),
                             OneLine(clip.FileName));
    }

    QStringList problems = checked->Problems;
    // Asked of the items kept, not of the whole list: a constant item whose file was left out does
    // not count. This adds a problem, and so exit code 1, even when the scheduled items all play.
    if (kept.FirstConstantRow() < 0)
        problems.append(TSequencer::NoConstantListText());
    // Built over the full list, since the schedule of the kept items no longer has the runs that
    // were lost.
    problems.append(LeftOutRuns(items, checked->Checks));
    for (const QString &problem : problems)
        text += OneLine(problem) + QLatin1Char('\n');

    const std::vector<TScheduleRow> schedule = BuildSchedule(kept);
    // Gap rows are part of the schedule but are not runs, so they stay out of the total.
    const auto runs = std::count_if(
            schedule.begin(), schedule.end(), [](const TScheduleRow &row) { return !row.IsGap(); });
    text += QStringLiteral("Итог: элементов %1, воспроизводятся %2, сеансов по расписанию %3. ")
                    .arg(items.Count())
                    .arg(kept.Count())
                    .arg(runs);
    text += problems.isEmpty() ? QStringLiteral("Проблем нет.\n")
                               : QStringLiteral("Проблем: %1.\n").arg(problems.size());
    Write(out, text);
    // The exit code follows the problem list, not the verdict words: an empty list gives 0, a
    // single problem gives 1.
    return problems.isEmpty() ? Success : Problems;
}

// "ГГГГ-ММ-ДД" and nothing else; invalid otherwise.
QDate DateOfText(const QString &text)
{
    // Refuses other lengths before parsing, such as "2026-3-9" with 8 characters or "-2026-03-09"
    // with 11. "2026-02-30" has the right length and is turned down by the parser, which returns
    // an invalid date.
    if (text.size() != 10)
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QString DayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// "за 2026-03-09", "за 2026-03-09 — 2026-03-11", "с 2026-03-09", "по 2026-03-09".
QString RangeText(const TDayRange &range)
{
    // An invalid date stands for an open end, which is how Plays marks a missing `--since` or
    // `--until`. Equal ends are shown as one day.
    if (range.From.isValid() && range.Until.isValid()) {
        return range.From == range.Until ? QStringLiteral("за %1").arg(DayText(range.From))
                                         : QStringLiteral("за %1 — %2")
                                                   .arg(DayText(range.From), DayText(range.Until));
    }
    if (range.From.isValid())
        return QStringLiteral("с %1").arg(DayText(range.From));
    if (range.Until.isValid())
        return QStringLiteral("по %1").arg(DayText(range.Until));
    return QStringLiteral("за все дни");
}

// Stands in the table where there is no value, so that it cannot be read as zero. The CSV leaves
// the field empty instead.
const QString NoValue = QStringLiteral("—");

QString LateText(const std::optional<qint64> &msecs, const QString &none)
{
    // Tests whether there is a value, not whether it is zero: a lateness of 0 ms prints "0".
    return msecs ? QString::number(*msecs) : none;
}

// The counts and lateness of a row; `none` where there is no value (a loop clip's planned runs,
// a lateness without starts).
QStringList StatsFields(const TClipStats &clip, bool planned, const QString &none)
{
    // These nine fields, in this order, sit under the header names of both PlaysTable and
    // PlaysCsv. A field added or moved here needs the same change in both headers.
    return {planned ? QString::number(clip.Planned) : none,
            QString::number(clip.Completed),
            QString::number(clip.Interrupted),
            QString::number(clip.Failed),
            QString::number(clip.Missed),
            QString::number(clip.Playing),
            LateText(clip.Late.Median, none),
            LateText(clip.Late.P95, none),
            LateText(clip.Late.Worst, none)};
}

// Aligned columns: the caption and the kind on the left, the numbers on the right, the file
// last as it is.
QString PlaysTable(const TPlayStats &stats)
{
    // The header is row 0 and sets the number of columns. Each row must have the same 12 fields, 2
    // in front, 9 from StatsFields and the file, because the loops below index by column without
    // checking.
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("Название"),
                    QStringLiteral("Вид"),
                    QStringLiteral("План"),
                    QStringLiteral("Целиком"),
                    QStringLiteral("Прервано"),
                    QStringLiteral("Сбой"),
                    QStringLiteral("Пропущено"),
                    QStringLiteral("Идет"),
                    QStringLiteral("Опозд. медиана"),
                    QStringLiteral("Опозд. 95%"),
                    QStringLiteral("Опозд. худшее"),
                    QStringLiteral("Файл")});
    for (const TClipStats &clip : stats.Clips) {
        const bool scheduled = clip.Kind == TPlayKind::Scheduled;
        rows.push_back(
                QStringList{OneLine(clip.Caption),
                            scheduled ? QStringLiteral("расписание") : QStringLiteral("цикл")}
                + StatsFields(clip, scheduled, NoValue) + QStringList{OneLine(clip.File)});
    }
    // Planned runs are shown for the total although loop clips show a dash in that column. The
    // empty kind and file keep the row at 12 fields.
    rows.push_back(QStringList{QStringLiteral("Итого"), QString()}
                   + StatsFields(stats.Total, true, NoValue) + QStringList{QString()});

    const qsizetype columns = rows.front().size();
    // Widths are counted over all rows, header included, before any text is built. A column
    // holding "План" and "12" gets width 4, and the number is written with two spaces before it.
    std::vector<qsizetype> widths(size_t(columns), 0);
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < columns; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], row[c].size());
    }
    QString text;
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype c = 0; c < columns; ++c) {
            if (c > 0)
                line += QStringLiteral("  ");
            const int width = int(widths[size_t(c)]);
            // The last column is not padded, so one long path does not stretch the other lines.
            if (c == columns - 1)
                line += row[c];
            else if (c < 2)
                line += row[c].leftJustified(width);
            else
                line += row[c].rightJustified(width);
        }
        // The total row has an empty file field, so its line would otherwise end in the column
        // separator.
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + QLatin1Char('\n');
    }
    return text;
}

// Captions and paths are passed on without OneLine, so line breaks in them reach CsvLine
// unchanged. There is no total row: each record after the header is a clip.
QByteArray PlaysCsv(const TPlayStats &stats)
{
    QByteArray text = PlayLog::CsvLine({"caption",
                                        "file",
                                        "kind",
                                        "planned",
                                        "completed",
                                        "interrupted",
                                        "failed",
                                        "missed",
                                        "playing",
                                        "late_median_ms",
                                        "late_p95_ms",
                                        "late_worst_ms"});
    for (const TClipStats &clip : stats.Clips) {
        const bool scheduled = clip.Kind == TPlayKind::Scheduled;
        text += PlayLog::CsvLine(
                QStringList{clip.Caption,
                            clip.File,
                            scheduled ? QStringLiteral("scheduled") : QStringLiteral("loop")}
                + StatsFields(clip, scheduled, QString()));
    }
    return text;
}

// The play log of a span of days, clip by clip. Broken lines are skipped and counted; a file
// that cannot be read is told and left out.
int Plays(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    QStringList folders;
    std::optional<QDate> day;
    std::optional<QDate> since;
    std::optional<QDate> until;
    bool csv = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--csv")) {
            csv = true;
        } else if (a == QLatin1String("--day") || a == QLatin1String("--since")
                   || a == QLatin1String("--until")) {
            // The date must be a separate argument. With `--day` in last place there is nothing to
            // read, and going on would index past the end.
            if (i + 1 >= arguments.size())
                return UsageError(err, QStringLiteral("после %1 нужна дата ГГГГ-ММ-ДД").arg(a));
            // Moves `i` onto the date, so the loop does not take it for a folder next, and
            // `arguments[i]` in the message below names the date rather than the option. When an
            // option is repeated, the last date wins.
            const QDate date = DateOfText(arguments[++i]);
            if (!date.isValid())
                return UsageError(err, QStringLiteral("неверная дата \"%1\"").arg(arguments[i]));
            (a == QLatin1String("--day")     ? day
             : a == QLatin1String("--since") ? since
                                             : until)
                    = date;
        } else if (a.startsWith(QLatin1String("--"))) {
            return UsageError(err, QStringLiteral("неизвестный ключ \"%1\"").arg(a));
        } else {
            // Whatever does not start with two dashes is a folder, including "-x" and an empty
            // argument. An empty one does not select the default folder: FileKindOf answers
            // Missing for it.
            folders << a;
        }
    }
    if (folders.size() > 1)
        return UsageError(err, QStringLiteral("нужна не более чем одна папка журнала"));
    if (day && (since || until))
        return UsageError(err, QStringLiteral("--day не задается вместе с --since и --until"));
    // Compared only when both are given. Equal days are allowed and mean that one day.
    if (since && until && *since > *until)
        return UsageError(err, QStringLiteral("--since позже --until"));

    // Both ends are included. `--day 2026-03-09` gives that day twice, `--since 2026-03-09` alone
    // gives that day and an invalid end, and no option at all gives today twice.
    TDayRange range;
    if (day)
        range = {*day, *day};
    else if (since || until)
        range = {since.value_or(QDate()), until.value_or(QDate())};
    else
        range = {QDate::currentDate(), QDate::currentDate()};
    const QString folder = folders.isEmpty() ? ReportDirPath(QString(),
                                                             qEnvironmentVariable("XDG_STATE_HOME"),
                                                             QDir::homePath())
                                             : folders.first();
    // Checked before reading, so a wrong path is told apart from a folder that has no log for
    // these days. Both end with the same exit code. A symbolic link to a folder is accepted, since
    // links are followed.
    if (FileKindOf(folder) != TFileKind::Folder) {
        Write(err, QStringLiteral("Папка журнала показов \"%1\" не найдена!\n").arg(folder));
        return NoPlayLog;
    }

    const TPlayLogRead read = ReadPlayLog(folder, range);
    // Problems are told before the test for days, so when no day could be read the reasons are
    // already on `err`. They do not change the exit code by themselves.
    for (const QString &problem : read.Problems)
        Write(err, OneLine(problem) + QLatin1Char('\n'));
    if (read.Days.empty()) {
        Write(err,
              QStringLiteral("В папке \"%1\" нет журнала показов %2!\n")
                      .arg(folder, RangeText(range)));
        return NoPlayLog;
    }
    // Goes to `err`, so the count does not get into a table or CSV taken from `out`.
    if (read.BrokenLines > 0) {
        Write(err,
              QStringLiteral("Пропущено испорченных строк журнала: %1.\n").arg(read.BrokenLines));
    }
    const TPlayStats stats = PlayStatsOf(read.Records);
    // The CSV is already bytes and is written as it is, while the table is text and still has to
    // be encoded.
    if (csv)
        out.write(PlaysCsv(stats));
    else
        Write(out, PlaysTable(stats));
    return Success;
}

} // namespace

int Run(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    if (arguments.isEmpty())
        return UsageError(err, QStringLiteral("не задана команда"));
    const QString &command = arguments.first();
    // Recognised only as the first argument: `plays --help` goes to the parser of `plays` and is
    // refused there as an unknown option.
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        out.write(UsageText);
        return Success;
    }
    if (command == QLatin1String("--version")) {
        Write(out,
              QStringLiteral("seansor-cli (%1) %2\n")
                      .arg(QStringLiteral(SEANSOR_PRODUCT_NAME), QStringLiteral(SEANSOR_VERSION)));
        return Success;
    }

    // Branches off before the shared parsing below, which knows no dates and would refuse `--day`
    // or `--csv`.
    if (command == QLatin1String("plays"))
        return Plays(arguments.mid(1), out, err);

    QStringList files;
    // Negative means that no time was given. The parser's answer for a bad time is negative too,
    // so it has to be refused at once, or Schedule would take it for a missing `--now`.
    int nowMSecs = -1;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Belongs to `schedule` alone. With another command it fails this test and is refused
        // below as an unknown option.
        if (a == QLatin1String("--now") && command == QLatin1String("schedule")) {
            if (i + 1 >= arguments.size())
                return UsageError(err, QStringLiteral("после --now нужно время ЧЧ:ММ:СС"));
            nowMSecs = DayTime::ParseTimeOfDay(arguments[++i]);
            if (nowMSecs < 0)
                return UsageError(err, QStringLiteral("неверное время \"%1\"").arg(arguments[i]));
        } else if (a.startsWith(QLatin1String("--"))) {
            return UsageError(err, QStringLiteral("неизвестный ключ \"%1\"").arg(a));
        } else {
            files << a;
        }
    }

    if (command == QLatin1String("probe")) {
        if (files.isEmpty())
            return UsageError(err, QStringLiteral("нужен хотя бы один видеофайл"));
        return Probe(files, out, err);
    }
    // The command name is checked after the options, so an unknown command with an unknown option
    // is reported for the option. It comes before the file count, so a mistyped command is not
    // answered with a complaint about files.
    if (command != QLatin1String("format") && command != QLatin1String("schedule")
        && command != QLatin1String("check"))
        return UsageError(err, QStringLiteral("неизвестная команда \"%1\"").arg(command));
    if (files.size() != 1)
        return UsageError(err, QStringLiteral("нужен ровно один файл списка"));
    if (command == QLatin1String("format"))
        return Format(files.first(), out, err);
    if (command == QLatin1String("check"))
        return Check(files.first(), out, err);
    // By the checks above, the command can only be `schedule` here. A new playlist command needs
    // both a place in that test and its own branch before this line.
    return Schedule(files.first(), nowMSecs, out, err);
}

} // namespace Cli
