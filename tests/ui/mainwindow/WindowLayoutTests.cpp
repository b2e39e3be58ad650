/*
 * Checks how TWindowLayout carries a widget's bounds, border style and recent files through a
 * section of an ini file, and how BoundsOnAMonitor corrects bounds that no monitor shows. The
 * round trip is to bind a layout to a widget, a section and a path, set the callbacks, show the
 * widget so that the stored state is applied, then call FormCloseQuery(true) to write it back.
 * Callbacks have to be in place before show(), because their results are checked straight after
 * it. The ini file is what passes state from one layout to the next.
 */
#include "QtPrinters.h"
#include "base/IniFile.h"
#include "ui/mainwindow/WindowLayout.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty directory and no ini
// file, and the directory goes when the fixture does.
class WindowLayoutTest : public ::testing::Test
{
protected:
    QString Ini() const { return FDir.filePath("seansor.ini"); }
    // Loads the file anew on each call, so a check sees what reached the disk and not what a
    // layout holds in memory.
    QString Read(QStringView section, QStringView key) const
    {
        return TIniFile::Load(Ini()).Value().ReadString(section, key, {});
    }
    int ScreenDpi() const { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()); }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(WindowLayoutTest, AWindowComesBackWhereItWasClosedRunAfterRun)
{
    // One name is outside ASCII and the other path is 95 characters long, so the list comes back
    // equal only if both encoding and length survive the file.
    const QStringList recent = {"/srv/lists/утро.apl", "/srv/lists/" + QString(80, 'x') + ".apl"};
    TWindowBounds closedAt;
    {
        QWidget window;
        TWindowLayout layout(window, MainFormSection, Ini());
        layout.GetRecentFiles = [&] {
            return recent;
        };
        window.show(); // nothing stored yet: stays where the system put it
        window.setGeometry(120, 80, 640, 480);
        closedAt = layout.Bounds();
        ASSERT_TRUE(layout.FormCloseQuery(true));
    }
    EXPECT_EQ(Read(MainFormSection, u"Line0"), "object MainForm: TMainForm");
    // Each run reads what the last one wrote; the window must neither move nor grow.
    for (int run = 0; run < 3; ++run) {
        QWidget window;
        TWindowLayout layout(window, MainFormSection, Ini());
        // Starts empty in each run, so the names can only have come from the file. Handing the
        // same list back at close makes a loss in one run show in the next.
        QStringList got;
        layout.SetRecentFiles = [&](const QStringList &files) {
            got = files;
        };
        layout.GetRecentFiles = [&] {
            return got;
        };
        window.show();
        // Compared with the first close and not with the previous run, so a small shift repeated
        // at each start cannot pass unnoticed.
        EXPECT_EQ(layout.Bounds(), closedAt) << run;
        EXPECT_EQ(got, recent) << run;
        ASSERT_TRUE(layout.FormCloseQuery(true));
    }
}

TEST_F(WindowLayoutTest, BoundsFollowThePixelDensity)
{
    // Stored at half the screen's density: everything doubles.
    const int half = ScreenDpi() / 2;
    TIniFile ini;
    const QStringList lines = {"object VideoForm: TVideoForm",
                               "  BorderStyle = bsNone",
                               "  Height = 150",
                               "  Left = 10",
                               QStringLiteral("  PixelsPerInch = %1").arg(half),
                               "  Top = 20",
                               "  Width = 200",
                               "end"};
    // The form's text is stored one line to a key, Line0 to Line7, each in single quotes.
    for (int i = 0; i < lines.size(); ++i)
        ini.WriteString(VideoSection, QStringLiteral("Line%1").arg(i), "'" + lines[i] + "'");
    ASSERT_TRUE(ini.Save(Ini()));

    QWidget window;
    TWindowLayout layout(window, VideoSection, Ini());
    // Starts at a style other than the stored bsNone, so None at the end proves that the callback
    // was called.
    TVideoBorderStyle border = TVideoBorderStyle::SizeToolWin;
    layout.SetBorderStyle = [&](TVideoBorderStyle style) {
        border = style;
    };
    window.show();
    // Left, top, width and height: at 96 dpi the stored density is 48, so 10, 20, 200 and 150
    // become 20, 40, 400 and 300.
    const TWindowBounds expected{20, 40, 400, 300};
    EXPECT_EQ(layout.Bounds(), expected);
    EXPECT_EQ(border, TVideoBorderStyle::None);
}

TEST_F(WindowLayoutTest, WritesOnlyWhenItShould)
{
    QWidget window;
    auto *layout = new TWindowLayout(window, VideoSection, Ini());
    window.setGeometry(5, 5, 300, 200);

    EXPECT_TRUE(layout->FormCloseQuery(false));
    EXPECT_FALSE(QFile::exists(Ini())) << "a refused close writes nothing";

    // A write skipped because the store is inactive still counts as success, both at close and at
    // destruction.
    layout->Store().SetActive(false);
    EXPECT_TRUE(layout->FormCloseQuery(true));
    EXPECT_TRUE(layout->FormDestroy());
    EXPECT_FALSE(QFile::exists(Ini())) << "switched off";

    layout->Store().SetActive(true);
    EXPECT_TRUE(layout->FormDestroy());
    ASSERT_TRUE(QFile::exists(Ini())) << "destroyed without a write since it was made";
    // With the file removed, a second write would show as a new file.
    QFile::remove(Ini());
    EXPECT_TRUE(layout->FormDestroy());
    EXPECT_FALSE(QFile::exists(Ini())) << "already written";
}

