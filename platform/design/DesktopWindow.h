// SPDX-License-Identifier: MIT
// What every desktop must leave alone on our windows: their design size and normal state, and a
// modal window's place above its opener. Header-only, like TaskBar.h.
#pragma once

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace DesktopWindow {

// Undoes a maximize or full screen, whoever asks for it, and a minimize of a modal window, which
// nothing would bring back.
inline void keepNormal(QWidget *window)
{
    QWindow *handle = (window->winId(), window->windowHandle());
    // Qt's own Wayland title bar asks for a maximize that the compositor grants before we can
    // refuse it, and it ends a client whose next frame does not fill the granted size. There the
    // window fills it for one frame, then asks to be normal again and takes its size back.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    auto granted = std::make_shared<QSize>();
    QObject::connect(handle, &QWindow::windowStateChanged, handle, [window, handle, wayland, granted](Qt::WindowState state) {
        if (state == Qt::WindowMinimized && handle->isModal()) {
            handle->setWindowStates(Qt::WindowNoState);
            // A Wayland compositor keeps a minimized window until the client asks for it again,
            // and nothing on screen would: the window comes back as a new one at once.
            if (wayland)
                QTimer::singleShot(0, handle, [handle] {
                    handle->destroy();
                    handle->setVisible(true);
                });
        } else if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
            if (!wayland || granted->isValid()) {
                QTimer::singleShot(0, handle, [window, handle] {
                    window->repaint();
                    handle->setWindowStates(Qt::WindowNoState);
                });
                return;
            }
            *granted = handle->size();
            handle->setMinimumSize(QSize(0, 0));
            handle->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        }
    });
    auto resized = [handle, granted] {
        if (granted->isValid() && handle->size() == *granted && handle->windowStates() == Qt::WindowNoState) {
            handle->setMinimumSize(*granted);
            handle->setMaximumSize(*granted);
            *granted = QSize();
        }
    };
    QObject::connect(handle, &QWindow::widthChanged, handle, resized);
    QObject::connect(handle, &QWindow::heightChanged, handle, resized);
}

// Keeps a modal window above the window that opened it, on X11 and on Wayland alike, without
// making it that window's child.
inline void stayAbove(QWidget *window, QWidget *opener)
{
    QWindow *handle = (window->winId(), window->windowHandle());
    if (opener && opener->window() != window)
        handle->setTransientParent(opener->window()->windowHandle());
}

} // namespace DesktopWindow
