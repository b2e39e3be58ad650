/*
 * Talks to the X server over Qt's own xcb connection, to read where a client area and its frame
 * are and to move the client area past Qt. Queries block for their replies, and what a query
 * returns goes through Take, which owns it and drops its error. A frame has three sources, tried
 * in order: none without a window manager, the announced property, and the window tree. The watch
 * measures nothing itself: it picks out the events that concern its window and calls back, and a
 * fresh query then gives the new state. Off X, Connection() is null, so the queries come back
 * empty or false and the rest does nothing.
 */
#include "ui/mainwindow/WindowLayoutX11.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace {

// xcb hands out replies from malloc, so they must go back through free and not through delete.
struct TFreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

template<class T>
using TReply = std::unique_ptr<T, TFreeReply>;

// Every request here is checked: an error (a window that has just gone) comes back instead of
// a reply and is dropped, so it never reaches Qt's event queue as a reported X error.
template<class T>
TReply<T> Take(T *reply, xcb_generic_error_t *error)
{
    // On success `error` is null, and freeing null does nothing; on failure `reply` is null and
    // the result is empty. Callers therefore test only the reply.
    std::free(error);
    return TReply<T>(reply);
}

// The connection belongs to Qt and must not be closed here. It is null before the application
// object exists and on a platform other than xcb.
xcb_connection_t *Connection()
{
    const auto *x11
            = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct TAtoms
{
    xcb_atom_t FrameExtents = XCB_ATOM_NONE;
    xcb_atom_t RequestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t Supported = XCB_ATOM_NONE;
    xcb_atom_t SupportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t WmState = XCB_ATOM_NONE;
};

// Interns the atoms once and keeps them for as long as the connection stays the same. The cache
// has no lock, so calls must come from one thread.
const TAtoms &Atoms(xcb_connection_t *connection)
{
    static xcb_connection_t *cachedFor = nullptr;
    static TAtoms atoms;
    if (cachedFor == connection)
        return atoms;
    // The five requests go out before any reply is awaited, so they share about one round trip.
    // `false` makes the server create a name it does not know yet, so XCB_ATOM_NONE is left only
    // where a request failed.
    const auto intern = [connection](std::string_view name) {
        return xcb_intern_atom(connection, false, uint16_t(name.size()), name.data());
    };
    const auto frameExtents = intern("_NET_FRAME_EXTENTS");
    const auto requestFrameExtents = intern("_NET_REQUEST_FRAME_EXTENTS");
    const auto supported = intern("_NET_SUPPORTED");
    const auto check = intern("_NET_SUPPORTING_WM_CHECK");
    const auto wmState = intern("WM_STATE");
    const auto atomOf = [connection](xcb_intern_atom_cookie_t cookie) {
        xcb_generic_error_t *error = nullptr;
        const auto reply = Take(xcb_intern_atom_reply(connection, cookie, &error), error);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    atoms.FrameExtents = atomOf(frameExtents);
    atoms.RequestFrameExtents = atomOf(requestFrameExtents);
    atoms.Supported = atomOf(supported);
    atoms.SupportingWmCheck = atomOf(check);
    atoms.WmState = atomOf(wmState);
    cachedFor = connection;
    return atoms;
}

// Reads up to `longs` 32-bit items. A property that is missing or has another type still gets a
// reply, with a different type in it, and that counts as empty here. A result may still hold fewer
// items than asked for, even none, so callers check the count.
TReply<xcb_get_property_reply_t> Property(xcb_connection_t *connection,
                                          xcb_window_t window,
                                          xcb_atom_t property,
                                          xcb_atom_t type,
                                          uint32_t longs)
{
    xcb_generic_error_t *error = nullptr;
    auto reply = Take(xcb_get_property_reply(
                              connection,
                              xcb_get_property(connection, false, window, property, type, 0, longs),
                              &error),
                      error);
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    return reply;
}

// The span points into the reply, which must outlive it. `value_len` counts items of the reply's
// format, so it is a count of uint32_t only because Property lets nothing but format 32 through.
std::span<const uint32_t> Values(const xcb_get_property_reply_t &reply)
{
    return {static_cast<const uint32_t *>(
                    xcb_get_property_value(const_cast<xcb_get_property_reply_t *>(&reply))),
            reply.value_len};
}

// Whether the window manager announces `feature` among its _NET_SUPPORTED atoms. One that has
// gone leaves its root properties behind, but not its check window.
bool Supports(xcb_connection_t *connection,
              xcb_window_t root,
              const TAtoms &atoms,
              xcb_atom_t feature)
{
    const auto check = Property(connection, root, atoms.SupportingWmCheck, XCB_ATOM_WINDOW, 1);
    if (!check || Values(*check).empty())
        return false;
    const xcb_window_t wm = Values(*check).front();
    // The check window must name itself in the same property. The id on the root may be stale: the
    // window is then gone, which gives an empty reply, or its id has been reused by a window that
    // lacks the property.
    const auto self = Property(connection, wm, atoms.SupportingWmCheck, XCB_ATOM_WINDOW, 1);
    if (!self || Values(*self).empty() || Values(*self).front() != wm)
        return false;
    const auto supported = Property(connection, root, atoms.Supported, XCB_ATOM_ATOM, 4096);
    if (!supported)
        return false;
    const auto names = Values(*supported);
    // An atom that could not be interned is XCB_ATOM_NONE and must not match an entry of the list.
    return feature != XCB_ATOM_NONE
           && std::find(names.begin(), names.end(), feature) != names.end();
}

// Whether the window manager announces its frames in _NET_FRAME_EXTENTS.
bool AnnouncesFrames(xcb_connection_t *connection, xcb_window_t root, const TAtoms &atoms)
{
    return Supports(connection, root, atoms, atoms.FrameExtents);
}

std::optional<QMargins> FrameExtents(xcb_connection_t *connection,
                                     xcb_window_t window,
                                     const TAtoms &atoms)
{
    const auto extents = Property(connection, window, atoms.FrameExtents, XCB_ATOM_CARDINAL, 4);
    if (!extents || Values(*extents).size() != 4)
        return {};
    // Left, right, top, bottom.
    const auto v = Values(*extents);
    // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 30, 4 in the
    // property becomes left 1, top 30, right 2, bottom 4.
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

bool RootIsManaged(xcb_connection_t *connection, xcb_window_t root)
{
    // Only a window manager may select SubstructureRedirect on the root.
    xcb_generic_error_t *error = nullptr;
    const auto attributes
            = Take(xcb_get_window_attributes_reply(
                           connection, xcb_get_window_attributes(connection, root), &error),
                   error);
    // `all_event_masks` joins the masks of all clients. The window manager selects on its own
    // connection, so this program's own mask would not show it.
    return attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

// The outer rectangle, border included, relative to the parent: these are root coordinates only
// for a child of the root, which is what FrameFromTree passes. X reports the size without the
// border, so a width of 800 with a border of 1 gives 802.
std::optional<QRect> RootGeometry(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_generic_error_t *error = nullptr;
    const auto reply
            = Take(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error),
                   error);
    if (!reply)
        return {};
    const int border = reply->border_width;
    return QRect(reply->x, reply->y, reply->width + 2 * border, reply->height + 2 * border);
}

// A window manager that does not announce its frames still reparents the client into one: the
// frame is the client's ancestor that is a child of the root.
std::optional<QMargins> FrameFromTree(xcb_connection_t *connection,
                                      xcb_window_t window,
                                      const QRect &client)
{
    // Climbs until the parent is the root. A client that has not been reparented is its own top,
    // so the margins come out as its border width, usually zero, and not as empty.
    xcb_window_t top = window;
    for (;;) {
        xcb_generic_error_t *error = nullptr;
        const auto tree = Take(
                xcb_query_tree_reply(connection, xcb_query_tree(connection, top), &error), error);
        if (!tree)
            return {};
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        top = tree->parent;
    }
    const std::optional<QRect> frame = RootGeometry(connection, top);
    if (!frame)
        return {};
    // Both right() and bottom() lie one pixel inside the edge, which cancels out in the
    // differences. A frame at 100,100 of 808x632 around a client at 104,128 of 800x600 gives left
    // 4, top 28, right 907 - 903 = 4 and bottom 731 - 727 = 4.
    return QMargins(client.left() - frame->left(),
                    client.top() - frame->top(),
                    frame->right() - client.right(),
                    frame->bottom() - client.bottom());
}

} // namespace

std::optional<TX11Window> QueryX11Window(const QWidget &window)
{
    xcb_connection_t *connection = Connection();
    // internalWinId() only reports the native window, where winId() would create one.
    const xcb_window_t id = xcb_window_t(window.internalWinId());
    if (!connection || !id)
        return {};
    const TAtoms &atoms = Atoms(connection);

    xcb_generic_error_t *error = nullptr;
    const auto geometry = Take(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), &error), error);
    if (!geometry)
        return {};
    const xcb_window_t root = geometry->root;
    // The position in `geometry` is relative to the parent, which is the frame once the window is
    // reparented. Translating the client's own 0,0 gives root coordinates in either case.
    const auto origin = Take(
            xcb_translate_coordinates_reply(
                    connection, xcb_translate_coordinates(connection, id, root, 0, 0), &error),
            error);
    const auto attributes
            = Take(xcb_get_window_attributes_reply(
                           connection, xcb_get_window_attributes(connection, id), &error),
                   error);
    if (!origin || !attributes)
        return {};

    TX11Window result;
    result.Client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // A mapped window under an unmapped ancestor is unviewable, and it counts as mapped too.
    result.Mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    result.Managed = RootIsManaged(connection, root);
    // Zero margins mean a known absence of a frame, while an empty `Frame` means not known yet. A
    // window manager that announces frames is taken at its word, so a missing property stays empty
    // and the tree is not tried. Otherwise the tree is read only once the window is mapped, since
    // before that it has no frame to find.
    if (!result.Managed) {
        result.Frame = QMargins();
    } else if (AnnouncesFrames(connection, root, atoms)) {
        result.Frame = FrameExtents(connection, id, atoms);
    } else if (result.Mapped) {
        result.Frame = FrameFromTree(connection, id, result.Client);
    }
    return result;
}

