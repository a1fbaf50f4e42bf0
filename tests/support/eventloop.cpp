// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/eventloop.h"

#include "support/eventwait.h"

#include <QElapsedTimer>

#include <sys/resource.h>

// Bounds EventWait's sleeps with an elapsed timer; the 20 ms slices let done() notice changes that
// raise no event.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        EventWait::waitForEvents(20);
    // Asks once more, so a condition met during the last slice still counts.
    return done();
}

void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    // Time may run out between the loop test and this reading, hence at least 1 ms.
    while (t.elapsed() < ms)
        EventWait::waitForEvents(int(qMax<qint64>(1, ms - t.elapsed())));
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
