/*
 * Checks how a play log on disk is read back and counted per clip. The fixture writes a known log
 * into a fresh folder before each of its tests; ReadPlayLog turns the folder and a range of days
 * into records, and PlayStatsOf turns the records into a row per clip and a total, which
 * ExpectClip compares field by field. Two tests first replace the file of the play on screen, to
 * see how a duplicate or an unreadable one is taken. The nearest-rank rule and the empty input are
 * tested without a folder.
 */
#include "QtPrinters.h"
#include "schedule/PlayLogFixture.h"
#include "schedule/PlayStats.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Has to stand outside the unnamed namespace: GoogleTest finds PrintTo by argument-dependent
// lookup, which for a QDate searches the global namespace and does not follow the unnamed one.
inline void PrintTo(const QDate &day, std::ostream *os)
{
    *os << day.toString(Qt::ISODate).toStdString();
}

namespace {

using namespace PlayLogFixture;

// Both sides of a comparison go through here, so a failure reads "none" or a number. No number
// prints as "none", so an absent value never equals a present one, 0 included.
std::string Text(const std::optional<qint64> &value)
{
    return value ? std::to_string(*value) : std::string("none");
}

void ExpectClip(const TClipStats &got, const TExpected &want)
{
    // Names the expected row in each failure below, as the checks run in a loop over many rows.
    // They are EXPECTs, so one wrong count does not hide the others.
    SCOPED_TRACE(want.Caption.toStdString() + " " + want.File.toStdString());
    EXPECT_EQ(got.Caption, want.Caption);
    EXPECT_EQ(got.File, want.File);
    EXPECT_EQ(got.Kind, want.Kind);
    EXPECT_EQ(got.Planned, want.Planned);
    EXPECT_EQ(got.Completed, want.Completed);
    EXPECT_EQ(got.Interrupted, want.Interrupted);
    EXPECT_EQ(got.Failed, want.Failed);
    EXPECT_EQ(got.Missed, want.Missed);
    EXPECT_EQ(got.Playing, want.Playing);
    EXPECT_EQ(Text(got.Late.Median), Text(want.LateMedian));
    EXPECT_EQ(Text(got.Late.P95), Text(want.LateP95));
    EXPECT_EQ(Text(got.Late.Worst), Text(want.LateWorst));
}

class PlayStatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Each test gets its own copy of the log, so a test may overwrite or remove files in it.
        Write(Dir.path());
    }

    QTemporaryDir Dir;
};

