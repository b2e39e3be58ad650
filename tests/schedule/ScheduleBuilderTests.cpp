/*
 * Checks the rows BuildSchedule makes of a clip list in two ways: against expected rows written
 * out as text, and against a plain walk that steps through the repetitions one at a time. File
 * specs go through FillFiles into a TClipList, and the built rows are then either printed by Rows,
 * gaps included, or reduced by Built to the scheduled ones. PlainWalk takes its file ids from the
 * list, so both sides of a comparison must come from a list with the same ids. The remaining tests
 * cover numbering, sorting, minute counts that wrap, and that building leaves the list unchanged.
 */
#include "ScheduleFixtures.h"
#include "schedule/ScheduleBuilder.h"

#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

struct TBuildCase
{
    // Also used as the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char *Name;
    std::vector<TFileSpec> Files;
    // One string per row in the form Rows prints: start, duration ("-" if the row has none) and
    // FileID, which is 0 for a gap.
    QStringList Expected;
};

// Goes the whole way from specs to text, so a case fails on a wrong start, duration, file or order
// alike.
QStringList Build(const std::vector<TFileSpec> &files)
{
    TClipList f;
    FillFiles(f, files);
    return Rows(BuildSchedule(f));
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TBuildCase; without it a failure would dump the struct's bytes.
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

// A gap starts 1 ms after the row before it ends and runs to the next start: a row ending at 10:10
// before one at 10:30 gives 10:10:00.001 for 00:19:59.999. A repetition is dropped when its time
// of day is before the first run's, whatever its day. From 08:00 at 999 minutes, the second run
// falls at 00:39 the next day and goes; the third, 1,998 minutes on, falls at 17:18 the next day
// and stays. A gap is measured from the row directly before it, even if an earlier row lasts
// longer.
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
    TClipList f;
    FillFiles(f,
              {{.FirstRun = "12:00:00", .Duration = "00:10:00", .Caption = "late"},
               {.FirstRun = "10:00:00",
                .RepCount = 2,
                .Interval = 30,
                .Duration = "00:10:00",
                .Caption = "early"}});
    // The later file comes first in the list, so that the numbering, which follows the list,
    // differs from the order by start.
    const std::vector<TScheduleRow> s = BuildSchedule(f);
    QStringList ids;
    for (const TScheduleRow &row : s)
        ids << QString::number(row.ScheduleID);
    // Appended: 12:00 (1), 10:00 (2), 10:30 (3), then gaps after 10:00 (4) and 10:30 (5),
    // the leading gap (6) and the trailing one (7); shown sorted by start.
    EXPECT_EQ(ids.join(' '), "6 2 4 3 5 1 7");
    // Index 1 is the 10:00 row and index 2 the gap after it. Only the scheduled row has a time
    // text; the gap shows the constant list's text as both caption and file name.
    EXPECT_EQ(s[1].FromTimeText, "10:00:00");
    EXPECT_TRUE(s[2].FromTimeText.isNull());
    EXPECT_EQ(s[2].Caption, ConstantListText());
    EXPECT_EQ(s[2].FileName, ConstantListText());
    EXPECT_EQ(s[1].FileName, "/srv/early.mp4");
    EXPECT_EQ(s[1].Caption, "early");
    // The id of the second file in the list, not the row's place in the schedule.
    EXPECT_EQ(s[1].FileID, 2);

    // The same list always numbers the same way.
    EXPECT_EQ(BuildSchedule(f), s);
}

TEST(ScheduleBuilder, LeavesTheClipListAlone)
{
    TClipList f;
    FillFiles(f,
              {{.FirstRun = "10:00:00", .RepCount = 3, .Interval = 30, .Duration = "00:10:00"},
               {.Schedule = false, .Caption = "loop"},
               {.FirstRun = "12:00:00"}});
    // Taken before the first build, so that a change made by either build would show in the
    // comparison below.
    const std::vector<TClip> clips = f.Clips();
    const QStringList built = Rows(BuildSchedule(f));
    // Attached after the list is filled, since filling it signals too; only the second build is
    // listened to.
    TListSignals heard(f);
    EXPECT_EQ(Rows(BuildSchedule(f)), built);
    EXPECT_TRUE(heard.Heard.isEmpty()) << heard.Heard.join(' ').toStdString();
    EXPECT_EQ(f.Clips(), clips);
    // Ids are not part of the clips compared above, so they get a check of their own.
    EXPECT_EQ(f.IdAt(1), 2);
}

