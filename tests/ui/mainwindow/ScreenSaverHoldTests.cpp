/*
 * Checks that a hold keeps the desktop from blanking, on the X server and over D-Bus. The fixture
 * gives the X server a two-second saver timeout, so a wait longer than that with no input shows
 * whether the hold works. A fake service on the session bus records the calls and the cookies
 * still out. The first two tests drive the hold in this process; the last starts the player as a
 * separate process and sees it only through the bus, the X server and its standard error.
 */
#include "engine/TestClips.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "ui/mainwindow/ScreenSaverHold.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>

namespace {

// A desktop's screen saver service on the test's private session bus, on a connection of its
// own: it hands out cookies and takes them back.
class TFakeScreenSaver final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList Calls;
    QSet<uint> Held;

    // False without a session bus.
    bool Serve()
    {
        // A named connection is separate from the shared QDBusConnection::sessionBus(). The object
        // is registered before the service name, so whoever finds the name also finds the object.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, Bus);
        return bus.isConnected()
               && bus.registerObject("/org/freedesktop/ScreenSaver", this,
                                     QDBusConnection::ExportAllSlots)
               && bus.registerService(TScreenSaverHold::DBusService());
    }
    // Qt keeps the connection under its name after Serve() returns. Dropping it here lets the next
    // test's fake start with a fresh one.
    ~TFakeScreenSaver() override { QDBusConnection::disconnectFromBus(Bus); }

public slots:
    // Runs on the test's thread when its event loop turns, so a test must wait before it looks at
    // Calls or Held.
    uint Inhibit(const QString &application, const QString &reason)
    {
        Calls << QStringLiteral("Inhibit %1: %2").arg(application, reason);
        Held.insert(++FNext);
        return FNext;
    }
    void UnInhibit(uint cookie)
    {
        Calls << QStringLiteral("UnInhibit %1").arg(cookie);
        Held.remove(cookie);
    }

private:
    static constexpr const char *Bus = "fake-saver";
    // Incremented before use: the first cookie is 41, the second 42.
    uint FNext = 40;
};

// The X server's screen saver state: 0 off, 1 on (XCB_SCREENSAVER_STATE_*).
int SaverState()
{
    // Asks over a connection of its own, opened and closed on each call. Without a reply the
    // result is -1, which matches neither state.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_screensaver_query_info_reply_t *info = xcb_screensaver_query_info_reply(
            connection, xcb_screensaver_query_info(connection, screen->root), nullptr);
    const int state = info ? info->state : -1;
    // xcb allocates the reply with malloc and leaves it to the caller to free.
    std::free(info);
    xcb_disconnect(connection);
    return state;
}

bool Xset(const QStringList &arguments)
{
    // Blocks until xset exits; a missing or crashed xset gives a negative code, hence false.
    return QProcess::execute(QStringLiteral("xset"), arguments) == 0;
}

class ScreenSaverHoldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        // A saver that comes after 2 s of nobody at the keyboard, and is off now.
        ASSERT_TRUE(Xset({"s", "2", "0"}));
        ASSERT_TRUE(Xset({"s", "reset"}));
    }
    // The timeout belongs to the whole server, not to this client, so it would outlast the test.
    // This runs after a skipped SetUp too.
    void TearDown() override { Xset({"s", "default"}); }
};

