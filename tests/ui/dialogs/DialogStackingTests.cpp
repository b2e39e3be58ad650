/*
 * Checks through the X11 window manager that modal dialogs rise above a full-screen video window.
 * Each case supplies a function that opens one dialog and blocks until it closes, so a timer set
 * up beforehand does the looking from inside the dialog's own event loop. The timer stores the
 * dialog's window id and the stacking order in locals of the test, then closes the dialog. Only
 * after that do the assertions compare the topmost window with the dialog.
 */
#include "QtPrinters.h"
#include "playlist/Settings.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/DialogStacking.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/OptionsDialog.h"
#include "ui/dialogs/Themes.h"
#include "ui/mainwindow/VideoForm.h"
#include "ui/mainwindow/WindowLayout.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Under a window manager, with the video window borderless over the whole screen, as a signage
// box runs it: each of the program's modal windows must come up above it.
namespace {

// The managed windows from the bottom of the stack to its top, as the window manager keeps them.
QList<WId> Stacking()
{
    // If xprop cannot start or prints nothing within 5 seconds, the list comes back empty; callers
    // treat that as "not known yet" or as a failure.
    QProcess xprop;
    xprop.start("xprop", {"-root", "-notype", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(5000);
    QList<WId> windows;
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    for (const QRegularExpressionMatch &m : QRegularExpression("0x[0-9a-f]+").globalMatch(text))
        windows << WId(m.captured().toULongLong(nullptr, 16));
    return windows;
}

struct TDialogCase
{
    const char *Name;
    std::function<void()> Open; // runs the dialog modally
};

// GoogleTest finds this by its name and prints the case with it; without it the parameter would
// appear as raw bytes.
void PrintTo(const TDialogCase &c, std::ostream *os)
{
    *os << c.Name;
}

class DialogStackingTest : public ::testing::TestWithParam<TDialogCase>
{};

TEST_P(DialogStackingTest, AModalWindowComesUpAboveAFullScreenVideoWindow)
{
    KeepModalWindowsOnTop(*qApp);
    QTemporaryDir dir;
    TVideoForm video(nullptr, dir.filePath("seansor.ini"));
    video.SetBorderStyle(TVideoBorderStyle::None);
    video.setGeometry(QGuiApplication::primaryScreen()->geometry());
    video.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&video, 10000));
    // Exposure alone does not prove that the window manager has listed the window, so its id must
    // also appear in the stack before a dialog is opened over it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Stacking().contains(video.winId()); }, 10000));

    // Looked at from inside the dialog's own event loop, then closed.
    WId dialog = 0;
    QList<WId> stacking;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        dialog = modal->windowHandle()->winId();
        stacking = Stacking();
        // The window manager raises a new window a moment after it maps it.
        if (!stacking.isEmpty() && stacking.last() != dialog
            && look.property("tries").toInt() < 40) {
            // Up to 40 further looks, 50 ms apart, give the window manager at least 2 seconds to
            // raise the dialog. After that the last order seen is kept, and the comparison at the
            // end fails with it.
            look.setProperty("tries", look.property("tries").toInt() + 1);
            return;
        }
        look.stop();
        modal->close();
    });
    look.start();
    GetParam().Open();
    // Needed when the dialog returned without having been caught by the timer, which would
    // otherwise go on ticking.
    look.stop();
    ASSERT_NE(dialog, WId(0)) << "the dialog never showed";
    ASSERT_FALSE(stacking.isEmpty());
    EXPECT_EQ(stacking.last(), dialog) << GetParam().Name << ": the top is " << stacking.last()
                                       << ", the video window " << video.winId();
}

INSTANTIATE_TEST_SUITE_P(
        Dialogs,
        DialogStackingTest,
        ::testing::Values(
                TDialogCase{"about",
                            [] {
                                ShowAbout();
                            }},
                TDialogCase{"options",
                            [] {
                                TSettings settings;
                                TThemeRegistry themes;
                                ShowOptions(settings, themes);
                            }},
                TDialogCase{"message",
                            [] {
                                ShowMsg("Вопрос?", mkConfirmation, {mbYes, mbNo}, mbYes, mbNo);
                            }},
                TDialogCase{"file",
                            [] {
                                QFileDialog files(nullptr, "Открытие");
                                // Qt's own widget dialog is wanted here, because the timer finds,
                                // measures and closes a widget of this process.
                                files.setOption(QFileDialog::DontUseNativeDialog);
                                files.exec();
                            }},
                TDialogCase{"colour",
                            [] {
                                QColorDialog colours;
                                colours.setOption(QColorDialog::DontUseNativeDialog);
                                colours.exec();
                            }}),
        [](const ::testing::TestParamInfo<TDialogCase> &info) {
            return std::string(info.param.Name);
        });

} // namespace
