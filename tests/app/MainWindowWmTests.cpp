#include "MainWindowWm.h"

#include <signal.h>

namespace {

using namespace MainWindowWm;

TEST_F(MainWindowTest, PlaysAndStopsWithTheKeysWithThePlayingRowsMarkedAndClosesWithoutAQuestion)
{
    // The scheduled clip's first run comes soon after the start; if the start is slow and
    // misses it, the next run is a minute later.
    const QTime now = QTime::currentTime();
    const QTime firstRun = now.addSecs(20);
    if (firstRun < now || firstRun > QTime(23, 55))
        GTEST_SKIP() << "runs a minute apart would pass midnight";
    const QString list
            = SavePlayList({{"Красный", ColourClip("red.avi", "red"), {}, 0},
                            {"Синий", ColourClip("blue.avi", "blue"), {}, 0},
                            {"По расписанию", ColourClip("magenta.avi", "magenta"), firstRun, 5}});
    Start({list});
    const std::optional<TXNode> main = WaitUntilViewable(TWindow::Main);
    ASSERT_TRUE(main);
    EXPECT_EQ(Tool("xprop", {"-id", main->Id, "_NET_WM_NAME"}).trimmed(),
              "_NET_WM_NAME(UTF8_STRING) = \"Сеансор\"");

    // The operator shows the video window, puts it where the picture is wanted (off the
    // grids), and starts the show.
    Press(*main, "ctrl+v");
    const std::optional<TXNode> video = WaitUntilViewable(TWindow::Video);
    ASSERT_TRUE(video);
    const QPoint designed = ClientOf(video->Id).topLeft();
    Tool("xdotool", {"windowmove", video->Id, "20", "40"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ClientOf(video->Id).topLeft() != designed; }, 30000));
    Press(*main, "F3");
    EXPECT_TRUE(WaitUntilVideoShowsClip(*video)) << Windows() << Errors();

    // The rows keep their place while the show runs; the video window lies where it was put.
    const QRect client = ClientOf(main->Id);
    const QRect videoFrame = FrameOf(video->Id);
    constexpr int ScheduleWidth = 349;
    const QRect fileGrid(
            client.left(), client.top(), client.width() - ScheduleWidth - 8, client.height());
    const QRect scheduleGrid(
            client.right() - ScheduleWidth + 8, client.top(), ScheduleWidth - 8, client.height());
    const auto marked = [&](const QRect &grid, const QColor &colour) {
        return HasRowColour(Screenshot(), grid, colour, videoFrame);
    };
    // Both kinds of row show their colour from the start; the playing colour comes to the
    // file rows with the clips, and to the schedule rows with the first scheduled run.
    EXPECT_TRUE(marked(fileGrid, ConstantColour));
    EXPECT_TRUE(marked(fileGrid, ScheduledColour));
    EXPECT_TRUE(marked(scheduleGrid, ScheduledColour));
    EXPECT_TRUE(QTest::qWaitFor([&] { return marked(fileGrid, PlayingColour); }, 60000))
            << Windows() << Errors();
    EXPECT_TRUE(QTest::qWaitFor([&] { return marked(scheduleGrid, PlayingColour); }, 120000))
            << "first run at " << firstRun.toString().toStdString() << '\n'
            << Windows() << Errors();

    Press(*main, "F4");
    EXPECT_TRUE(WaitUntilSteady([&] {
        return !marked(fileGrid, PlayingColour) && !marked(scheduleGrid, PlayingColour);
    })) << Windows();

    // Closed with its close key, stopped and unmodified, it asks nothing.
    Press(*main, "alt+F4");
    if (!FPlayer.waitForFinished(20000))
        FAIL() << "still running after Alt+F4\n" << Windows() << Errors();
    EXPECT_EQ(FPlayer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FPlayer.exitCode(), 0) << Errors();
    const TResult<TIniFile> ini = TIniFile::Load(IniFile());
    ASSERT_TRUE(ini);
    for (const char *section : {"MainForm", "Setup", "Video"})
        EXPECT_TRUE(ini.Value().SectionExists(QString::fromLatin1(section))) << section;
}

