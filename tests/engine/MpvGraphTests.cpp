#include "HostileFiles.h"
#include "TestClips.h"
#include "engine/MpvCore.h"
#include "engine/MpvGraph.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using TestClips::RunFfmpeg;
using TestClips::TSampleClip;

// Generous for a loaded CI machine; the clips themselves last a fraction of a second.
constexpr int WaitMSecs = 20000;

const QStringList &ThreeClips()
{
    static const QStringList clips{TestClips::ColourClip("red.avi", "red"),
                                   TestClips::ColourClip("green.avi", "green"),
                                   TestClips::ColourClip("blue.avi", "blue")};
    return clips;
}

const QString &LongClip()
{
    static const QString clip = RunFfmpeg(
            "long.avi",
            {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-t", "3", "-c:v", "mpeg4"});
    return clip;
}

bool WaitUntil(const std::function<bool()> &done, int msecs = WaitMSecs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < msecs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Lets events flow for a while, for checks that something does not happen.
void Settle(int msecs)
{
    WaitUntil([] { return false; }, msecs);
}

class MpvGraphTest : public ::testing::Test
{
protected:
    MpvGraphTest()
        : Graph(TMpvGraph::TOptions{.Headless = true})
    {
        QObject::connect(&Graph, &TMpvGraph::GraphComplete, [this] { ++Completions; });
        QObject::connect(&Graph, &TMpvGraph::PlaybackFailed, [this](const QString &message) {
            Failures << message;
        });
    }

    void SetUp() override { ASSERT_TRUE(Graph.IsValid()); }

    TMpvGraph Graph;
    int Completions = 0;
    QStringList Failures;
};

TEST_F(MpvGraphTest, PlaysClipsInOrderAroundTheLoopWithOneCompletionEach)
{
    const QStringList &clips = ThreeClips();
    const int rounds = 2 * clips.size();
    std::vector<int> completed;
    int current = 0;
    QElapsedTimer sinceEnd;
    std::vector<qint64> startMSecs; // PlayFile's own time
    std::vector<qint64> cutMSecs;   // end of one clip to the first frame of the next
    QObject::connect(&Graph, &TMpvGraph::FirstFrameShown, [&] {
        if (sinceEnd.isValid())
            cutMSecs.push_back(sinceEnd.elapsed());
    });
    const auto play = [&] {
        QElapsedTimer t;
        t.start();
        const TStatus started = Graph.PlayFile(clips[current % clips.size()]);
        startMSecs.push_back(t.elapsed());
        EXPECT_TRUE(started) << started.Error().toStdString();
    };
    // Like the sequencer: the next clip starts from within the completion.
    QObject::connect(&Graph, &TMpvGraph::GraphComplete, [&] {
        sinceEnd.start();
        completed.push_back(current % clips.size());
        if (++current < rounds)
            play();
    });
    play();

    ASSERT_TRUE(WaitUntil([&] { return int(completed.size()) == rounds; }));
    Settle(500);
    EXPECT_EQ(completed, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_TRUE(Failures.isEmpty());

    std::sort(startMSecs.begin(), startMSecs.end());
    std::sort(cutMSecs.begin(), cutMSecs.end());
    RecordProperty("PlayFileMedianMSecs", int(startMSecs[startMSecs.size() / 2]));
    if (!cutMSecs.empty())
        RecordProperty("EndToNextStartMedianMSecs", int(cutMSecs[cutMSecs.size() / 2]));
}

TEST_F(MpvGraphTest, AMissingFileFailsAtOnce)
{
    const QString missing = TestClips::Folder().filePath("no such file.avi");
    const TStatus started = Graph.PlayFile(missing);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.Error(),
              "Не могу воспроизвести \"" + QDir::toNativeSeparators(missing)
                      + "\": файл не найден");
    Settle(300);
    EXPECT_EQ(Completions, 0);
    EXPECT_TRUE(Failures.isEmpty()) << Failures.join('\n').toStdString();
}

TEST_F(MpvGraphTest, UnplayableFilesFailSoonAfterAndNeverComplete)
{
    int restarts = 0;
    QObject::connect(&Graph, &TMpvGraph::FirstFrameShown, [&] { ++restarts; });
    for (const QString &file : {TestClips::Path(TSampleClip::TextAvi),
                                TestClips::Path(TSampleClip::Empty),
                                TestClips::Path(TSampleClip::AviNothingDecodable)}) {
        SCOPED_TRACE(file.toStdString());
        Failures.clear();
        ASSERT_TRUE(Graph.PlayFile(file));
        ASSERT_TRUE(WaitUntil([&] { return !Failures.isEmpty(); }));
        Settle(300);
        ASSERT_EQ(Failures.size(), 1);
        EXPECT_TRUE(Failures[0].startsWith("Не могу воспроизвести "));
        EXPECT_TRUE(Failures[0].contains(QFileInfo(file).fileName())) << Failures[0].toStdString();
    }
    EXPECT_EQ(Completions, 0);
    EXPECT_EQ(restarts, 0);

    // A failure leaves the graph usable.
    ASSERT_TRUE(Graph.PlayFile(ThreeClips()[0]));
    EXPECT_TRUE(WaitUntil([&] { return Completions == 1; }));
    EXPECT_EQ(restarts, 1);
}

TEST_F(MpvGraphTest, AFailureNotYetDeliveredIsDroppedByTheNextPlayFile)
{
    ASSERT_TRUE(Graph.PlayFile(TestClips::Path(TSampleClip::TextAvi)));
    QThread::msleep(500); // it fails while its events wait undelivered
    ASSERT_TRUE(Graph.PlayFile(ThreeClips()[0]));
    ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
    EXPECT_TRUE(Failures.isEmpty()) << Failures.join('\n').toStdString();
}

TEST(MpvGraphStart, AFileThatShowsNothingInTimeHasFailed)
{
    // A clip whose data never comes stands in for a file on a dead network share: PlayFile
    // takes only regular files, so the pipe that nobody writes to is reached through an mpv
    // edit list whose one segment it is.
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("stuck.avi"));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const QString list = dir.filePath("stuck.edl");
    {
        QFile edl(list);
        ASSERT_TRUE(edl.open(QIODevice::WriteOnly));
        edl.write("# mpv EDL v0\n" + fifo + "\n");
    }
    TMpvGraph graph(TMpvGraph::TOptions{.Headless = true, .StartTimeoutMSecs = 700});
    QStringList failures;
    QObject::connect(&graph, &TMpvGraph::PlaybackFailed, [&](const QString &m) { failures << m; });
    ASSERT_TRUE(graph.PlayFile(list));
    ASSERT_TRUE(WaitUntil([&] { return !failures.isEmpty(); }, 5000));
    EXPECT_TRUE(failures[0].contains("не начал воспроизводиться за 0,7 с")
                || failures[0].contains("не начал воспроизводиться за 0.7 с"))
            << failures[0].toStdString();
    // Should mpv's reader still wait on the pipe, opening and closing its other end frees it
    // (without a reader, the open fails at once instead of waiting).
    const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
}

// mpv would open a FIFO and wait for a writer, or play a device for ever.
TEST(MpvGraphStart, WhatIsNotARegularFileFailsAtOnce)
{
    QTemporaryDir dir;
    // Declared before the graph: should mpv wait on the FIFO after all, the FIFO's watchdog lets
    // it go while the graph is destroyed.
    const HostileFiles::TFifo fifo(dir.filePath("pipe.avi"));
    TMpvGraph graph(TMpvGraph::TOptions{.Headless = true});
    ASSERT_TRUE(graph.IsValid());
    QStringList failures;
    QObject::connect(&graph, &TMpvGraph::PlaybackFailed, [&](const QString &m) { failures << m; });
    for (const QString &name : {fifo.Path(), QString("/dev/zero")}) {
        const TStatus started = graph.PlayFile(name);
        ASSERT_FALSE(started) << name.toStdString();
        EXPECT_EQ(started.Error(),
                  "Не могу воспроизвести \"" + name + "\": не является обычным файлом");
    }
    Settle(300);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();

    // And the graph plays what comes next.
    int completions = 0;
    QObject::connect(&graph, &TMpvGraph::GraphComplete, [&] { ++completions; });
    ASSERT_TRUE(graph.PlayFile(ThreeClips()[0]));
    EXPECT_TRUE(WaitUntil([&] { return completions == 1; }));
}

TEST_F(MpvGraphTest, FileWithOnlyItsAudioUndecodablePlaysItsVideo)
{
    const TStatus started = Graph.PlayFile(TestClips::Path(TSampleClip::AviAudioUndecodable));
    ASSERT_TRUE(started) << started.Error().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Completions == 1; }));
}

