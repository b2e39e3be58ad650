#include "DocumentRig.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class PlayListLoading : public DocumentRig
{};

// 200 items naming 20 clips ten times over; clip 3 does not play and clip 7 is missing. Each
// probe takes a while, so the whole check takes well over the banner's half second.
TEST_F(PlayListLoading, KeepsTheEventLoopTurningAndProbesEachFileOnce)
{
    QStringList clips;
    for (int i = 0; i < 20; ++i) {
        const QString name = QString("clip%1.%2").arg(i).arg(i == 3 ? "txt" : "avi");
        clips << (i == 7 ? Dir.filePath(name) : Touch(name));
    }
    QStringList items;
    for (int round = 0; round < 10; ++round)
        items << clips;
    const QString list = SaveList("long.apl", items);
    Probe.Answer = [](const QString &name) {
        std::this_thread::sleep_for(150ms);
        return TScriptedProbe::Result(name.endsWith(".txt") ? TProbeVerdict::Fail
                                                            : TProbeVerdict::Ok);
    };

    // A timer standing for the video and the clock; while it fires it also tries the
    // commands that must wait for the load.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    bool loadingSeen = false;
    bool closeRefused = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
        if (Doc->Loading() && !loadingSeen) {
            loadingSeen = true;
            closeRefused = !Doc->FormCloseQuery(false);
            Doc->NewPlayList();
            EXPECT_FALSE(Doc->LoadPlayList(list)) << "a second load does not start";
        }
    });
    timer.start();
    sinceTick.start();

    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(Doc->LoadPlayList(list));
    const qint64 took = elapsed.elapsed();
    timer.stop();

    EXPECT_GE(took, 500) << "else the banner is never due";
    EXPECT_GT(ticks, took / 10 / 4);
    EXPECT_LT(longestGap, 250) << "the event loop stalled during the load";
    EXPECT_TRUE(loadingSeen);
    EXPECT_TRUE(closeRefused);

    QStringList probed = Probe.Probed();
    probed.sort();
    QStringList expected;
    for (const QString &clip : clips) {
        if (!clip.contains("clip7"))
            expected << QFileInfo(clip).fileName();
    }
    expected.sort();
    EXPECT_EQ(probed, expected) << "each existing file once";

    ASSERT_FALSE(Host.Progress.isEmpty());
    EXPECT_TRUE(Host.Progress.front().startsWith("show Проверка файлов списка: "));
    EXPECT_TRUE(Host.Progress.front().endsWith(" из 20"));
    EXPECT_EQ(Host.Progress.back(), "hide");
    EXPECT_EQ(Host.Progress.count("hide"), 1);

    QStringList messages;
    for (int round = 0; round < 10; ++round) {
        messages << "Файл \"" + clips[3] + "\" неизвестного формата!";
        messages << "Файл \"" + clips[7] + "\" не существует!";
    }
    EXPECT_EQ(Host.Texts(), messages) << "one message per item, in file order";
    EXPECT_EQ(Rows.Count(), 180);
    EXPECT_EQ(Rows.At(3).Caption, "clip4.avi");
    EXPECT_FALSE(Doc->Modified());
    EXPECT_FALSE(Doc->Loading());
}

// Reading 20,000 items takes tens of milliseconds, which the video and the clock must not
// lose: the timer keeps firing before the first file is probed, the old rows stay as they were
// for the window to paint, and the document refuses other commands meanwhile.
TEST_F(PlayListLoading, KeepsTheEventLoopTurningWhileTheFileIsRead)
{
    const QString clip = Touch("a.avi");
    const QString list = SaveList("long.apl", QStringList(20000, clip));
    AddRow("old1.avi");
    AddRow("old2.avi");

    std::atomic<int> ticks = 0;
    int ticksAtFirstProbe = -1;
    bool loadingWhileRead = true;
    bool oldRowsWhileRead = true;
    bool secondLoadRefused = true;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (!Probe.Probed().isEmpty())
            return;
        loadingWhileRead = loadingWhileRead && Doc->Loading();
        oldRowsWhileRead = oldRowsWhileRead && Captions() == QStringList{"old1.avi", "old2.avi"};
        secondLoadRefused = secondLoadRefused && !Doc->LoadPlayList(list);
    });
    Probe.Answer = [&](const QString &) {
        if (ticksAtFirstProbe < 0)
            ticksAtFirstProbe = ticks;
        return TScriptedProbe::Result(TProbeVerdict::Ok);
    };
    timer.start();
    ASSERT_TRUE(Doc->LoadPlayList(list));
    timer.stop();

    EXPECT_GE(ticksAtFirstProbe, 3) << "the timer fired while the file was read";
    EXPECT_TRUE(loadingWhileRead);
    EXPECT_TRUE(oldRowsWhileRead);
    EXPECT_TRUE(secondLoadRefused);
    EXPECT_EQ(Rows.Count(), 20000);
    EXPECT_FALSE(Doc->Loading());
    EXPECT_FALSE(Doc->Modified());
}

// A file that cannot be read, or is not there, ends the load: the window's commands come back
// and the next load goes ahead.
TEST_F(PlayListLoading, AListThatCannotBeReadEndsTheLoad)
{
    const QString broken = Dir.filePath("broken.apl");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a playlist");
    file.close();
    const QString good = SaveList("good.apl", {Touch("a.avi")});
    for (const QString &name : {broken, Dir.filePath("gone.apl")}) {
        const int changes = Host.Changes;
        EXPECT_FALSE(Doc->LoadPlayList(name)) << name.toStdString();
        EXPECT_FALSE(Doc->Loading()) << name.toStdString();
        EXPECT_GT(Host.Changes, changes) << name.toStdString();
        EXPECT_TRUE(Doc->LoadPlayList(good)) << "after " << name.toStdString();
    }
}

// Alarms go on firing while a message is open: by then the schedule must match the new rows.
TEST_F(PlayListLoading, MessagesComeOnceTheNewRowsAndScheduleAreIn)
{
    const QString list = SaveList("list.apl", {Touch("a.avi"), Dir.filePath("gone.avi")});
    AddRow("old1.avi");
    AddRow("old2.avi");
    Owner.Replacements = 0;
    int rowsAtMessage = -1;
    int replacementsAtMessage = -1;
    bool cleanAtMessage = false;
    Host.OnAsked = [&] {
        rowsAtMessage = Rows.Count();
        replacementsAtMessage = Owner.Replacements;
        cleanAtMessage = !Doc->Modified();
    };
    ASSERT_TRUE(Doc->LoadPlayList(list));
    EXPECT_EQ(rowsAtMessage, 1);
    EXPECT_EQ(replacementsAtMessage, 1);
    EXPECT_TRUE(cleanAtMessage);
}

TEST_F(PlayListLoading, AQuickLoadShowsNoBanner)
{
    const QString list = SaveList("list.apl", {Touch("a.avi"), Touch("b.avi")});
    ASSERT_TRUE(Doc->LoadPlayList(list));
    EXPECT_TRUE(Host.Progress.isEmpty());
}

} // namespace
