/*
 * Checks what the sequencer plays, in which order, and what it tells when files or the list fail
 * it. A test builds a TRig from a file list, starts it, then moves fake time or ends clips by hand
 * and compares Graph.Played, the signals and the armed alarm. The failure tests run twice, with
 * the engine refusing a file at once or a moment later. The last two tests simulate days: they end
 * clips themselves once their length has passed and compare the recorded starts with the times of
 * the rows.
 */
#include "SequencerRig.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {} // namespace

TEST(Sequencer, LoopsTheConstantListPassingOverOtherRows)
{
    // Two kinds of row must be passed over: "news" waits for its time, and "off" is neither
    // scheduled nor active. Three ends after Play give four plays, so the wrap from "b" back to
    // "a" is covered.
    TRig r({Loop("a"),
            At("10:00:00", "news"),
            {.Active = false, .Schedule = false, .Caption = "off"},
            Loop("b")});
    ASSERT_EQ(r.Sequencer.acPlayExecute().Outcome, TSequencer::TPlayOutcome::Started);
    for (int i = 0; i < 3; ++i)
        r.End();
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "a", "b"}));
    EXPECT_EQ(r.Clock.AlarmHour(), 10) << "Play arms the alarm";

    TRig one({Loop("only")});
    one.Sequencer.acPlayExecute();
    one.End();
    one.End();
    EXPECT_EQ(one.Graph.Played, QStringList({"only", "only", "only"}));
}

TEST(Sequencer, PlayNeedsAConstantListRow)
{
    // Three ways to have nothing for the loop: a scheduled row alone, an inactive row, and an
    // empty list. All must give the same refusal, with the stop signal before the state signal.
    for (const auto &files : {std::vector<TFileSpec>{At("10:00:00", "news")},
                              std::vector<TFileSpec>{{.Active = false, .Schedule = false}},
                              std::vector<TFileSpec>{}}) {
        TRig r(files);
        const TSequencer::TPlayResult result = r.Sequencer.acPlayExecute();
        EXPECT_EQ(result.Outcome, TSequencer::TPlayOutcome::NoConstantList);
        EXPECT_EQ(result.Message, "Нет ни одного активного файла постоянного списка!");
        EXPECT_FALSE(r.Sequencer.Playing());
        EXPECT_TRUE(r.Graph.Played.isEmpty());
        EXPECT_EQ(r.Signals, QStringList({"stopped: no constant list", "state"}));
    }

    // Play again while a show runs, after the last constant-list row was switched off: the
    // show stops, and the clip on the screen plays to its end.
    TRig r({Loop("a"), At("10:00:00", "news")});
    r.Play();
    r.Change("a", [](TClip &clip) { clip.Active = false; });
    r.Sequencer.RebuildSchedule();
    r.Signals.clear();
    EXPECT_EQ(r.Play().Outcome, TSequencer::TPlayOutcome::NoConstantList);
    EXPECT_FALSE(r.Sequencer.Playing());
    EXPECT_EQ(r.Signals, QStringList({"stopped: no constant list", "state"}));
    EXPECT_EQ(r.Graph.Stops, 0);
    r.End();
    EXPECT_EQ(r.Graph.Played, QStringList({"a"})) << "nothing follows";
}

TEST(Sequencer, PlayLeavesTheFileListAlone)
{
    // The current row is the grids': playing changes nothing in the list.
    TRig r({Loop("a"), Loop("b"), At("10:00:00", "news"), Loop("c")});
    const std::vector<TClip> before = r.Files.Clips();
    TListSignals heard(r.Files);
    r.Play();
    r.End();
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b"}));
    EXPECT_EQ(r.Files.Clips(), before);
    EXPECT_TRUE(heard.Heard.isEmpty()) << heard.Heard.join(' ').toStdString();
}

TEST(Sequencer, StopHaltsAndLeavesTheAlarmArmed)
{
    TRig r({Loop("a"), At("10:00:00", "news")});
    r.Sequencer.acPlayExecute();
    r.Signals.clear();
    r.Sequencer.acStopExecute();
    EXPECT_FALSE(r.Sequencer.Playing());
    EXPECT_EQ(r.Signals, QStringList({"stopped by the operator", "state"}));
    EXPECT_EQ(r.Graph.Stops, 1);
    EXPECT_TRUE(r.Clock.AlarmEnabled());
    // The walk passes the armed second, 10:00:00, with the show stopped: the alarm reaches the
    // sequencer, which must not act on it.
    r.WalkTo(Hms(10, 0, 1));
    EXPECT_EQ(r.Graph.Played, QStringList({"a"})) << "an alarm while stopped plays nothing";
    EXPECT_TRUE(r.Clock.AlarmEnabled());
    r.End(); // a late end of clip changes nothing
    EXPECT_EQ(r.Graph.Played, QStringList({"a"}));
}