TEST_F(MpvGraphTest, PlayFileCutsOffThePlayingClipAndOnlyTheNewOneCompletes)
{
    ASSERT_TRUE(Graph.PlayFile(LongClip()));
    Settle(300);
    ASSERT_EQ(Completions, 0);
    ASSERT_TRUE(Graph.PlayFile(ThreeClips()[1]));
    ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
    Settle(3500); // past the end the long clip would have had
    EXPECT_EQ(Completions, 1);
}

TEST_F(MpvGraphTest, EndOfAClipNotYetDeliveredIsDroppedByTheNextPlayFile)
{
    ASSERT_TRUE(Graph.PlayFile(ThreeClips()[0]));
    QThread::msleep(1500); // the clip ends while its events wait undelivered
    ASSERT_TRUE(Graph.PlayFile(ThreeClips()[1]));
    QThread::msleep(1500); // and so does the next one, unseen in between
    ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
    Settle(500);
    EXPECT_EQ(Completions, 1);
}

TEST_F(MpvGraphTest, StopBringsNoCompletion)
{
    ASSERT_TRUE(Graph.PlayFile(ThreeClips()[0]));
    Graph.Stop();
    Settle(1500);
    EXPECT_EQ(Completions, 0);

    // Nor does stopping a clip that holds its last frame bring a second one.
    ASSERT_TRUE(Graph.PlayFile(ThreeClips()[0]));
    ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
    Graph.Stop();
    Settle(500);
    EXPECT_EQ(Completions, 1);
}