TEST_F(WindowLayoutTest, ADamagedOrMissingSectionLeavesTheWindowAlone)
{
    TIniFile ini;
    ini.WriteString(MainFormSection, u"Line0", "'object MainForm: TMainForm'");
    ini.WriteString(MainFormSection, u"Line1", "'  Width = = 3'");
    ASSERT_TRUE(ini.Save(Ini()));
    // The first section is present but its second line does not parse; the other is not in the
    // file at all.
    for (QStringView section : {MainFormSection, VideoSection}) {
        QWidget window;
        window.setGeometry(30, 40, 320, 240);
        const QRect before = window.geometry();
        TWindowLayout layout(window, section, Ini());
        window.show();
        EXPECT_EQ(window.geometry(), before) << section.toString().toStdString();
    }
}

TEST_F(WindowLayoutTest, ARefusedWriteIsReported)
{
    QFile blocker(FDir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No file can be created below a regular file, so the write fails whatever rights the user
    // running the test has.
    const QString ini = FDir.filePath("file/seansor.ini"); // its folder is a file
    QWidget window;
    TWindowLayout layout(window, MainFormSection, ini);
    // Has to listen before the first close: the count of 1 further down then also shows that the
    // successful close emitted nothing.
    QSignalSpy failed(&layout, &TWindowLayout::WriteFailed);
    EXPECT_TRUE(layout.FormCloseQuery(true)) << "a window never shown has nothing to store";
    window.show();
    const TStatus status = layout.FormCloseQuery(true);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.Error(), QStringLiteral("Unable to write to %1").arg(ini));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), status.Error());
    // A failed attempt must not be recorded as a write.
    EXPECT_FALSE(layout.Store().Written());
}

TEST_F(WindowLayoutTest, AWindowNeverShownLeavesItsStoredPlaceAsItFoundIt)
{
    // Laid out by hand, as the program would not write it: nothing of it may change.
    const QByteArray stored = "\xEF\xBB\xBF; placed by hand\r\n"
                              "[Video]\n"
                              "Line0='object VideoForm: TVideoForm'\r\n"
                              "Line1='  BorderStyle = bsNone'\r\n"
                              "Line2='  Height = 329'\r\n"
                              "Line3='  Left = 640'\r\n"
                              "Line4='  PixelsPerInch = 96'\r\n"
                              "Line5='  Top = 300'\r\n"
                              "Line6='  Width = 410'\r\n"
                              "Line7='end'";
    {
        // The inner scope closes the file, which flushes it to disk before the layout and the
        // later read open it by name.
        QFile file(Ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    QWidget window;
    // All four numbers differ from the stored ones, so writing this geometry would change the
    // file.
    window.setGeometry(394, 283, 351, 236);
    TWindowLayout layout(window, VideoSection, Ini());
    EXPECT_TRUE(layout.FormCloseQuery(true));
    EXPECT_TRUE(layout.FormDestroy());
    QFile file(Ini());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte: the byte order mark, the comment, the single bare line feed and the
    // missing final line break must all survive.
    EXPECT_EQ(file.readAll(), stored);
}

TEST(BoundsOnAMonitorTest, BoundsOnAMonitorThatIsGoneMoveToThePrimaryOne)
{
    // Side by side: the second monitor begins at x = 1920, where the primary ends.
    const QList<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QRect primary(0, 0, 1920, 1080);
    const struct
    {
        QRect Bounds;
        QList<QRect> Monitors;
        // Empty means the bounds may stay as they are. Otherwise the window is centred on the
        // primary, cut to its size if larger: for 640 by 360 on 1920 by 1080, x is (1920 - 640) /
        // 2 = 640 and y is (1080 - 360) / 2 = 360.
        std::optional<QRect> Expected;
        const char *Why;
    } cases[] = {
            {{100, 100, 640, 360}, two, std::nullopt, "on the primary"},
            {{2000, 100, 640, 360}, two, std::nullopt, "on the second"},
            {{1800, 100, 640, 360}, two, std::nullopt, "across both"},
            {{-600, 100, 640, 360}, two, std::nullopt, "partly on the primary"},
            {{2000, 100, 640, 360}, {primary}, QRect(640, 360, 640, 360), "the second is gone"},
            {{5000, 5000, 3000, 2000}, {primary}, QRect(0, 0, 1920, 1080), "larger than the primary"},
    };
    // Partial overlap is enough to stay: at x = -600 a window 640 wide shows only 40 columns, yet
    // it is not moved.
    for (const auto &c : cases)
        EXPECT_EQ(BoundsOnAMonitor(c.Bounds, c.Monitors, primary), c.Expected) << c.Why;
}
