// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shownprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

// Ends the program at the window's first exposure: watch() puts an event filter on the native
// window, and eventFilter() reports and queues the exit.
bool ShownProbe::requested()
{
    return qEnvironmentVariableIsSet("KT_EXIT_WHEN_SHOWN");
}

void ShownProbe::watch(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    // The native window is the probe's parent and deletes it.
    auto *probe = new ShownProbe(handle);
    handle->installEventFilter(probe);
    // An exposure already past sends no new event, so it is tested here with a null event.
    if (handle->isExposed())
        probe->eventFilter(handle, nullptr);
}

bool ShownProbe::eventFilter(QObject *watched, QEvent *event)
{
    auto *handle = static_cast<QWindow *>(watched);
    if (!m_done && (!event || event->type() == QEvent::Expose) && handle->isExposed()) {
        m_done = true;
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        // After the exposure is handled (the first frame drawn), not inside it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return false;
}
