#include "QtPrinters.h"
#include "XGeometry.h"
#include "base/IniFile.h"
#include "base/LayoutStore.h"
#include "engine/MpvVideoWidget.h"
#include "ui/mainwindow/VideoForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Where the video window stays through border toggles and restarts, read from the X server with
// the X tools. Under a window manager (video_wm_tests) the window gets a frame; on a bare display
// (video_tests) the frame is the window itself.

namespace {

// Where a new video window's client area goes.
const QRect DesignedClient(394, 283, 351, 236);

QString CaptionFor(QSize outer)
{
    return QStringLiteral("Видео (%1x%2)").arg(outer.width()).arg(outer.height());
}

// What the operator does with a new window before toggling and restarting it.
enum class TOperatorAction {
    // Nothing: the window stays at its designed place, on its first show.
    None,
    // Resizes and moves the framed window.
    Place,
    // Places the framed window, then double-clicks it borderless.
    PlaceThenBorderless,
    // Double-clicks the window borderless, then makes it cover the screen (the window manager may
    // keep it off its task bar).
    BorderlessOverTheScreen,
};

struct TGeometryCase
{
    const char *Name;
    TOperatorAction Action;
    // Whether the window manager lets the framed window have the same outer bounds. Where it
    // does not, the framed window must be exactly where it was allowed the first time.
    bool FramedFits = true;
};

void PrintTo(const TGeometryCase &c, std::ostream *os)
{
    *os << c.Name;
}

class VideoFormGeometryTest : public ::testing::TestWithParam<TGeometryCase>
{
protected:
    QString IniFileName() const { return FDir.filePath("seansor.ini"); }

    std::unique_ptr<TVideoForm> ShowForm()
    {
        auto form = std::make_unique<TVideoForm>(nullptr, IniFileName());
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get(), 10000));
        return form;
    }

    // Until `done` holds for the window as the server has it; empty if it never does.
    template<class TPredicate>
    static std::optional<TXGeometry> WaitFor(const TVideoForm &form, TPredicate done)
    {
        return WaitForX(form, done);
    }

    // Whether the window manager has framed the window (a borderless one has no frame to wait
    // for).
    static bool Framed(const TVideoForm &form, const TXGeometry &x)
    {
        return !FWindowManager || form.BorderStyle() == TVideoBorderStyle::None
               || x.Frame != x.Client;
    }

    // The window keeps the outer bounds `outer` in either style: the frame for a framed window,
    // the picture for a borderless one; and its caption gives their size.
    static void ExpectOuter(const TVideoForm &form, const QRect &outer, const char *step)
    {
        std::optional<TXGeometry> x;
        const auto matches = [&] {
            x = XGeometry(form);
            if (!x || x->Frame != outer || form.windowTitle() != CaptionFor(outer.size()))
                return false;
            return form.BorderStyle() == TVideoBorderStyle::SizeToolWin || x->Client == outer;
        };
        EXPECT_TRUE(WaitUntilSteady(matches))
                << step << ": expected outer " << ::testing::PrintToString(outer) << ", "
                << (form.BorderStyle() == TVideoBorderStyle::None ? "borderless" : "framed")
                << ", got " << (x ? ::testing::PrintToString(*x) : "no window") << ", caption "
                << form.windowTitle().toStdString();
    }

    static void ExpectExactly(const TVideoForm &form, const TXGeometry &expected, const char *step)
    {
        std::optional<TXGeometry> x;
        const auto matches = [&] {
            x = XGeometry(form);
            return x == expected && form.windowTitle() == CaptionFor(expected.Frame.size());
        };
        EXPECT_TRUE(WaitUntilSteady(matches))
                << step << ": expected " << ::testing::PrintToString(expected) << ", got "
                << (x ? ::testing::PrintToString(*x) : "no window") << ", caption "
                << form.windowTitle().toStdString();
    }

    static void DoubleClick(TVideoForm &form)
    {
        QTest::mouseDClick(&form.Video(), Qt::LeftButton, {}, QPoint(20, 20));
    }

    static inline bool FWindowManager = false;
    static void SetUpTestSuite() { FWindowManager = WindowManagerRuns(); }

    QTemporaryDir FDir;
};

