/*
 * Installs the application's hints and checks their delay, colour and lifetime on a shown button,
 * which is sent its tooltip event directly and then watched on the real clock.
 */
#include "ui/mainwindow/AppHints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

TEST(AppHintsTest, HintsComeAtOnceOnPaleBlueAndGoAfterFiveSeconds)
{
    InstallAppHints(*qApp);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(240, 251, 255));

    QPushButton button(QStringLiteral("Пуск"));
    button.setToolTip(QStringLiteral("Пуск"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&button, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Пуск"));
    // Still there before five seconds, gone after them.
    QTest::qWait(AppHints::ShowMSecs - 1500);
    EXPECT_TRUE(QToolTip::isVisible());
    // The wait above ended 1500 ms before the hint is due to go, so 4000 ms leave 2500 to spare.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 4000));
}