TEST(Sequencer, RebuildsReArmOnlyWhilePlaying)
{
    TRig r({Loop("loop"), At("08:00:00", "a"), At("10:00:00", "b"), At("12:00:00", "c")},
           Hms(9, 0, 0));
    r.Sequencer.RebuildSchedule();
    EXPECT_FALSE(r.Clock.AlarmEnabled()) << "stopped: a rebuild leaves the alarm alone";
    EXPECT_EQ(r.Scheduler.AlarmScheduleID(), 0);

    r.Play();
    ASSERT_EQ(r.Clock.AlarmHour(), 10);
    // A file added for later today becomes the next alarm.
    TClip added;
    added.Active = true;
    added.Schedule = true;
    added.Caption = "new";
    added.RepCount = 1;
    added.FirstRun = At("09:30:00");
    r.Files.Append(added);
    r.Signals.clear();
    r.Sequencer.RebuildSchedule();
    EXPECT_EQ(r.Clock.AlarmHour(), 9);
    EXPECT_EQ(r.Clock.AlarmMinute(), 30);
    EXPECT_EQ(r.ScheduleRowAt(r.Scheduler.AlarmScheduleID()), "new");
    EXPECT_EQ(r.Signals, QStringList({"state"})) << "what is armed changed";

    // Stopping leaves the alarm armed, and a rebuild then leaves it alone.
    r.Sequencer.acStopExecute();
    // The last row is the one just appended and also the one the alarm is armed for. Even so the
    // alarm must stay at 09:30, because a rebuild touches it only while playing.
    r.Files.RemoveRows({r.Files.IdAt(r.Files.Count() - 1)});
    r.Sequencer.RebuildSchedule();
    EXPECT_TRUE(r.Clock.AlarmEnabled());
    EXPECT_EQ(r.Clock.AlarmMinute(), 30);
}

TEST(Sequencer, AScheduledClipInterruptsAndTheLoopResumesFromTheTop)
{
    TRig r({Loop("a"), Loop("b"), At("10:00:00", "news")});
    r.Sequencer.acPlayExecute();
    r.End(); // b
    r.WalkTo(Hms(10, 0, 0, 200));
    EXPECT_EQ(r.Graph.Current, "news");
    EXPECT_EQ(r.ScheduleRowAt(r.Sequencer.CurScheduleID()), "news");
    EXPECT_EQ(r.Sequencer.ListFileID(), 2) << "b was interrupted";
    r.WalkTo(Hms(10, 1, 0, 100));
    r.End();
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "news", "b"}));
    EXPECT_EQ(r.ScheduleRowAt(r.Sequencer.CurScheduleID()), Gap) << "the gap after the clip";
    r.End();
    EXPECT_EQ(r.Graph.Played.last(), "a");
}

TEST(Sequencer, AnAlarmDuringAScheduledClipCutsItOff)
{
    // "first" lasts a minute, from 10:00:00 to 10:01:00, so "second" at 10:00:30 falls in the
    // middle of it. After two cuts the loop must still know its own interrupted file, "a", and not
    // return to "first".
    TRig r({Loop("a"), At("10:00:00", "first"), At("10:00:30", "second")});
    r.Sequencer.acPlayExecute();
    r.WalkTo(Hms(10, 0, 0, 200));
    r.WalkTo(Hms(10, 0, 30, 200));
    EXPECT_EQ(r.Graph.Current, "second");
    r.End();
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "first", "second", "a"}));
}

TEST(Sequencer, BackToBackRowsMoveTheScheduleOnAndTheAlarmCutsIn)
{
    // The rows meet in the schedule; the first clip really ends a moment before the second's
    // start.
    TRig r({Loop("a"), At("10:00:00", "first", "00:00:10"), At("10:00:10", "second")});
    r.Sequencer.acPlayExecute();
    // The walk ends at 10:00:09.873, 127 ms before the second row. The schedule already points to
    // "second" after the end, but the loop fills the remainder until the alarm starts it.
    r.WalkTo(Hms(10, 0, 9, 900));
    r.End();
    EXPECT_EQ(r.ScheduleRowAt(r.Sequencer.CurScheduleID()), "second");
    EXPECT_EQ(r.Graph.Current, "a");
    r.WalkTo(Hms(10, 0, 10, 200));
    EXPECT_EQ(r.Graph.Current, "second");
}

