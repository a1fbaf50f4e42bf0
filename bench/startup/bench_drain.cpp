// SPDX-License-Identifier: GPL-3.0-or-later
// CPU used while the receive path's drain waits for output that cannot leave: the far end of a
// pseudo-terminal stops reading, so the port's output stays pending. A line is answered into
// that output, and its notification waits for 10 seconds (or the seconds given as the first
// argument) until the port is closed; prints the CPU share of one core.
#include "serial/commeventhandler.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/fakewindowcontrols.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Answers every line with a short reply, as an exchange does.
class Replier : public LineReceiver
{
public:
    explicit Replier(SerialPort &port) : m_port(port) {}
    LineOutcome handleLine(const QString &) override
    {
        m_port.output(QByteArrayLiteral("$OK\r"));
        return LineOutcome::Normal;
    }

private:
    SerialPort &m_port;
};

}   // namespace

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
    ExchangeMode mode = ExchangeMode::None;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    const QString device = pty.slaveName();
    SerialPort port(std::make_unique<QSerialPortDevice>(), [&](int) { return device; });
    CommEventHandler handler(port, mode, window, prompter);
    Replier replier(port);
    handler.setReceivers(nullptr, nullptr, &replier);
    QObject::connect(&port, &SerialPort::onComm, &handler, &CommEventHandler::OnComm);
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

    // One line from the far end: its answer joins the pending output and the notification waits.
    pty.writeMaster("$01\r");
    QElapsedTimer arrive;
    arrive.start();
    while (!handler.busy() && arrive.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!handler.busy()) {
        std::fprintf(stderr, "the line was not handled\n");
        return 1;
    }

    QTimer::singleShot(seconds * 1000, [&] { port.setPortOpen(false); });   // ends the wait
    QObject::connect(&handler, &CommEventHandler::lineHandled, &app, &QCoreApplication::quit);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    app.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    std::printf("drain wait: %.1f s wall, %.3f s CPU, %.2f %% of one core (goal: under 2 %%)\n", elapsed, cpu,
                100.0 * cpu / elapsed);
    return 0;
}
