#include "ScheduleRig.h"
#include "schedule/AlarmClock.h"
#include "schedule/Sequencer.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using F = TFileListTable;
using S = TScheduleTable;

namespace {

// An engine that plays instantly and ends a clip only when told; files in Broken fail, at
// once or, with FailLate, after PlayFile has returned, as a real engine's do when they open.
class TFakeGraph final : public IPlaybackGraph
{
public:
    QStringList Played; // captions, in order
    QSet<QString> Broken;
    bool FailLate = false;
    QStringList LateFailures; // not yet delivered
    QString Current;
    int Stops = 0;

    TStatus PlayFile(const QString &fileName) override
    {
        const QString caption = fileName.mid(5).chopped(4); // "/srv/<caption>.mp4"
        Played << caption;
        // A new file cuts off the last one, and with it a failure not yet delivered.
        LateFailures.clear();
        if (Broken.contains(caption)) {
            Current.clear();
            const QString message = QStringLiteral("cannot play ") + caption;
            if (FailLate) {
                LateFailures << message;
                return OkStatus();
            }
            return TStatus::Fail(message);
        }
        Current = caption;
        return OkStatus();
    }
    void Stop() override
    {
        ++Stops;
        Current.clear();
        LateFailures.clear();
    }
};

struct TRig : TScheduleRig
{
    TFakeGraph Graph;
    TSequencer Sequencer{Scheduler, Graph};
    QStringList Failures;

    explicit TRig(const std::vector<TFileSpec> &files, int now = Hms(9, 0, 0, 123))
        : TScheduleRig(files, now)
    {
        QObject::connect(&Clock, &TAlarmClock::Alarm, &Sequencer, &TSequencer::ClockAlarm);
        QObject::connect(&Sequencer, &TSequencer::PlaybackFailed, [this](const QString &m) {
            Failures << m;
        });
    }

    // The engine's events, as the event loop would bring them after the call at hand.
    void Deliver()
    {
        while (!Graph.LateFailures.isEmpty())
            Sequencer.FilterGraphPlayFailed(Graph.LateFailures.takeFirst());
    }
    TSequencer::TPlayResult Play()
    {
        const TSequencer::TPlayResult result = Sequencer.acPlayExecute();
        Deliver();
        return result;
    }
    void End()
    {
        Sequencer.FilterGraphGraphComplete();
        Deliver();
    }
    // Walks the clock to `at` (today or, when earlier, tomorrow) in 250 ms checks.
    void WalkTo(int at)
    {
        while (Time.TimeOfDayMSecs() / 250 != at / 250) {
            Time.Advance(250);
            Clock.CheckAlarm();
            Deliver();
        }
    }
    int RowOf(const char *caption) const
    {
        for (int r = 0; r < Files.RecordCount(); ++r) {
            if (TMemTable::ToString(Files.ValueAt(r, F::Caption)) == QLatin1String(caption))
                return r;
        }
        return -1;
    }
    void Delete(const char *caption)
    {
        Files.SetRecNo(RowOf(caption) + 1);
        Files.Delete();
        Scheduler.RebuildSchedule();
    }
    QString ScheduleRowAt(int id) const
    {
        for (int r = 0; r < Schedule.RecordCount(); ++r) {
            if (TMemTable::ToInteger(Schedule.ValueAt(r, S::ScheduleID)) == id)
                return TMemTable::ToString(Schedule.ValueAt(r, S::Caption));
        }
        return {};
    }
};

TFileSpec Loop(const char *caption, const char *duration = "00:00:30")
{
    return {.Duration = duration, .Schedule = false, .Caption = caption};
}

TFileSpec At(const char *first, const char *caption, const char *duration = "00:01:00")
{
    return {.FirstRun = first, .Duration = duration, .Caption = caption};
}

const QString Gap = ConstantListText();

} // namespace

TEST(Sequencer, LoopsTheConstantListPassingOverOtherRows)
{
    TRig r({Loop("a"),
            At("10:00:00", "news"),
            {.Active = false, .Schedule = false, .Caption = "off"},
            Loop("b")});
    ASSERT_EQ(r.Sequencer.acPlayExecute().Outcome, TSequencer::TPlayOutcome::Started);
    for (int i = 0; i < 3; ++i)
        r.End();
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "a", "b"}));
    EXPECT_EQ(r.Files.RecNo(), 1) << "the cursor stays on the row Play started";
    EXPECT_EQ(r.Clock.AlarmHour(), 10) << "Play arms the alarm";

    TRig one({Loop("only")});
    one.Sequencer.acPlayExecute();
    one.End();
    one.End();
    EXPECT_EQ(one.Graph.Played, QStringList({"only", "only", "only"}));
}

TEST(Sequencer, PlayNeedsAConstantListRow)
{
    for (const auto &files : {std::vector<TFileSpec>{At("10:00:00", "news")},
                              std::vector<TFileSpec>{{.Active = false, .Schedule = false}},
                              std::vector<TFileSpec>{}}) {
        TRig r(files);
        const TSequencer::TPlayResult result = r.Sequencer.acPlayExecute();
        EXPECT_EQ(result.Outcome, TSequencer::TPlayOutcome::NoConstantList);
        EXPECT_EQ(result.Message, "Нет ни одного активного файла постоянного списка!");
        EXPECT_FALSE(r.Sequencer.Playing());
        EXPECT_TRUE(r.Graph.Played.isEmpty());
    }
}