std::optional<QMargins> ExpectedX11Frame(Qt::WindowFlags flags, int patienceMs)
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return {};
    // A window of its own with the same flags, hence the same type and decoration hints: the
    // window asked about may have no native window yet, and making one could show it.
    QWindow probe;
    // create() makes the native window without showing it, and the probe goes away with this
    // function on every return.
    probe.setFlags(flags);
    probe.create();
    const xcb_window_t id = xcb_window_t(probe.winId());
    xcb_generic_error_t *error = nullptr;
    const auto geometry = Take(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), &error), error);
    if (!geometry)
        return {};
    const xcb_window_t root = geometry->root;
    if (!RootIsManaged(connection, root))
        return QMargins();
    const TAtoms &atoms = Atoms(connection);
    // Without both features no answer can be counted on, so the whole patience would be spent for
    // nothing.
    if (!AnnouncesFrames(connection, root, atoms)
        || !Supports(connection, root, atoms, atoms.RequestFrameExtents))
        return {};

    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = atoms.RequestFrameExtents;
    // The message goes to the root under the masks a window manager selects there, which is how it
    // reaches it; `request.window` tells which window is meant.
    xcb_send_event(connection,
                   false,
                   root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    // Polls the property and blocks the calling thread meanwhile, without running Qt's event loop.
    // The property is read before the clock, so a patience of 0 still asks once; 500 ms allows at
    // most about a hundred reads.
    for (;;) {
        if (const std::optional<QMargins> frame = FrameExtents(connection, id, atoms))
            return frame;
        if (waited.elapsed() >= patienceMs)
            return {};
        QThread::msleep(5);
    }
}

