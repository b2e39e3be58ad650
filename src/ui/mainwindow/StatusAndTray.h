#pragma once

#include <QString>

#include <array>

class QLabel;
class QMainWindow;
class QSystemTrayIcon;

// The main window's status bar (the modified mark, the playlist's name, the last problem with
// its time of day) and its tray icon. Minimised, the window hides behind the tray icon while
// there is a tray; a click on the icon brings it back.
class TStatusAndTray final
{
public:
    // Builds the status bar's panels and shows the tray icon; the window owns them.
    explicit TStatusAndTray(QMainWindow &window);

    QLabel &Panel(int panel) const { return *FPanels[size_t(panel)]; }
    QSystemTrayIcon *TrayIcon() const { return FTrayIcon; }

    void ShowDocument(bool modified, const QString &fileName);
    void ShowProblem(const QString &text);
    void ClearProblem();
    // The window was minimised.
    void Minimised();
    void HideTrayIcon();

private:
    void RestoreFromTray();

    QMainWindow &FWindow;
    std::array<QLabel *, 3> FPanels{};
    QSystemTrayIcon *FTrayIcon = nullptr;
};
