#ifndef X11PROBE_H
#define X11PROBE_H

// What a user does to another program's window on the X display of the
// test (DISPLAY), with or without a window manager: find its visible
// top-level window, focus it, press keys, ask it to close as a window
// manager's close button does (WM_DELETE_WINDOW).
#include <QList>

#include <functional>
#include <QRect>
#include <QtGlobal>

#include <xcb/xcb.h>

class X11Probe
{
public:
    X11Probe();
    ~X11Probe();
    bool isConnected() const { return m_connection != nullptr; }

    // The largest visible top-level window of the process, 0 when none.
    quint32 mainWindowOf(qint64 pid);
    // Every visible top-level window of the process.
    QList<quint32> windowsOf(qint64 pid);
    // On the screen.
    QRect geometry(quint32 window);
    void focus(quint32 window);
    // A key press and release of a Latin-1 key symbol ('p', ' ', ...), or
    // of an X key symbol such as 0xff0d (Return).
    bool pressKey(quint32 window, quint32 keysym);
    // The window manager's close request.
    bool requestClose(quint32 window);
    // Waits until the window's picture moves (three grabs of the screen,
    // each differing from the one before) while running() holds; false
    // after timeoutMs.
    bool waitMoving(quint32 window, int timeoutMs, const std::function<bool()>& running);

private:
    xcb_atom_t atom(const char* name);
    xcb_keycode_t keycodeOf(quint32 keysym);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

#endif // X11PROBE_H
