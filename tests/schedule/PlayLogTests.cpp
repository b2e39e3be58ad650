/*
 * Pins down the CSV text of a play record: the header, one exact line, the way back through
 * ParseLine and ParseText, and the names of the day files. Most cases start from the same
 * scheduled play and change the fields that matter to them. Broken input is checked by how many
 * lines the reader reports as skipped, since it drops them and reads on.
 */
#include "QtPrinters.h"
#include "schedule/PlayLog.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The text carries no zone, so it is first read as local time; setTimeZone then keeps the clock
// reading and only relabels it as UTC. Converting with toUTC would shift it by the machine's own
// offset.
QDateTime Utc(const char *text)
{
    QDateTime time = QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs);
    time.setTimeZone(QTimeZone::utc());
    return time;
}

TPlayRecord Scheduled()
{
    TPlayRecord r;
    r.StartedUtc = Utc("2026-12-14T06:59:59.997");
    r.UtcOffsetSecs = 3 * 3600;
    r.Kind = TPlayKind::Scheduled;
    r.PlannedSecond = 10 * 3600;
    // The numbers agree with each other: the start is 09:59:59.997 local time, the first frame
    // comes 7 ms later at 10:00:00.004, and that is 4 ms after the planned second.
    r.LateMSecs = 4;
    r.FirstFrameMSecs = 7;
    r.PlayedMSecs = 30012;
    r.End = TPlayEnd::Completed;
    r.Caption = QStringLiteral("Новости");
    r.File = QStringLiteral("/srv/seansor/content/news.avi");
    r.Size = 1234567;
    r.MTimeUtc = Utc("2026-12-13T21:00:00.000");
    return r;
}

TEST(PlayLogTest, TheHeaderNamesTheColumnsInOrder)
{
    EXPECT_EQ(PlayLog::Header(),
              "started_utc,utc_offset,kind,planned,late_ms,first_frame_ms,played_ms,end,caption,"
              "file,size,mtime,error\r\n");
}

TEST(PlayLogTest, AScheduledPlayIsOneLineOfItsOwn)
{
    EXPECT_EQ(PlayLog::Line(Scheduled()),
              QByteArray("2026-12-14T06:59:59.997Z,+03:00,scheduled,10:00:00,4,7,30012,completed,")
                      + QStringLiteral("Новости").toUtf8()
                      + ",/srv/seansor/content/news.avi,1234567,2026-12-13T21:00:00.000Z,\r\n");
}

TEST(PlayLogTest, EveryKindOfRecordComesBackAsItWasWritten)
{
    std::vector<TPlayRecord> cases;
    cases.push_back(Scheduled());
    {
        // A loop play that failed, with every character a CSV must quote.
        TPlayRecord r;
        r.StartedUtc = Utc("2026-03-29T00:59:00.001");
        // A negative offset with a half hour, -03:30, so that both the sign and the minutes have
        // to survive the trip.
        r.UtcOffsetSecs = -(3 * 3600 + 30 * 60);
        r.End = TPlayEnd::Failed;
        r.Caption = QStringLiteral("\"Зима\", часть 1\nи 2\r");
        r.File = QStringLiteral("/srv/a,b\"c.avi");
        r.Error = QStringLiteral("Не могу воспроизвести \"a,b\": нет кодека");
        cases.push_back(r);
    }
    {
        // A missed run: nothing of the file or the frames, a lateness before its second.
        TPlayRecord r = Scheduled();
        r.End = TPlayEnd::Missed;
        r.LateMSecs.reset();
        r.FirstFrameMSecs.reset();
        r.PlayedMSecs.reset();
        // A size of -1 and a null time stand for "not known" and must come back as such, not as 0
        // or some date.
        r.Size = -1;
        r.MTimeUtc = {};
        r.Error = QStringLiteral("часы переведены вперед");
        cases.push_back(r);
    }
    {
        TPlayRecord r = Scheduled();
        r.LateMSecs = -2;
        r.End = TPlayEnd::Interrupted;
        cases.push_back(r);
    }
    QByteArray text = PlayLog::Header();
    for (const TPlayRecord &r : cases) {
        SCOPED_TRACE(PlayLog::Line(r).toStdString());
        const std::optional<TPlayRecord> back = PlayLog::ParseLine(PlayLog::Line(r));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, r);
        text += PlayLog::Line(r);
    }
    // The second caption holds a line feed inside its quotes, so the whole text reads back only if
    // records are not simply split at line ends.
    EXPECT_EQ(PlayLog::ParseText(text), cases);
}

TEST(PlayLogTest, AReaderSkipsTheHeaderBrokenLinesAndALastLineCutOff)
{
    const QByteArray good = PlayLog::Line(Scheduled());
    // The open quote is followed by a good line, which must still be read: a quote left open may
    // not swallow the records after it. The last piece loses its final comma along with its line
    // end, so it is one field short.
    const QByteArray text = PlayLog::Header() + "not,a,play\r\n" + good + "\"open quote,\r\n" + good
                            + good.left(good.size() - 5);
    // Starts at a value no count can have. The later calls reuse it and expect 1 and then 0, so
    // each parse must set the count afresh instead of adding to it.
    int skipped = -1;
    const std::vector<TPlayRecord> records = PlayLog::ParseText(text, &skipped);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(skipped, 3) << "the line of three fields, the open quote and the cut-off line";
    // Empty lines are not broken ones; a cut-off last line outside quotes is.
    PlayLog::ParseText(PlayLog::Header() + "\r\n" + good + "\n" + good.left(20), &skipped);
    EXPECT_EQ(skipped, 1);
    PlayLog::ParseText(PlayLog::Header() + good, &skipped);
    EXPECT_EQ(skipped, 0);
    // After a closing quote only a comma or the end of the line may follow, and a quote must be
    // closed; otherwise there is no result at all, not a partial one.
    EXPECT_FALSE(PlayLog::SplitCsv("a,\"b\"c"));
    EXPECT_FALSE(PlayLog::SplitCsv("a,\"b"));
    EXPECT_EQ(PlayLog::SplitCsv("a,\"b,\"\"c\"\"\",,d\r\n"),
              QStringList({"a", "b,\"c\"", "", "d"}));
}

TEST(PlayLogTest, AFileIsNamedAfterItsLocalDay)
{
    EXPECT_EQ(PlayLog::FileName(QDate(2026, 3, 9)), "plays-2026-03-09.csv");
    EXPECT_EQ(PlayLog::DayOfFileName("plays-2026-03-09.csv"), QDate(2026, 3, 9));
    // The first name has the right shape but a month 13, so matching digits is not enough: the
    // date itself must exist.
    for (const char *other :
         {"plays-2026-13-09.csv", "plays-2026-03-09.csv.tmp", "status.json", "plays-26-03-09.csv"})
        EXPECT_FALSE(PlayLog::DayOfFileName(other).isValid()) << other;
}

} // namespace