TEST(Sequencer, ListChangesNeverStopTheShow)
{
    // The ended file deleted: the first constant-list row follows.
    TRig deleted({Loop("a"), Loop("b"), Loop("c")});
    deleted.Sequencer.acPlayExecute();
    deleted.End(); // b
    // The file on screen is deleted, so its place in the list is lost and the search starts at the
    // first row, which gives "a" instead of "c".
    deleted.Delete("b");
    deleted.End();
    EXPECT_EQ(deleted.Graph.Played, QStringList({"a", "b", "a"}));
    EXPECT_TRUE(deleted.Sequencer.Playing());
    EXPECT_EQ(deleted.StopSignals(), 0);

    // The playing file switched off: the next constant-list row follows as usual.
    TRig off({Loop("a"), Loop("b"), Loop("c")});
    off.Sequencer.acPlayExecute();
    // The row is switched off but still in the list, so its position remains usable: "b" follows
    // "a".
    off.Change("a", [](TClip &clip) { clip.Active = false; });
    off.End();
    off.End();
    EXPECT_EQ(off.Graph.Played, QStringList({"a", "b", "c"}));

    // The interrupted file deleted while a scheduled clip plays: the first row follows.
    TRig interrupted({Loop("a"), Loop("b"), At("10:00:00", "news")});
    interrupted.Sequencer.acPlayExecute();
    interrupted.End(); // b
    interrupted.WalkTo(Hms(10, 0, 0, 200));
    interrupted.Delete("b");
    interrupted.End();
    EXPECT_EQ(interrupted.Graph.Played, QStringList({"a", "b", "news", "a"}));
}

TEST(Sequencer, TheLastScheduledRowOfTheDayHandsBackToTheLoop)
{
    // No duration: no trailing gap follows the day's last row.
    TRig r({Loop("a"), At("23:59:00", "late", "00:00:00")}, Hms(23, 0, 0, 123));
    r.Sequencer.acPlayExecute();
    r.WalkTo(Hms(23, 59, 0, 200));
    r.End();
    EXPECT_TRUE(r.Sequencer.Playing());
    // 0 means that no schedule row is current. The loop must carry on without one instead of
    // taking this for the end of the show.
    EXPECT_EQ(r.Sequencer.CurScheduleID(), 0);
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "late", "a"}));
    EXPECT_EQ(r.StopSignals(), 0);
}

TEST(Sequencer, StopDuringAScheduledClipThenPlay)
{
    TRig r({Loop("a"), Loop("b"), At("10:00:00", "news")});
    r.Sequencer.acPlayExecute();
    r.WalkTo(Hms(10, 0, 0, 200));
    r.Sequencer.acStopExecute();
    // The clock still stands in the minute of "news", so that stays the current schedule row
    // although "a" is on screen. The end of a clip, here "a", moves the row on to the gap.
    r.Sequencer.acPlayExecute();
    EXPECT_EQ(r.Graph.Current, "a") << "Play starts from the top";
    EXPECT_EQ(r.ScheduleRowAt(r.Sequencer.CurScheduleID()), "news");
    r.End();
    EXPECT_EQ(r.ScheduleRowAt(r.Sequencer.CurScheduleID()), Gap);
    EXPECT_EQ(r.Graph.Current, "b");
}

// Failures are handled alike whether the engine tells at once or a moment later.
class SequencerFailure : public ::testing::TestWithParam<bool>
{};

// Bool() yields false and true. Each test hands the value to Graph.FailLate before the first
// broken file is played, so both ways of failing must lead to the same lists.
INSTANTIATE_TEST_SUITE_P(AtOnceAndLate, SequencerFailure, ::testing::Bool());

TEST_P(SequencerFailure, FilesThatFailAreSkippedAndReported)
{
    TRig r({Loop("a"), Loop("b"), Loop("c")});
    r.Graph.FailLate = GetParam();
    r.Play();
    r.Graph.Broken << "b";
    r.End();
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "c"}));
    EXPECT_EQ(r.Failures, QStringList({"cannot play b"}));
    EXPECT_TRUE(r.Sequencer.Playing());
    EXPECT_FALSE(r.Sequencer.Waiting());
    EXPECT_EQ(r.Graph.Current, "c");
}

