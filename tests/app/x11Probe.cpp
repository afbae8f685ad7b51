/*
 * Finds the windows of another process through an xcb connection of its own and sends them focus,
 * key and close requests. The constructor opens the connection and picks the root window of the
 * first screen; the later requests rely on both. windowsOf() selects by process id and visibility,
 * mainWindowOf() ranks that list by the sizes geometry() returns, and the ids found are what the
 * other calls take. Replies from xcb are heap blocks, so each is released with free() once its
 * values are copied out. waitMoving() grabs pictures through Qt's primary screen and so also needs
 * a running QGuiApplication.
 */
#include "x11Probe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <cstring>

X11Probe::X11Probe()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even on failure, and that object still has to be
    // disconnected. m_connection then stays null, which is what isConnected() and the guards in
    // the public methods test.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

X11Probe::~X11Probe()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Needs an open connection; its callers check that first. The 0 lets the server create a name it
// does not know yet.
xcb_atom_t X11Probe::atom(const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

QList<quint32> X11Probe::windowsOf(qint64 pid)
{
    QList<quint32> found;
    if (!m_connection)
        return found;
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    // The top-level windows: children of the root, or, under a window
    // manager, the clients it lists (it puts them into frames of its own).
    QList<xcb_window_t> candidates;
    xcb_get_property_reply_t* clients = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    if (clients) {
        const auto* list = static_cast<const xcb_window_t*>(xcb_get_property_value(clients));
        // The length is in bytes and an id takes 4, so 12 bytes are 3 windows.
        for (int i = 0; i < xcb_get_property_value_length(clients) / 4; ++i)
            candidates << list[i];
        std::free(clients);
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        candidates << children[i];
    std::free(tree);
    for (const xcb_window_t w : qAsConst(candidates)) {
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // A missing property has length 0, so the length is checked before the value is read.
        const bool ours = p && xcb_get_property_value_length(p) == 4
                          && *static_cast<const uint32_t*>(xcb_get_property_value(p)) == uint32_t(pid);
        std::free(p);
        if (!ours)
            continue;
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        // A window can be both a child of the root and in the client list; it is reported once.
        if (viewable && !found.contains(w))
            found << w;
    }
    return found;
}

quint32 X11Probe::mainWindowOf(qint64 pid)
{
    quint32 best = 0;
    int bestArea = 0;
    for (const quint32 w : windowsOf(pid)) {
        const QRect g = geometry(w);
        // Strictly larger: of two equal windows the first stays, and one without area is never
        // chosen.
        if (g.width() * g.height() > bestArea) {
            bestArea = g.width() * g.height();
            best = w;
        }
    }
    return best;
}

QRect X11Probe::geometry(quint32 window)
{
    if (!m_connection)
        return QRect();
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    if (!g)
        return QRect();
    // On the screen: a window in a window manager's frame has its place
    // within the frame.
    QRect r(g->x, g->y, g->width, g->height);
    std::free(g);
    // Asks where the window's own corner (0,0) lies on the root. If that fails, the position
    // relative to the parent stays.
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    if (t)
        r.moveTo(t->dst_x, t->dst_y);
    std::free(t);
    return r;
}

void X11Probe::focus(quint32 window)
{
    if (!m_connection)
        return;
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

xcb_keycode_t X11Probe::keycodeOf(quint32 keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* m = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
    if (!m)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(m);
    xcb_keycode_t found = 0;
    for (int k = 0; k < count && !found; ++k) {
        for (int j = 0; j < m->keysyms_per_keycode; ++j) {
            // The table is flat, one row per key code: with 7 symbols per code and a lowest code
            // of 8, index 3 * 7 + 1 belongs to code 11. A result of 0 means that no key carries
            // the symbol.
            if (syms[k * m->keysyms_per_keycode + j] == keysym) {
                found = xcb_keycode_t(setup->min_keycode + k);
                break;
            }
        }
    }
    std::free(m);
    return found;
}

bool X11Probe::pressKey(quint32 window, quint32 keysym)
{
    if (!m_connection)
        return false;
    const xcb_keycode_t code = keycodeOf(keysym);
    if (!code)
        return false;
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t e;
        // Zeroing also leaves the modifier state empty, so the key arrives without Shift or
        // Control.
        std::memset(&e, 0, sizeof e);
        e.response_type = type;
        e.detail = code;
        e.time = XCB_CURRENT_TIME;
        e.root = m_root;
        e.event = window;
        e.child = XCB_NONE;
        e.same_screen = 1;
        xcb_send_event(m_connection, 1, window, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                                                      : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&e));
    }
    xcb_flush(m_connection);
    return true;
}

bool X11Probe::requestClose(quint32 window)
{
    if (!m_connection || !window)
        return false;
    xcb_client_message_event_t e;
    std::memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(m_connection);
    // Tells that the request went out, not that the window has closed.
    return true;
}

bool X11Probe::waitMoving(quint32 window, int timeoutMs, const std::function<bool()>& running)
{
    QElapsedTimer t;
    t.start();
    QImage last;
    int changes = 0;
    while (t.elapsed() < timeoutMs && running()) {
        const QRect r = geometry(window);
        const QImage now =
            QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        // Grabs A, B, C with A != B and B != C count 1, 2 and succeed; A, B, B falls back to 0.
        // The first grab has nothing to differ from.
        changes = (!last.isNull() && now != last) ? changes + 1 : 0;
        last = now;
        if (changes >= 2)
            return true;
        QTest::qWait(150);
    }
    return false;
}
