// SPDX-License-Identifier: MIT
// What every desktop must leave alone on our windows: their design size and normal state, a
// modal window's place above its opener, and a tool window's absence from the task bar.
#pragma once

#include "FrameWait.h"
#include "WaylandTitleBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace DesktopWindow {

inline bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Lifts a window's upper size limit after each frame it is shown with: showing sets the widget's
// limits on the window again.
class ExposedUnbounded : public QObject
{
public:
    using QObject::QObject;
    static void unbound(QWindow *window)
    {
        QTimer::singleShot(0, window, [window] { window->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            unbound(static_cast<QWindow *>(watched));
        return false;
    }
};

// On X11 the window manager hands the keyboard on to a modal window when its opener is clicked;
// a Wayland compositor such as GNOME's may leave it with the opener, which takes no keys while it
// is blocked: a name typed into the record prompt after a last click on the button would be lost.
inline void handKeyboardToModal()
{
    // Once a process, though the game and the control library each hold a copy of this code.
    if (qGuiApp->property("keyboardToModal").toBool())
        return;
    qGuiApp->setProperty("keyboardToModal", true);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow *focus) {
        QWindow *modal = QGuiApplication::modalWindow();
        for (QWindow *window = focus; window; window = window->transientParent()) {
            if (window == modal)
                return;
        }
        // Qt asks for the keyboard on behalf of the focus window, and fails on one that has
        // already lost its native window, as a menu that has just closed has.
        if (focus && focus->handle() && modal && modal->handle())
            modal->requestActivate();
    });
}

// Undoes a maximize or full screen, whoever asks for it, and a minimize of a modal window, which
// nothing would bring back. On Wayland a window not yet shown gets our own title bar first, so
// call it once the window's controls are in place.
inline void keepNormal(QWidget *window)
{
    WaylandTitleBar::attach(window);
    QWindow *handle = (window->winId(), window->windowHandle());
    const bool wayland = onWayland();
    if (wayland) {
        handKeyboardToModal();
        // A Wayland compositor may maximize a window whatever size limits it declares, and ends a
        // client whose next frame does not fill the maximized size; Qt would hold the window to
        // its limits. There the window drops its upper limit once its first frame is on screen
        // (compositors that float fixed-size windows decide as they map them): it fills a
        // maximized frame, then asks to be normal again and takes its design size back.
        handle->installEventFilter(new ExposedUnbounded(handle));
        if (handle->isExposed())
            ExposedUnbounded::unbound(handle);
        auto designSize = [window, handle] {
            const QSize design = window->maximumSize();
            if (handle->windowStates() == Qt::WindowNoState && window->minimumSize() == design && handle->size() != design)
                handle->resize(design);
        };
        QObject::connect(handle, &QWindow::widthChanged, handle, designSize);
        QObject::connect(handle, &QWindow::heightChanged, handle, designSize);
    }
    QObject::connect(handle, &QWindow::windowStateChanged, handle, [window, handle, wayland](Qt::WindowState state) {
        if (state == Qt::WindowMinimized && handle->isModal()) {
            handle->setWindowStates(Qt::WindowNoState);
            // A Wayland compositor keeps a minimized window until the client asks for it again,
            // and nothing on screen would: the window comes back as a new one at once.
            if (wayland)
                QTimer::singleShot(0, handle, [window, handle] {
                    FrameWait::beforeGoing(window);
                    handle->destroy();
                    handle->setVisible(true);
                });
        } else if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
            QTimer::singleShot(0, handle, [window, handle] {
                window->repaint();
                handle->setWindowStates(Qt::WindowNoState);
            });
        }
    });
}

// Keeps a modal window above the window that opened it, on X11 and on Wayland alike, without
// making it that window's child.
inline void stayAbove(QWidget *window, QWidget *opener)
{
    QWindow *handle = (window->winId(), window->windowHandle());
    if (opener && opener->window() != window)
        handle->setTransientParent(opener->window()->windowHandle());
}

// Gives a tool window the state that task bars honour before it is first mapped; Qt keeps states
// already on an unmapped window when it adds its own. Only X11 has such a state. Its type, too,
// under openbox only: openbox gives a utility window, Qt's type for a tool window, a minimize
// button whatever its Motif hints say, and a torn-off toolbar a close button only. GNOME's and
// KDE's window managers draw a toolbar with no title bar or no close button.
inline void leaveTaskBar(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    auto atom = [connection](const char *name) {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, false, uint16_t(qstrlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    };
    auto property = [connection](xcb_window_t id, xcb_atom_t name, xcb_atom_t type) {
        const xcb_get_property_cookie_t cookie = xcb_get_property(connection, false, id, name, type, 0, 16);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskBar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskBar == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window->winId()); // creates the native window, still unmapped
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skipTaskBar);
    // The window manager names itself on a window that the root window points to.
    const QByteArray check = property(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root,
                                      atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() == sizeof(xcb_window_t)
        && property(*reinterpret_cast<const xcb_window_t *>(check.constData()), atom("_NET_WM_NAME"), atom("UTF8_STRING"))
               == "Openbox") {
        const xcb_atom_t types[] = {atom("_NET_WM_WINDOW_TYPE_TOOLBAR"), atom("_NET_WM_WINDOW_TYPE_UTILITY")};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 2, types);
    }
    xcb_flush(connection);
}

} // namespace DesktopWindow