// The video window is a picture to look at, not a place to type: showing it leaves the keys
// with the main window, and the commands' keys work on after the picture is clicked. The keys
// go to whatever window has the focus, as an operator's do.
TEST_F(MainWindowTest, TheCommandKeysWorkWhileTheVideoWindowIsShownAndWhenItIsClicked)
{
    Start({ConstantListPlayList()});
    const std::optional<TXNode> main = WaitUntilViewable(TWindow::Main);
    ASSERT_TRUE(main);
    const auto key = [](const char *keys) {
        Tool("xdotool", {"key", "--clearmodifiers", keys});
    };
    const auto active = [] {
        return WindowNumber(Tool("xdotool", {"getactivewindow"}));
    };
    const auto hidden = [](const TXState &s) {
        return !s.Viewable;
    };

    Press(*main, "ctrl+v");
    std::optional<TXNode> video = WaitUntilViewable(TWindow::Video);
    ASSERT_TRUE(video);
    EXPECT_TRUE(WaitUntilSteady([&] { return active() == WindowNumber(main->Id); }))
            << "the keys went to " << Tool("xdotool", {"getactivewindow"}).toStdString()
            << Windows();
    key("F3");
    ASSERT_TRUE(WaitUntilVideoShowsClip(*video)) << Windows() << Errors();
    key("ctrl+v");
    EXPECT_TRUE(WaitFor(TWindow::Video, hidden, 10000)) << "Ctrl+V hides it again";
    key("ctrl+v");
    video = WaitUntilViewable(TWindow::Video);
    ASSERT_TRUE(video);

    // The operator clicks the picture, and asks the window manager to activate it: the keys
    // work on wherever they now go. The playing row's colour tells the show's state.
    const QRect picture = ClientOf(video->Id);
    Tool("xdotool",
         {"mousemove",
          QString::number(picture.center().x()),
          QString::number(picture.center().y()),
          "click",
          "1"});
    Tool("xdotool", {"windowactivate", video->Id});
    const QRect grid = ClientOf(main->Id).adjusted(0, 0, -360, 0);
    const auto playingMarked = [&] {
        return HasRowColour(Screenshot(), grid, PlayingColour, FrameOf(video->Id));
    };
    ASSERT_TRUE(QTest::qWaitFor(playingMarked, 30000)) << Windows();
    key("F4");
    EXPECT_TRUE(WaitUntilSteady([&] { return !playingMarked(); })) << "F4 did not stop the show";
    key("ctrl+v");
    EXPECT_TRUE(WaitFor(TWindow::Video, hidden, 10000)) << "Ctrl+V from the picture hides it";
    EXPECT_EQ(FPlayer.state(), QProcess::Running) << Errors();
}

TEST_F(MainWindowTest, AChangedPlayListAsksOnCloseKeepsTheWindowOnCancelAndSavesOnYes)
{
    const QString list = ConstantListPlayList();
    Start({list});
    const std::optional<TXNode> main = WaitUntilViewable(TWindow::Main);
    ASSERT_TRUE(main);
    std::optional<TXNode> question = ChangeAndClose(*main);
    ASSERT_TRUE(question) << "no question before closing a changed list";
    Answer(*question, "Escape");
    ASSERT_TRUE(QTest::qWaitFor([] { return !Find(TWindow::Question); }, 30000)) << Windows();
    // Still there, with nothing of the close written.
    QTest::qWait(1000);
    ASSERT_EQ(FPlayer.state(), QProcess::Running) << Errors();
    EXPECT_TRUE(XState(main->Id).Viewable) << Windows();
    if (const TResult<TIniFile> ini = TIniFile::Load(IniFile())) {
        EXPECT_FALSE(ini.Value().SectionExists(u"MainForm"));
        EXPECT_FALSE(ini.Value().SectionExists(u"Setup"));
    }

    Press(*main, "alt+F4");
    question = WaitUntilViewable(TWindow::Question);
    ASSERT_TRUE(question);
    // "Да" is the default button.
    Answer(*question, "Return");
    if (!FPlayer.waitForFinished(20000))
        FAIL() << "still running after the answer\n" << Windows() << Errors();
    EXPECT_EQ(FPlayer.exitCode(), 0) << Errors();
    const TPlayListLoadResult saved = LoadPlayListFile(list);
    ASSERT_TRUE(saved.Ok()) << saved.Message.toStdString();
    ASSERT_EQ(saved.PlayList->Clips.size(), 2u);
    EXPECT_FALSE(saved.PlayList->Clips[0].Active);
    EXPECT_TRUE(saved.PlayList->Clips[1].Active);
    const TResult<TIniFile> ini = TIniFile::Load(IniFile());
    ASSERT_TRUE(ini);
    EXPECT_TRUE(ini.Value().SectionExists(u"MainForm"));
    EXPECT_TRUE(ini.Value().SectionExists(u"Setup"));
}

