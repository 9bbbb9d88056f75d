// SPDX-License-Identifier: MIT
#include "FrameWait.h"

#include "DesktopWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {
// A compositor need not answer for a window that nobody sees.
constexpr int NoAnswerMs = 250;
// The thread that took the answer leaves the window within microseconds; this covers one that a
// busy machine put aside.
constexpr int ThreadLeavesMs = 10;
}

void FrameWait::beforeGoing(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (!DesktopWindow::onWayland() || !handle || !handle->handle() || !handle->isVisible())
        return;
    FrameWait wait;
    handle->installEventFilter(&wait);
    const bool painting = window->updatesEnabled();
    window->setUpdatesEnabled(false);
    // Qt hands a window its next update only once the compositor has answered its last frame.
    handle->requestUpdate();
    const QDeadlineTimer deadline(NoAnswerMs, Qt::PreciseTimer);
    while (!wait.answered && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
        if (!wait.answered)
            QThread::usleep(500);
    }
    if (wait.answered)
        QThread::msleep(ThreadLeavesMs);
    window->setUpdatesEnabled(painting);
}

bool FrameWait::eventFilter(QObject *, QEvent *event)
{
    // Nothing is painted until the window goes: a new frame would ask for another answer.
    if (event->type() == QEvent::UpdateRequest)
        return answered = true;
    return event->type() == QEvent::Expose;
}
