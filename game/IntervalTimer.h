// SPDX-License-Identifier: MIT
// A timer driven only by its interval: 0 stops it, anything else starts it afresh.
#pragma once

#include <QObject>
#include <QTimer>

class IntervalTimer : public QObject
{
    Q_OBJECT

public:
    explicit IntervalTimer(QObject *parent = nullptr);

    void setInterval(int milliseconds);
    int interval() const { return m_timer.interval(); }
    bool isRunning() const { return m_timer.isActive(); }

signals:
    void Timer();

private:
    QTimer m_timer;
};
