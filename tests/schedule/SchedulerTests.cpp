#include "ScheduleRig.h"
#include "schedule/AlarmClock.h"
#include "schedule/Scheduler.h"

#include <gtest/gtest.h>

namespace {

// The schedule side of the main window, with a fake clock. Play arms the alarm and every alarm
// re-arms it, as the sequencer does.
struct TRig : TScheduleRig
{
    std::vector<std::pair<int, int>> Fired; // (time of day, ScheduleID)

    explicit TRig(const std::vector<TFileSpec> &files)
        : TScheduleRig(files)
    {
        QObject::connect(&Clock, &TAlarmClock::Alarm, [this] {
            Fired.emplace_back(Time.TimeOfDayMSecs(), Scheduler.AlarmScheduleID());
            Scheduler.ArmNextAlarm();
        });
    }

    void Play(int at)
    {
        Time.Set(at);
        Scheduler.ArmNextAlarm();
    }

    QString Armed() const
    {
        if (!Clock.AlarmEnabled())
            return QStringLiteral("none");
        return QStringLiteral("%1:%2:%3 #%4")
                .arg(Clock.AlarmHour(), 2, 10, QLatin1Char('0'))
                .arg(Clock.AlarmMinute(), 2, 10, QLatin1Char('0'))
                .arg(Clock.AlarmSecond(), 2, 10, QLatin1Char('0'))
                .arg(Scheduler.AlarmScheduleID());
    }

    int IdAt(const char *time) const { return IdAtMSecs(DayTime::ParseTimeOfDay(time)); }
    int IdAtMSecs(qint64 msecs) const
    {
        for (const TScheduleRow &row : Schedule.Rows()) {
            if (!row.IsGap() && DayTime::ToMSecs(row.FromTime) == msecs)
                return row.ScheduleID;
        }
        return -1;
    }

    void Walk(qint64 span, int step = 450)
    {
        for (qint64 t = 0; t < span; t += step) {
            Time.Advance(step);
            Clock.CheckAlarm();
        }
    }
};

const std::vector<TFileSpec> EightTenTwelve
        = {{.FirstRun = "08:00:00", .Duration = "00:01:00", .Caption = "a"},
           {.FirstRun = "10:00:00", .Duration = "00:01:00", .Caption = "b"},
           {.FirstRun = "12:00:00", .Duration = "00:01:00", .Caption = "c"},
           {.Schedule = false, .Caption = "loop"}};

} // namespace

TEST(Scheduler, ArmsTheScheduledRowWhoseSecondComesNext)
{
    struct
    {
        int Now;
        const char *Row;
    } cases[] = {
            {Hms(9, 0, 0), "10:00:00"},
            {Hms(7, 0, 0), "08:00:00"},
            {Hms(9, 59, 59, 999), "10:00:00"},
            {Hms(10, 0, 0), "12:00:00"}, // its second is under way: it has fired
            {Hms(10, 0, 0, 999), "12:00:00"},
            {Hms(12, 0, 0, 1), "08:00:00"},     // nothing left today: the day's earliest
            {Hms(23, 59, 59, 999), "08:00:00"}, // (it fires tomorrow)
    };
    for (const auto &c : cases) {
        TRig r(EightTenTwelve);
        r.Play(c.Now);
        EXPECT_EQ(r.Armed(), QStringLiteral("%1 #%2").arg(c.Row).arg(r.IdAt(c.Row))) << c.Now;
    }
}

TEST(Scheduler, AnEmptyScheduleArmsNothing)
{
    TRig r(std::vector<TFileSpec>{{.Schedule = false}});
    r.Play(Hms(9, 0, 0));
    EXPECT_EQ(r.Armed(), "none");
    EXPECT_EQ(r.Scheduler.AlarmScheduleID(), 0);
}

TEST(Scheduler, ANextDayRowIsArmedAtItsTimeOfDay)
{
    TRig r(std::vector<TFileSpec>{
            {.FirstRun = "08:00:00", .RepCount = 3, .Interval = 999, .Duration = "00:01:00"}});
    r.Play(Hms(12, 0, 0));
    EXPECT_EQ(
            r.Armed(),
            QStringLiteral("17:18:00 #%1").arg(r.IdAtMSecs(DayTime::MSecsPerDay + Hms(17, 18, 0))));
}

TEST(Scheduler, RunsThroughMidnightIntoTheNextDay)
{
    TRig r(EightTenTwelve);
    // Checks fall 100 ms into each second, as a free-running timer's may.
    r.Play(Hms(23, 0, 0, 100)); // after the day's last row
    EXPECT_EQ(r.Armed(), QStringLiteral("08:00:00 #%1").arg(r.IdAt("08:00:00")));
    r.Walk(qint64(9) * 3600000 + 30 * 60000); // to 08:30 the next day
    ASSERT_EQ(r.Fired.size(), 1u);
    EXPECT_EQ(r.Fired[0].first, Hms(8, 0, 0, 100));
    EXPECT_EQ(r.Fired[0].second, r.IdAt("08:00:00"));
    EXPECT_EQ(r.Clock.AlarmHour(), 10);
}