TEST(MpvGraphLifetime, DestroyingWhilePlayingIsClean)
{
    {
        TMpvGraph graph(TMpvGraph::TOptions{.Headless = true});
        ASSERT_TRUE(graph.PlayFile(LongClip()));
        Settle(200);
    }
    // Wakeups queued for the destroyed graph must go nowhere.
    Settle(200);
    TMpvGraph again(TMpvGraph::TOptions{.Headless = true});
    EXPECT_TRUE(again.IsValid());
}

// A file made ready ahead: taken at once when it is asked for, and never in the way when it is
// not. Whatever happens, the clip asked for last is the one that plays, and its news is the
// only news.
class MpvPrepareTest : public MpvGraphTest
{
protected:
    MpvPrepareTest()
    {
        QObject::connect(&Graph, &TMpvGraph::FirstFrameShown, [this] { ++FirstFrames; });
    }
    // Made ready: its first frame is waiting (or it failed quietly), which takes a moment.
    void Prepare(const QString &file)
    {
        Graph.PrepareFile(file);
        Settle(600);
    }
    int FirstFrames = 0;
};

TEST_F(MpvPrepareTest, APreparedFileStartsWhenAskedForAndTellsItsFrameAndItsEnd)
{
    const QStringList &clips = ThreeClips();
    ASSERT_TRUE(Graph.PlayFile(clips[0]));
    Prepare(clips[1]);
    EXPECT_EQ(Graph.PreparedFile(), clips[1]);
    EXPECT_EQ(FirstFrames, 1) << "a prepared file says nothing of itself";
    ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
    ASSERT_TRUE(Graph.PlayFile(clips[1]));
    EXPECT_TRUE(Graph.PreparedFile().isEmpty()) << "used up";
    // Never from inside PlayFile.
    EXPECT_EQ(FirstFrames, 1);
    ASSERT_TRUE(WaitUntil([&] { return FirstFrames == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return Completions == 2; }));
    // Back to the first core, prepared again.
    Prepare(clips[2]);
    ASSERT_TRUE(Graph.PlayFile(clips[2]));
    ASSERT_TRUE(WaitUntil([&] { return Completions == 3; }));
    Settle(300);
    EXPECT_EQ(FirstFrames, 3);
    EXPECT_EQ(Completions, 3);
    EXPECT_TRUE(Failures.isEmpty()) << Failures.join('\n').toStdString();
}

