// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor pane's cost and the wait for a lost device, measured on the real main window
// (offscreen platform, 1280x1024) with the real serial port on a pseudo-terminal pair and the
// booth-unit simulator in another process.
//
// 1. Voter records per second end to end with the monitor pane open on its traffic view, against
//    the same load with the pane closed; runs interleaved, median of three each; prints the ratio
//    (goal: at least 0.95). The simulator times the exchange itself, from its first request to the
//    last end marker.
// 2. A flood of 10 MB of random bytes into the open pane's traffic view: the longest gap between two
//    repaints of the view and the longest delay of a 10 ms timer while it lasts (goal: within
//    100 ms), the rows the ring holds, and the program's peak memory before and after.
// 3. The program's CPU while it waits for a lost device to come back, 10 s each: the name still
//    there (the old link to a pseudo-terminal whose far end has gone), and the name gone (as an
//    unplugged adapter's). Goal: under 0.5 % of one core. Then the time from a new link to the port
//    open again.
//
//   bench_monitor [voters] [--only 1|2|3] [--flood-mb N] [--screenshot FILE]
//                                                  (default 1000 voters, a flood of 10 MB)
#include "app/mainwindow.h"
#include "app/terminalsession.h"
#include "config/settingsstore.h"
#include "sampledb/sampledata.h"
#include "serial/portreconnector.h"
#include "serial/serialport.h"
#include "support/eventloop.h"
#include "support/eventwait.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"
#include "terminal/monitorpane.h"
#include "terminal/trafficrecorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The real window on a settings store and database of the benchmark's own.
struct Program
{
    Program(const QString &dir, const QString &dbPath, const QString &device, bool paneOpen)
        : settings(dir + "/settings.ini")
    {
        settings.setValue("Ports", "Com1", device);
        settings.setValue("Monitor", "Visible", paneOpen ? "True" : "False");
        MainWindow::Services s;
        s.prompter = &prompter;
        s.settings = &settings;
        s.databasePath = dbPath;
        window = std::make_unique<MainWindow>(std::move(s));
        window->setBoxText(HeaderBox::Seats, "40");
        window->setBoxText(HeaderBox::Candidates, "12");
        window->resize(1280, 1024);
        window->show();
        if (paneOpen)
            window->findChild<MonitorPane *>()->showView(MonitorPane::View::Traffic);
        runFor(200);
    }

    SettingsStore settings;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

double voterLoad(const QString &dbPath, bool paneOpen, const QString &screenshot, QString *why)
{
    QTemporaryDir dir;
    PtyPair pty;
    Program p(dir.path(), dbPath, pty.slaveName(), paneOpen);
    p.window->session().trigger(Command::Voters);
    if (!p.window->session().port().portOpen()) {
        *why = "the port did not open";
        return 0;
    }
    QProcess sim;
    pty.startOnMaster(sim, QStringLiteral(KT_BOOTHSIM), {"--device", "-", "--mode", "voters", "--linger-ms", "0"});
    sim.waitForStarted(5000);
    runUntil([&] { return sim.state() == QProcess::NotRunning; }, 600000);
    const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
    if (!screenshot.isEmpty()) {
        runFor(300);
        p.window->grab().save(screenshot);
    }
    const auto m = QRegularExpression(R"((\d+) voter records in ([\d.]+) s \(([\d.]+) records/s\))").match(err);
    if (sim.exitCode() != 0 || !m.hasMatch()) {
        *why = QString("simulator exit %1: %2").arg(sim.exitCode()).arg(err.trimmed());
        return 0;
    }
    return m.captured(3).toDouble();
}

long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Paint events of a widget, with the longest gap between two of them.
class PaintGaps : public QObject
{
public:
    explicit PaintGaps(QWidget *w)
    {
        w->installEventFilter(this);
        clock.start();
    }
    qint64 longest = 0;
    int paints = 0;
    void restart()
    {
        longest = 0;
        paints = 0;
        last = clock.elapsed();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
            ++paints;
        }
        return false;
    }

private:
    QElapsedTimer clock;
    qint64 last = 0;
};

