// SPDX-License-Identifier: GPL-3.0-or-later
// bench_transmit [sizes in MB, default 10,100] [folder for the files, default the temp folder]
//                [rounds, default 9]
//
// Transmit Text File through the real main window: the window shown maximised on the offscreen
// platform (a 1280x1024 screen), the real serial port on the slave side of a pseudo-terminal, the
// file chosen in the (scripted) file dialog, the cancel window on screen. A thread drains the
// master side as fast as it can. In the same run and into the same pseudo-terminal the same file
// goes out with `cat file > slave` and with dd at the port's block size (the pseudo-terminal's
// own limit for writes that small). The three take turns, nine rounds of each (after one that is not counted); prints the median
// throughput of each, the ratio of the medians send/cat (goal for 10 MB: at least 0.9), and the
// peak resident memory during the transmissions (the peak is reset before each).
#include "app/mainwindow.h"
#include "app/terminalsession.h"
#include "config/settingsstore.h"
#include "masterdrain.h"
#include "offscreenwindow.h"
#include "serial/serialport.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

bool makeFile(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char("The quick brown fox jumps over the lazy dog.\r\n"[i % 46]);
    for (qint64 left = size; left > 0; left -= chunk.size())
        if (f.write(chunk.constData(), qMin<qint64>(left, chunk.size())) < 0)
            return false;
    return true;
}

// Waits (letting the window's events run) until the far end has everything.
bool waitForCount(MasterDrain &drain, qint64 size, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (drain.count() < size && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return drain.count() >= size;
}

// The same wait on the window's own event loop, as the program runs it (the transmission goes on
// block by block from there).
bool runLoopForCount(MasterDrain &drain, qint64 size, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (drain.count() >= size || t.elapsed() >= timeoutMs)
            loop.quit();
    });
    check.start(1);
    loop.exec();
    return drain.count() >= size;
}

double mbPerSecond(qint64 bytes, qint64 ns)
{
    return ns > 0 ? double(bytes) / (1024.0 * 1024.0) / (double(ns) / 1e9) : 0.0;
}

}   // namespace

int main(int argc, char **argv)
{
    QTemporaryDir screenDir;
    if (!useOffscreenScreen(screenDir.path()))
        return 1;
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    QList<qint64> sizesMb;
    for (const QString &s : (args.size() > 1 ? args.at(1) : QStringLiteral("10,100")).split(QLatin1Char(',')))
        sizesMb << s.toLongLong();
    QTemporaryDir dir(args.size() > 2 ? args.at(2) + QStringLiteral("/bench-transmit-XXXXXX") : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    PtyPair pty;
    if (!pty.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(pty.errorString()));
        return 1;
    }
    const QString slave = pty.slaveName();
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.setValue(QStringLiteral("Ports"), QStringLiteral("Com1"), slave);
    ScriptedPrompter prompter;
    MainWindow::Services services;
    services.prompter = &prompter;
    services.settings = &settings;
    services.databasePath = dir.filePath(QStringLiteral("election1.mdb"));   // none: the warning is scripted
    prompter.expectMessage(Prompter::Answer::Ok);
    MainWindow window(std::move(services));
    window.showMaximized();
    QAction *portOpen = window.findChild<QAction *>(QStringLiteral("mnuOpen"));
    QAction *sendText = window.findChild<QAction *>(QStringLiteral("mnuSendText"));
    SerialPort &port = window.session().port();
    MasterDrain drain(pty.masterFd(), false);
    drain.start();

    // cat writes to the slave with the line raw, as the port sets it when it opens.
    const int slaveFd = ::open(qPrintable(slave), O_RDWR | O_NOCTTY);
    termios raw{};
    if (slaveFd < 0 || ::tcgetattr(slaveFd, &raw) != 0) {
        std::fprintf(stderr, "cannot set up %s\n", qPrintable(slave));
        return 1;
    }
    ::cfmakeraw(&raw);

    std::printf("Transmit Text File through the real main window (offscreen, 1280x1024) over a pseudo-terminal\n");
    std::printf("block size %d bytes (the port's OutBufferSize)\n", port.outBufferSize());
    std::printf("%8s %10s %12s %10s %7s %14s %14s\n", "size MB", "cat MB/s", "dd bs MB/s", "send MB/s", "ratio",
                "RSS before kB", "peak RSS kB");
    const int rounds = args.size() > 3 ? qMax(1, args.at(3).toInt()) : 9;
    auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0.0 : v.at(v.size() / 2);
    };
    int status = 0;
    for (qint64 mb : sizesMb) {
        const qint64 size = mb * 1024 * 1024;
        const QString path = dir.filePath(QStringLiteral("file-%1MB.txt").arg(mb));
        if (!makeFile(path, size)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        QList<double> catRates, ddRates, sendRates;
        qint64 rssBefore = 0, peak = 0;
        for (int round = -1; round < rounds; ++round) {
            // cat into the same pseudo-terminal.
            ::tcsetattr(slaveFd, TCSANOW, &raw);
            drain.reset();
            QProcess cat;
            QElapsedTimer t;
            t.start();
            cat.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), path, slave});
            const bool catDone = waitForCount(drain, size, 600000);
            const double catRate = mbPerSecond(size, t.nsecsElapsed());
            cat.waitForFinished(10000);

            // The same pieces as the transmission, written back to back (dd bs=block size).
            ::tcsetattr(slaveFd, TCSANOW, &raw);
            drain.reset();
            QProcess dd;
            t.restart();
            dd.start(QStringLiteral("dd"),
                     {QStringLiteral("if=") + path, QStringLiteral("of=") + slave,
                      QStringLiteral("bs=%1").arg(port.outBufferSize()), QStringLiteral("status=none")});
            const bool ddDone = waitForCount(drain, size, 600000);
            const double ddRate = mbPerSecond(size, t.nsecsElapsed());
            dd.waitForFinished(10000);

            // Transmit Text File from the window's menu, the port opened by its toggle.
            portOpen->trigger();
            drain.reset();
            rssBefore = statusKb("VmRSS");
            resetPeakRss();
            prompter.expectFile(path);
            t.restart();
            sendText->trigger();   // the first block; the rest follows from the event loop
            const bool sendDone = runLoopForCount(drain, size, 600000);
            const double sendRate = mbPerSecond(size, t.nsecsElapsed());
            peak = qMax(peak, statusKb("VmHWM"));
            portOpen->trigger();
            if (round >= 0) {   // the first round warms up (files cached, windows painted once)
                catRates << catRate;
                ddRates << ddRate;
                sendRates << sendRate;
            }

            if (!catDone || !ddDone || !sendDone || !prompter.verify()) {
                std::fprintf(stderr, "incomplete: cat %lld, send %lld of %lld bytes; %s\n",
                             (long long)(catDone ? size : 0), (long long)drain.count(), (long long)size,
                             qPrintable(prompter.failures().join(QStringLiteral("; "))));
                status = 1;
            }
        }
        const double catRate = median(catRates);
        const double sendRate = median(sendRates);
        std::printf("%8lld %10.1f %12.1f %10.1f %7.2f %14lld %14lld\n", (long long)mb, catRate, median(ddRates),
                    sendRate, catRate > 0 ? sendRate / catRate : 0.0, (long long)rssBefore, (long long)peak);
        std::fflush(stdout);
        QFile::remove(path);
    }
    drain.stop();
    ::close(slaveFd);
    return status;
}
