// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/clock.h"

// Reads wall time from the system, and elapsed time from a timer started at construction.
SystemClock::SystemClock()
{
    m_timer.start();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::elapsedMs() const
{
    return m_timer.elapsed();
}
