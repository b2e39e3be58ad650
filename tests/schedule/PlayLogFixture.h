#pragma once

#include "schedule/PlayLog.h"
#include "schedule/ReportWriter.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <optional>
#include <vector>

// A play log of four days as the player writes it, for the readers of the log: several clips,
// every end, one file played both as a loop play and as a scheduled run, a caption changed
// between days, a caption a CSV must quote, a broken line, and a play on screen. Local time is
// +03:00.
namespace PlayLogFixture {

inline const QDate Day0{2026, 3, 8};
inline const QDate Day1{2026, 3, 9};
inline const QDate Day2{2026, 3, 10};
inline const QDate Day3{2026, 3, 11}; // the play on screen started this day

inline const QString News = QStringLiteral("/srv/content/news.avi");
inline const QString Weather = QStringLiteral("/srv/content/weather.avi");
inline const QString Intro = QStringLiteral("/srv/content/intro.avi");
inline const QString Ad = QStringLiteral("/srv/content/ad,1.avi");
inline const QString AdCaption = QStringLiteral("Реклама, \"весна\"\nвторая строка");

// A play started at `second` of the local day `day`.
inline TPlayRecord Play(const QDate &day,
                        int second,
                        TPlayKind kind,
                        TPlayEnd end,
                        const QString &caption,
                        const QString &file,
                        std::optional<qint64> late = std::nullopt)
{
    constexpr int Offset = 3 * 3600;
    TPlayRecord r;
    r.StartedUtc = QDateTime(day, QTime(0, 0), QTimeZone::utc()).addSecs(second - Offset);
    r.UtcOffsetSecs = Offset;
    r.Kind = kind;
    if (kind == TPlayKind::Scheduled)
        r.PlannedSecond = second;
    r.LateMSecs = late;
    r.End = end;
    r.Caption = caption;
    r.File = file;
    return r;
}

inline TPlayRecord Loop(
        const QDate &day, int second, TPlayEnd end, const QString &caption, const QString &file)
{
    return Play(day, second, TPlayKind::Loop, end, caption, file);
}

inline TPlayRecord Scheduled(const QDate &day,
                             int second,
                             TPlayEnd end,
                             const QString &caption,
                             const QString &file,
                             std::optional<qint64> late = std::nullopt)
{
    return Play(day, second, TPlayKind::Scheduled, end, caption, file, late);
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

inline QByteArray Lines(const std::vector<TPlayRecord> &records)
{
    QByteArray text = PlayLog::Header();
    for (const TPlayRecord &r : records)
        text += PlayLog::Line(r);
    return text;
}

// The play on screen, in "playing.csv".
inline TPlayRecord OnScreen()
{
    return Scheduled(Day3, 12 * 3600, TPlayEnd::Playing, "Погода", Weather);
}

// The four days' files and "playing.csv" in `folder`, beside files that are no day's log.
inline void Write(const QString &folder)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    const auto day = [&](const QDate &d, const QByteArray &text) {
        WriteFile(dir.filePath(PlayLog::FileName(d)), text);
    };
    const QString oldIntro = QStringLiteral("Заставка старая");
    day(Day0, Lines({Loop(Day0, 8 * 3600, TPlayEnd::Completed, oldIntro, Intro)}));

    // The news at 9:00 and every ten minutes after, 1..10 ms late.
    std::vector<TPlayRecord> day1;
    day1.push_back(Loop(Day1, 8 * 3600, TPlayEnd::Completed, oldIntro, Intro));
    for (int i = 0; i < 10; ++i)
        day1.push_back(
                Scheduled(Day1, 9 * 3600 + i * 600, TPlayEnd::Completed, "Новости", News, i + 1));
    day1.push_back(Scheduled(Day1, 11 * 3600, TPlayEnd::Stopped, "Погода", Weather, -3));
    day1.push_back(Loop(Day1, 11 * 3600 + 60, TPlayEnd::Completed, oldIntro, Intro));
    day1.push_back(Loop(Day1, 23 * 3600, TPlayEnd::Closed, oldIntro, Intro));
    day(Day1, Lines(day1));

    // 11..20 ms late, the last cut; a run missed; the news file once in the loop.
    std::vector<TPlayRecord> day2;
    for (int i = 0; i < 10; ++i)
        day2.push_back(Scheduled(Day2,
                                 9 * 3600 + i * 600,
                                 i < 9 ? TPlayEnd::Completed : TPlayEnd::Interrupted,
                                 "Новости",
                                 News,
                                 i + 11));
    day2.push_back(Scheduled(Day2, 11 * 3600, TPlayEnd::Missed, "Новости", News));
    day2.push_back(Loop(Day2, 12 * 3600, TPlayEnd::Completed, "Новости", News));
    day2.push_back(Loop(Day2, 13 * 3600, TPlayEnd::Aborted, "Заставка старая", Intro));
    day2.push_back(Loop(Day2, 14 * 3600, TPlayEnd::Completed, AdCaption, Ad));
    day2.push_back(Loop(Day2, 15 * 3600, TPlayEnd::Failed, "Заставка", Intro));
    QByteArray text2 = Lines(day2);
    text2.insert(text2.indexOf("\r\n") + 2, "2026-03-10T06:00:00.000Z,+03:00,loop,oops\r\n");
    day(Day2, text2);

    day(Day3, Lines({Scheduled(Day3, 9 * 3600, TPlayEnd::Failed, "Новости", News)}));
    WriteFile(dir.filePath(TReportWriter::PlayingFileName()), Lines({OnScreen()}));

    WriteFile(dir.filePath(PlayLog::FileName(Day2) + ".tmp"), Lines(day2));
    WriteFile(dir.filePath("plays-2026-03-32.csv"), Lines(day2));
    WriteFile(dir.filePath("notes.csv"), Lines(day2));
}

// What a report of every day says, clip by clip in its order, then the total.
struct TExpected
{
    QString Caption;
    QString File;
    TPlayKind Kind;
    int Planned, Completed, Interrupted, Failed, Missed, Playing;
    std::optional<qint64> LateMedian, LateP95, LateWorst;
};

inline std::vector<TExpected> ExpectedClips()
{
    using K = TPlayKind;
    const auto none = std::nullopt;
    return {
            // The latest caption; a closed and an aborted play were both cut.
            {"Заставка", Intro, K::Loop, 0, 3, 2, 1, 0, 0, none, none, none},
            {"Новости", News, K::Loop, 0, 1, 0, 0, 0, 0, none, none, none},
            // 1..20 ms late: the 10th and the 19th of twenty.
            {"Новости", News, K::Scheduled, 22, 19, 1, 1, 1, 0, 10, 19, 20},
            // A single value is every percentile; the play on screen has not started yet.
            {"Погода", Weather, K::Scheduled, 2, 0, 1, 0, 0, 1, -3, -3, -3},
            {AdCaption, Ad, K::Loop, 0, 1, 0, 0, 0, 0, none, none, none},
    };
}

// -3 and 1..20: the 11th and the 20th of twenty-one.
inline const TExpected ExpectedTotal{"", "", TPlayKind::Loop, 24, 24, 4, 2, 1, 1, 10, 19, 20};

} // namespace PlayLogFixture