TEST(Scheduler, PlaysEveryRowOfEveryDayForAWeek)
{
    TRig r(std::vector<TFileSpec>{
            {.FirstRun = "10:00:00", .Duration = "00:00:03", .Caption = "a"},
            {.FirstRun = "10:00:05", .Duration = "00:00:03", .Caption = "b"},
            {.FirstRun = "00:00:00", .Duration = "00:00:30", .Caption = "midnight"},
            {.FirstRun = "12:00:00",
             .RepCount = 3,
             .Interval = 240,
             .Duration = "00:01:00",
             .Caption = "c"}});
    r.Play(Hms(9, 0, 0, 123));
    r.Walk(qint64(7) * 86400000, 250);
    const std::vector<const char *> day
            = {"10:00:00", "10:00:05", "12:00:00", "16:00:00", "20:00:00", "00:00:00"};
    ASSERT_EQ(r.Fired.size(), 7 * day.size());
    for (size_t i = 0; i < r.Fired.size(); ++i) {
        const int expected = DayTime::ParseTimeOfDay(day[i % day.size()]);
        EXPECT_GE(r.Fired[i].first, expected) << i;
        EXPECT_LT(r.Fired[i].first, expected + 250) << i;
        EXPECT_EQ(r.Fired[i].second, r.IdAt(day[i % day.size()])) << i;
    }
}

TEST(Scheduler, ARowThatFiredIsNotArmedAgainTheSameDay)
{
    // Checks that fall right on a second, and a row that starts half a second into its second:
    // the alarm fires within the second, and the re-arm goes on to the next row.
    TRig r(std::vector<TFileSpec>{{.FirstRun = "10:00:00", .Duration = "00:00:03", .Caption = "a"},
                                  {.FirstRun = "10:00:05.500", .Caption = "b"},
                                  {.FirstRun = "11:00:00", .Caption = "c"}});
    r.Play(Hms(9, 0, 0));
    r.Walk(qint64(2) * 3600000 + 10000, 250);
    ASSERT_EQ(r.Fired.size(), 3u);
    EXPECT_EQ(r.Fired[0].first, Hms(10, 0, 0));
    EXPECT_EQ(r.Fired[1].first, Hms(10, 0, 5));
    EXPECT_EQ(r.Fired[2].first, Hms(11, 0, 0));
}

TEST(Scheduler, ARowOnALaterDayIsArmedByItsTimeOfDay)
{
    // 08:00 every 999 minutes gives 17:18 of the next day, which sorts after 20:00 in the table
    // but comes before it every day.
    TRig r(std::vector<TFileSpec>{
            {.FirstRun = "08:00:00", .RepCount = 3, .Interval = 999, .Duration = "00:01:00"},
            {.FirstRun = "20:00:00", .Duration = "00:01:00"}});
    r.Play(Hms(12, 0, 0));
    EXPECT_EQ(
            r.Armed(),
            QStringLiteral("17:18:00 #%1").arg(r.IdAtMSecs(DayTime::MSecsPerDay + Hms(17, 18, 0))));
}

TEST(Scheduler, TheRowsASpanOfTimeWentPastAreThoseAfterItsStartUpToItsEnd)
{
    // Rows at 08:00, 10:00 and 12:00, a row twice at 23:59:30 (two files at one second), and
    // 00:00:10 of the next day; the gap rows between them never count.
    std::vector<TFileSpec> files = EightTenTwelve;
    files.push_back({.FirstRun = "23:59:30", .Caption = "late"});
    files.push_back({.FirstRun = "23:59:30", .Caption = "late too"});
    files.push_back({.FirstRun = "00:00:10", .Caption = "early"});
    const TScheduleRig r(files);
    struct
    {
        const char *Name;
        int Since;
        int Now;
        std::vector<const char *> Passed;
    } cases[] = {
            {"nothing between", Hms(8, 0, 0), Hms(9, 59, 59, 999), {}},
            {"the start's own second is not", Hms(10, 0, 0, 500), Hms(11, 0, 0), {}},
            {"up to and with the end's second",
             Hms(8, 0, 0),
             Hms(12, 0, 0, 1),
             {"10:00:00", "12:00:00"}},
            {"each second once", Hms(12, 0, 0), Hms(23, 59, 59), {"23:59:30"}},
            {"across midnight", Hms(23, 0, 0), Hms(0, 1, 0), {"23:59:30", "00:00:10"}},
            {"no time at all", Hms(10, 0, 0), Hms(10, 0, 0, 900), {}},
    };
    for (const auto &c : cases) {
        std::vector<int> expected;
        for (const char *time : c.Passed)
            expected.push_back(DayTime::ParseTimeOfDay(time) / 1000);
        EXPECT_EQ(SecondsPassedBetween(r.Schedule.Rows(), c.Since, c.Now), expected) << c.Name;
    }
}
