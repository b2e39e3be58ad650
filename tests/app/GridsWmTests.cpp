#include "MainWindowWm.h"

#include <QDir>

#include <signal.h>

namespace {

using namespace MainWindowWm;

// The operator starts the show in each theme: the file grid goes to the row that plays and
// selects it, and its playing colour shows all the same; so does the colour of the schedule's
// selected gap row. SEANSOR_SHOTS names a folder to keep the screenshots in, one per theme.
class PlayingRowUnderTheSelectionTest : public MainWindowTest,
                                        public ::testing::WithParamInterface<const char *>
{};

TEST_P(PlayingRowUnderTheSelectionTest, ShowsItsColour)
{
    const QTime now = QTime::currentTime();
    const QTime firstRun = now.addSecs(1800);
    if (firstRun < now)
        GTEST_SKIP() << "the scheduled run would pass midnight";
    const QString theme = QString::fromUtf8(GetParam());
    TIniFile settings;
    settings.WriteString(u"Setup", u"CurrentThemeName", theme);
    ASSERT_TRUE(settings.Save(IniFile()));
    // One clip of the constant list: the first row plays for as long as the test looks, and
    // the schedule's first row, a gap until the scheduled clip comes, is in effect.
    const QString list
            = SavePlayList({{"Красный", ColourClip("red.avi", "red"), {}, 0},
                            {"По расписанию", ColourClip("magenta.avi", "magenta"), firstRun, 1}});
    Start({list});
    const std::optional<TXNode> main = WaitUntilViewable(TWindow::Main);
    ASSERT_TRUE(main);
    Press(*main, "F3");

    const QRect client = ClientOf(main->Id);
    constexpr int ScheduleWidth = 349;
    const QRect fileGrid(
            client.left(), client.top(), client.width() - ScheduleWidth - 8, client.height());
    const QRect scheduleGrid(
            client.right() - ScheduleWidth + 8, client.top(), ScheduleWidth - 8, client.height());
    QImage shot;
    const bool shown = QTest::qWaitFor(
            [&] {
                shot = Screenshot();
                return HasRowColour(shot, fileGrid, PlayingColour, {});
            },
            30000);
    if (const QString folder = qEnvironmentVariable("SEANSOR_SHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        shot.copy(FrameOf(main->Id)).save(QDir(folder).filePath(theme + ".png"));
    }
    EXPECT_TRUE(shown) << Windows() << Errors();
    EXPECT_TRUE(HasRowColour(shot, scheduleGrid, ConstantColour, {}));

    ::kill(pid_t(FPlayer.processId()), SIGTERM);
    ASSERT_TRUE(FPlayer.waitForFinished(20000)) << Windows();
    EXPECT_EQ(FPlayer.exitCode(), 0) << Errors();
}

INSTANTIATE_TEST_SUITE_P(Themes,
                         PlayingRowUnderTheSelectionTest,
                         ::testing::Values("Default", "Полосатая", "Офис XP", "Алюминий"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::to_string(info.index);
                         });

} // namespace
