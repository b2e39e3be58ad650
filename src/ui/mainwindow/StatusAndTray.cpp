/*
 * Fills three status bar panels and lets the window live behind a tray icon. ShowDocument writes
 * the first two panels, ShowProblem and ClearProblem the third. Minimised hides the window once it
 * is minimised, and a click on the icon runs RestoreFromTray, which undoes both states.
 */
#include "ui/mainwindow/StatusAndTray.h"

#include "ui/mainwindow/ActionPictures.h"
#include "ui/mainwindow/PathElide.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

TStatusAndTray::TStatusAndTray(QMainWindow &window)
    : FWindow(window)
{
    // Pixels; 0 marks the panel without a fixed width, which gets stretch 1 and so takes the room
    // the 60 and 300 leave.
    static constexpr int Widths[] = {60, 300, 0};
    window.statusBar()->setSizeGripEnabled(true);
    for (int p = 0; p < 3; ++p) {
        auto *panel = new QLabel(&window);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(p));
        if (Widths[p] > 0)
            panel->setFixedWidth(Widths[p]);
        FPanels[size_t(p)] = panel;
        window.statusBar()->addWidget(panel, Widths[p] > 0 ? 0 : 1);
    }
    FPanels[0]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FPanels[0]->setAlignment(Qt::AlignCenter);

    FTrayIcon = new QSystemTrayIcon(ProgramIcon(), &window);
    QObject::connect(FTrayIcon,
                     &QSystemTrayIcon::activated,
                     &window,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Some tray hosts send only a single click.
                         if (reason == QSystemTrayIcon::DoubleClick
                             || reason == QSystemTrayIcon::Trigger)
                             RestoreFromTray();
                     });
    FTrayIcon->show();
}

void TStatusAndTray::ShowDocument(bool modified, const QString &fileName)
{
    Panel(0).setText(modified ? QStringLiteral("Изменен") : QString());
    QLabel &panel = Panel(1);
    // The path is shortened to the panel's inner width, so the tooltip carries it in full.
    panel.setText(ElidePath(fileName, panel.fontMetrics(), panel.contentsRect().width()));
    panel.setToolTip(fileName);
}

void TStatusAndTray::ShowProblem(const QString &text)
{
    Panel(2).setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + text);
    Panel(2).setToolTip(text);
}

void TStatusAndTray::ClearProblem()
{
    Panel(2).clear();
    Panel(2).setToolTip({});
}

void TStatusAndTray::Minimised()
{
    // Minimised, the program is reached through its tray icon, and leaves the task bar free;
    // without a tray the task bar entry is the only way back, so it stays.
    if (FTrayIcon && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, &FWindow, [this] {
            // Runs from the event loop, after the state change has been handled; a window restored
            // in the meantime stays visible.
            if (FWindow.isMinimized())
                FWindow.hide();
        });
}

void TStatusAndTray::HideTrayIcon()
{
    if (FTrayIcon)
        FTrayIcon->hide();
}

void TStatusAndTray::RestoreFromTray()
{
    // Clears the minimised state as well as showing the window; raising and activating then bring
    // it to the front.
    FWindow.showNormal();
    FWindow.raise();
    FWindow.activateWindow();
}