TEST_P(SequencerFailure, TheFirstFileFailingUnderPlayIsToldAndTheShowGoesOn)
{
    TRig r({Loop("a"), Loop("b"), At("10:00:00", "news")});
    QStringList refused;
    QObject::connect(
            &r.Sequencer, &TSequencer::PlayRefused, [&](const QString &m) { refused << m; });
    r.Graph.FailLate = GetParam();
    r.Graph.Broken << "a";
    EXPECT_EQ(r.Play().Outcome, TSequencer::TPlayOutcome::Started);
    EXPECT_EQ(refused, QStringList({"cannot play a"}));
    EXPECT_TRUE(r.Failures.isEmpty()) << "told to the operator, not in the status bar";
    EXPECT_TRUE(r.Sequencer.Playing());
    EXPECT_EQ(r.Graph.Current, "b") << "the next constant-list row plays at once";
    EXPECT_EQ(r.Clock.AlarmHour(), 10) << "the alarm is armed all the same";

    r.Graph.Broken.clear();
    r.End();
    r.WalkTo(Hms(10, 0, 0, 200));
    r.End();
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "a", "news", "a"}));
}

TEST_P(SequencerFailure, NothingPlayingTheShowHoldsAndTriesAgainUntilFilesComeBack)
{
    // Every file of the constant list gone for three seconds across a cut, then back.
    TRig r({Loop("a"), Loop("b"), At("09:00:05", "news")}, Hms(9, 0, 0));
    r.Graph.FailLate = GetParam();
    r.Play();
    r.Graph.Broken << "a"
                   << "b";
    // The end of "a" starts one pass through the list: "b" fails, then "a" fails. With both tried
    // and nothing playing, the sequencer waits and adds a single line of its own to the two file
    // errors.
    r.End();
    EXPECT_TRUE(r.Sequencer.Playing()) << "only Stop ends a show";
    EXPECT_EQ(r.StopSignals(), 0);
    EXPECT_TRUE(r.Sequencer.Waiting());
    EXPECT_EQ(r.Graph.Stops, 0) << "the last picture stays";
    EXPECT_EQ(r.Failures,
              QStringList({"cannot play b", "cannot play a", TSequencer::NothingPlaysText()}));
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "a"}));

    // The retries fall near 09:00:01 and 09:00:03. The files come back at 2.5 s, between the two,
    // so the second retry finds them.
    r.WalkTo(Hms(9, 0, 2, 500)); // retried after 1 s, and 2 s after that
    r.Graph.Broken.clear();
    r.WalkTo(Hms(9, 0, 3, 250));
    EXPECT_FALSE(r.Sequencer.Waiting());
    EXPECT_EQ(r.Graph.Current, "b") << "the loop goes on where it stopped";
    EXPECT_EQ(r.Failures.size(), 3) << "retries are quiet";
    r.WalkTo(Hms(9, 0, 5, 200));
    EXPECT_EQ(r.Graph.Current, "news") << "the scheduled row still fires";
    r.End();
    EXPECT_EQ(r.Graph.Current, "b");
}

TEST_P(SequencerFailure, AnOutageIsReportedOnceAndRetriedWithGrowingPauses)
{
    TRig r({Loop("a"), Loop("b"), At("09:00:30", "news")}, Hms(9, 0, 0));
    r.Graph.FailLate = GetParam();
    r.Play();
    r.Graph.Broken << "a"
                   << "b"
                   << "news";
    r.End();
    const int before = r.Graph.Played.size();
    r.WalkTo(Hms(9, 1, 0));
    // Retries after 1, 2, 4, 8, 16 s, the scheduled row at 30 s, then 30 s apart: a pass each.
    const QStringList tried = r.Graph.Played.mid(before);
    // A retry once a second for the whole minute would be about 60 passes of two files, some 120
    // tries. The growing pauses must keep it between 10 and 15.
    EXPECT_LE(tried.size(), 2 * 6 + 3) << tried.join(' ').toStdString();
    EXPECT_GE(tried.size(), 2 * 5) << tried.join(' ').toStdString();
    EXPECT_EQ(r.Failures.count(TSequencer::NothingPlaysText()), 1);
    EXPECT_EQ(r.Failures.size(), 3) << "one report for the outage, none for each retry";
    // Doubling 16 s would give 32 s, so the value shows that the pause is capped at 30 s.
    EXPECT_EQ(r.Sequencer.RetryPauseMSecs(), 30000);
    EXPECT_TRUE(r.Sequencer.Playing());
    EXPECT_TRUE(r.Sequencer.Waiting());

    // A clip of the constant list that plays through ends the outage; the next one is told.
    r.Graph.Broken.clear();
    // 31 s is just longer than the 30 s pause, so at least one retry falls in this walk. The wait
    // ends with it, but the pause goes back to 1 s only when the clip has played to its end.
    r.WalkTo(Hms(9, 1, 31));
    EXPECT_FALSE(r.Sequencer.Waiting());
    r.End();
    EXPECT_EQ(r.Sequencer.RetryPauseMSecs(), 1000);
    r.Graph.Broken << "a"
                   << "b";
    r.End();
    EXPECT_EQ(r.Failures.count(TSequencer::NothingPlaysText()), 2);
}