TEST(ScheduleBuilder, AWholeDayOfManyFilesStaysSortedAndUnique)
{
    std::vector<TFileSpec> files;
    // Owns the text that the specs point into, so it must live until FillFiles has read them.
    std::vector<std::string> times;
    // Spreads the first runs over the day: i = 25 gives hour 1, minute 175 % 60 = 55 and second
    // 325 % 60 = 25, so 01:55:25.
    for (int i = 0; i < 40; ++i)
        times.push_back(QStringLiteral("%1:%2:%3")
                                .arg(i % 24, 2, 10, QLatin1Char('0'))
                                .arg(i * 7 % 60, 2, 10, QLatin1Char('0'))
                                .arg(i * 13 % 60, 2, 10, QLatin1Char('0'))
                                .toStdString());
    // A separate loop, because the pointers from c_str() are good only once times has stopped
    // growing: a reallocation would move the strings and leave earlier pointers dangling.
    for (int i = 0; i < 40; ++i)
        files.push_back({.FirstRun = times[size_t(i)].c_str(),
                         .RepCount = 999,
                         .Interval = 1 + i % 7,
                         .Duration = "00:00:30"});
    TClipList f;
    FillFiles(f, files);
    const std::vector<TScheduleRow> s = BuildSchedule(f);
    // Makes sure that the loop below has a large day to check; on an empty schedule it would pass
    // without testing anything.
    ASSERT_GT(s.size(), 1000u);
    QHash<QString, bool> keys;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0) {
            ASSERT_LE(s[i - 1].FromTime, s[i].FromTime);
        }
        // Gap rows have a null text and are left out: uniqueness is asked only of scheduled rows.
        const QString &key = s[i].FromTimeText;
        if (!key.isNull()) {
            // A key not met before is inserted as false, so exchange returns false the first time
            // and true for a repeat.
            ASSERT_FALSE(std::exchange(keys[key], true)) << key.toStdString();
        }
    }
}

TEST(ScheduleBuilder, WrappingRepetitionMinutesDoNotBreakTheBuild)
{
    // k × Interval is a 32-bit count of minutes; past 2^31 it wraps to negative minutes.
    TClipList f;
    // With an interval of 2^30 the minutes for k = 0 to 5 are 0, 2^30, -2^31, -2^30, 0 and 2^30:
    // the third run already wraps, and the fifth lands on noon again.
    FillFiles(f, {{.FirstRun = "12:00:00", .RepCount = 6, .Interval = 1 << 30}});
    const std::vector<TScheduleRow> s = BuildSchedule(f);
    bool noon = false;
    for (size_t i = 0; i < s.size(); ++i) {
        // Stays true once the row is found; the first run needs no multiplication, so it must be
        // there whatever the wrapped ones give.
        noon = noon || s[i].FromTimeText == "12:00:00";
        if (i > 0) {
            EXPECT_LE(s[i - 1].FromTime, s[i].FromTime);
        }
    }
    EXPECT_TRUE(noon);
}

// Repetitions.

namespace {

// A scheduled row as the comparison sees it; gap rows follow from these.
struct TScheduledRow
{
    // In days, like Duration: 0.5 is noon, and 1.5 is noon of the next day.
    double From = 0;
    double Duration = 0;
    qint64 FileID = 0;
    // Compared too, so the builder must accept the repetitions in the same order as the walk, not
    // just end up with the same times.
    qint64 ScheduleID = 0;

