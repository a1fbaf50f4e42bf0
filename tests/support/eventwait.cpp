// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/eventwait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace EventWait {

void processPending()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void waitForEvents(int timeoutMs)
{
    // The timer guarantees a wake-up when nothing else happens (output blocked by flow control).
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(timeoutMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}   // namespace EventWait