TEST(Sequencer, AnErrorUnderPlayGoesToTheOperator)
{
    TRig r({Loop("a"), At("10:00:00", "news")});
    r.Graph.Broken << "a";
    const TSequencer::TPlayResult result = r.Sequencer.acPlayExecute();
    EXPECT_EQ(result.Outcome, TSequencer::TPlayOutcome::Failed);
    EXPECT_EQ(result.Message, "cannot play a");
    EXPECT_TRUE(r.Failures.isEmpty()) << "shown to the operator, not in the status bar";
    EXPECT_FALSE(r.Clock.AlarmEnabled()) << "nothing armed after a failed Play";
}

TEST(Sequencer, StopHaltsAndLeavesTheAlarmArmed)
{
    TRig r({Loop("a"), At("10:00:00", "news")});
    r.Sequencer.acPlayExecute();
    r.Sequencer.acStopExecute();
    EXPECT_FALSE(r.Sequencer.Playing());
    EXPECT_EQ(r.Graph.Stops, 1);
    EXPECT_TRUE(r.Clock.AlarmEnabled());
    r.WalkTo(Hms(10, 0, 1));
    EXPECT_EQ(r.Graph.Played, QStringList({"a"})) << "an alarm while stopped plays nothing";
    EXPECT_TRUE(r.Clock.AlarmEnabled());
    r.End(); // a late end of clip changes nothing
    EXPECT_EQ(r.Graph.Played, QStringList({"a"}));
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
    deleted.Delete("b");
    deleted.End();
    EXPECT_EQ(deleted.Graph.Played, QStringList({"a", "b", "a"}));
    EXPECT_TRUE(deleted.Sequencer.Playing());

    // The playing file switched off: the next constant-list row follows as usual.
    TRig off({Loop("a"), Loop("b"), Loop("c")});
    off.Sequencer.acPlayExecute();
    off.Files.SetRecNo(1);
    off.Files.Edit();
    off.Files.SetAsBoolean(F::Active, false);
    off.Files.Post();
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
    EXPECT_EQ(r.Sequencer.CurScheduleID(), 0);
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "late", "a"}));
}

TEST(Sequencer, StopDuringAScheduledClipThenPlay)
{
    TRig r({Loop("a"), Loop("b"), At("10:00:00", "news")});
    r.Sequencer.acPlayExecute();
    r.WalkTo(Hms(10, 0, 0, 200));
    r.Sequencer.acStopExecute();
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
    EXPECT_EQ(r.Graph.Current, "c");

    // Every row failing in one pass stops the show, with one closing report.
    r.Graph.Broken << "a"
                   << "c";
    r.Failures.clear();
    r.End();
    EXPECT_FALSE(r.Sequencer.Playing());
    EXPECT_EQ(r.Graph.Played.mid(3), QStringList({"a", "b", "c"}));
    ASSERT_EQ(r.Failures.size(), 4);
    EXPECT_TRUE(r.Failures.last().startsWith("Показ остановлен"));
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
    r.Graph.Broken << "b";
    r.End(); // news ends, b fails to resume
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "news", "b", "c"}));
    EXPECT_EQ(r.Failures, QStringList({"cannot play b"}));
    EXPECT_TRUE(r.Sequencer.Playing());
}

TEST(Sequencer, AFileThatFailsLateUnderPlayIsToldToTheOperator)
{
    TRig r({Loop("a"), Loop("b"), At("10:00:00", "news")});
    QStringList refused;
    QObject::connect(
            &r.Sequencer, &TSequencer::PlayRefused, [&](const QString &m) { refused << m; });
    r.Graph.FailLate = true;
    r.Graph.Broken << "a";
    EXPECT_EQ(r.Play().Outcome, TSequencer::TPlayOutcome::Started);
    EXPECT_EQ(refused, QStringList({"cannot play a"}));
    EXPECT_TRUE(r.Failures.isEmpty()) << "shown to the operator, not in the status bar";
    EXPECT_EQ(r.Graph.Played, QStringList({"a"}));

    // Play was accepted: the scheduled clip still comes, and the loop goes on after it.
    r.Graph.Broken.clear();
    r.WalkTo(Hms(10, 0, 0, 200));
    r.End();
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "news", "a"}));
}

TEST(Sequencer, ALateFailureAfterStopIsIgnored)
{
    TRig r({Loop("a"), Loop("b")});
    r.Play();
    r.Sequencer.acStopExecute();
    r.Sequencer.FilterGraphPlayFailed("cannot play a");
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
    const QHash<QString, int> length
            = {{"a", 30000}, {"b", 20000}, {"news", 60000}, {"midnight", 10000}};
    r.Sequencer.acPlayExecute();
    struct TStart
    {
        qint64 At;
        QString Clip;
    };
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
        scheduledStarts.push_back((play + s.At) % 86400000);
        // After a scheduled clip the loop resumes with the file it interrupted.
        ASSERT_LT(i + 1, starts.size());
        EXPECT_EQ(starts[i + 1].Clip, starts[i - 1].Clip) << s.Clip.toStdString() << " at " << s.At;
    }
    const std::vector<int> day = {Hms(10, 0, 0), Hms(14, 0, 0), Hms(18, 0, 0), 0};
    ASSERT_EQ(scheduledStarts.size(), 2 * day.size());
    for (size_t i = 0; i < scheduledStarts.size(); ++i) {
        EXPECT_GE(scheduledStarts[i], day[i % day.size()]) << i;
        EXPECT_LT(scheduledStarts[i], day[i % day.size()] + 250) << i;
    }
    EXPECT_TRUE(r.Sequencer.Playing());
    EXPECT_TRUE(r.Failures.isEmpty());
}
