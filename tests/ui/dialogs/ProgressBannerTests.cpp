/*
 * Checks ShowWaiting and HideWaiting from outside: the banner is found among the application's
 * top-level widgets by object name, and its panel and label by child name. The fixture first shows
 * and activates a main window, because ShowWaiting puts up nothing while no window is active. The
 * banner outlives the call that shows it, so each test ends by hiding it. Layout is read from
 * widget properties, while the clipping of long text is judged from the pixels of a grabbed label.
 */
#include "QtPrinters.h"
#include "ui/dialogs/ProgressBanner.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects all matches, hidden ones included, so that a leftover banner shows up as a second
// entry.
std::vector<QWidget *> Banners()
{
    std::vector<QWidget *> banners;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "WaitingForm")
            banners.push_back(w);
    return banners;
}

QString BannerText(QWidget *banner)
{
    return banner->findChild<QLabel *>("lText")->text();
}

// Whether the label shows any strongly red pixel in the given column.
bool RedInColumn(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        // Thresholds instead of pure red let antialiased glyph edges count: (200, 60, 60) passes,
        // (255, 128, 128) does not.
        if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
            return true;
    }
    return false;
}

// The banner only appears while one of the program's windows has the focus.
class WaitingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FMain.setWindowTitle("Сеансор");
        FMain.show();
        Activate(&FMain);
    }
    // Runs after a failed ASSERT too, so a banner cannot leak into the next test.
    void TearDown() override { HideWaiting(); }

    // Null leaves the application without an active window. The window system may answer
    // activateWindow late, so setActiveWindow changes Qt's own record at once, and processEvents
    // delivers the pending events before the test goes on.
    static void Activate(QWidget *window)
    {
        if (window)
            window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    }

    QWidget FMain;
};

} // namespace

TEST_F(WaitingTest, ShowsOneBannerLikeTheDesign)
{
    ShowWaiting("Добавление файлов...");
    const std::vector<QWidget *> banners = Banners();
    ASSERT_EQ(banners.size(), 1u);
    QWidget *banner = banners[0];

    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(BannerText(banner), "Добавление файлов...");
    EXPECT_EQ(banner->size(), QSize(400, 100));
    // 200 / 255 is about 0.784; the tolerance spans roughly two steps of 1/255.
    EXPECT_NEAR(banner->windowOpacity(), 200 / 255.0, 0.01);
    const Qt::WindowFlags flags = banner->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    const QPoint centre = banner->screen()->availableGeometry().center();
    EXPECT_LE((banner->geometry().center() - centre).manhattanLength(), 1);

    const auto *panel = banner->findChild<QFrame *>("pClient");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(392, 73));
    EXPECT_EQ(panel->frameShadow(), QFrame::Raised);

    const auto *label = banner->findChild<QLabel *>("lText");
    EXPECT_EQ(label->geometry(), QRect(8, 8, 373, 57));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(label->font().pixelSize(), 13);
}

TEST_F(WaitingTest, SecondCallReplacesTheBanner)
{
    ShowWaiting("Первый");
    ShowWaiting("Второй");
    const std::vector<QWidget *> banners = Banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(BannerText(banners[0]), "Второй");

    // No event loop pass follows, so a banner merely hidden or queued with deleteLater would still
    // be listed. The second call covers hiding when nothing is shown.
    HideWaiting();
    EXPECT_TRUE(Banners().empty());
    HideWaiting();
    EXPECT_TRUE(Banners().empty());
}

TEST_F(WaitingTest, NothingWhileTheApplicationIsInTheBackground)
{
    Activate(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    ShowWaiting("Добавление файлов...");
    EXPECT_TRUE(Banners().empty());
    HideWaiting();
    EXPECT_TRUE(Banners().empty());
}

TEST_F(WaitingTest, LongTextStaysOnOneLineCutAtBothEdges)
{
    // Ten copies of 21 characters are far wider than the 373-pixel label.
    ShowWaiting(QString("Добавление файлов... ").repeated(10));
    const std::vector<QWidget *> banners = Banners();
    ASSERT_EQ(banners.size(), 1u);
    auto *label = banners[0]->findChild<QLabel *>("lText");
    EXPECT_FALSE(label->wordWrap());
    EXPECT_EQ(label->size(), QSize(373, 57));

    const QImage shot = label->grab().toImage();
    // Ink beside both edges shows centred text overflowing on both sides; left-aligned text would
    // be cut only on the right.
    EXPECT_TRUE(RedInColumn(shot, 1));
    EXPECT_TRUE(RedInColumn(shot, shot.width() - 2));
    // An inverted, empty range: the first red pixel sets both ends.
    int firstRow = shot.height(), lastRow = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                firstRow = std::min(firstRow, y);
                lastRow = std::max(lastRow, y);
            }
        }
    EXPECT_LT(lastRow - firstRow, label->fontMetrics().height()) << "one line";
    EXPECT_NEAR((firstRow + lastRow) / 2.0, shot.height() / 2.0, 4) << "centred vertically";
}