// A file asked for while it is still being made ready has no picture to switch to: it plays on
// the core that shows, whose last picture stays until the file opens, as without preparing.
TEST_F(MpvPrepareTest, AFileAskedForBeforeItIsReadyPlaysWhereThePictureIs)
{
    const QStringList &clips = ThreeClips();
    int switches = 0;
    QObject::connect(&Graph, &TMpvGraph::ShowingCoreChanged, [&] { ++switches; });
    ASSERT_TRUE(Graph.PlayFile(LongClip()));
    ASSERT_TRUE(WaitUntil([&] { return FirstFrames == 1; }));
    Graph.PrepareFile(clips[1]);
    ASSERT_TRUE(Graph.PlayFile(clips[1]));
    EXPECT_TRUE(Graph.PreparedFile().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
    Settle(300);
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(FirstFrames, 2);
    EXPECT_EQ(Completions, 1);
    EXPECT_TRUE(Failures.isEmpty()) << Failures.join('\n').toStdString();
}

TEST_F(MpvPrepareTest, AGuessThatIsNotUsedIsDroppedAndTheFileAskedForPlays)
{
    const QStringList &clips = ThreeClips();
    struct TCase
    {
        const char *Name;
        std::function<void()> Then;
        bool Plays; // clips[2] plays to its end afterwards
    };
    const std::vector<TCase> cases{
            {"another file asked for", [&] { ASSERT_TRUE(Graph.PlayFile(clips[2])); }, true},
            {"another guess",
             [&] {
                 Prepare(clips[0]);
                 EXPECT_EQ(Graph.PreparedFile(), clips[0]);
                 ASSERT_TRUE(Graph.PlayFile(clips[2]));
             },
             true},
            {"no guess",
             [&] {
                 Graph.PrepareFile({});
                 EXPECT_TRUE(Graph.PreparedFile().isEmpty());
                 ASSERT_TRUE(Graph.PlayFile(clips[2]));
             },
             true},
            {"stopped", [&] { Graph.Stop(); }, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Completions = FirstFrames = 0;
        Failures.clear();
        ASSERT_TRUE(Graph.PlayFile(LongClip()));
        ASSERT_TRUE(WaitUntil([&] { return FirstFrames == 1; }));
        Prepare(clips[1]);
        c.Then();
        EXPECT_TRUE(Graph.PreparedFile().isEmpty());
        if (c.Plays) {
            ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
            EXPECT_EQ(FirstFrames, 2);
        }
        Settle(300);
        EXPECT_EQ(Completions, c.Plays ? 1 : 0);
        EXPECT_TRUE(Failures.isEmpty()) << Failures.join('\n').toStdString();
    }
}

TEST_F(MpvPrepareTest, AFileThatFailsWhilePreparedFailsOnlyWhenItIsAskedFor)
{
    ASSERT_TRUE(Graph.PlayFile(LongClip()));
    for (const QString &file :
         {TestClips::Path(TSampleClip::TextAvi), TestClips::Folder().filePath("no such file.avi")}) {
        SCOPED_TRACE(file.toStdString());
        Failures.clear();
        Prepare(file);
        EXPECT_TRUE(Graph.PreparedFile().isEmpty());
        EXPECT_TRUE(Failures.isEmpty()) << "nobody asked for it yet";
        // Asked for, it fails as it would have without the guess.
        const TStatus started = Graph.PlayFile(file);
        if (started) {
            EXPECT_TRUE(WaitUntil([&] { return Failures.size() == 1; }));
        }
        Settle(300);
        EXPECT_EQ(Failures.size() + (started ? 0 : 1), 1);
    }
    EXPECT_EQ(Completions, 0);
}

// At the end of a clip the switch to the prepared file waits for the pacer, which stands for
// the window owing the last frame its time on screen; a scheduled clip cutting into a clip that
// still plays does not wait. Whatever comes while the switch waits decides, as without it.
TEST_F(MpvPrepareTest, TheSwitchAtAClipsEndWaitsForThePacer)
{
    const QStringList &clips = ThreeClips();
    std::vector<std::function<void()>> paced;
    Graph.SetCutPacer([&](std::function<void()> cut) { paced.push_back(std::move(cut)); });
    std::vector<int> switches;
    QObject::connect(
            &Graph, &TMpvGraph::ShowingCoreChanged, [&](int core) { switches.push_back(core); });
    // Plays `first` to its end with `next` prepared, and asks for `next`.
    const auto endWithNextPrepared = [&](const QString &first, const QString &next) {
        paced.clear();
        switches.clear();
        Completions = FirstFrames = 0;
        ASSERT_TRUE(Graph.PlayFile(first));
        Prepare(next);
        ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
        ASSERT_TRUE(Graph.PlayFile(next));
    };

    {
        SCOPED_TRACE("paced");
        endWithNextPrepared(clips[0], clips[1]);
        ASSERT_EQ(paced.size(), 1u);
        // What the sequencer guesses meanwhile is made ready after the switch.
        Graph.PrepareFile(clips[2]);
        EXPECT_EQ(Graph.PreparedFile(), clips[2]);
        Settle(300);
        EXPECT_TRUE(switches.empty());
        EXPECT_EQ(FirstFrames, 1) << "the prepared clip waits on its first frame";
        paced[0]();
        EXPECT_EQ(switches.size(), 1u);
        ASSERT_TRUE(WaitUntil([&] { return Completions == 2; }));
        EXPECT_EQ(FirstFrames, 2);
        EXPECT_EQ(Graph.PreparedFile(), clips[2]);
        // Called twice, the pacer's cut does nothing the second time.
        paced[0]();
        EXPECT_EQ(switches.size(), 1u);
        // The cores' parts swapped: the same again from the other one.
        ASSERT_TRUE(Graph.PlayFile(clips[2]));
        ASSERT_EQ(paced.size(), 2u);
        paced[1]();
        EXPECT_EQ(switches, (std::vector<int>{1, 0}));
        ASSERT_TRUE(WaitUntil([&] { return Completions == 3; }));
        EXPECT_EQ(FirstFrames, 3);
    }
    {
        SCOPED_TRACE("stopped while the switch waits");
        endWithNextPrepared(clips[0], clips[1]);
        ASSERT_EQ(paced.size(), 1u);
        Graph.Stop();
        paced[0]();
        Settle(500);
        EXPECT_TRUE(switches.empty());
        EXPECT_EQ(FirstFrames, 1);
        EXPECT_EQ(Completions, 1);
        EXPECT_TRUE(Graph.PreparedFile().isEmpty());
    }
    {
        SCOPED_TRACE("another file asked for while the switch waits");
        endWithNextPrepared(clips[0], clips[1]);
        ASSERT_EQ(paced.size(), 1u);
        Graph.PrepareFile(clips[0]);
        ASSERT_TRUE(Graph.PlayFile(clips[2]));
        EXPECT_TRUE(Graph.PreparedFile().isEmpty());
        paced[0]();
        EXPECT_TRUE(switches.empty()) << "clips[2] plays where clips[0] showed";
        ASSERT_TRUE(WaitUntil([&] { return Completions == 2; }));
        EXPECT_EQ(FirstFrames, 2);
    }
    {
        SCOPED_TRACE("a clip cut into");
        paced.clear();
        switches.clear();
        ASSERT_TRUE(Graph.PlayFile(LongClip()));
        Prepare(clips[1]);
        ASSERT_TRUE(Graph.PlayFile(clips[1]));
        EXPECT_TRUE(paced.empty());
        EXPECT_EQ(switches.size(), 1u);
    }
    EXPECT_TRUE(Failures.isEmpty()) << Failures.join('\n').toStdString();
}

// A file still being copied (its index first, then only the start of its data) opens, shows a
// frame and ends: the engine says how briefly it was on screen, so that the show can count it
// as failed. However it goes, it ends or fails where the show hears it, played straight away or
// made ready ahead, with the switch at once or paced.
TEST_F(MpvPrepareTest, APartCopiedFileEndsOrFailsAndSaysHowLongItShowed)
{
    const QString partCopied = TestClips::Path(TSampleClip::PartCopiedMp4);
    std::vector<int> shown;
    QObject::connect(&Graph, &TMpvGraph::GraphComplete, [&](int msecs) { shown.push_back(msecs); });
    const auto ended = [&] {
        return Completions + Failures.size() == 1;
    };

    ASSERT_TRUE(Graph.PlayFile(partCopied));
    ASSERT_TRUE(WaitUntil(ended));
    if (Completions == 1) {
        EXPECT_LT(shown[0], 200);
    }

    // A whole clip of 0.3 s says it showed for about that long.
    Completions = 0;
    Failures.clear();
    shown.clear();
    ASSERT_TRUE(Graph.PlayFile(ThreeClips()[0]));
    ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
    EXPECT_GE(shown[0], 200);
    EXPECT_LT(shown[0], 2000);

    std::vector<std::function<void()>> paced;
    int switches = 0;
    QObject::connect(&Graph, &TMpvGraph::ShowingCoreChanged, [&] { ++switches; });
    for (const int paceMSecs : {-1, 0, 40, 500}) {
        SCOPED_TRACE(paceMSecs < 0 ? std::string("no pacer") : std::to_string(paceMSecs) + " ms");
        if (paceMSecs >= 0) {
            Graph.SetCutPacer([&](std::function<void()> cut) { paced.push_back(std::move(cut)); });
        }
        for (int round = 0; round < 5; ++round) {
            paced.clear();
            Completions = 0;
            Failures.clear();
            ASSERT_TRUE(Graph.PlayFile(ThreeClips()[round % 3]));
            Prepare(partCopied);
            ASSERT_TRUE(WaitUntil([&] { return Completions == 1; }));
            Completions = 0;
            Failures.clear();
            ASSERT_TRUE(Graph.PlayFile(partCopied));
            if (!paced.empty()) {
                Settle(paceMSecs);
                paced[0]();
            }
            ASSERT_TRUE(WaitUntil(ended, 5000)) << "round " << round;
            Settle(100);
            EXPECT_TRUE(ended()) << "once";
        }
    }
    RecordProperty("Switches", switches);
}

// What becomes of the prepared file while the switch to it waits for the pacer, paused where
// nobody hears it, stood for by a command to its mpv core: it is left at its end (the frame it
// waited on was its last, as in a file still being copied), or its core lets go of it. Either
// way it ends where the show hears it, and never sits on the screen with nothing to end it.
TEST(MpvPrepareSwitch, APreparedFileThatEndsWhileTheSwitchWaitsStillEnds)
{
    const QStringList &clips = ThreeClips();
    for (const char *command : {"seek 100 absolute", "stop"}) {
        SCOPED_TRACE(command);
        // A graph of its own, so that the second core is the one that prepares.
        TMpvGraph graph(TMpvGraph::TOptions{.Headless = true});
        int completions = 0;
        int frames = 0;
        QStringList failures;
        QObject::connect(&graph, &TMpvGraph::GraphComplete, [&] { ++completions; });
        QObject::connect(&graph, &TMpvGraph::FirstFrameShown, [&] { ++frames; });
        QObject::connect(
                &graph, &TMpvGraph::PlaybackFailed, [&](const QString &m) { failures << m; });
        std::vector<std::function<void()>> paced;
        graph.SetCutPacer([&](std::function<void()> cut) { paced.push_back(std::move(cut)); });
        ASSERT_TRUE(graph.PlayFile(clips[0]));
        graph.PrepareFile(clips[1]);
        ASSERT_TRUE(WaitUntil([&] { return completions == 1; }));
        Settle(300);
        ASSERT_TRUE(graph.PlayFile(clips[1]));
        ASSERT_EQ(paced.size(), 1u) << "the prepared file was ready";
        graph.CommandSecondCore(command);
        Settle(500);
        paced[0]();
        EXPECT_TRUE(WaitUntil([&] { return completions == 2; }, 5000));
        EXPECT_EQ(frames, 2);
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    }
}

// A file being overwritten while it plays makes FFmpeg complain of nearly every packet: the log
// gets the first few lines and then how many more there were, once the file is let go.
TEST_F(MpvGraphTest, AFileThatFloodsTheLogIsToldInAFewLinesAndACount)
{
    QStringList log;
    QObject::connect(&Graph, &TMpvGraph::LogMessage, [&](const QString &line) { log << line; });
    const QString garbled = TestClips::Path(TSampleClip::GarbledMp4);
    ASSERT_TRUE(Graph.PlayFile(garbled));
    ASSERT_TRUE(WaitUntil([&] { return Completions + Failures.size() > 0; }));
    Settle(300);
    const QStringList mpvLines = log.filter(QRegularExpression("^mpv/"));
    EXPECT_EQ(mpvLines.size(), TMpvCore::LogLinesPerFile) << log.join('\n').toStdString();
    ASSERT_TRUE(Graph.PlayFile(ThreeClips()[0]));
    ASSERT_TRUE(WaitUntil([&] { return Completions + Failures.size() > 1; }));
    const QStringList counts = log.filter(QRegularExpression("^mpv: … и ещё строк: \\d+$"));
    ASSERT_EQ(counts.size(), 1) << log.join('\n').toStdString();
    RecordProperty("LinesHeldBack", counts[0].section(QLatin1Char(' '), 5, 5).toStdString());
}

// A file made ready whose sound fell back to the silent output, on a machine that has sound,
// would play silently: a sound card that one player holds cannot be opened by a second. It is
// dropped, and said once in the log; a file that opened its sound, or has none, stays ready.
// mpv's output to a WAV file stands in for the sound card: a file it cannot write fails as a
// taken card does.
TEST(MpvCoreSound, APreparedFileThatWouldPlaySilentlyIsNotKeptReady)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TCase
    {
        const char *Name;
        QString Clip;
        QString SoundFile;
        bool Kept;
    };
    const TCase cases[] = {
            {"the sound opens", ThreeClips()[0], dir.filePath("sound.wav"), true},
            {"the sound is taken",
             ThreeClips()[0],
             dir.filePath("no such folder/sound.wav"),
             false},
            {"no sound in the file", LongClip(), dir.filePath("no such folder/sound.wav"), true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TMpvCore::TOptions options;
        options.Headless = true;
        options.Outputs.Sound = true;
        options.MpvOptions = {{"ao", "pcm"}, {"ao-pcm-file", c.SoundFile.toUtf8()}};
        TMpvCore core(options);
        ASSERT_TRUE(core.IsValid());
        QStringList log;
        int completions = 0;
        QObject::connect(&core, &TMpvCore::LogMessage, [&](const QString &line) { log << line; });
        QObject::connect(&core, &TMpvCore::GraphComplete, [&] { ++completions; });
        ASSERT_TRUE(core.PrepareFile(c.Clip));
        Settle(1000);
        EXPECT_EQ(core.PreparedFile(), c.Kept ? c.Clip : QString());
        const QStringList told = log.filter(QStringLiteral("подготовленного заранее"));
        EXPECT_EQ(told.size(), c.Kept ? 0 : 1) << log.join('\n').toStdString();
        // A file let go of is not let play: nothing would end it.
        EXPECT_EQ(core.Activate(), c.Kept);
        if (c.Kept) {
            EXPECT_TRUE(WaitUntil([&] { return completions == 1; }));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
