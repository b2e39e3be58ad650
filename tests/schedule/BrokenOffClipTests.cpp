#include "SequencerRig.h"

#include <gtest/gtest.h>

// Clips that end as soon as they start: a file still being copied, whose header promises six
// seconds and whose data holds a frame. Such an end counts as a failed start, so a list of them
// waits between passes instead of starting files as fast as they end.
namespace {

TEST(BrokenOffClips, AnEndSoonAfterTheFirstFrameCountsAsAFailedStart)
{
    struct TCase
    {
        const char *Length; // the row's, "00:00:00" when unknown
        int ShownMSecs;     // first frame to end; -1 for no frame at all
        bool Failed;
    };
    const TCase cases[] = {
            {"00:00:06", 40, true},
            {"00:00:06", 149, true},
            {"00:00:06", 150, false},
            {"00:00:06", -1, true},
            {"00:00:00.200", 99, true},
            {"00:00:00.200", 100, false}, // a clip that short is meant to be
            {"00:00:00", 149, true},      // length unknown: a frame or two all the same
            {"00:00:00", 150, false},
            {"00:21:00", 300, false}, // a length far too long: the clip plays for real
            {"00:00:00", -1, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(
                QStringLiteral("%1 shown for %2 ms").arg(c.Length).arg(c.ShownMSecs).toStdString());
        // The only constant-list file, in the loop: failed, its pass has failed and the show
        // waits.
        TRig r({Loop("a", c.Length)});
        r.Play();
        r.End();
        r.End(c.ShownMSecs);
        EXPECT_EQ(r.Graph.Played.size(), c.Failed ? 2 : 3);
        EXPECT_EQ(r.Sequencer.Waiting(), c.Failed);
        EXPECT_EQ(r.Failures,
                  c.Failed ? QStringList(
                          {TSequencer::CutShortText("/srv/a.mp4"), TSequencer::NothingPlaysText()})
                           : QStringList());
    }
}

TEST(BrokenOffClips, ALoopOfThemWaitsWithGrowingPausesAndComesBackWhenTheyAreWhole)
{
    // Each file's news comes at the clock's checks, 250 ms apart; without the pauses the loop
    // would start a file at each of them.
    TRig r({Loop("a", "00:00:06"), Loop("b", "00:00:06"), At("09:00:30", "news")}, Hms(9, 0, 0));
    r.Play();
    r.Graph.BreaksOff = {{"a", 40}, {"b", -1}, {"news", 40}};
    r.End();
    r.WalkTo(Hms(9, 1, 0));
    // The first pass, passes after 1, 2, 4, 8 and 16 s, and the one after the scheduled clip:
    // a and b each.
    EXPECT_LE(r.Graph.Played.count("a") + r.Graph.Played.count("b"), 2 * 8)
            << r.Graph.Played.join(' ').toStdString();
    EXPECT_TRUE(r.Sequencer.Waiting());
    EXPECT_EQ(r.Sequencer.RetryPauseMSecs(), 30000);
    EXPECT_EQ(r.Graph.Played.count("news"), 1) << "the scheduled row still fires";
    EXPECT_EQ(r.Failures,
              QStringList({TSequencer::CutShortText("/srv/b.mp4"),
                           TSequencer::CutShortText("/srv/a.mp4"),
                           TSequencer::NothingPlaysText()}))
            << "told once, as any outage";

    // The copies are complete: the next pass plays, and the list plays through again.
    r.Graph.BreaksOff.clear();
    r.WalkTo(Hms(9, 1, 31));
    EXPECT_FALSE(r.Sequencer.Waiting());
    r.End();
    EXPECT_EQ(r.Sequencer.RetryPauseMSecs(), 1000);
}

TEST(BrokenOffClips, OneWholeFileKeepsTheLoopGoingPastTheOthers)
{
    TRig r({Loop("a"), Loop("b"), Loop("c")}, Hms(9, 0, 0));
    r.Graph.BreaksOff = {{"b", 40}, {"c", 40}};
    r.Play();
    r.WalkTo(Hms(9, 0, 1));
    EXPECT_EQ(r.Graph.Current, "a");
    r.End();
    r.WalkTo(Hms(9, 0, 2));
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "c", "a"}));
    EXPECT_FALSE(r.Sequencer.Waiting());
    EXPECT_EQ(r.Failures,
              QStringList({TSequencer::CutShortText("/srv/b.mp4"),
                           TSequencer::CutShortText("/srv/c.mp4")}));
}

TEST(BrokenOffClips, AScheduledOneHandsBackToTheInterruptedFile)
{
    TRig r({Loop("a"), Loop("b"), At("09:00:10", "news")}, Hms(9, 0, 0));
    r.Graph.BreaksOff = {{"news", 40}};
    r.Play();
    r.End(); // b
    r.WalkTo(Hms(9, 0, 11));
    EXPECT_EQ(r.Graph.Played, QStringList({"a", "b", "news", "b"}));
    EXPECT_EQ(r.Failures, QStringList({TSequencer::CutShortText("/srv/news.mp4")}));
    EXPECT_EQ(r.ScheduleRowAt(r.Sequencer.CurScheduleID()), Gap);
}

TEST(BrokenOffClips, TheFirstOneUnderPlayIsToldToWhoeverPressedIt)
{
    TRig r({Loop("a"), Loop("b")});
    QStringList refused;
    QObject::connect(
            &r.Sequencer, &TSequencer::PlayRefused, [&](const QString &m) { refused << m; });
    r.Play();
    r.End(40);
    EXPECT_EQ(refused, QStringList({TSequencer::CutShortText("/srv/a.mp4")}));
    EXPECT_EQ(r.Graph.Current, "b");
    EXPECT_TRUE(r.Failures.isEmpty());
}

} // namespace