TEST_F(ScreenSaverHoldTest, TheXSaverStaysOffWhileHeldAndComesWhenReleased)
{
    TScreenSaverHold hold;
    QStringList log;
    QObject::connect(&hold, &TScreenSaverHold::LogLine, [&](const QString &l) { log << l; });
    hold.Hold();
    EXPECT_TRUE(hold.HoldsX11());
    // Longer than the 2 s timeout: unheld, the saver would have come about 1.5 s before the check.
    QTest::qWait(3500);
    EXPECT_EQ(SaverState(), XCB_SCREENSAVER_STATE_OFF);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, 5000));
    EXPECT_TRUE(log.first().contains("X11")) << log.first().toStdString();

    hold.Release();
    EXPECT_TRUE(QTest::qWaitFor([] { return SaverState() == XCB_SCREENSAVER_STATE_ON; }, 5000));
    // A show that starts while the saver is on wakes the screen.
    hold.Hold();
    EXPECT_TRUE(QTest::qWaitFor([] { return SaverState() == XCB_SCREENSAVER_STATE_OFF; }, 2000));
    // Waking the screen only restarts the idle count; outlasting the timeout again shows that the
    // second hold lasts.
    QTest::qWait(2500);
    EXPECT_EQ(SaverState(), XCB_SCREENSAVER_STATE_OFF);
}

TEST_F(ScreenSaverHoldTest, TheSessionBusIsInhibitedWhileHeldAndLetGoAfter)
{
    TFakeScreenSaver fake;
    if (!fake.Serve())
        GTEST_SKIP() << "no session bus";

    {
        // The inner scope destroys the hold while the fake still lives to receive its last
        // UnInhibit.
        TScreenSaverHold hold;
        QStringList log;
        QObject::connect(&hold, &TScreenSaverHold::LogLine, [&](const QString &l) { log << l; });
        hold.Hold();
        // The cookie comes back in a reply, so the hold is complete only after the event loop has
        // run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hold.HoldsDBus(); }, 5000));
        EXPECT_EQ(fake.Calls, QStringList{"Inhibit Сеансор: идет показ"});
        EXPECT_EQ(fake.Held.size(), 1);
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains("org.freedesktop.ScreenSaver.Inhibit")) << log[0].toStdString();

        hold.Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake.Held.isEmpty(); }, 5000));
        EXPECT_EQ(fake.Calls.last(), "UnInhibit 41");

        // Held again, and let go with the object.
        hold.Hold();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hold.HoldsDBus(); }, 5000));
        EXPECT_EQ(fake.Held.size(), 1);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.Held.isEmpty(); }, 5000));
}

// The player as a box runs it: the saver held from the show's start, let go when SIGTERM ends it.
TEST_F(ScreenSaverHoldTest, ThePlayerHoldsTheSaverWhileItPlaysAndLetsGoAtSigterm)
{
    TFakeScreenSaver fake;
    if (!fake.Serve())
        GTEST_SKIP() << "no session bus";

    TPlayList list;
    TClip &clip = list.Clips.emplace_back();
    clip.Active = true;
    clip.Caption = "red";
    clip.FileName = TestClips::ColourClip("saver.avi", "red", "160x120");
    // One second as a fraction of a day of 86400 seconds.
    clip.Duration = 1.0 / 86400;
    const QString listFile = TestClips::Folder().filePath("saver.apl");
    ASSERT_TRUE(SavePlayListFile(listFile, list).Ok());
    QProcess player;
    // Starts from the test's own environment, so the player reaches the same display and session
    // bus.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SEANSOR_INI", TestClips::Folder().filePath("saver.ini"));
    env.insert("XDG_STATE_HOME", TestClips::Folder().path());
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(SEANSOR_PLAYER), {"--play", listFile});
    ASSERT_TRUE(player.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.Held.size() == 1; }, 20000))
            << fake.Calls.join('\n').toStdString();
    // The X server's saver too: nobody at the keyboard for longer than its timeout.
    QTest::qWait(3000);
    EXPECT_EQ(SaverState(), XCB_SCREENSAVER_STATE_OFF);
    ::kill(pid_t(player.processId()), SIGTERM);
    ASSERT_TRUE(player.waitForFinished(10000));
    // waitForFinished() runs no event loop, so the player's UnInhibit may reach the fake only
    // during this wait, after the process has gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.Held.isEmpty(); }, 5000))
            << fake.Calls.join('\n').toStdString();
    EXPECT_TRUE(player.readAllStandardError().contains("Хранитель экрана удержан"));
}

} // namespace

#include "ScreenSaverHoldTests.moc"