TEST_P(SequencerFailure, AScheduledFileThatFailsHandsBackToTheLoop)
{
    TRig r({Loop("a"), Loop("b"), At("10:00:00", "news")});
    r.Graph.FailLate = GetParam();
    r.Graph.Broken << "news";
    r.Play();
    r.End(); // b
    r.WalkTo(Hms(10, 0, 0, 200));
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "news", "b"}));
    EXPECT_EQ(r.Failures, QStringList({"cannot play news"}));
    EXPECT_EQ(r.ScheduleRowAt(r.Sequencer.CurScheduleID()), Gap);
    EXPECT_TRUE(r.Sequencer.Playing());
}

TEST_P(SequencerFailure, AnInterruptedFileThatFailsToResumeGivesWayToTheNextRow)
{
    TRig r({Loop("a"), Loop("b"), Loop("c"), At("10:00:00", "news")});
    r.Graph.FailLate = GetParam();
    r.Play();
    r.End(); // b
    r.WalkTo(Hms(10, 0, 0, 200));
    // Broken while "news" is on screen, so the failure comes at the return to "b". The loop must
    // go on from that position to "c", not start over at "a".
    r.Graph.Broken << "b";
    r.End(); // news ends, b fails to resume
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "news", "b", "c"}));
    EXPECT_EQ(r.Failures, QStringList({"cannot play b"}));
    EXPECT_TRUE(r.Sequencer.Playing());
}

TEST(Sequencer, ALateFailureAfterStopIsIgnored)
{
    TRig r({Loop("a"), Loop("b")});
    r.Play();
    r.Sequencer.acStopExecute();
    emit r.Graph.PlaybackFailed("cannot play a");
    EXPECT_FALSE(r.Sequencer.Playing());
    EXPECT_EQ(r.Graph.Played, QStringList({"a"}));
    EXPECT_TRUE(r.Failures.isEmpty());
}