    // The doubles are compared exactly: a start worked out by a formula that rounds differently
    // counts as a different row.
    bool operator==(const TScheduledRow &) const = default;
};

// The raw numbers stand beside the formatted times because two starts can differ by less than a
// millisecond and still print alike.
void PrintTo(const TScheduledRow &r, std::ostream *os)
{
    *os << DayTime::FormatLength(r.From).toStdString() << " (" << r.From << ") for "
        << DayTime::FormatLength(r.Duration).toStdString() << ", file " << r.FileID << ", id "
        << r.ScheduleID;
}

// Every repetition walked one by one, as the day was first built: the measure for the builder.
std::vector<TScheduledRow> PlainWalk(const TClipList &f)
{
    // One slot for each second of the day, shared by all files: whichever file comes first in the
    // list keeps the second.
    std::vector<bool> taken(86400, false);
    std::vector<TScheduledRow> rows;
    // Counts accepted rows only; a skipped repetition uses up no number.
    qint64 id = 0;
    for (int row = 0; row < f.Count(); ++row) {
        const TClip &clip = f.At(row);
        if (!clip.Active || !clip.Schedule)
            continue;
        const qint32 repCount = clip.RepCount;
        const qint32 interval = clip.Interval;
        const double firstRun = clip.FirstRun;
        const double duration = clip.Duration;
        // The lower bound for this file's repetitions, as a second of the day without regard to
        // which day.
        const int firstSecond = DayTime::TimeOfDaySeconds(firstRun);
        for (qint32 k = 0; k < repCount; ++k) {
            // Multiplying as unsigned makes the wrap well defined where a signed overflow would
            // not be. For k = 21,475 and an interval of 100,000 the product 2,147,500,000 becomes
            // -2,147,467,296.
            const qint32 minutes = qint32(quint32(k) * quint32(interval));
            const double start = firstRun + double(minutes) * DayTime::OneMinute;
            const int second = DayTime::TimeOfDaySeconds(start);
            // Only the time of day counts. From 23:00 at 60 minutes, the second run falls at
            // second 0, below 82,800, and is skipped. The loop goes on after a skip, since a later
            // repetition may come round to a free second past the first run.
            if (taken[size_t(second)] || second < firstSecond)
                continue;
            taken[size_t(second)] = true;
            rows.push_back({start, duration, f.IdAt(row), ++id});
        }
    }
    // Sorting comes after numbering, so ids keep the order in which the files were walked.
    std::stable_sort(rows.begin(), rows.end(), [](const TScheduledRow &a, const TScheduledRow &b) {
        return a.From < b.From;
    });
    return rows;
}

// Brings the builder's rows into the form PlainWalk gives, keeping their order.
std::vector<TScheduledRow> Built(const TClipList &f)
{
    std::vector<TScheduledRow> rows;
    for (const TScheduleRow &r : BuildSchedule(f)) {
        // Dropping gaps leaves no holes in the ids that are compared, because gaps are numbered
        // after the last scheduled row.
        if (r.IsGap())
            continue;
        rows.push_back({r.FromTime, r.Duration.value_or(0), r.FileID, r.ScheduleID});
    }
    return rows;
}

// The count and the first row that differs: thousands of rows are too many to print.
void ExpectSameRows(const std::vector<TScheduledRow> &built,
                    const std::vector<TScheduledRow> &expected)
{
    // Not an ASSERT, so that a wrong count does not hide the first differing row reported below.
    EXPECT_EQ(built.size(), expected.size());
    // With both ends given, mismatch stops at the end of the shorter list. If one list is just the
    // beginning of the other, there is no pair to show and only the count above fails.
    const auto [b, e] = std::mismatch(built.begin(), built.end(), expected.begin(), expected.end());
    if (b != built.end() && e != expected.end())
        ADD_FAILURE() << "row " << (b - built.begin()) << " is " << ::testing::PrintToString(*b)
                      << ", the plain walk gives " << ::testing::PrintToString(*e);
}

// Takes the first run as a number of days, so it can lie days ahead, which the time texts of
// TFileSpec are not used for. The row must keep its id through Update: rows walked before a second
// call are compared with rows built after it.
void SetRepetitions(TClipList &f, int row, double firstRun, qint32 repCount, qint32 interval)
{
    TClip clip = f.At(row);
    clip.FirstRun = firstRun;
    clip.RepCount = repCount;
    clip.Interval = interval;
    f.Update(row, clip);
}

constexpr qint32 LargestRepCount = std::numeric_limits<qint32>::max();

} // namespace

