// SPDX-License-Identifier: MIT
// The title bar our windows draw themselves on Wayland, where the toolkit's own offers minimize
// and maximize on every window whatever it allows: the caption, and only the buttons that the
// window's flags ask for.
#pragma once

#include <QStyle>
#include <QWidget>

class QToolButton;

class WaylandTitleBar : public QWidget
{
public:
    // On Wayland, before the window's native window exists: makes the window frameless and puts
    // the bar above its contents. Elsewhere, or once the native window exists, nothing.
    static void attach(QWidget *window);
    // The same on any platform (tests), also before the native window exists.
    static WaylandTitleBar *add(QWidget *window);
    // The height the bar adds to the window; 0 for a window without one.
    static int extra(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    WaylandTitleBar(QWidget *window, Qt::WindowFlags asked);
    static WaylandTitleBar *find(const QWidget *window);
    QToolButton *button(QStyle::StandardPixmap icon, const QString &name);
    void place();

    QWidget *m_window;
    QList<QToolButton *> m_buttons; // right to left
};
