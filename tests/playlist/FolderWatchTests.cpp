#include "CoreEventLoop.h"
#include "playlist/FolderWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The watch on a clock that moves only when the test says so. Its folder watch and timers are
// real: they look at the files at any time, but see time only through the fake clock.
class FolderWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QObject::connect(&Watch, &TFolderWatch::Changed, [this](const QStringList &files) {
            for (const QString &file : files)
                Told << QFileInfo(file).fileName();
        });
    }

    QString Path(const QString &name) const { return Dir.filePath(name); }
    void Write(const QString &name, const QByteArray &bytes, QIODevice::OpenMode mode = {})
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | mode));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void Rename(const QString &from, const QString &to)
    {
        ASSERT_EQ(::rename(QFile::encodeName(Path(from)).constData(),
                           QFile::encodeName(Path(to)).constData()),
                  0);
    }
    // Advances the clock and looks, as the poll does.
    void LookAfter(qint64 msecs)
    {
        Now += msecs;
        Watch.Look();
    }

    TCoreTestApp App;
    QTemporaryDir Dir;
    qint64 Now = 1000;
    TFolderWatch Watch{[this] {
        return Now;
    }};
    QStringList Told;
};

TEST(SettleTrackerTest, AChangeIsToldOnceWhatIsSeenHasStayedTheSameForTwoSeconds)
{
    TSettleTracker tracker;
    TFileStamp stamp{.Exists = true, .Regular = true, .Size = 10, .MTimeNSecs = 5, .Inode = 7};
    tracker.SetKnown("/a", stamp);
    tracker.Observe("/a", stamp, 0);
    EXPECT_TRUE(tracker.TakeSettled(10000).isEmpty()) << "nothing changed";

    // A copy in progress: the size grows at every look.
    for (qint64 size : {20, 30, 40}) {
        stamp.Size = size;
        tracker.Observe("/a", stamp, size * 100);
        EXPECT_TRUE(tracker.Unsettled("/a", size * 100));
    }
    EXPECT_EQ(tracker.NextSettled(), 4000 + 2000) << "when it will have settled";
    EXPECT_TRUE(tracker.TakeSettled(4000 + 1999).isEmpty()) << "1999 ms after the last change";
    EXPECT_EQ(tracker.TakeSettled(4000 + 2000), QStringList{"/a"});
    EXPECT_FALSE(tracker.Unsettled("/a", 6000));
    EXPECT_TRUE(tracker.TakeSettled(20000).isEmpty()) << "told once";
    EXPECT_EQ(tracker.NextSettled(), -1);

    // Renamed over by a file of the same size and time: another inode is a change.
    stamp.Inode = 8;
    tracker.Observe("/a", stamp, 30000);
    EXPECT_EQ(tracker.TakeSettled(32000), QStringList{"/a"});
    // A file gone is a change as well; one not tracked is never told.
    tracker.Observe("/a", TFileStamp{}, 40000);
    tracker.Observe("/b", stamp, 40000);
    EXPECT_EQ(tracker.TakeSettled(42000), QStringList{"/a"});
}

TEST_F(FolderWatchTest, AFileBeingWrittenIsToldOnlyOnceItHasSettled)
{
    Write("list.apl", "one");
    Watch.SetFiles({Path("list.apl")});
    LookAfter(5000);
    EXPECT_TRUE(Told.isEmpty()) << "the state when followed is known";

    Write("list.apl", "two, longer", QIODevice::Append);
    LookAfter(0);
    EXPECT_FALSE(Watch.LookSettled(Path("list.apl")));
    LookAfter(1000);
    Write("list.apl", "and more", QIODevice::Append);
    LookAfter(0);
    LookAfter(1500);
    EXPECT_TRUE(Told.isEmpty()) << "changed again 1.5 s ago";
    LookAfter(500);
    EXPECT_EQ(Told, QStringList{"list.apl"});
    LookAfter(10000);
    EXPECT_EQ(Told, QStringList{"list.apl"}) << "each change once";
    EXPECT_TRUE(Watch.LookSettled(Path("list.apl")));
}

TEST_F(FolderWatchTest, OtherNamesInTheFolderTheSyncToolsTemporaryFilesAmongThemAreNeverTold)
{
    Write("list.apl", "one");
    Write("clip.mp4", "clip");
    Watch.SetFiles({Path("list.apl"), Path("clip.mp4")});
    for (const char *name : {".list.apl.Xa81Kq",
                             "list.apl.tmp",
                             "clip.mp4.partial",
                             "~clip.mp4",
                             ".syncthing.clip.mp4.tmp",
                             "other.mp4"}) {
        Write(name, "half a file");
        LookAfter(3000);
        Write(name, "the rest", QIODevice::Append);
        LookAfter(3000);
    }
    EXPECT_TRUE(Told.isEmpty());
}

TEST_F(FolderWatchTest, AFileRenamedOverTheOldOneIsToldEvenWithTheSameSizeAndTime)
{
    Write("list.apl", "same");
    Watch.SetFiles({Path("list.apl")});
    // As rsync writes: a temporary file with the same bytes and time, renamed over the old one.
    Write(".list.apl.tmp", "same");
    QFile old(Path("list.apl"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QDateTime time = old.fileTime(QFileDevice::FileModificationTime);
    old.close();
    QFile temporary(Path(".list.apl.tmp"));
    ASSERT_TRUE(temporary.open(QIODevice::ReadWrite));
    ASSERT_TRUE(temporary.setFileTime(time, QFileDevice::FileModificationTime));
    temporary.close();
    Rename(".list.apl.tmp", "list.apl");
    LookAfter(0);
    LookAfter(2000);
    EXPECT_EQ(Told, QStringList{"list.apl"});
}

TEST_F(FolderWatchTest, TheFolderIsWatchedWithoutAPollAndAgainWhenItIsReplacedByRename)
{
    ASSERT_TRUE(QDir(Dir.path()).mkdir("show"));
    Write("show/list.apl", "one");
    Watch.SetFiles({Path("show/list.apl")});
    ASSERT_EQ(Watch.WatchedFolders(), QStringList{Path("show")});

    // No Look: the folder's change event alone starts the settling, whose looks tell it. The
    // folder tells names that come and go (a new copy renamed into place), not writes.
    Write("show/.list.apl.part", "two, longer");
    Rename("show/.list.apl.part", "show/list.apl");
    ASSERT_TRUE(TurnEventsUntil([&] {
        Now += 100;
        return !Told.isEmpty();
    }));
    EXPECT_EQ(Told, QStringList{"list.apl"});

    // A new version of the whole folder renamed over the old one.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("show.new"));
    Write("show.new/list.apl", "three, longer still");
    ASSERT_TRUE(QDir(Dir.path()).rename("show", "show.old"));
    ASSERT_TRUE(QDir(Dir.path()).rename("show.new", "show"));
    LookAfter(0); // the poll finds it, and watches the new folder
    LookAfter(2000);
    EXPECT_EQ(Told, QStringList({"list.apl", "list.apl"}));
    EXPECT_EQ(Watch.WatchedFolders(), QStringList{Path("show")});
    Write("show/.list.apl.part", "four");
    Rename("show/.list.apl.part", "show/list.apl");
    ASSERT_TRUE(TurnEventsUntil([&] {
        Now += 100;
        return Told.size() == 3;
    })) << "the new folder's events are heard";
}

} // namespace