TEST_P(VideoFormGeometryTest, TogglesAndRestartsLeaveTheWindowWhereTheOperatorPutIt)
{
    const TGeometryCase &c = GetParam();
    std::unique_ptr<TVideoForm> form = ShowForm();
    ASSERT_FALSE(HasFailure());
    const auto framed = [&form](const TXGeometry &x) {
        return Framed(*form, x);
    };
    std::optional<TXGeometry> start;
    switch (c.Action) {
    case TOperatorAction::None:
        start = WaitFor(*form, framed);
        // Its designed client area, framed.
        if (start) {
            EXPECT_EQ(start->Client, DesignedClient);
        }
        break;
    case TOperatorAction::Place:
    case TOperatorAction::PlaceThenBorderless: {
        const QRect client = c.Action == TOperatorAction::Place ? QRect(97, 64, 796, 296)
                                                                : QRect(210, 180, 640, 360);
        ASSERT_TRUE(WaitUntilPlacedFramed(*form, DesignedClient));
        form->setGeometry(client);
        start = WaitFor(*form,
                        [&](const TXGeometry &x) { return framed(x) && x.Client == client; });
        if (start && c.Action == TOperatorAction::PlaceThenBorderless) {
            DoubleClick(*form);
            ExpectOuter(*form, start->Frame, "borderless");
        }
        break;
    }
    case TOperatorAction::BorderlessOverTheScreen: {
        start = WaitFor(*form, framed);
        ASSERT_TRUE(start);
        DoubleClick(*form);
        ExpectOuter(*form, start->Frame, "borderless");
        form->setGeometry(form->screen()->geometry());
        // Qt has the client where the server has it once the window manager has answered.
        start = WaitFor(*form, [&](const TXGeometry &x) { return x.Client == form->geometry(); });
        break;
    }
    }
    ASSERT_TRUE(start);
    ASSERT_FALSE(HasFailure());
    const QRect outer = start->Frame;
    std::optional<TXGeometry> framedAllowed;
    const auto check = [&](const std::string &step) {
        if (form->BorderStyle() == TVideoBorderStyle::None || c.FramedFits || !FWindowManager) {
            ExpectOuter(*form, outer, step.c_str());
            return;
        }
        if (!framedAllowed) {
            framedAllowed = WaitFor(*form, [&](const TXGeometry &x) {
                return Framed(*form, x) && x.Client == form->geometry();
            });
        }
        if (framedAllowed)
            ExpectExactly(*form, *framedAllowed, step.c_str());
    };
    check("start");

    // A restart after every third toggle: in either style, and with a toggle after the last.
    for (int toggle = 1; toggle <= 10 && !HasFailure(); ++toggle) {
        const TVideoBorderStyle before = form->BorderStyle();
        DoubleClick(*form);
        ASSERT_NE(form->BorderStyle(), before);
        check("toggle " + std::to_string(toggle));
        if (toggle % 3 == 0 && !HasFailure()) {
            const TVideoBorderStyle style = form->BorderStyle();
            form.reset();
            form = ShowForm();
            EXPECT_EQ(form->BorderStyle(), style);
            check("restart after toggle " + std::to_string(toggle));
        }
    }
}

// A session that never shows the window still stores it the first time, at its designed place:
// shown next time, it has its designed picture, inside the frame it gets then.
TEST_F(VideoFormGeometryTest, ANeverShownWindowIsStoredAtItsDesignedPictureInItsFrame)
{
    {
        TVideoForm never(nullptr, IniFileName());
    }
    std::unique_ptr<TVideoForm> form = ShowForm();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(WaitUntilPlacedFramed(*form, DesignedClient));
}

// Stored on a second monitor that is gone: the window opens in the middle of the one left,
// not off screen.
TEST_F(VideoFormGeometryTest, AWindowStoredOnAMonitorThatIsGoneOpensOnThePrimaryOne)
{
    TIniFile ini;
    WriteLayoutLines(ini,
                     VideoSection,
                     RenderLayoutText(
                             TVideoFormLayout{TVideoBorderStyle::SizeToolWin, {3000, 2000, 400, 300}, 96}));
    ASSERT_TRUE(ini.Save(IniFileName()).IsOk());
    std::unique_ptr<TVideoForm> form = ShowForm();
    ASSERT_FALSE(HasFailure());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::optional<TXGeometry> placed = WaitFor(*form, [&](const TXGeometry &x) {
        return screen.contains(x.Frame.center()) && x.Frame.size() == QSize(400, 300);
    });
    ASSERT_TRUE(placed);
    EXPECT_LE(qAbs(placed->Frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(qAbs(placed->Frame.center().y() - screen.center().y()), 1);
}

TEST_F(VideoFormGeometryTest, TheDesignedWindowClosedAndShownAgainKeepsItsPicture)
{
    std::unique_ptr<TVideoForm> form = ShowForm();
    ASSERT_FALSE(HasFailure());
    const std::optional<TXGeometry> first = WaitUntilPlacedFramed(*form, DesignedClient);
    ASSERT_TRUE(first);
    for (int time = 1; time <= 3; ++time) {
        form->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 10000));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 10000));
        EXPECT_TRUE(WaitUntilPlacedFramed(*form, DesignedClient)) << time;
        // And so again after a restart.
        form.reset();
        form = ShowForm();
        EXPECT_TRUE(WaitUntilPlacedFramed(*form, DesignedClient)) << "restart " << time;
    }
}

