/*
 * Takes and gives back two independent holds on the screen saver, one at the X server and one on
 * the session bus. Hold does the X part first, then sends the bus request, whose outcome arrives
 * through a callback or is given up on by a timer. Whichever settles it first sets FBusAnswered
 * and calls Tell, so a hold is logged at most once. FHold changes on both Hold and Release, which
 * lets callbacks left over from an earlier hold recognise that they are stale.
 */
#include "ui/mainwindow/ScreenSaverHold.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/dpms.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const char ObjectPath[] = "/org/freedesktop/ScreenSaver";

// The X server's connection of the program, null when not on X11.
xcb_connection_t *X11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool HasExtension(xcb_connection_t *connection, xcb_extension_t *extension)
{
    // The extension data is cached by the connection and belongs to it, so it is not freed here,
    // unlike the DPMS reply in Hold.
    const xcb_query_extension_reply_t *data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

QDBusMessage Call(const QString &method, const QList<QVariant> &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(TScreenSaverHold::DBusService(),
                                                       QString::fromLatin1(ObjectPath),
                                                       TScreenSaverHold::DBusService(),
                                                       method);
    call.setArguments(arguments);
    return call;
}

} // namespace

TScreenSaverHold::TScreenSaverHold(QObject *parent)
    : QObject(parent)
{}

TScreenSaverHold::~TScreenSaverHold()
{
    Release();
}

void TScreenSaverHold::Hold()
{
    if (FHeld)
        return;
    FHeld = true;
    ++FHold;
    // A hold starts with nothing taken, so Tell reports only what this one achieves.
    FX11 = FDpms = false;
    if (xcb_connection_t *connection = X11Connection()) {
        if (HasExtension(connection, &xcb_screensaver_id)) {
            xcb_screensaver_suspend(connection, 1);
            FX11 = true;
        }
        // The suspension keeps the saver from coming, but does not end one already on.
        xcb_force_screen_saver(connection, XCB_SCREEN_SAVER_RESET);
        if (HasExtension(connection, &xcb_dpms_id)) {
            // Waits for the server's reply, which is null on an error and is the caller's to free.
            xcb_dpms_capable_reply_t *capable
                    = xcb_dpms_capable_reply(connection, xcb_dpms_capable(connection), nullptr);
            FDpms = capable && capable->capable;
            std::free(capable);
            // A display DPMS put to sleep before the show is woken for it.
            if (FDpms)
                xcb_dpms_force_level(connection, XCB_DPMS_DPMS_MODE_ON);
        }
        // xcb only buffers requests; without the flush they could sit unsent while the show runs.
        xcb_flush(connection);
    }
    // Comes last because without a session bus it calls Tell at once, which reads FX11 and FDpms.
    InhibitOnBus();
}

void TScreenSaverHold::InhibitOnBus()
{
    FBusAnswered = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        FBusAnswered = true;
        Tell();
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(
            bus.asyncCall(Call(QStringLiteral("Inhibit"),
                               {QStringLiteral("Сеансор"), QStringLiteral("идет показ")})),
            this);
    // The lambda keeps the number of its own hold. With Hold making it 1, Release 2 and a second
    // Hold 3, a late answer to the first finds 1 against 3 and hands its cookie back.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, hold = FHold] {
        watcher->deleteLater();
        const QDBusPendingReply<quint32> reply = *watcher;
        if (reply.isError()) {
            // No such service on this bus (most desktops without one), or it refused.
            if (hold == FHold && FHeld && !FBusAnswered) {
                FBusAnswered = true;
                Tell();
            }
            return;
        }
        if (hold != FHold || !FHeld) {
            // Released before the answer came: let go at once.
            QDBusConnection::sessionBus().asyncCall(
                    Call(QStringLiteral("UnInhibit"), {reply.value()}));
            return;
        }
        // Kept even when the timer has already had the line told, since Release needs the cookie
        // to undo the inhibition.
        FCookie = reply.value();
        if (!FBusAnswered) {
            FBusAnswered = true;
            Tell();
        }
    });
    // An answer that does not come is no hold; the line is told without it.
    QTimer::singleShot(2000, this, [this, hold = FHold] {
        if (hold == FHold && FHeld && !FBusAnswered) {
            FBusAnswered = true;
            Tell();
        }
    });
}

void TScreenSaverHold::Tell()
{
    QStringList taken;
    if (FX11)
        taken << QStringLiteral("хранитель экрана X11 приостановлен");
    if (FDpms)
        taken << QStringLiteral("DPMS: дисплей включен");
    if (FCookie)
        taken << QStringLiteral("org.freedesktop.ScreenSaver.Inhibit");
    emit LogLine(taken.isEmpty()
                         ? QStringLiteral("Хранитель экрана не удержан: нет ни X11, ни "
                                          "org.freedesktop.ScreenSaver.")
                         : QStringLiteral("Хранитель экрана удержан на время показа: %1.")
                                   .arg(taken.join(QStringLiteral(", "))));
}

void TScreenSaverHold::Release()
{
    if (!FHeld)
        return;
    FHeld = false;
    // Makes an Inhibit still unanswered stale, so its cookie is returned on arrival.
    ++FHold;
    if (FX11) {
        if (xcb_connection_t *connection = X11Connection()) {
            xcb_screensaver_suspend(connection, 0);
            xcb_flush(connection);
        }
        FX11 = false;
    }
    // Only the log line uses this flag; the display is not put back to sleep.
    FDpms = false;
    if (FCookie) {
        QDBusConnection::sessionBus().asyncCall(Call(QStringLiteral("UnInhibit"), {*FCookie}));
        FCookie.reset();
    }
}
