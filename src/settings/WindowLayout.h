#pragma once

#include "LayoutStore.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <variant>

class QWidget;

// Keeps a window's place, size and stored parts in its section of the settings file. The
// section is read each time the window is shown (before the window's own show handling), and
// written when the window agrees to close and when it is destroyed without having been
// written since. The window calls FormCloseQuery at the end of its own close handling and
// FormDestroy from its destructor; showing is caught by an event filter.
class TWindowLayout final : public QObject
{
    Q_OBJECT
public:
    // `section` is "MainForm" or "Video"; it decides which layout is stored.
    TWindowLayout(QWidget &window, QStringView section, const QString &iniFileName);
    ~TWindowLayout() override;

    TLayoutStore &Store() { return FStore; }

    // What the main window stores besides its bounds: the recently used playlists.
    std::function<QStringList()> GetRecentFiles;
    std::function<void(const QStringList &)> SetRecentFiles;
    // What the video window stores besides its bounds: whether it has a border.
    std::function<TVideoBorderStyle()> GetBorderStyle;
    std::function<void(TVideoBorderStyle)> SetBorderStyle;

    void FormShow();
    // `accepted`: whether the window's own handling let it close.
    TStatus FormCloseQuery(bool accepted);
    TStatus FormDestroy();

    // The window's outer bounds in its normal state, and the pixel density they refer to.
    TWindowBounds Bounds() const;
    void SetBounds(const TWindowBounds &bounds);
    int PixelsPerInch() const;

signals:
    // A write the system refused: the text to show ("Unable to write to ...").
    void WriteFailed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template<class TLayout>
    TLayout CurrentLayout() const;
    TStatus Write();
    QMargins FrameMargins() const;
    void PlaceWindow();

    QPointer<QWidget> FWindow;
    TLayoutStore FStore;
    bool FMainForm;
    // Outer bounds applied before the window manager framed the window: they are placed again
    // once the frame is known, so that a restart does not grow the window by its frame.
    std::optional<QRect> FPendingOuter;
    QMargins FAssumedMargins;
};