// Closed and shown again at once, time after time: each time the window manager has yet to let
// the window go when it is shown, and each time the window comes back framed at its place. With
// no window manager there is nothing to wait for.
TEST_F(VideoFormGeometryTest, AWindowClosedAndShownAgainAtOnceComesBackFramedEachTime)
{
    std::unique_ptr<TVideoForm> form = ShowForm();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(WaitUntilPlacedFramed(*form, DesignedClient));
    for (int time = 1; time <= 20 && !HasFailure(); ++time) {
        form->close();
        form->show();
        if (!FWindowManager) {
            EXPECT_TRUE(form->isVisible()) << time;
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 10000)) << time;
        EXPECT_TRUE(WaitUntilPlacedFramed(*form, DesignedClient)) << time;
    }
}

// The same with the window manager stopped between the close and its withdrawal of the window,
// which a busy machine does only now and then: the window waits for it, or for as long as it
// may, and a close meanwhile keeps it closed.
TEST_F(VideoFormGeometryTest, AWindowShownAgainBeforeTheWindowManagerLetsItGoWaitsForIt)
{
    const std::optional<qint64> wm = WindowManagerPid();
    if (!wm)
        GTEST_SKIP() << "no window manager holds the window";
    std::unique_ptr<TVideoForm> form = ShowForm();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(WaitUntilPlacedFramed(*form, DesignedClient));
    const QString id = QStringLiteral("0x%1").arg(form->winId(), 0, 16);
    const auto withdrawn = [&id] {
        const std::optional<TXWindowInfo> info = XWindowInfo(id);
        return info && info->Parent == info->Root;
    };

    {
        TWindowManagerPause pause(*wm);
        ASSERT_TRUE(pause.Stopped());
        form->close();
        form->show();
        EXPECT_FALSE(form->isVisible()) << "shown in the frame the window manager is to drop";
        QTest::qWait(100);
        EXPECT_FALSE(form->isVisible()) << "shown in the frame the window manager is to drop";
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 10000));
    EXPECT_TRUE(WaitUntilPlacedFramed(*form, DesignedClient)) << "shown once let go";

    {
        TWindowManagerPause pause(*wm);
        ASSERT_TRUE(pause.Stopped());
        form->close();
        form->show();
        form->close();
    }
    ASSERT_TRUE(QTest::qWaitFor(withdrawn, 10000));
    QTest::qWait(100);
    EXPECT_FALSE(form->isVisible()) << "closed while it waited, and shown all the same";
    EXPECT_TRUE(withdrawn());

    // A window manager that does not answer delays the window, but not for good.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 10000));
    ASSERT_TRUE(WaitUntilPlacedFramed(*form, DesignedClient));
    {
        TWindowManagerPause pause(*wm);
        ASSERT_TRUE(pause.Stopped());
        form->close();
        form->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 10000));
    }
}

INSTANTIATE_TEST_SUITE_P(
        Operator,
        VideoFormGeometryTest,
        ::testing::Values(TGeometryCase{"FirstShowAtTheDesignedPlace", TOperatorAction::None},
                          TGeometryCase{"Placed", TOperatorAction::Place},
                          TGeometryCase{"PlacedThenBorderless",
                                        TOperatorAction::PlaceThenBorderless},
                          // The framed window would cover icewm's task bar.
                          TGeometryCase{"BorderlessOverTheScreen",
                                        TOperatorAction::BorderlessOverTheScreen,
                                        false}),
        [](const ::testing::TestParamInfo<TGeometryCase> &info) { return info.param.Name; });

} // namespace
