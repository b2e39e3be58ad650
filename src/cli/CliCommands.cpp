#include "cli/CliCommands.h"

#include "Version.h"
#include "base/DayTime.h"
#include "engine/DeadlineProbe.h"
#include "playlist/ClipList.h"
#include "playlist/FileCheck.h"
#include "playlist/PlayListFormat.h"
#include "playlist/PlayListLoad.h"
#include "schedule/ScheduleBuilder.h"
#include "schedule/Scheduler.h"

namespace Cli {

namespace {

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
          "  seansor-cli --help | --version\n";

void Write(QIODevice &device, const QString &text)
{
    device.write(text.toUtf8());
}

int UsageError(QIODevice &err, const QString &problem)
{
    Write(err, QStringLiteral("seansor-cli: ") + problem + QLatin1Char('\n'));
    err.write(UsageText);
    return Usage;
}

// The playlist as loading would see it, without checking that its files exist or play.
std::unique_ptr<TPlayList> Load(const QString &fileName, QIODevice &err)
{
    TPlayListLoadResult loaded = LoadPlayListFile(fileName);
    if (loaded.Ok())
        return std::move(loaded.PlayList);
    Write(err, PlayListLoadText::LoadError(fileName, loaded) + QLatin1Char('\n'));
    return nullptr;
}

// One line per row: tabs and line breaks inside a caption would break the columns.
QString OneLine(QString text)
{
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
    if (!WritePlayListText(saved, out)) {
        Write(err, QStringLiteral("seansor-cli: не удалось вывести список\n"));
        return Unreadable;
    }
    return Success;
}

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
        if (row.Duration)
            text += DayTime::FormatLength(*row.Duration);
        text += QLatin1Char('\t');
        text += QString::number(row.FileID);
        text += QLatin1Char('\t');
        text += OneLine(row.Caption);
        text += QLatin1Char('\n');
    }
    if (nowMSecs >= 0) {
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
    return "fail";
}

// A file that cannot be probed is an answer, not an error: the exit code stays 0. Each line is
// written as soon as its file is probed, so a run cut short keeps the answers it gave.
int Probe(const QStringList &files, QIODevice &out, QIODevice &err)
{
    const std::unique_ptr<IMediaProbe> probe = MakeGuardedProbe();
    for (const QString &file : files) {
        const TProbeResult result = probe->Probe(file);
        if (result.Verdict == TProbeVerdict::NoAnswer)
            Write(err, FileCheckText(file, TFileVerdict::NoAnswer) + QLatin1Char('\n'));
        Write(out,
              QStringLiteral("%1\t%2\t%3\n")
                      .arg(QLatin1String(VerdictText(result.Verdict)),
                           DayTime::FormatLength(FileCheckOf(result).Duration),
                           OneLine(file)));
    }
    return Success;
}

} // namespace

int Run(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    if (arguments.isEmpty())
        return UsageError(err, QStringLiteral("не задана команда"));
    const QString &command = arguments.first();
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

    QStringList files;
    int nowMSecs = -1;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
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
    if (command != QLatin1String("format") && command != QLatin1String("schedule"))
        return UsageError(err, QStringLiteral("неизвестная команда \"%1\"").arg(command));
    if (files.size() != 1)
        return UsageError(err, QStringLiteral("нужен ровно один файл списка"));
    if (command == QLatin1String("format"))
        return Format(files.first(), out, err);
    return Schedule(files.first(), nowMSecs, out, err);
}

} // namespace Cli