TEST_F(MainWindowTest, ASignalWhileTheCloseQuestionIsOpenEndsTheProgramAsACloseDoes)
{
    const QString list = ConstantListPlayList();
    const QByteArray stored = TestClips::ReadAll(list);
    Start({list});
    const std::optional<TXNode> main = WaitUntilViewable(TWindow::Main);
    ASSERT_TRUE(main);
    ASSERT_TRUE(ChangeAndClose(*main));

    // The box shuts down before anyone answers.
    ::kill(pid_t(FPlayer.processId()), SIGTERM);
    ASSERT_TRUE(FPlayer.waitForFinished(20000)) << Windows();
    EXPECT_EQ(FPlayer.exitCode(), 0) << Errors();
    // Nobody said to save the change; the layout and the settings are written as at any close.
    EXPECT_EQ(TestClips::ReadAll(list), stored);
    const TResult<TIniFile> ini = TIniFile::Load(IniFile());
    ASSERT_TRUE(ini);
    for (const char *section : {"MainForm", "Setup", "Video"})
        EXPECT_TRUE(ini.Value().SectionExists(QString::fromLatin1(section))) << section;
}

// The unattended start leaves the operator's window off the task bar once it is minimised, by
// hand or from the start, while the picture plays on; a click on the tray icon brings it back.
struct TMinimiseCase
{
    const char *Name;
    bool StartMinimised;
};

void PrintTo(const TMinimiseCase &c, std::ostream *os)
{
    *os << c.Name;
}

class MinimiseToTrayTest : public MainWindowTest,
                           public ::testing::WithParamInterface<TMinimiseCase>
{};

TEST_P(MinimiseToTrayTest, TheMainWindowLeavesTheTaskBarAndTheTrayIconBringsItBack)
{
    QStringList arguments{"--play", ConstantListPlayList()};
    if (GetParam().StartMinimised)
        arguments << "--minimized";
    Start(arguments);
    const std::optional<TXNode> video = WaitUntilViewable(TWindow::Video);
    ASSERT_TRUE(video);
    ASSERT_TRUE(WaitUntilVideoShowsClip(*video)) << Windows() << Errors();
    // Where the window was before it went, if it was ever seen.
    std::optional<QRect> shown;
    if (!GetParam().StartMinimised) {
        const std::optional<TXNode> main = WaitUntilViewable(TWindow::Main);
        ASSERT_TRUE(main);
        shown = ClientOf(main->Id);
        Tool("xdotool", {"windowminimize", "--sync", main->Id});
    }

    const auto offTheTaskBar = [](const TXState &s) {
        return !s.Viewable && !s.OnTaskBar;
    };
    ASSERT_TRUE(WaitFor(TWindow::Main, offTheTaskBar));
    // Not for a moment only: nothing brings it back by itself.
    QTest::qWait(1000);
    const std::optional<TXNode> hidden = Find(TWindow::Main);
    ASSERT_TRUE(hidden);
    const TXState mainState = XState(hidden->Id);
    EXPECT_TRUE(offTheTaskBar(mainState)) << mainState;
    const TXState videoState = XState(video->Id);
    EXPECT_TRUE(videoState.Viewable && videoState.OnTaskBar) << videoState;
    EXPECT_TRUE(WaitUntilVideoShowsClip(*video)) << Windows();

    const std::optional<TXNode> icon = WaitUntilViewable(TWindow::TrayIcon);
    ASSERT_TRUE(icon);
    const QPoint centre = icon->Rect.center();
    // Without --sync, which would wait for ever if an earlier test left the pointer there.
    Tool("xdotool",
         {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    const std::optional<TXNode> main = WaitFor(TWindow::Main, [](const TXState &s) {
        return s.Viewable && s.OnTaskBar && s.WmState == QLatin1String("Normal")
               && !s.NetWmState.contains("HIDDEN") && !s.NetWmState.contains("MAXIMIZED");
    });
    ASSERT_TRUE(main);
    // The window comes back where it was, or where it belongs, at its designed size.
    if (shown) {
        EXPECT_EQ(ClientOf(main->Id), *shown);
    }
    EXPECT_EQ(ClientOf(main->Id).size(), QSize(881, 602));
    EXPECT_TRUE(XState(video->Id).Viewable);

    ::kill(pid_t(FPlayer.processId()), SIGTERM);
    ASSERT_TRUE(FPlayer.waitForFinished(20000)) << Windows();
    EXPECT_EQ(FPlayer.exitCode(), 0) << Errors();
}

INSTANTIATE_TEST_SUITE_P(Starts,
                         MinimiseToTrayTest,
                         ::testing::Values(TMinimiseCase{"MinimisedByTheOperator", false},
                                           TMinimiseCase{"StartedMinimised", true}),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
