#include "ScheduleFixtures.h"
#include "schedule/ScheduleBuilder.h"

#include <QHash>

#include <gtest/gtest.h>

#include <utility>

using S = TScheduleTable;

namespace {

struct TBuildCase
{
    const char *Name;
    std::vector<TFileSpec> Files;
    QStringList Expected;
};

QStringList Build(const std::vector<TFileSpec> &files)
{
    TFileListTable f;
    TScheduleTable s;
    FillFiles(f, files);
    s.Open();
    RebuildSchedule(f, s);
    return Rows(s);
}

void PrintTo(const TBuildCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ScheduleBuild : public ::testing::TestWithParam<TBuildCase>
{};

} // namespace

TEST_P(ScheduleBuild, GivesTheDaysRowsInOrder)
{
    EXPECT_EQ(Build(GetParam().Files), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
        Cases,
        ScheduleBuild,
        ::testing::Values(
                TBuildCase{"NoScheduledFile", {{.Schedule = false}, {.Active = false}}, {}},
                TBuildCase{"NoScheduledFileAtAll",
                           {{.Schedule = false}, {.RepCount = 5, .Active = false}},
                           {}},
                TBuildCase{"OneRun",
                           {{.FirstRun = "10:00:00", .Duration = "00:05:00"}},
                           {"00:00:00.000 10:00:00.000 0",
                            "10:00:00.000 00:05:00.000 1",
                            "10:05:00.001 - 0"}},
                TBuildCase{"ThreeRunsWithGaps",
                           {{.FirstRun = "10:00:00",
                             .RepCount = 3,
                             .Interval = 30,
                             .Duration = "00:10:00"}},
                           {"00:00:00.000 10:00:00.000 0",
                            "10:00:00.000 00:10:00.000 1",
                            "10:10:00.001 00:19:59.999 0",
                            "10:30:00.000 00:10:00.000 1",
                            "10:40:00.001 00:19:59.999 0",
                            "11:00:00.000 00:10:00.000 1",
                            "11:10:00.001 - 0"}},
                TBuildCase{"HalfPastTimesStayWhole",
                           {{.FirstRun = "09:30:00",
                             .RepCount = 3,
                             .Interval = 60,
                             .Duration = "00:30:00"}},
                           {"00:00:00.000 09:30:00.000 0",
                            "09:30:00.000 00:30:00.000 1",
                            "10:00:00.001 00:29:59.999 0",
                            "10:30:00.000 00:30:00.000 1",
                            "11:00:00.001 00:29:59.999 0",
                            "11:30:00.000 00:30:00.000 1",
                            "12:00:00.001 - 0"}},
                TBuildCase{"RunsPastMidnightBeforeTheFirstRunAreDropped",
                           {{.FirstRun = "23:00:00", .RepCount = 3, .Interval = 60}},
                           {"00:00:00.000 23:00:00.000 0", "23:00:00.000 00:00:00.000 1"}},
                TBuildCase{"ANextDayRunAfterTheFirstRunStays",
                           {{.FirstRun = "08:00:00",
                             .RepCount = 3,
                             .Interval = 999,
                             .Duration = "00:01:00"}},
                           {"00:00:00.000 08:00:00.000 0",
                            "08:00:00.000 00:01:00.000 1",
                            "08:01:00.001 1d 09:16:59.999 0",
                            "1d 17:18:00.000 00:01:00.000 1"}},
                TBuildCase{"ZeroIntervalGivesOneRow",
                           {{.FirstRun = "12:00:00", .RepCount = 5, .Interval = 0}},
                           {"00:00:00.000 12:00:00.000 0", "12:00:00.000 00:00:00.000 1"}},
                TBuildCase{"TheEarlierFileWinsASecond",
                           {{.FirstRun = "12:00:00", .Duration = "00:01:00", .Caption = "a"},
                            {.FirstRun = "12:00:00.600", .Duration = "00:02:00", .Caption = "b"}},
                           {"00:00:00.000 12:00:00.000 0",
                            "12:00:00.000 00:01:00.000 1",
                            "12:01:00.001 - 0"}},
                TBuildCase{"MidnightRowHasNoLeadingGap",
                           {{.FirstRun = "00:00:00", .Duration = "00:01:00"}},
                           {"00:00:00.000 00:01:00.000 1", "00:01:00.001 - 0"}},
                TBuildCase{"MeetingAndOverlappingRowsGetNoGap",
                           {{.FirstRun = "10:00:00", .Duration = "00:10:00", .Caption = "a"},
                            {.FirstRun = "10:10:00", .Duration = "00:20:00", .Caption = "b"},
                            {.FirstRun = "10:20:00", .Duration = "00:05:00", .Caption = "c"}},
                           {"00:00:00.000 10:00:00.000 0",
                            "10:00:00.000 00:10:00.000 1",
                            "10:10:00.000 00:20:00.000 2",
                            "10:20:00.000 00:05:00.000 3",
                            "10:25:00.001 - 0"}},
                TBuildCase{"ALongRowDoesNotHideTheGapAfterItsSuccessor",
                           {{.FirstRun = "10:00:00", .Duration = "02:00:00", .Caption = "a"},
                            {.FirstRun = "10:10:00", .Duration = "00:05:00", .Caption = "b"},
                            {.FirstRun = "10:20:00", .Duration = "00:05:00", .Caption = "c"}},
                           {"00:00:00.000 10:00:00.000 0",
                            "10:00:00.000 02:00:00.000 1",
                            "10:10:00.000 00:05:00.000 2",
                            "10:15:00.001 00:04:59.999 0",
                            "10:20:00.000 00:05:00.000 3",
                            "10:25:00.001 - 0"}},
                // The empty gap sorts after the row it precedes and, being last and lasting
                // nothing, leaves the day without a trailing gap.
                TBuildCase{"AOneMillisecondGapIsAnEmptyGapRow",
                           {{.FirstRun = "10:00:00", .Duration = "00:00:09.999", .Caption = "a"},
                            {.FirstRun = "10:00:10", .Duration = "00:00:10", .Caption = "b"}},
                           {"00:00:00.000 10:00:00.000 0",
                            "10:00:00.000 00:00:09.999 1",
                            "10:00:10.000 00:00:10.000 2",
                            "10:00:10.000 00:00:00.000 0"}},
                TBuildCase{"AnEmptyDurationCountsAsZeroAndEndsTheDay",
                           {{.FirstRun = "10:00:00", .Duration = std::nullopt}},
                           {"00:00:00.000 10:00:00.000 0", "10:00:00.000 00:00:00.000 1"}},
                TBuildCase{"ALastRowEndingAtMidnightHasNoTrailingGap",
                           {{.FirstRun = "23:00:00", .Duration = "01:00:00"}},
                           {"00:00:00.000 23:00:00.000 0", "23:00:00.000 01:00:00.000 1"}},
                TBuildCase{"NoRepetitionsNoRows", {{.RepCount = 0}, {.RepCount = -3}}, {}},
                TBuildCase{"NegativeIntervalsGoBackBeforeTheFirstRunAndAreDropped",
                           {{.FirstRun = "10:00:00", .RepCount = 3, .Interval = -60}},
                           {"00:00:00.000 10:00:00.000 0", "10:00:00.000 00:00:00.000 1"}}),
        [](const ::testing::TestParamInfo<TBuildCase> &info) { return info.param.Name; });

TEST(ScheduleBuilder, NumbersScheduledRowsFirstThenGapsThenLeadingThenTrailing)
{
    TFileListTable f;
    TScheduleTable s;
    FillFiles(f,
              {{.FirstRun = "12:00:00", .Duration = "00:10:00", .Caption = "late"},
               {.FirstRun = "10:00:00",
                .RepCount = 2,
                .Interval = 30,
                .Duration = "00:10:00",
                .Caption = "early"}});
    s.Open();
    RebuildSchedule(f, s);
    QStringList ids;
    for (int i = 0; i < s.RecordCount(); ++i)
        ids << QString::number(TMemTable::ToInteger(s.ValueAt(i, S::ScheduleID)));
    // Appended: 12:00 (1), 10:00 (2), 10:30 (3), then gaps after 10:00 (4) and 10:30 (5),
    // the leading gap (6) and the trailing one (7); shown sorted by start.
    EXPECT_EQ(ids.join(' '), "6 2 4 3 5 1 7");
    EXPECT_EQ(TMemTable::ToString(s.ValueAt(1, S::FromTimeText)), "10:00:00");
    EXPECT_TRUE(s.ValueAt(2, S::FromTimeText).isNull());
    EXPECT_EQ(TMemTable::ToString(s.ValueAt(2, S::Caption)), ConstantListText());
    EXPECT_EQ(TMemTable::ToString(s.ValueAt(2, S::FileName)), ConstantListText());
    EXPECT_EQ(TMemTable::ToString(s.ValueAt(1, S::FileName)), "/srv/early.mp4");

    // The same list always numbers the same way.
    const QStringList before = Rows(s);
    RebuildSchedule(f, s);
    EXPECT_EQ(Rows(s), before);
    EXPECT_EQ(TMemTable::ToInteger(s.ValueAt(0, S::ScheduleID)), 6);
}

TEST(ScheduleBuilder, KeepsTheCurrentRowNumbersOfBothTables)
{
    TFileListTable f;
    TScheduleTable s;
    FillFiles(f,
              {{.FirstRun = "10:00:00", .RepCount = 3, .Interval = 30, .Duration = "00:10:00"},
               {.Schedule = false}});
    s.Open();
    RebuildSchedule(f, s);
    f.SetRecNo(2);
    s.SetRecNo(4);
    RebuildSchedule(f, s);
    EXPECT_EQ(f.RecNo(), 2);
    EXPECT_EQ(s.RecNo(), 4);
}

TEST(ScheduleBuilder, AWholeDayOfManyFilesStaysSortedAndUnique)
{
    std::vector<TFileSpec> files;
    std::vector<std::string> times;
    for (int i = 0; i < 40; ++i)
        times.push_back(QStringLiteral("%1:%2:%3")
                                .arg(i % 24, 2, 10, QLatin1Char('0'))
                                .arg(i * 7 % 60, 2, 10, QLatin1Char('0'))
                                .arg(i * 13 % 60, 2, 10, QLatin1Char('0'))
                                .toStdString());
    for (int i = 0; i < 40; ++i)
        files.push_back({.FirstRun = times[size_t(i)].c_str(),
                         .RepCount = 999,
                         .Interval = 1 + i % 7,
                         .Duration = "00:00:30"});
    TFileListTable f;
    TScheduleTable s;
    FillFiles(f, files);
    s.Open();
    RebuildSchedule(f, s);
    ASSERT_GT(s.RecordCount(), 1000);
    QHash<QString, bool> keys;
    for (int i = 0; i < s.RecordCount(); ++i) {
        if (i > 0) {
            ASSERT_LE(TMemTable::ToDateTime(s.ValueAt(i - 1, S::FromTime)),
                      TMemTable::ToDateTime(s.ValueAt(i, S::FromTime)));
        }
        const QVariant key = s.ValueAt(i, S::FromTimeText);
        if (!key.isNull()) {
            ASSERT_FALSE(std::exchange(keys[key.toString()], true)) << key.toString().toStdString();
        }
    }
}

TEST(ScheduleBuilder, WrappingRepetitionMinutesDoNotBreakTheBuild)
{
    // k × Interval is a 32-bit count of minutes; past 2^31 it wraps to negative minutes.
    TFileListTable f;
    TScheduleTable s;
    FillFiles(f, {{.FirstRun = "12:00:00", .RepCount = 6, .Interval = 1 << 30}});
    s.Open();
    RebuildSchedule(f, s);
    bool noon = false;
    for (int i = 0; i < s.RecordCount(); ++i) {
        noon = noon || TMemTable::ToString(s.ValueAt(i, S::FromTimeText)) == "12:00:00";
        if (i > 0) {
            EXPECT_LE(TMemTable::ToDateTime(s.ValueAt(i - 1, S::FromTime)),
                      TMemTable::ToDateTime(s.ValueAt(i, S::FromTime)));
        }
    }
    EXPECT_TRUE(noon);
}
