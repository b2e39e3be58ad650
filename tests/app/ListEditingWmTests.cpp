#include "MainWindowWm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {

using namespace MainWindowWm;

// An operator builds a playlist from nothing in the window, with the keyboard, the menus and a
// drag of the mouse, saves and reopens it, and the show plays it with its scheduled clip on
// time.
class ListEditingWmTest : public MainWindowTest
{
protected:
    // A window of the program with this caption, once it can be seen.
    std::optional<TXNode> WaitForWindow(const QString &caption, int msecs = 30000)
    {
        std::optional<TXNode> found;
        (void)QTest::qWaitFor(
                [&] {
                    for (const TXNode &node : XTree()) {
                        if (node.Class.startsWith(QLatin1String("\"seansor\""))
                            && node.Name == caption && XState(node.Id).Viewable) {
                            found = node;
                            return true;
                        }
                    }
                    return false;
                },
                msecs);
        if (!found)
            ADD_FAILURE() << "no window \"" << caption.toStdString() << "\"\n"
                          << Windows() << Errors();
        return found;
    }

    bool WaitUntilGone(const QString &caption)
    {
        return QTest::qWaitFor(
                [&] {
                    for (const TXNode &node : XTree()) {
                        if (node.Class.startsWith(QLatin1String("\"seansor\""))
                            && node.Name == caption && XState(node.Id).Viewable)
                            return false;
                    }
                    return true;
                },
                30000);
    }

    // "Клип" > "Добавить несколько", the files typed into the dialog, and the question
    // answered with its default, Yes: at the cursor.
    void AddSeveral(const TXNode &main, const QString &names)
    {
        Activate(main);
        // The menu bar by its key, then the second menu and its first command.
        for (const char *key : {"alt", "Right", "Down", "Return"}) {
            Tool("xdotool", {"key", key});
            QTest::qWait(200);
        }
        const std::optional<TXNode> dialog = WaitForWindow(QStringLiteral("Добавление файлов"));
        ASSERT_TRUE(dialog);
        Activate(*dialog);
        Tool("xdotool", {"type", "--delay", "20", names});
        Tool("xdotool", {"key", "Return"});
        const std::optional<TXNode> question = WaitForWindow(QStringLiteral("Подтверждение"));
        ASSERT_TRUE(question);
        Answer(*question, "Return");
        ASSERT_TRUE(WaitUntilGone(QStringLiteral("Подтверждение")));
    }

    // Through the clip dialog, with Enter from field to field: the schedule switched, and when
    // on, the first run and two runs a minute apart.
    void EditSchedule(const TXNode &main, std::optional<QTime> firstRun)
    {
        Press(main, "ctrl+e");
        const std::optional<TXNode> dialog
                = WaitForWindow(QStringLiteral("Параметры проигрывания"));
        ASSERT_TRUE(dialog);
        Activate(*dialog);
        // Active, file name, caption: to the schedule's check box, switched by Space.
        for (const char *key : {"Return", "Return", "Return", "space"})
            Tool("xdotool", {"key", key});
        if (firstRun) {
            Tool("xdotool", {"key", "Return"});
            Tool("xdotool",
                 {"type", "--delay", "40", firstRun->toString(QStringLiteral("HHmmss"))});
            Tool("xdotool", {"key", "Return"});
            Tool("xdotool", {"type", "2"});
            Tool("xdotool", {"key", "Return"});
            Tool("xdotool", {"type", "1"});
        }
        // On to OK, which Enter presses.
        Tool("xdotool", {"key", "Return"});
        Tool("xdotool", {"key", "Return"});
        ASSERT_TRUE(WaitUntilGone(QStringLiteral("Параметры проигрывания"))) << Windows();
    }