bool X11WindowManagerHolds(const QWidget &window)
{
    xcb_connection_t *connection = Connection();
    const xcb_window_t id = xcb_window_t(window.internalWinId());
    if (!connection || !id)
        return false;
    xcb_generic_error_t *error = nullptr;
    const auto tree
            = Take(xcb_query_tree_reply(connection, xcb_query_tree(connection, id), &error), error);
    // A window manager that has gone leaves WM_STATE behind on the windows it held.
    if (!tree || !RootIsManaged(connection, tree->root))
        return false;
    // Any parent but the root is a frame the window manager has not taken the client out of yet.
    if (tree->parent != tree->root)
        return true;
    const TAtoms &atoms = Atoms(connection);
    // WM_STATE is both the name and the type of this property, and its first item is the state.
    const auto state = Property(connection, id, atoms.WmState, atoms.WmState, 1);
    // The window manager deletes the property or sets it to WithdrawnState (0).
    return state && !Values(*state).empty() && Values(*state).front() != 0;
}

void ConfigureX11Client(const QWidget &window, const QRect &client)
{
    xcb_connection_t *connection = Connection();
    const xcb_window_t id = xcb_window_t(window.internalWinId());
    if (!connection || !id)
        return;
    // The values must stand in the order of the mask bits: x, y, width, height. A negative
    // coordinate survives the cast, since the server reads it back as signed: -10 is sent as
    // 4294967286 and arrives as -10.
    const uint32_t values[] = {uint32_t(client.x()),
                               uint32_t(client.y()),
                               uint32_t(client.width()),
                               uint32_t(client.height())};
    // A window manager gets this as a request and may grant other bounds, so the result has to be
    // queried later and not assumed.
    xcb_configure_window(connection,
                         id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    // No reply is awaited here, so nothing else would push the request out of the output buffer at
    // once.
    xcb_flush(connection);
}

TX11FrameWatch::TX11FrameWatch(QWidget &window, std::function<void()> changed)
    : FWindow(&window)
    , FChanged(std::move(changed))
{
    if (Connection() && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        FInstalled = true;
    }
}

TX11FrameWatch::~TX11FrameWatch()
{
    // The application object may have gone before the watch, and its filters with it.
    if (FInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TX11FrameWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!FWindow || eventType != "xcb_generic_event_t")
        return false;
    // Read anew for each event, because Qt may give the widget another native window during its
    // life.
    const xcb_window_t id = xcb_window_t(FWindow->internalWinId());
    if (!id)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    bool ours = false;
    // The top bit marks an event sent by another client. Clearing it lets a window manager's
    // synthetic ConfigureNotify count as well: 150 becomes 22, XCB_CONFIGURE_NOTIFY.
    switch (event->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY:
        ours = reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == id;
        break;
    case XCB_MAP_NOTIFY:
        ours = reinterpret_cast<const xcb_map_notify_event_t *>(event)->window == id;
        break;
    case XCB_REPARENT_NOTIFY:
        ours = reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window == id;
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // The kind of change is not looked at, so deleting the property is reported as well as
        // setting it.
        ours = property->window == id && property->atom == Atoms(Connection()).FrameExtents;
        break;
    }
    default:
        break;
    }
    if (ours && FChanged)
        FChanged();
    // False lets Qt handle the event as usual; true would keep it from Qt.
    return false;
}
