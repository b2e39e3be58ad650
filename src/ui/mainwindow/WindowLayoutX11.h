#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

// A top-level window as the X server has it, for the window layout. Qt's own view is not
// enough under a window manager: icewm answers the first map with a synthetic ConfigureNotify
// that puts the client 19 px below where it really is, and Qt believes it until the window
// moves again; and Qt reads the frame only when the client is configured, not when the window
// manager changes the frame alone.
struct TX11Window
{
    // The client area in root coordinates.
    QRect Client;
    // The window manager's frame around the client as the server has it now: empty while the
    // window manager has not framed the window. With no window manager there is no frame.
    std::optional<QMargins> Frame;
    // Whether a window manager runs: it frames the window when the window is mapped, and
    // reframes it when the window's decoration hints change.
    bool Managed = false;
    bool Mapped = false;
};

// Empty when the window is not on an X display (the offscreen platform) or has no native window
// yet.
std::optional<TX11Window> QueryX11Window(const QWidget &window);

// The frame a window manager would give a top-level window with `flags`, asked before any such
// window is mapped (_NET_REQUEST_FRAME_EXTENTS): no margins on X without a window manager, empty
// off X or when the window manager does not answer within `patienceMs`.
std::optional<QMargins> ExpectedX11Frame(Qt::WindowFlags flags, int patienceMs = 500);

// Whether a window manager still holds `window` after it was hidden: it has not yet withdrawn it
// (put it back on the root and dropped its WM_STATE). A window mapped again before then may
// never be framed: the window manager takes the map for one in its old frame, then withdraws
// the window. False off X, with no window manager, and for a window with no native window.
bool X11WindowManagerHolds(const QWidget &window);

// Asks the X server to put the client area at `client` (root coordinates), past Qt, which skips
// a request for the place it wrongly believes the window already is in.
void ConfigureX11Client(const QWidget &window, const QRect &client);

// Calls `changed` for each X event that may change where a window or its frame is: its
// configure, map and reparent notifications and a new _NET_FRAME_EXTENTS. It runs before Qt
// handles the event, so the caller should act on it later. Does nothing off X.
class TX11FrameWatch final : public QAbstractNativeEventFilter
{
public:
    TX11FrameWatch(QWidget &window, std::function<void()> changed);
    ~TX11FrameWatch() override;
    Q_DISABLE_COPY_MOVE(TX11FrameWatch)

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> FWindow;
    std::function<void()> FChanged;
    bool FInstalled = false;
};
