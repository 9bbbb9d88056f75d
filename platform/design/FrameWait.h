// SPDX-License-Identifier: MIT
// Qt 6.4's Wayland client takes the compositor's answer to a window's last frame on a thread of
// its own, unguarded against the window going on ours: a window hidden or closed just as that
// answer comes can crash the program. On Wayland a window of ours goes once the answer is in.
#pragma once

#include <QObject>

class QWidget;

class FrameWait : public QObject
{
public:
    // Returns once `window` may leave the screen: at once off Wayland or for a window not shown,
    // else once the compositor has answered its last frame, or has not for a while. Meanwhile
    // the window paints nothing, and no input or timer is handled.
    static void beforeGoing(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool answered = false;
};