    // The rows of the file grid as the screen shows them: the first and the last line of the
    // coloured rows down the caption column.
    struct TRows
    {
        int Top = -1;
        int Bottom = -1;
        int Count = 0;
        int Centre(int row) const { return Top + (Bottom - Top + 1) * (2 * row + 1) / (2 * Count); }
    };
    static TRows FileRows(const QRect &client, int count)
    {
        const QImage shot = Screenshot();
        TRows rows;
        rows.Count = count;
        const int x = client.left() + 130;
        for (int y = client.top() + 60; y < client.bottom() - 60; ++y) {
            const QRgb p = shot.pixel(x, y);
            const int spread = std::max({qRed(p), qGreen(p), qBlue(p)})
                               - std::min({qRed(p), qGreen(p), qBlue(p)});
            if (spread > 40) {
                if (rows.Top < 0)
                    rows.Top = y;
                rows.Bottom = y;
            }
        }
        return rows;
    }

    static QStringList Captions(const QString &list)
    {
        QStringList captions;
        const TPlayListLoadResult loaded = LoadPlayListFile(list);
        if (!loaded.Ok())
            return {loaded.Message};
        for (int i = 0; i < int(loaded.PlayList->Clips.size()); ++i)
            captions << loaded.PlayList->Clips[size_t(i)].Caption;
        return captions;
    }
};

