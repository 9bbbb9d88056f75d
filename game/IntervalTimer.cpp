// SPDX-License-Identifier: MIT
#include "IntervalTimer.h"

IntervalTimer::IntervalTimer(QObject *parent)
    : QObject(parent)
{
    // Coarse timers may fire 5% early, which would shorten a ten-second game.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::Timer);
}

void IntervalTimer::setInterval(int milliseconds)
{
    m_timer.setInterval(milliseconds);
    if (milliseconds == 0)
        m_timer.stop();
    else
        m_timer.start();
}
