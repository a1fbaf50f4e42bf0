// SPDX-License-Identifier: GPL-3.0-or-later
// bench_transmit [sizes in MB, default 10,100] [folder for the files, default the temp folder]
//                [rounds, default 9] [fresh processes per size, default 3]
//
// Transmit Text File through the real main window: the window shown maximised on the offscreen
// platform (a 1280x1024 screen), the real serial port on the slave side of a pseudo-terminal, the
// file chosen in the (scripted) file dialog, the cancel window on screen. A thread drains the
// master side as fast as it can. In the same run and into the same pseudo-terminal the same file
// goes out with `cat file > slave` and with dd at the port's block size (the pseudo-terminal's
// own limit for writes that small). The three take turns, nine rounds of each (after one that is not counted); prints the median
// throughput of each, the ratio of the medians send/cat (goal for 10 MB: at least 0.9), and the
// peak resident memory during the transmissions (the peak is reset before each).
//
// Then, for each size, the growth of a fresh process: a new process of this program shows the
// window, opens the port, lets the window settle, notes its resident memory and sends the file
// once; printed is its peak during the transmission less what it had before (median of the
// processes; goal <= 4 MB), beside what the traffic view's ring holds at the end (bounded by
// its setting, 2 MiB by default).
#include "app/mainwindow.h"
#include "app/terminalsession.h"
#include "config/settingsstore.h"
#include "masterdrain.h"
#include "offscreenwindow.h"
#include "serial/serialport.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"
#include "terminal/trafficrecorder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

struct Setup
{
    QTemporaryDir dir;
    PtyPair pty;
    std::unique_ptr<SettingsStore> settings;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

// The window on the pair's slave, shown; no database (the warning is scripted).
bool setUp(Setup &s, const QString &folder)
{
    if (!s.pty.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(s.pty.errorString()));
        return false;
    }
    s.settings = std::make_unique<SettingsStore>(s.dir.filePath(QStringLiteral("settings.ini")));
    s.settings->setValue(QStringLiteral("Ports"), QStringLiteral("Com1"), s.pty.slaveName());
    MainWindow::Services services;
    services.prompter = &s.prompter;
    services.settings = s.settings.get();
    services.databasePath = (folder.isEmpty() ? s.dir.path() : folder) + QStringLiteral("/election1.mdb");
    s.prompter.expectMessage(Prompter::Answer::Ok);
    s.window = std::make_unique<MainWindow>(std::move(services));
    s.window->showMaximized();
    return true;
}

// One transmission in this fresh process: prints "fresh rss0_kb=... peak_kb=... ring_bytes=...".
int freshChild(const QString &path, qint64 size)
{
    Setup s;
    if (!setUp(s, QString()))
        return 1;
    MainWindow &window = *s.window;
    MasterDrain drain(s.pty.masterFd(), false);
    drain.start();
    window.findChild<QAction *>(QStringLiteral("mnuOpen"))->trigger();
    // Let the window show and settle (first paint, fonts, the port's buffers) before the note.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    const qint64 rss0 = statusKb("VmRSS");
    resetPeakRss();
    s.prompter.expectFile(path);
    window.findChild<QAction *>(QStringLiteral("mnuSendText"))->trigger();
    const bool done = runLoopForCount(drain, size, 600000);
    const qint64 peak = statusKb("VmHWM");
    const qint64 ring = window.session().traffic().model().memoryUsed();
    drain.stop();
    std::printf("fresh rss0_kb=%lld peak_kb=%lld ring_bytes=%lld done=%d\n", (long long)rss0, (long long)peak,
                (long long)ring, done && s.prompter.verify() ? 1 : 0);
    std::fflush(stdout);
    return done ? 0 : 1;
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--fresh-child") {
        QTemporaryDir screenDir;
        if (!useOffscreenScreen(screenDir.path()))
            return 1;
        QApplication app(argc, argv);
        QStandardPaths::setTestModeEnabled(true);
        return freshChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    }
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
    QStringList freshPaths;
    QList<qint64> freshSizes;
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
        freshPaths << path;
        freshSizes << size;
    }
    drain.stop();
    ::close(slaveFd);

    const int processes = args.size() > 4 ? qMax(1, args.at(4).toInt()) : 3;
    std::printf("fresh process: growth during one transmission (peak RSS less RSS before), median of %d\n", processes);
    std::printf("%8s %14s %14s %16s\n", "size MB", "RSS before kB", "growth kB", "ring at end kB");
    for (int i = 0; i < freshPaths.size(); ++i) {
        QList<double> growth;
        qint64 rss0 = 0, ring = 0;
        for (int p = 0; p < processes; ++p) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--fresh-child"), freshPaths.at(i), QString::number(freshSizes.at(i))});
            child.waitForFinished(900000);
            const QByteArray out = child.readAllStandardOutput();
            const auto m =
                QRegularExpression(QStringLiteral(R"(fresh rss0_kb=(\d+) peak_kb=(\d+) ring_bytes=(\d+) done=1)"))
                    .match(QString::fromLatin1(out));
            if (!m.hasMatch()) {
                std::fprintf(stderr, "fresh process failed: %s\n", out.constData());
                status = 1;
                continue;
            }
            rss0 = m.captured(1).toLongLong();
            growth << double(m.captured(2).toLongLong() - rss0);
            ring = m.captured(3).toLongLong();
        }
        std::printf("%8lld %14lld %14.0f %16lld   (goal: growth <= 4096 kB)\n", (long long)(freshSizes.at(i) >> 20),
                    (long long)rss0, median(growth), (long long)(ring >> 10));
        QFile::remove(freshPaths.at(i));
    }
    return status;
}