TEST(Sequencer, RunsTwoDaysWithEveryScheduledClipOnTime)
{
    // An engine that ends each clip when its length has passed on the fake clock.
    TRig r({Loop("a", "00:00:30"),
            Loop("b", "00:00:20"),
            {.FirstRun = "10:00:00",
             .RepCount = 3,
             .Interval = 240,
             .Duration = "00:01:00",
             .Caption = "news"},
            At("00:00:00", "midnight", "00:00:10")});
    // Lengths in ms, the same as the Duration texts above; the two have to be changed together.
    const QHash<QString, int> length
            = {{"a", 30000}, {"b", 20000}, {"news", 60000}, {"midnight", 10000}};
    r.Sequencer.acPlayExecute();
    struct TStart
    {
        qint64 At;
        QString Clip;
    };
    // Play has already started "a" at 0, so it is entered by hand and `seen` begins at 1. It also
    // makes starts[i - 1] below valid, since a scheduled clip cannot be the first entry.
    std::vector<TStart> starts{{0, "a"}};
    qint64 clock = 0; // ms since Play
    qint64 started = 0;
    int seen = r.Graph.Played.size();
    for (; clock < qint64(2) * 86400000; clock += 250) {
        r.Time.Advance(250);
        r.Clock.CheckAlarm();
        if (clock + 250 - started >= length.value(r.Graph.Current))
            r.End();
        if (r.Graph.Played.size() != seen) {
            started = clock + 250;
            for (; seen < r.Graph.Played.size(); ++seen)
                starts.push_back({started, r.Graph.Played[seen]});
        }
    }
    const qint64 play = Hms(9, 0, 0, 123);
    std::vector<qint64> scheduledStarts;
    for (size_t i = 0; i < starts.size(); ++i) {
        const TStart &s = starts[i];
        if (s.Clip == "a" || s.Clip == "b")
            continue;
        // Back to time of day: "news" on the first day starts at 3600000 ms, and 32400123 +
        // 3600000 = 36000123, which is 123 ms after 10:00:00 and inside the 250 ms allowed.
        scheduledStarts.push_back((play + s.At) % 86400000);
        // After a scheduled clip the loop resumes with the file it interrupted.
        ASSERT_LT(i + 1, starts.size());
        EXPECT_EQ(starts[i + 1].Clip, starts[i - 1].Clip) << s.Clip.toStdString() << " at " << s.At;
    }
    // Interval 240 is in minutes, so three runs from 10:00 give 14:00 and 18:00 as well. Midnight,
    // 0, is last because the walk starts at 09:00. Two days give eight starts.
    const std::vector<int> day = {Hms(10, 0, 0), Hms(14, 0, 0), Hms(18, 0, 0), 0};
    ASSERT_EQ(scheduledStarts.size(), 2 * day.size());
    for (size_t i = 0; i < scheduledStarts.size(); ++i) {
        EXPECT_GE(scheduledStarts[i], day[i % day.size()]) << i;
        EXPECT_LT(scheduledStarts[i], day[i % day.size()] + 250) << i;
    }
    EXPECT_TRUE(r.Sequencer.Playing());
    EXPECT_TRUE(r.Failures.isEmpty());
}

namespace {

// The show on the fake clock as the real one runs it: the clock checked every 450 ms and at the
// start of the armed alarm's second, the sequencer's ticks, and an engine that ends each clip
// when its length has passed. Every start is kept with the time since the walk began.
struct TTimedRig : TRig
{
    QHash<QString, int> Length;
    qint64 Elapsed = 0; // since the rig was made
    qint64 ClipStarted = 0;
    qint64 NextTick = 450;
    int Seen = 0;
    struct TStart
    {
        qint64 At;
        QString Clip;
    };
    std::vector<TStart> Starts;

    using TRig::TRig;

    void Note()
    {
        // The start time is that of the current step. If several files were tried in it, as when
        // one fails, all get the same time.
        if (Graph.Played.size() != Seen)
            ClipStarted = Elapsed;
        for (; Seen < Graph.Played.size(); ++Seen)
            Starts.push_back({Elapsed, Graph.Played[Seen]});
    }
    void Step(qint64 ms)
    {
        Time.Advance(int(ms));
        Elapsed += ms;
    }
    void RunUntil(qint64 until)
    {
        Note();
        while (Elapsed < until) {
            // Each turn jumps to the nearest event: the next tick, the end of the walk, the alarm
            // or the end of the clip. Hence starts can be checked to the millisecond without
            // walking through every one.
            qint64 step = std::min(NextTick, until) - Elapsed;
            if (Clock.AlarmEnabled()) {
                // Time left to the alarm, wrapped at midnight: at 23:59:59.000 with the alarm at
                // 00:00:00 it is (0 - 86399000 + 86400000) % 86400000 = 1000. A result of 0 is not
                // used as a step, as the loop would then stand still.
                const qint64 toAlarm
                        = (Clock.AlarmMSecs() - Time.TimeOfDayMSecs() + 86400000) % 86400000;
                if (toAlarm > 0)
                    step = std::min(step, toAlarm);
            }
            const qint64 end = ClipStarted + Length.value(Graph.Current, 0);
            if (!Graph.Current.isEmpty() && end > Elapsed)
                step = std::min(step, end - Elapsed);
            Step(step);
            // The end comes before the alarm check, so a clip that ends in the very millisecond of
            // an alarm finishes normally first. Note runs after each of the two to keep their
            // starts and ClipStarted right.
            if (!Graph.Current.isEmpty() && Elapsed >= ClipStarted + Length.value(Graph.Current))
                End();
            Note();
            Clock.CheckAlarm();
            Note();
            if (Elapsed >= NextTick) {
                NextTick += 450;
                Sequencer.ClockTick();
                Note();
            }
        }
    }
    // The process gets no turn for a while: no check, no tick, no end of clip.
    void Stall(qint64 ms)
    {
        Step(ms);
        // The tick is due at once, so the next turn of RunUntil takes a step of 0, checks the
        // clock and ticks. ClipStarted moves by the same amount as the time, which leaves the clip
        // as much to play as it had before.
        NextTick = Elapsed;
        ClipStarted += ms;
    }
};

} // namespace

