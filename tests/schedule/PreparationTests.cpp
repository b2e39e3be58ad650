#include "SequencerRig.h"

#include <gtest/gtest.h>

// What the show asks the engine to have ready: the file that comes next if nothing
// intervenes. Only a guess, so every decision that changes what comes next changes it, and a
// show that stops leaves nothing prepared.
namespace {

TEST(Preparation, TheNextConstantListFileIsPreparedWhileAClipPlays)
{
    TRig rig({Loop("a"), Loop("b"), At("23:00:00", "news"), Loop("c")});
    EXPECT_TRUE(rig.Graph.Prepared.isEmpty()) << "nothing before the show";
    rig.Play();
    ASSERT_EQ(rig.Graph.Current, "a");
    EXPECT_EQ(rig.Graph.Prepared, "b");
    rig.End();
    EXPECT_EQ(rig.Graph.Prepared, "c") << "the scheduled row is no part of the loop";
    rig.End();
    EXPECT_EQ(rig.Graph.Prepared, "a") << "the loop wraps";
    // The engine hears of each guess once.
    EXPECT_EQ(rig.Graph.PrepareCalls, QStringList({"b", "c", "a"}));
}

TEST(Preparation, AListOfOneFilePreparesItselfAgain)
{
    TRig rig({Loop("a")});
    rig.Play();
    EXPECT_EQ(rig.Graph.Prepared, "a");
}

TEST(Preparation, TheScheduledFileIsPreparedShortlyBeforeItsSecondAndTheInterruptedOneAfter)
{
    TRig rig({Loop("a", "00:10:00"), Loop("b"), At("09:01:00", "news")}, Hms(9, 0, 0));
    rig.Play();
    EXPECT_EQ(rig.Graph.Prepared, "b");
    rig.WalkTo(Hms(9, 1, 0) - TSequencer::PrerollMSecs - 500);
    EXPECT_EQ(rig.Graph.Prepared, "b") << "not yet";
    rig.WalkTo(Hms(9, 1, 0) - TSequencer::PrerollMSecs + 250);
    EXPECT_EQ(rig.Graph.Prepared, "news");
    rig.WalkTo(Hms(9, 1, 0, 250));
    ASSERT_EQ(rig.Graph.Current, "news");
    // After the scheduled clip the interrupted file starts again from its beginning.
    EXPECT_EQ(rig.Graph.Prepared, "a");
    rig.End();
    EXPECT_EQ(rig.Graph.Current, "a");
    EXPECT_EQ(rig.Graph.Prepared, "b");
}

// Each decision that changes what comes next takes the preparation with it; what plays is
// always the sequencer's choice.
TEST(Preparation, AGuessThatNoLongerHoldsIsReplacedOrDropped)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TRig &)> Change;
        QString Prepared;  // afterwards; empty: nothing
        QString NextPlays; // when the clip on screen ends; empty: nothing plays
    };
    const std::vector<TCase> cases{
            {"the alarm moved away by a rebuild",
             [](TRig &rig) {
                 rig.Change("news", [](TClip &clip) { clip.FirstRun = At("10:00:00"); });
                 rig.Sequencer.RebuildSchedule();
             },
             "b",
             "b"},
            {"the scheduled row deleted", [](TRig &rig) { rig.Delete("news"); }, "b", "b"},
            {"the next constant row deleted",
             [](TRig &rig) {
                 rig.Delete("news");
                 rig.Delete("b");
             },
             "c",
             "c"},
            {"stopped", [](TRig &rig) { rig.Sequencer.acStopExecute(); }, "", ""},
    };
    for (const TCase &c : cases) {
        TRig rig({Loop("a", "00:10:00"), Loop("b"), Loop("c"), At("09:01:00", "news")},
                 Hms(9, 0, 0));
        rig.Play();
        rig.WalkTo(Hms(9, 1, 0) - 1000);
        ASSERT_EQ(rig.Graph.Prepared, "news") << c.Name;
        c.Change(rig);
        EXPECT_EQ(rig.Graph.Prepared, c.Prepared) << c.Name;
        // Past the old alarm's second: nothing of the dropped guess plays.
        rig.WalkTo(Hms(9, 1, 2));
        EXPECT_EQ(rig.Graph.Current, c.NextPlays.isEmpty() ? QString() : QStringLiteral("a"))
                << c.Name;
        if (!c.NextPlays.isEmpty()) {
            rig.End();
            EXPECT_EQ(rig.Graph.Current, c.NextPlays) << c.Name;
        }
    }
}

TEST(Preparation, NothingIsPreparedWhileTheShowWaitsForFiles)
{
    TRig rig({Loop("a"), Loop("b")});
    rig.Graph.Broken = {"a", "b"};
    rig.Play();
    ASSERT_TRUE(rig.Sequencer.Waiting());
    EXPECT_TRUE(rig.Graph.Prepared.isEmpty());
    // The files come back: the loop plays, and its next file is prepared again.
    rig.Graph.Broken.clear();
    rig.WalkTo(Hms(9, 0, 2));
    ASSERT_FALSE(rig.Sequencer.Waiting());
    EXPECT_EQ(rig.Graph.Current, "a");
    EXPECT_EQ(rig.Graph.Prepared, "b");
}

} // namespace
