// SPDX-License-Identifier: GPL-3.0-or-later
// CPU used while the receive path's drain waits for output that cannot leave: the far end of a
// pseudo-terminal stops reading, so the port's output stays pending. Runs the wait for
// 10 seconds (or the seconds given as the first argument) and prints the CPU share of one core.
#include "common/exchangestate.h"
#include "serial/commeventhandler.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/fakewindowcontrols.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

static double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    PtyPair pty;
    if (!pty.isValid()) {
        std::fprintf(stderr, "cannot open a pseudo-terminal pair\n");
        return 1;
    }
    ExchangeState state;
    QString mode;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    const QString device = pty.slaveName();
    SerialPort port(std::make_unique<QSerialPortDevice>(), [&](int) { return device; });
    CommEventHandler handler(port, state, mode, window, prompter);
    port.setPortOpen(true);

    // Fill the line until the output stays pending: nobody reads the far end.
    const QByteArray block(4096, 'x');
    QElapsedTimer fill;
    fill.start();
    while (fill.elapsed() < 3000) {
        port.output(block);
        QCoreApplication::processEvents();
        if (port.outBufferCount() > 65536)
            break;
    }
    std::printf("output pending before the wait: %d bytes\n", port.outBufferCount());

    QTimer::singleShot(seconds * 1000, [&] { port.setPortOpen(false); });   // ends the wait
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    handler.DrainOutput();
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    std::printf("drain wait: %.1f s wall, %.3f s CPU, %.2f %% of one core (goal: under 2 %%)\n", elapsed, cpu,
                100.0 * cpu / elapsed);
    return 0;
}
