#pragma once

#include "base/LayoutStore.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWidget;
class TX11FrameWatch;

// Keeps a window's place, size and stored parts in its section of the settings file. The
// section is read each time the window is shown (before the window's own show handling), and
// written when the window agrees to close and when it is destroyed without having been
// written since. The window calls FormCloseQuery at the end of its own close handling and
// FormDestroy from its destructor; showing is caught by an event filter.
//
// Stored bounds are outer bounds, frame included, but a window is placed by its client area,
// and a window manager frames it only once it is mapped and reframes it after its decoration
// hints change. So a window is placed at once for the frame it is expected to get, and again
// when the window manager has framed it (and has had its own say on where a newly mapped
// window goes). Where the window manager will not let it have its bounds (a task bar it keeps
// uncovered), they stay the window's bounds until it is hidden: a new frame or a restart asks
// for them again, and the window does not creep.
// Bounds stored for a monitor that is gone (unplugged, or another one in its place) open on
// no monitor at all: such bounds are moved to the middle of the primary monitor (`primary`),
// shrunk to it if need be. Nothing when some part of them lies on one of `monitors`.
std::optional<QRect> BoundsOnAMonitor(const QRect &bounds,
                                      const QList<QRect> &monitors,
                                      const QRect &primary);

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

    // For the program's close, which writes the whole settings file once (a close cut short
    // then leaves the old file or the new one, never a mixture): puts into `ini` the section
    // that the window's destroy would write, if any, and counts it written, so that the destroy
    // writes nothing more. A failure to save `ini` is the caller's to tell.
    void PutClosingSection(TIniFile &ini);

    // The window's outer bounds in its normal state (those it is being placed at, while it is),
    // and the pixel density they refer to.
    TWindowBounds Bounds() const;
    void SetBounds(const TWindowBounds &bounds);
    int PixelsPerInch() const;
    // The window's outer bounds as they are now, frame included: the frame the window is
    // expected to get until the window manager has framed it.
    QRect OuterGeometry() const;
    // Runs `change`, which changes the window's frame (its flags), and keeps the window's outer
    // bounds across it.
    void KeepBoundsAcross(const std::function<void()> &change);

signals:
    // A write the system refused: the text to show ("Unable to write to ...").
    void WriteFailed(const QString &message);
    // The outer bounds may have changed: the window was moved, resized or framed anew.
    void OuterGeometryChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window as far as it is known now.
    struct TWindowState
    {
        QRect Client;
        // Empty until the window manager has framed the window as it is now.
        std::optional<QMargins> Frame;
        // The frame to assume until then.
        QMargins Expected;
        bool Mapped = true;
    };
    // Outer bounds being reached.
    struct TPlacement
    {
        QRect Outer;
        // The frame the client area was last placed for, and whether the window was mapped
        // then: a window manager places a window by its own rules when it maps it.
        QMargins PlacedFor;
        bool PlacedMapped = false;
    };
    // The window as it was last seen shown, for its bounds while hidden.
    struct TSeen
    {
        QRect QtClient;
        QRect Outer;
        QMargins Frame;
    };

    template<class TLayout>
    TLayout CurrentLayout() const;
    // Where a window never shown this run is stored: its client area where it was made to be,
    // in the frame the window manager would give it.
    TWindowBounds DesignedBounds() const;
    // Whether a write would store the section: a window never shown this run has not been
    // moved, and its stored place stays as it is, byte for byte; only a missing one is written.
    bool Writes(const TIniFile &ini) const;
    void PutSection(TIniFile &ini) const;
    TStatus Write();
    TWindowState State() const;
    QRect Outer(const TWindowState &state, const QMargins &frame) const;
    void Place(const QMargins &frame, bool mapped);
    void QueueCheck();
    void Check();

    QPointer<QWidget> FWindow;
    TLayoutStore FStore;
    bool FMainForm;
    std::optional<TPlacement> FPlacement;
    // The frame the window had when its flags changed: the window manager has not answered the
    // change while the server still reports it.
    std::optional<QMargins> FStaleFrame;
    std::optional<TSeen> FSeen;
    bool FShown = false;
    bool FCheckQueued = false;
    std::unique_ptr<TX11FrameWatch> FX11Watch;
};