int flood(const QString &dbPath, qint64 total)
{
    QTemporaryDir dir;
    PtyPair pty;
    Program p(dir.path(), dbPath, pty.slaveName(), true);
    p.window->session().trigger(Command::Voters);   // lines go to the voter exchange: nothing is stored
    SerialPort &port = p.window->session().port();
    if (!port.portOpen()) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    QTableView *view = p.window->findChild<MonitorPane *>()->trafficView();
    PaintGaps gaps(view->viewport());
    // The event loop's delay: a 10 ms timer and how late it comes.
    QElapsedTimer tick;
    qint64 lateMost = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (tick.isValid())
            lateMost = std::max(lateMost, tick.elapsed() - 10);
        tick.start();
    });
    const long memoryBefore = peakKilobytes();
    QProcess sender;
    pty.startOnMaster(sender, QStringLiteral("head"), {"-c", QString::number(total), "/dev/urandom"});
    sender.waitForStarted(5000);
    QElapsedTimer wall;
    wall.start();
    gaps.restart();
    probe.start();
    runUntil([&] { return port.receivedCount() >= total; }, 120000);
    const double seconds = wall.elapsed() / 1000.0;
    probe.stop();
    const qint64 longestGap = gaps.longest;
    const int paints = gaps.paints;
    runFor(200);
    std::printf("flood of %lld MB of random bytes into the open traffic view:\n", total / (1024 * 1024));
    std::printf("  received %lld bytes in %.1f s; %d repaints of the view, longest gap %lld ms (goal <= 100 ms)\n",
                port.receivedCount(), seconds, paints, longestGap);
    std::printf("  a 10 ms timer came at most %lld ms late\n", lateMost);
    std::printf("  traffic rows held: %d (ring of %lld bytes, %lld in use)\n", view->model()->rowCount(),
                p.window->session().traffic().model().memoryLimit(),
                p.window->session().traffic().model().memoryUsed());
    std::printf("  peak memory %ld kB before the flood, %ld kB after\n", memoryBefore, peakKilobytes());
    sender.waitForFinished(5000);
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The share of one core the program uses for `seconds` while it waits for the device.
double waitShare(int seconds)
{
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    return (cpuSeconds() - before) / (wall.elapsed() / 1000.0);
}

}   // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    int voters = 1000;
    QString screenshot;
    int only = 0;
    qint64 floodBytes = 10 * 1024 * 1024;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--flood-mb" && i + 1 < argc)
            floodBytes = qint64(std::max(1, QString::fromLocal8Bit(argv[++i]).toInt())) * 1024 * 1024;
        else if (a == "--screenshot" && i + 1 < argc)
            screenshot = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--only" && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]).toInt();
        else
            voters = std::max(1, a.toInt());
    }
    QTemporaryDir dir;
    const QString dbPath = dir.filePath("election1.mdb");
    SampleOptions opts;
    opts.voters = voters;
    opts.overwrite = true;
    QString error;
    if (writeSampleDatabase(dbPath, opts, &error) != SampleResult::Written) {
        std::fprintf(stderr, "cannot write the sample database: %s\n", qPrintable(error));
        return 1;
    }

    // 1. The voter load, pane closed and pane open on the traffic view, interleaved.
    std::vector<double> closed, open;
    for (int run = 0; run < 3 && (only == 0 || only == 1); ++run) {
        for (const bool pane : {false, true}) {
            QString why;
            const double perSecond = voterLoad(dbPath, pane, pane && run == 2 ? screenshot : QString(), &why);
            if (perSecond <= 0) {
                std::fprintf(stderr, "voter load (pane %s) failed: %s\n", pane ? "open" : "closed", qPrintable(why));
                return 1;
            }
            (pane ? open : closed).push_back(perSecond);
            std::printf("  run %d, pane %-6s %8.1f voter records/s (peak memory so far %ld kB)\n", run + 1,
                        pane ? "open" : "closed", perSecond, peakKilobytes());
            std::fflush(stdout);
        }
    }
    if (!closed.empty()) {
        std::printf("voter load end to end, real window 1280x1024, %d voters, median of 3:\n", voters);
        std::printf("  monitor pane closed              %8.1f voter records/s\n", median(closed));
        std::printf("  monitor pane open, traffic view  %8.1f voter records/s\n", median(open));
        std::printf("  ratio                            %8.3f (goal >= 0.95)\n", median(open) / median(closed));
    }
    if ((only == 0 || only == 2) && flood(dbPath, floodBytes) != 0)
        return 1;
    if (only != 0 && only != 3)
        return 0;

    // 3. Waiting for a lost device: its name is a link, as /dev/serial/by-id names are.
    const QString link = dir.filePath("by-id/usb-bench-if00-port0");
    QDir().mkpath(dir.filePath("by-id"));
    auto first = std::make_unique<PtyPair>();
    QFile::link(first->slaveName(), link);
    QTemporaryDir home;
    Program p(home.path(), dbPath, link, true);
    p.window->session().trigger(Command::PortOpen);
    if (!p.window->session().port().portOpen()) {
        std::fprintf(stderr, "the port did not open on %s\n", qPrintable(link));
        return 1;
    }
    first->closeMaster();   // the far end goes; the pair keeps its own slave open: the name stays
    if (!runUntil([&] { return p.window->session().reconnector().waiting(); }, 5000)) {
        std::fprintf(stderr, "the loss was not noticed\n");
        return 1;
    }
    const double oldLink = waitShare(10);
    QFile::remove(link);   // now the name goes too
    const double gone = waitShare(10);
    PtyPair second;
    QElapsedTimer back;
    back.start();
    QFile::link(second.slaveName(), link);
    const bool reopened = runUntil([&] { return p.window->session().port().portOpen(); }, 10000);
    const qint64 backMs = back.elapsed();
    std::printf("waiting for a lost device, real window with the monitor pane open, 10 s each:\n");
    std::printf("  name gone (adapter unplugged)          %6.3f %% of one core (goal < 0.5 %%)\n", 100 * gone);
    std::printf("  name still there (the old link)        %6.3f %% of one core (goal < 0.5 %%)\n", 100 * oldLink);
    if (reopened)
        std::printf("  port open again %lld ms after the new link was made\n", backMs);
    else
        std::printf("  the port did not open again\n");
    return reopened ? 0 : 1;
}