TEST(Sequencer, EveryScheduledRowStartsOnceADayAtItsSecond)
{
    const qint64 day = 86400000;
    const int playAt = Hms(9, 0, 0, 300); // inside the second of "nine"
    // The rows crowd the hard spots: "last" and "midnight" lie one second apart across the date
    // change, "two" cuts off "one" after a second, and "half" has a fraction that must not delay
    // its start.
    TTimedRig r({Loop("a", "00:00:30"),
                 Loop("b", "00:00:20"),
                 At("09:00:00", "nine", "00:00:05"),
                 At("00:00:00", "midnight", "00:00:10"),
                 At("23:59:59", "last", "00:00:00.500"),
                 At("10:00:00.500", "half", "00:00:05"),
                 At("11:00:00", "eleven", "00:00:05"),
                 At("12:00:00", "one", "00:00:05"),
                 At("12:00:01", "two", "00:00:05"),
                 {.FirstRun = "15:00:58",
                  .RepCount = 5,
                  .Interval = 1,
                  .Duration = "00:00:03",
                  .Caption = "minutely"}},
                playAt);
    r.Length = {{"a", 30000},
                {"b", 20000},
                {"nine", 5000},
                {"midnight", 10000},
                {"last", 500},
                {"half", 5000},
                {"eleven", 5000},
                {"one", 5000},
                {"two", 5000},
                {"minutely", 3000}};
    // Turns a day and a time of day into ms since Play, with day 0 the day of Play: day 1 at
    // 11:00:30 is 86400000 + 39630000 - 32400300 = 93629700.
    const auto since = [&](int dayIndex, int timeOfDay) {
        return dayIndex * day + timeOfDay - playAt;
    };
    r.Play();
    // The second day: a rebuild in the minute of a row that has fired, and the process stopped
    // for ten seconds across the minute of a scheduled second.
    r.RunUntil(since(1, Hms(11, 0, 30)));
    r.Sequencer.RebuildSchedule();
    r.RunUntil(since(1, Hms(15, 1, 55)));
    r.Stall(10000);
    r.RunUntil(since(3, Hms(0, 1, 0)));

    // "day HH:MM:SS caption" per start, in order.
    const auto line = [](qint64 at, const QString &clip) {
        return QStringLiteral("%1 %2 %3")
                .arg(at / day)
                .arg(DayTime::FormatTimeOfDay(DayTime::FromMSecs(at % day)), clip);
    };
    QStringList starts;
    for (const TTimedRig::TStart &s : r.Starts) {
        if (s.Clip == "a" || s.Clip == "b")
            continue;
        const qint64 at = playAt + s.At;
        starts << line(at, s.Clip);
        EXPECT_EQ(at % 1000, 0) << s.Clip.toStdString() << " starts at its second's start";
    }
    QStringList expected;
    for (int d = 0; d < 3; ++d) {
        std::vector<std::pair<int, QString>> rows;
        for (const char *clip : {"nine", "half", "eleven", "one", "two", "last"}) {
            // The expected start of "half" is 10:00:00, as only whole seconds count.
            const double first = r.Files.At(r.RowOf(clip)).FirstRun;
            rows.emplace_back(DayTime::TimeOfDaySeconds(first) * 1000, clip);
        }
        for (int k = 0; k < 5; ++k)
            rows.emplace_back(Hms(15, k, 58), "minutely");
        std::sort(rows.begin(), rows.end());
        for (const auto &[at, clip] : rows) {
            if (d == 0 && clip == "nine")
                continue; // Play came inside its second
            if (d == 1 && at == Hms(15, 1, 58))
                continue; // the stall missed it
            expected << line(d * day + at, clip);
        }
        // Midnight after day d belongs to day d + 1. The walk runs to 00:01 of day 3 so that the
        // third one is included.
        expected << line((d + 1) * day, "midnight");
    }
    EXPECT_EQ(starts, expected);
    EXPECT_TRUE(r.Sequencer.Playing());
    EXPECT_TRUE(r.Failures.isEmpty());
}