// The rank is percent * count / 100 rounded up, counted from 1 in ascending order: 95 % of 20
// values is rank 19, and 1 % is 0.2, so rank 1. No values give no result.
TEST(NearestRankTest, IsTheValueAtTheRankRoundedUp)
{
    // Filled from 20 down to 1, so the cases also fail if the values are taken in the order given
    // instead of sorted.
    std::vector<qint64> oneToTwenty;
    for (qint64 v = 20; v >= 1; --v)
        oneToTwenty.push_back(v);
    const struct
    {
        std::vector<qint64> Values;
        int Percent;
        std::optional<qint64> Expected;
    } cases[] = {
            {oneToTwenty, 50, 10},
            {oneToTwenty, 95, 19},
            {oneToTwenty, 100, 20},
            {oneToTwenty, 1, 1},
            {{7}, 50, 7},
            {{7}, 95, 7},
            {{2, 1}, 50, 1},
            {{2, 1}, 95, 2},
            // Early starts are negative: ranks 2 and 4 of four.
            {{5, -3, 9, 2}, 50, 2},
            {{5, -3, 9, 2}, 95, 9},
            // Ranks 11 and 20 of twenty-one: ceil(10.5) and ceil(19.95).
            {{-3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 50, 10},
            {{-3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 95, 19},
            {{}, 50, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Values) + " p" + std::to_string(c.Percent));
        EXPECT_EQ(Text(NearestRank(c.Values, c.Percent)), Text(c.Expected));
    }
}

// Every day of the log: a row per file and kind, in the order of caption, file and kind, with
// the counts of each end and the lateness of the scheduled starts.
TEST_F(PlayStatsTest, EachClipHasItsCountsAndLateness)
{
    // A range with neither end set takes in the whole log.
    const TPlayLogRead read = ReadPlayLog(Dir.path(), {});
    EXPECT_EQ(read.Days, (std::vector<QDate>{Day0, Day1, Day2, Day3}));
    EXPECT_EQ(read.BrokenLines, 1);
    EXPECT_TRUE(read.Problems.isEmpty()) << read.Problems.join('\n').toStdString();
    ASSERT_FALSE(read.Records.empty());
    EXPECT_EQ(read.Records.back(), OnScreen()) << "the play on screen comes last";

    const TPlayStats stats = PlayStatsOf(read.Records);
    const std::vector<TExpected> expected = ExpectedClips();
    // Fatal on purpose: the loop below indexes both lists by the same i.
    ASSERT_EQ(stats.Clips.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectClip(stats.Clips[i], expected[i]);
    ExpectClip(stats.Total, ExpectedTotal);
}

// The days read, the broken lines met and whether the play on screen counts, for each range.
TEST_F(PlayStatsTest, ARangeReadsItsDaysFilesAndThePlayOnScreenWhenItStartedWithin)
{
    // A null date leaves that end of the range open.
    const QDate none;
    const struct
    {
        const char *Name;
        TDayRange Range;
        std::vector<QDate> Days;
        int BrokenLines;
        bool Playing;
        // Scheduled news runs planned.
        int NewsPlanned;
    } cases[] = {
            {"one day", {Day1, Day1}, {Day1}, 0, false, 10},
            {"two days", {Day1, Day2}, {Day1, Day2}, 1, false, 21},
            {"from a day on", {Day2, none}, {Day2, Day3}, 1, true, 12},
            {"up to a day", {none, Day2}, {Day0, Day1, Day2}, 1, false, 21},
            {"the day on screen", {Day3, Day3}, {Day3}, 0, true, 1},
            {"a range past the log", {Day3.addDays(1), none}, {}, 0, false, 0},
            {"a range before it", {Day0.addDays(-7), Day0.addDays(-1)}, {}, 0, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlayLogRead read = ReadPlayLog(Dir.path(), c.Range);
        EXPECT_EQ(read.Days, c.Days);
        EXPECT_EQ(read.BrokenLines, c.BrokenLines);
        const TPlayStats stats = PlayStatsOf(read.Records);
        EXPECT_EQ(stats.Total.Playing, c.Playing ? 1 : 0);
        // Summed by file, since a file can have a row for each kind. The cases add up by day: 10
        // runs on Day1, 11 on Day2 and 1 on Day3 give 21 for the two days and 12 from Day2 on.
        int newsPlanned = 0;
        for (const TClipStats &clip : stats.Clips)
            newsPlanned += clip.File == News ? clip.Planned : 0;
        EXPECT_EQ(newsPlanned, c.NewsPlanned);
    }
}

// A kill between a play's line and letting the file of the play on screen go leaves the play
// in both: it counts once, with the end its day's file gives it.
TEST_F(PlayStatsTest, ThePlayOnScreenAlreadyInItsDayCountsOnce)
{
    // Equal to the one line Day3's file already holds. The copy put into the playing file differs
    // in its End alone, so the two must be matched by the other fields.
    const TPlayRecord failed = Scheduled(Day3, 9 * 3600, TPlayEnd::Failed, "Новости", News);
    WriteFile(QDir(Dir.path()).filePath(TReportWriter::PlayingFileName()), Lines({[&] {
                  TPlayRecord onScreen = failed;
                  onScreen.End = TPlayEnd::Playing;
                  return onScreen;
              }()}));
    const TPlayLogRead read = ReadPlayLog(Dir.path(), {Day3, Day3});
    EXPECT_EQ(read.Records, std::vector<TPlayRecord>{failed});
}

TEST_F(PlayStatsTest, AMissingFolderHasNoDaysAndAnUnreadableFileIsTold)
{
    // A folder that does not exist counts as an empty log, not as a problem to tell.
    const TPlayLogRead missing = ReadPlayLog(Dir.filePath("nowhere"), {});
    EXPECT_TRUE(missing.Days.empty());
    EXPECT_TRUE(missing.Records.empty());
    EXPECT_TRUE(missing.Problems.isEmpty());

    // A folder in the place of "playing.csv": the days are still read.
    const QString playing = Dir.filePath(TReportWriter::PlayingFileName());
    // A folder under the file's name cannot be opened for reading whatever rights the test runs
    // with, which taking away permissions would not ensure.
    ASSERT_TRUE(QFile::remove(playing));
    ASSERT_TRUE(QDir().mkdir(playing));
    const TPlayLogRead read = ReadPlayLog(Dir.path(), {Day3, Day3});
    // The one line of Day3's own file; the play on screen is lost with its file.
    EXPECT_EQ(read.Records.size(), 1u);
    EXPECT_EQ(read.Problems,
              QStringList("Файл журнала показов \"" + playing + "\" не читается: это папка!"));
}

TEST(PlayStatsOfTest, NoRecordsGiveNoClipsAndAnEmptyTotal)
{
    const TPlayStats stats = PlayStatsOf({});
    EXPECT_TRUE(stats.Clips.empty());
    EXPECT_EQ(stats.Total.Planned + stats.Total.Completed + stats.Total.Playing, 0);
    EXPECT_EQ(stats.Total.Late, TLateness{});
}

} // namespace