// Intervals around a day's 1,440 minutes and its divisors, ones whose 32-bit minute count wraps
// (100000 past repetition 21,474; 2^31-1 and INT_MIN at once) and negative ones, which walk
// back past zero into mirrored times of day. Files all day long before and after the one under
// test take seconds from it and lose seconds to it.
TEST(ScheduleRepetitions, GiveTheRowsOfThePlainWalk)
{
    std::vector<qint32> intervals = {0, 1, 7, 30, 59, 60, 61, 90, 144, 999, 1439, 1440, 1441, 2880};
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // literal.
    intervals.insert(intervals.end(), {100000, 2147483647, -2147483647 - 1, -1, -60});
    // 1440 and 1441 lie on either side of one full day at a one-minute interval, and 3000 goes
    // past two days.
    const qint32 repCounts[] = {0, 1, 2, 999, 1440, 1441, 3000};
    const char *firstRuns[] = {"00:00:00", "10:00:00", "12:34:56.789", "23:59:59.999"};
    for (const char *firstRun : firstRuns) {
        for (const qint32 interval : intervals) {
            // The product in the check below is taken in 64 bits, so it cannot wrap itself: an
            // interval of 2147483647 is walked with RepCount 1440 and skipped with 1441.
            for (const qint32 repCount : repCounts) {
                // Past a wrap of the minute count, repetitions over 1,440 are not walked.
                if (repCount > 1440
                    && qint64(repCount - 1) * std::abs(qint64(interval)) > 2147483647)
                    continue;
                SCOPED_TRACE(::testing::Message() << "first run " << firstRun << ", interval "
                                                  << interval << ", RepCount " << repCount);
                // File a takes every third minute from 09:00 to 18:57 (199 × 3 = 597 minutes) and,
                // being first, wins any second it shares with b. File c runs every seventh minute
                // from 00:00 to 23:55 (205 × 7 = 1,435) and gets only what the other two left.
                TClipList f;
                FillFiles(
                        f,
                        {{.FirstRun = "09:00:00", .RepCount = 200, .Interval = 3, .Caption = "a"},
                         {.FirstRun = firstRun,
                          .RepCount = repCount,
                          .Interval = interval,
                          .Duration = "00:00:30",
                          .Caption = "b"},
                         {.FirstRun = "00:00:00", .RepCount = 206, .Interval = 7, .Caption = "c"}});
                ExpectSameRows(Built(f), PlainWalk(f));
            }
        }
    }
}

// A hand-edited RepCount of 2^31-1 builds the same day as walking a few days of it: at these
// intervals the minute count never wraps, and every later repetition repeats a time of day
// already met.
TEST(ScheduleRepetitions, TheLargestRepCountGivesTheRowsOfAFewDays)
{
    const struct
    {
        // In days, so that a case can start on a later day.
        double FirstRun;
        qint32 Interval;
        // Days of one-minute steps for the plain walk: 4 means 5,760 repetitions. It has to reach
        // the point where nothing new can come. From three days on at 12:34:56.789 going back,
        // repetition 5,075 is the first below zero, so six days (8,640) leave more than two days
        // of mirrored times.
        qint32 DaysOfRepetitions;
    } cases[] = {
            {At("12:00:00"), 0, 1},
            {At("10:00:00"), 1, 4},
            {At("12:34:56.789"), 1, 4},
            {At("10:00:00"), -1, 4}, // back past midnight into mirrored times of day
            {At("12:34:56.789"), -1, 4},
            {3 + At("12:34:56.789"), -1, 6}, // three days on: passes zero late
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "first run " << c.FirstRun << ", interval " << c.Interval);
        TClipList f;
        // File a holds each minute from 00:00 to 09:59, so the file under test also meets seconds
        // that are already taken. Its own repetitions are set below.
        FillFiles(f, {{.RepCount = 600, .Interval = 1, .Caption = "a"}, {.Caption = "b"}});
        SetRepetitions(f, 1, c.FirstRun, c.DaysOfRepetitions * 1440, c.Interval);
        // Has to run while the count is still small: walking 2^31-1 repetitions one by one would
        // take far too long.
        const std::vector<TScheduledRow> plain = PlainWalk(f);
        // Changes only RepCount, so a difference in the rows can come only from the larger count.
        SetRepetitions(f, 1, c.FirstRun, LargestRepCount, c.Interval);
        ExpectSameRows(Built(f), plain);
    }
}