TEST_F(ListEditingWmTest, AListMadeInTheWindowIsSavedReopenedAndPlayedWithItsScheduledClipOnTime)
{
    const QTime now = QTime::currentTime();
    if (now > QTime(23, 50))
        GTEST_SKIP() << "the scheduled runs would pass midnight";
    FHome = FDir.filePath("home");
    ASSERT_TRUE(QDir().mkpath(FHome));
    for (const auto &[name, colour] : {std::pair{"red", "red"},
                                       std::pair{"blue", "blue"},
                                       std::pair{"green", "green"},
                                       std::pair{"magenta", "magenta"}}) {
        const QString file = QString::fromLatin1(name) + ".avi";
        ASSERT_TRUE(QFile::copy(ColourClip(file, QString::fromLatin1(colour)),
                                QDir(FHome).filePath(file)));
    }
    Start({});
    const std::optional<TXNode> main = WaitUntilViewable(TWindow::Main);
    ASSERT_TRUE(main);

    // Three at once into the empty list, then one more at the cursor: each lands above the one
    // before it.
    AddSeveral(*main, R"("red.avi" "blue.avi" "green.avi")");
    AddSeveral(*main, "magenta.avi");
    // The new row is the current one: it plays by schedule from a little ahead, twice.
    const QTime firstRun = QTime::currentTime().addSecs(60);
    EditSchedule(*main, QTime(firstRun.hour(), firstRun.minute(), firstRun.second()));

    // The last row dragged to the top by its indicator: clicked to select it alone, then
    // pressed again and moved with the button held.
    const QRect client = ClientOf(main->Id);
    const TRows rows = FileRows(client, 4);
    ASSERT_GT(rows.Bottom - rows.Top, 40) << "the rows are not where they should be";
    const QString indicatorX = QString::number(client.left() + 17);
    const QString lastY = QString::number(rows.Centre(3));
    Tool("xdotool", {"mousemove", indicatorX, lastY, "click", "1"});
    QTest::qWait(300);
    Tool("xdotool", {"mousemove", indicatorX, lastY, "mousedown", "1"});
    for (int y = rows.Centre(3) - 5; y >= rows.Centre(0); y -= 5) {
        Tool("xdotool", {"mousemove", indicatorX, QString::number(y)});
        QTest::qWait(20);
    }
    Tool("xdotool",
         {"mousemove", QString::number(client.left() + 130), QString::number(rows.Centre(0))});
    QTest::qWait(200);
    Tool("xdotool", {"mouseup", "1"});
    QTest::qWait(300);

    // Saved under a name of its own, and opened again.
    const QString list = FDir.filePath("made.apl");
    Press(*main, "ctrl+s");
    std::optional<TXNode> dialog = WaitForWindow(QStringLiteral("Сохранение файла проекта"));
    ASSERT_TRUE(dialog);
    Activate(*dialog);
    Tool("xdotool", {"key", "ctrl+a"});
    Tool("xdotool", {"type", "--delay", "10", list});
    Tool("xdotool", {"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(list); }, 30000)) << Windows();
    EXPECT_EQ(Captions(list), QStringList({"red", "magenta", "green", "blue"}));
    Press(*main, "ctrl+o");
    dialog = WaitForWindow(QStringLiteral("Открытие файла списка"));
    ASSERT_TRUE(dialog);
    Activate(*dialog);
    Tool("xdotool", {"key", "ctrl+a"});
    Tool("xdotool", {"type", "--delay", "10", list});
    Tool("xdotool", {"key", "Return"});
    ASSERT_TRUE(WaitUntilGone(QStringLiteral("Открытие файла списка")));
    const TPlayListLoadResult saved = LoadPlayListFile(list);
    ASSERT_TRUE(saved.Ok());
    const TClip *scheduled = &saved.PlayList->Clips[1];
    EXPECT_TRUE(scheduled->Schedule);
    EXPECT_EQ(DayTime::TimeOfDayMSecs(scheduled->FirstRun),
              QTime(0, 0).msecsTo(QTime(firstRun.hour(), firstRun.minute(), firstRun.second())));
    EXPECT_EQ(scheduled->RepCount, 2);
    EXPECT_EQ(scheduled->Interval, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(saved.PlayList->Clips[size_t(i)].Duration, 0.0) << i;
    // Reopened, both grids show a scheduled row again.
    const QRect scheduleGrid(client.right() - 340, client.top(), 340, client.height());
    const QRect fileGrid(client.left(), client.top(), client.width() - 360, client.height());
    EXPECT_TRUE(QTest::qWaitFor(
            [&] { return HasRowColour(Screenshot(), scheduleGrid, ScheduledColour, {}); }, 10000));

    // The video window off the grids, and the show started.
    Press(*main, "ctrl+v");
    const std::optional<TXNode> video = WaitUntilViewable(TWindow::Video);
    ASSERT_TRUE(video);
    Tool("xdotool", {"windowmove", video->Id, "20", "40"});
    QTest::qWait(500);
    Press(*main, "F3");
    ASSERT_TRUE(WaitUntilVideoShowsClip(*video)) << Windows() << Errors();
    ASSERT_LT(QTime::currentTime(), firstRun.addSecs(-2))
            << "the show started too late to watch the scheduled clip come in";

    // The scheduled clip interrupts at its second.
    const QRect picture = ClientOf(video->Id);
    const auto showsScheduled = [&] {
        return Near(Screenshot().pixel(picture.center()), QColor(255, 0, 255), 48);
    };
    const QTime second(firstRun.hour(), firstRun.minute(), firstRun.second());
    ASSERT_TRUE(
            QTest::qWaitFor([&] { return QTime::currentTime() >= second.addMSecs(-1500); }, 60000));
    EXPECT_FALSE(showsScheduled()) << "the scheduled clip came before its time";
    QTime seen;
    (void)QTest::qWaitFor(
            [&] {
                if (!showsScheduled())
                    return false;
                seen = QTime::currentTime();
                return true;
            },
            10000);
    ASSERT_TRUE(seen.isValid()) << "the scheduled clip never came\n" << Errors();
    EXPECT_GE(second.msecsTo(seen), -100) << seen.toString("HH:mm:ss.zzz").toStdString();
    EXPECT_LE(second.msecsTo(seen), 1500) << seen.toString("HH:mm:ss.zzz").toStdString();

    // While the show runs the operator takes the row off the schedule through its dialog: the
    // schedule loses it at once. The row is the second; the reopened list's cursor is on the
    // first.
    Press(*main, "ctrl+Home");
    Press(*main, "Down");
    EditSchedule(*main, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage shot = Screenshot();
                return !HasRowColour(shot, scheduleGrid, ScheduledColour, FrameOf(video->Id))
                       && !HasRowColour(shot, fileGrid, ScheduledColour, FrameOf(video->Id));
            },
            5000))
            << Windows();
    ASSERT_EQ(FPlayer.state(), QProcess::Running) << Errors();
}

} // namespace
