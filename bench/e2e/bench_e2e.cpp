// SPDX-License-Identifier: GPL-3.0-or-later
// bench_e2e: the real program loading voters, beside a bare reference host, end to end.
//
// The program runs as a process of its own: the real main window (shown maximised on the
// offscreen platform, on a 1280x1024 screen, the voter grid visible) with the real serial port
// on one end of a pseudo-terminal pair. The booth-unit simulator (kt-boothsim, another process)
// plays the unit on the other end. The reference host is this file's own: a poll, read, answer,
// write loop on the same kind of pair, answering from replies held in memory. The simulator
// times each load itself, from its first request to the last end marker.
//
// Runs interleave (reference, program, reference, program ...), three of each; medians printed:
//   paced    the simulator writes every byte at the end of its 86.8 us slot at 115,200 baud and
//            takes the host's bytes one slot apart: records/s of both, each as a fraction of the
//            line's capacity (the bytes a record needs both ways at 10 bits a byte), and
//            program/reference (goal >= 0.97)
//   unpaced  the same without pacing (goal >= 0.5); CPU of the program process per voter record
//            (goal <= 1 ms), and the part of it in user space
//   bytes    CPU of the program process per received byte while bytes arrive singly: lines of
//            64 bytes written byte by byte at 115,200 baud, each answered "$NOK" (goal <= 3 us),
//            and the heap allocations of the window's thread per received byte (lines and
//            screen updates included; the receive path itself allocates nothing per byte)
//   memory   growth of the program process's resident set over a load of M voters, per row, with
//            the monitor pane open on its traffic view and the traffic ring full before the load
//            (so the ring's bounded memory is not counted as growth per row; goal <= 300 bytes)
//
//   bench_e2e [--paced N] [--unpaced N] [--memory M] [--stream-lines L] [--runs R]
//             defaults: 300, 5000, 20000, 1000, 3
//   KT_BENCH_WRAP="perf record -g -o FILE" runs the program process under a profiler.
#include "app/mainwindow.h"
#include "app/terminalsession.h"
#include "common/controls.h"
#include "config/settingsstore.h"
#include "offscreenwindow.h"
#include "sampledb/sampledata.h"
#include "serial/serialport.h"
#include "support/malloccounter.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"
#include "support/scriptedwindow.h"
#include "terminal/trafficrecorder.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBaud = 115200;
constexpr double kSlotUs = 10e6 / kBaud;   // 10 bits a byte

// CPU of a process or thread (who: RUSAGE_SELF, RUSAGE_THREAD); with userOnly, only the part spent
// in user space (its own work, not the kernel's).
qint64 cpuMicroseconds(int who, bool userOnly = false)
{
    rusage u{};
    ::getrusage(who, &u);
    const qint64 user = qint64(u.ru_utime.tv_sec) * 1000000 + u.ru_utime.tv_usec;
    return userOnly ? user : user + qint64(u.ru_stime.tv_sec) * 1000000 + u.ru_stime.tv_usec;
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- the program's side: a process running the real main window ----------------------------

// Prints "ready" once the window is shown with the voter exchange chosen and the port open; then
// "start" on standard input notes the CPU and memory, "stop" notes them again, prints them with
// the rows the voter grid shows, and ends. monitor: the monitor pane is shown on its traffic view
// and the traffic ring filled to its bound first, as after a long session.
int windowProcess(int argc, char **argv, const QString &dbPath, const QString &device, bool monitor)
{
    QTemporaryDir screenDir;
    if (!useOffscreenScreen(screenDir.path()))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrun Terminal"));
    QStandardPaths::setTestModeEnabled(true);
    ScriptedWindow program(device, dbPath);
    MainWindow &window = *program.window;
    const ScriptedPrompter &prompter = program.prompter;
    window.showMaximized();
    window.findChild<QLineEdit *>(QStringLiteral("txtseats"))->setText(QStringLiteral("40"));
    window.findChild<QLineEdit *>(QStringLiteral("txtnoofcands"))->setText(QStringLiteral("12"));
    window.findChild<QAction *>(QStringLiteral("mnuVoters"))->trigger();
    const auto *grid = window.findChild<QTableView *>(QStringLiteral("flxVoters"));
    TrafficModel &ring = window.session().traffic().model();
    if (monitor) {
        auto *pane = window.findChild<QDockWidget *>(QStringLiteral("dckMonitor"));
        pane->show();
        // The traffic view (the second of the pane's tabs: Terminal, Traffic, Status).
        if (auto *tabs = window.findChild<QTabBar *>(QStringLiteral("tabMonitor")))
            tabs->setCurrentIndex(1);
        // Lines as a unit's answers look, until the ring drops its oldest to stay in its bound.
        const QByteArray filler = QByteArray("$Filler text of an earlier session  ").repeated(2);
        qint64 t = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
        // Twice the bound put in: the oldest have been dropped, the ring is at its bound.
        for (qint64 i = 0; i * filler.size() < 2 * ring.memoryLimit(); ++i) {
            window.session().traffic().record(
                t + i / 10, i % 2 ? TrafficFormat::Direction::Sent : TrafficFormat::Direction::Received, filler);
            if (i % 1000 == 0)
                ring.commit();
        }
        ring.commit();
    }

    qint64 cpu0 = 0, user0 = 0, rss0 = 0;
    std::unique_ptr<MallocCounter> allocations;   // the window thread's, during the load
    // A probe of the window's timers: a 20 ms timer of the event loop, and how late it came
    // during the load (the worst and the 99th percentile of its lateness).
    constexpr int probeMs = 20;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(probeMs);
    QElapsedTimer probeClock;
    qint64 probeLast = -1;
    bool probing = false;
    std::vector<qint64> lateness;
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        const qint64 now = probeClock.nsecsElapsed() / 1000;
        if (probing && probeLast >= 0)
            lateness.push_back(std::max<qint64>(0, now - probeLast - probeMs * 1000));
        probeLast = now;
    });
    probeClock.start();
    probe.start();
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray input;
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            QCoreApplication::exit(1);
            return;
        }
        input.append(buf, n);
        while (input.contains('\n')) {
            const QByteArray command = input.left(input.indexOf('\n'));
            input.remove(0, command.size() + 1);
            if (command == "start") {
                allocations = std::make_unique<MallocCounter>();
                cpu0 = cpuMicroseconds(RUSAGE_SELF);
                user0 = cpuMicroseconds(RUSAGE_SELF, true);
                rss0 = residentKb();
                probing = true;
                lateness.clear();
            } else if (command == "stop") {
                probing = false;
                std::sort(lateness.begin(), lateness.end());
                const qint64 lateMax = lateness.empty() ? 0 : lateness.back();
                const qint64 late99 = lateness.empty() ? 0 : lateness[lateness.size() * 99 / 100];
                // Whatever the grid still has to show comes up at its next update.
                QEventLoop settle;
                QTimer::singleShot(200, &settle, &QEventLoop::quit);
                settle.exec();
                const qint64 cpu = cpuMicroseconds(RUSAGE_SELF) - cpu0;
                const qint64 user = cpuMicroseconds(RUSAGE_SELF, true) - user0;
                const long long allocated = allocations ? allocations->count() : -1;
                allocations.reset();
                std::printf("result cpu_us=%lld rss0_kb=%lld rss1_kb=%lld rows=%d questions=%d late_max_us=%lld "
                            "late99_us=%lld ring_kb=%lld allocations=%lld user_us=%lld\n",
                            (long long)cpu, (long long)rss0, (long long)residentKb(), grid->model()->rowCount(),
                            int(prompter.asked().size()), (long long)lateMax, (long long)late99,
                            (long long)(ring.memoryUsed() >> 10), allocated, (long long)user);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            }
        }
    });
    QTimer::singleShot(300, &app, [&] {
        const bool open = window.session().port().portOpen();
        std::printf(open ? "ready\n" : "failed: the port did not open\n");
        std::fflush(stdout);
        if (!open)
            QCoreApplication::exit(1);
    });
    return app.exec();
}

// ---- the orchestrating side ---------------------------------------------------------------------

struct Run
{
    bool ok = false;
    QString why;
    double perSecond = 0;
    long records = 0;
    qint64 cpuUs = 0;
    qint64 userUs = 0;   // of cpuUs, in user space
    qint64 rssGrowthKb = 0;
    int rows = 0;
    qint64 lineBytes = 0;                         // both directions, reference runs only
    double answerMedianUs = 0, answerP99Us = 0;   // the host's answer times, as the simulator saw them
    qint64 lateMaxUs = 0, late99Us = 0;           // the program's timer probe: lateness during the load
    qint64 ringKb = 0;                            // what the traffic ring held at the end
    long long allocations = -1;                   // the window thread's heap allocations
};

bool simFigure(QProcess &sim, Run &run)
{
    const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
    if (sim.exitStatus() != QProcess::NormalExit || sim.exitCode() != 0) {
        run.why = QStringLiteral("simulator exit %1: %2").arg(sim.exitCode()).arg(err.trimmed());
        return false;
    }
    const auto m =
        QRegularExpression(QStringLiteral(R"((\d+) voter records in ([\d.]+) s \(([\d.]+) records/s\))")).match(err);
    if (!m.hasMatch()) {
        run.why = QStringLiteral("no figure in: ") + err;
        return false;
    }
    run.records = m.captured(1).toLong();
    run.perSecond = m.captured(3).toDouble();
    const auto a = QRegularExpression(QStringLiteral(R"(answered in median (\d+) us, p99 (\d+) us)")).match(err);
    run.answerMedianUs = a.captured(1).toDouble();
    run.answerP99Us = a.captured(2).toDouble();
    return true;
}

QStringList simArgs(bool paced)
{
    QStringList a{"--device", "-", "--mode", "voters", "--linger-ms", "0", "--timeout", "30"};
    if (paced)
        a << "--pace" << QString::number(kBaud);
    return a;
}

// The value texts of the voter table, as the host sends them.
std::vector<std::vector<std::string>> voterTable(const QString &dbPath)
{
    std::vector<std::vector<std::string>> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-read"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT * FROM VotersList ORDER BY rowid"));
            while (q.next()) {
                std::vector<std::string> row;
                for (int c = 0; c < q.record().count(); ++c) {
                    const QVariant v = q.value(c);
                    QString text = v.toString();
                    if (v.typeId() == QMetaType::Double)
                        text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
                    row.push_back(text.toLatin1().toStdString());
                }
                rows.push_back(std::move(row));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-read"));
    return rows;
}

// The reference host: every reply of every record framed beforehand; a line is a request of the
// record in hand or the echo of the last reply.
class ReferenceHost
{
public:
    explicit ReferenceHost(const std::vector<std::vector<std::string>> &rows)
    {
        const struct
        {
            const char *code;
            int ordinal, width;
        } codes[] = {{"$01", 0, 2},   {"$02", 1, 2},   {"$03", 2, 15},  {"$04", 3, 4},  {"$05", 4, 15},
                     {"$06", 5, 15},  {"$07", 6, 15},  {"$08", 7, 1},   {"$09", 8, 3},  {"$0A", 9, 0},
                     {"$0B", 10, 27}, {"$0C", 11, 27}, {"$11", -1, -1}, {"$12", -2, -1}};
        for (const auto &row : rows) {
            std::map<std::string, std::string> replies;
            for (const auto &c : codes) {
                const std::string value = c.ordinal == -1 ? "40" : c.ordinal == -2 ? "12" : row[std::size_t(c.ordinal)];
                const std::size_t pad = c.width < 0       ? value.size()
                    : value.size() < std::size_t(c.width) ? c.width - value.size()
                                                          : 0;
                replies[c.code] = "$" + value + std::string(pad, ' ');
            }
            m_replies.push_back(std::move(replies));
        }
    }
    bool done() const { return m_record >= m_replies.size(); }

    std::string feed(const char *data, std::size_t n)
    {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            if (data[i] == '\r') {
                out += answer(m_line);
                m_line.clear();
            } else if (data[i] != '\n') {
                m_line += data[i];
            }
        }
        return out;
    }

private:
    std::string answer(const std::string &line)
    {
        if (!done() && !(m_awaited && line == m_expected)) {
            const auto it = m_replies[m_record].find(line);
            if (it != m_replies[m_record].end()) {
                m_expected = it->second;
                m_awaited = true;
                if (line == "$0B" || line == "$0C")
                    m_closing = line == "$0B";
                return m_expected + "\r";
            }
        }
        if (line != m_expected)
            return "$NOK\r";
        m_awaited = false;
        if (!m_closing)
            return "$OK\r";
        m_closing = false;
        ++m_record;
        return done() ? "$OK\r###" : "$OK\r$$$";
    }

    std::vector<std::map<std::string, std::string>> m_replies;
    std::size_t m_record = 0;
    std::string m_line, m_expected;
    bool m_awaited = false, m_closing = false;
};

Run referenceRun(const std::vector<std::vector<std::string>> &rows, bool paced)
{
    Run run;
    PtyPair pty;
    const int fd = ::open(pty.slaveName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        run.why = QStringLiteral("cannot open the pseudo-terminal");
        return run;
    }
    termios t;
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    ReferenceHost host(rows);
    QProcess sim;
    pty.startOnMaster(sim, QStringLiteral(KT_BOOTHSIM), simArgs(paced));
    sim.waitForStarted(5000);
    const qint64 cpu0 = cpuMicroseconds(RUSAGE_THREAD);
    const qint64 user0 = cpuMicroseconds(RUSAGE_THREAD, true);
    while (!host.done()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            if (sim.waitForFinished(0))
                break;   // the simulator gave up: its message says why
            continue;
        }
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        run.lineBytes += n;
        const std::string answer = host.feed(buf, std::size_t(n));
        run.lineBytes += qint64(answer.size());
        if (!answer.empty() && ::write(fd, answer.data(), answer.size()) < 0)
            break;
    }
    run.cpuUs = cpuMicroseconds(RUSAGE_THREAD) - cpu0;
    run.userUs = cpuMicroseconds(RUSAGE_THREAD, true) - user0;
    sim.waitForFinished(60000);
    ::close(fd);
    run.ok = simFigure(sim, run);
    return run;
}

// The program process on a fresh pair; `load` runs between its "start" and "stop".
template <typename Load> Run programRun(const QString &self, const QString &dbPath, Load load, bool monitor = false)
{
    Run run;
    PtyPair pty;
    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command{self, "--window", dbPath, pty.slaveName()};
    if (monitor)
        command << QStringLiteral("monitor");
    // A profiler can be put in front of the program process: KT_BENCH_WRAP="perf record -g -o FILE".
    const QString wrap = qEnvironmentVariable("KT_BENCH_WRAP");
    if (!wrap.isEmpty())
        command = QProcess::splitCommand(wrap) + command;
    window.start(command.takeFirst(), command);
    auto readLine = [&window](int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (!window.canReadLine() && t.elapsed() < timeoutMs && window.state() != QProcess::NotRunning)
            window.waitForReadyRead(100);
        return QString::fromLocal8Bit(window.readLine()).trimmed();
    };
    const QString ready = readLine(30000);
    if (ready != QLatin1String("ready")) {
        run.why = QStringLiteral("the program did not start: ") + ready;
        window.kill();
        window.waitForFinished();
        return run;
    }
    window.write("start\n");
    window.waitForBytesWritten();
    run.ok = load(pty, run);
    window.write("stop\n");
    window.waitForBytesWritten();
    const QString result = readLine(30000);
    window.waitForFinished(10000);
    const auto m =
        QRegularExpression(
            QStringLiteral(
                R"(cpu_us=(\d+) rss0_kb=(-?\d+) rss1_kb=(-?\d+) rows=(\d+) questions=(\d+) late_max_us=(\d+) late99_us=(\d+) ring_kb=(\d+) allocations=(-?\d+) user_us=(\d+))"))
            .match(result);
    if (!m.hasMatch()) {
        run.ok = false;
        run.why += QStringLiteral(" no result from the program: ") + result;
        return run;
    }
    run.cpuUs = m.captured(1).toLongLong();
    run.rssGrowthKb = m.captured(3).toLongLong() - m.captured(2).toLongLong();
    run.rows = m.captured(4).toInt();
    run.lateMaxUs = m.captured(6).toLongLong();
    run.late99Us = m.captured(7).toLongLong();
    run.ringKb = m.captured(8).toLongLong();
    run.allocations = m.captured(9).toLongLong();
    run.userUs = m.captured(10).toLongLong();
    if (m.captured(5).toInt() != 0) {
        run.ok = false;
        run.why += QStringLiteral(" the program asked the operator something");
    }
    return run;
}

bool simulatorLoad(PtyPair &pty, Run &run, bool paced)
{
    QProcess sim;
    pty.startOnMaster(sim, QStringLiteral(KT_BOOTHSIM), simArgs(paced));
    sim.waitForStarted(5000);
    sim.waitForFinished(-1);
    return simFigure(sim, run);
}

// Lines of 63 bytes and CR, written byte by byte in 115,200-baud slots on the master; each is
// an echo that matches nothing and is answered "$NOK" CR, which is read back meanwhile.
bool byteStream(PtyPair &pty, Run &run, int lines)
{
    using Clock = std::chrono::steady_clock;
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const std::string line = std::string(63, 'x') + "\r";
    const auto slot = std::chrono::nanoseconds(qint64(kSlotUs * 1000));
    const int fd = pty.masterFd();
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    qint64 answered = 0;
    QByteArray answers;
    auto readBack = [&] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) {
            answered += n;
            answers.append(buf, n);
        }
    };
    auto t = Clock::now();
    for (int i = 0; i < lines; ++i) {
        for (char c : line) {
            t += slot;
            std::this_thread::sleep_until(t);
            if (::write(fd, &c, 1) != 1) {
                run.why = QStringLiteral("the pseudo-terminal took no byte");
                return false;
            }
        }
        readBack();
    }
    // A line that arrives while the program is busy can share a chunk with the next line's CR:
    // a chunk with a CR ends the line and everything in it belongs to that line, so the two are
    // one line with one answer, and when the chunk ends before the next line's CR, that CR comes
    // alone as an empty line, which matches the empty expected echo and is answered "$OK".
    // Wait until the answers stop.
    qint64 before = -1;
    while (answered != before) {
        before = answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        readBack();
    }
    ::fcntl(fd, F_SETFL, flags);
    run.records = lines;
    run.lineBytes = qint64(lines) * qint64(line.size());
    const QList<QByteArray> pieces = answers.chopped(answers.endsWith('\r') ? 1 : 0).split('\r');
    qsizetype odd = 0;
    QByteArray firstOdd;
    for (const QByteArray &piece : pieces) {
        if (piece != "$NOK" && piece != "$OK" && odd++ == 0)
            firstOdd = piece.left(80);
    }
    if (answered == 0 || odd > 0 || !answers.endsWith('\r')) {
        run.why = QStringLiteral("%1 answer bytes came back for %2 lines, %3 of them neither \"$NOK\" nor \"$OK\" "
                                 "(the first \"%4\")")
                      .arg(answered)
                      .arg(lines)
                      .arg(odd)
                      .arg(QString::fromLatin1(firstOdd.toPercentEncoding("$ ")));
        return false;
    }
    return true;
}

// The same stream against a bare loop of this file (poll, read, answer "$NOK" per CR) in a
// thread of its own, on the same kind of pair: its CPU per byte is what any host pays to be woken
// for every byte (the system calls and the switch into the process).
double referenceStreamPerByte(int lines)
{
    PtyPair pty;
    const int fd = ::open(pty.slaveName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 0;
    termios t;
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    std::atomic<bool> stop{false};
    qint64 cpuUs = 0;
    std::thread host([&] {
        const qint64 start = cpuMicroseconds(RUSAGE_THREAD);
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i)
                if (buf[i] == '\r' && ::write(fd, "$NOK\r", 5) != 5)
                    return;
        }
        cpuUs = cpuMicroseconds(RUSAGE_THREAD) - start;
    });
    Run run;
    const bool ok = byteStream(pty, run, lines);
    stop = true;
    host.join();
    ::close(fd);
    return ok ? double(cpuUs) / double(run.lineBytes) : 0;
}

bool makeDatabase(const QString &path, int voters)
{
    SampleOptions opts;
    opts.voters = voters;
    opts.overwrite = true;
    QString error;
    if (writeSampleDatabase(path, opts, &error) == SampleResult::Written)
        return true;
    std::fprintf(stderr, "cannot write the sample database: %s\n", qPrintable(error));
    return false;
}

void fail(const char *what, const Run &r)
{
    std::fprintf(stderr, "  %s failed: %s\n", what, qPrintable(r.why));
}

}   // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && QByteArray(argv[1]) == "--window")
        return windowProcess(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             argc >= 5 && QByteArray(argv[4]) == "monitor");

    QCoreApplication app(argc, argv);
    int paced = 300, unpaced = 5000, memory = 20000, streamLines = 1000, runs = 3;
    QStringList only{"paced", "unpaced", "bytes", "memory"};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int v = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--only"))
            only = args.at(i + 1).split(QLatin1Char(','));
        if (args.at(i) == QLatin1String("--paced"))
            paced = v;
        else if (args.at(i) == QLatin1String("--unpaced"))
            unpaced = v;
        else if (args.at(i) == QLatin1String("--memory"))
            memory = v;
        else if (args.at(i) == QLatin1String("--stream-lines"))
            streamLines = v;
        else if (args.at(i) == QLatin1String("--runs"))
            runs = v;
    }
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const QString pacedDb = dir.filePath(QStringLiteral("paced.mdb"));
    const QString unpacedDb = dir.filePath(QStringLiteral("unpaced.mdb"));
    if (!makeDatabase(pacedDb, paced) || !makeDatabase(unpacedDb, unpaced))
        return 1;
    const auto pacedRows = voterTable(pacedDb);
    const auto unpacedRows = voterTable(unpacedDb);

    int status = 0;
    std::vector<double> refPaced, progPaced, refPacedShare, progPacedShare, refUnpaced, progUnpaced, cpuPerRecord;
    std::vector<double> refAnswer, refAnswer99, progAnswer, progAnswer99, refCpuPerRecord;
    std::vector<double> userPerRecord, refUserPerRecord;
    std::vector<double> pacedRatio;
    qint64 lateMaxUs = 0, late99Us = 0;
    const bool runPaced = only.contains(QLatin1String("paced")), runUnpaced = only.contains(QLatin1String("unpaced"));
    for (int r = 0; r < runs && (runPaced || runUnpaced); ++r) {
        Run ref, prog, uref, uprog;
        if (runPaced) {
            ref = referenceRun(pacedRows, true);
            prog = programRun(self, pacedDb, [](PtyPair &pty, Run &run) { return simulatorLoad(pty, run, true); });
            if (ref.ok && prog.ok && prog.rows == paced) {
                // The line's capacity: the bytes of one record, both ways, back to back.
                const double capacity = 1e6 / (double(ref.lineBytes) / double(ref.records) * kSlotUs);
                refPaced.push_back(ref.perSecond);
                progPaced.push_back(prog.perSecond);
                refPacedShare.push_back(ref.perSecond / capacity);
                progPacedShare.push_back(prog.perSecond / capacity);
                refAnswer.push_back(ref.answerMedianUs);
                refAnswer99.push_back(ref.answerP99Us);
                progAnswer.push_back(prog.answerMedianUs);
                progAnswer99.push_back(prog.answerP99Us);
                pacedRatio.push_back(prog.perSecond / ref.perSecond);
                lateMaxUs = std::max(lateMaxUs, prog.lateMaxUs);
                late99Us = std::max(late99Us, prog.late99Us);
            } else {
                fail("paced reference", ref);
                fail("paced program", prog);
                std::fprintf(stderr, "  (grid rows %d of %d)\n", prog.rows, paced);
                status = 1;
            }
        }
        if (runUnpaced) {
            uref = referenceRun(unpacedRows, false);
            uprog = programRun(self, unpacedDb, [](PtyPair &pty, Run &run) { return simulatorLoad(pty, run, false); });
            if (uref.ok && uprog.ok && uprog.rows == unpaced) {
                refUnpaced.push_back(uref.perSecond);
                progUnpaced.push_back(uprog.perSecond);
                cpuPerRecord.push_back(double(uprog.cpuUs) / double(uprog.records));
                refCpuPerRecord.push_back(double(uref.cpuUs) / double(uref.records));
                userPerRecord.push_back(double(uprog.userUs) / double(uprog.records));
                refUserPerRecord.push_back(double(uref.userUs) / double(uref.records));
                lateMaxUs = std::max(lateMaxUs, uprog.lateMaxUs);
                late99Us = std::max(late99Us, uprog.late99Us);
            } else {
                fail("unpaced reference", uref);
                fail("unpaced program", uprog);
                std::fprintf(stderr, "  (grid rows %d of %d)\n", uprog.rows, unpaced);
                status = 1;
            }
        }
        std::fprintf(stderr, "round %d: paced %.1f / %.1f, unpaced %.1f / %.1f records/s (reference / program)\n",
                     r + 1, ref.perSecond, prog.perSecond, uref.perSecond, uprog.perSecond);
    }

    std::vector<double> perByte, referencePerByte, allocationsPerByte;
    for (int r = 0; r < runs && only.contains(QLatin1String("bytes")); ++r) {
        referencePerByte.push_back(referenceStreamPerByte(streamLines));
        const Run s = programRun(self, pacedDb,
                                 [streamLines](PtyPair &pty, Run &run) { return byteStream(pty, run, streamLines); });
        if (s.ok) {
            perByte.push_back(double(s.cpuUs) / double(s.lineBytes));
            if (s.allocations >= 0)
                allocationsPerByte.push_back(double(s.allocations) / double(s.lineBytes));
        } else
            fail("byte stream", s), status = 1;
    }

    double perRow = 0;
    qint64 ringKb = 0;
    QString memoryRuns;
    if (only.contains(QLatin1String("memory"))) {
        const QString memoryDb = dir.filePath(QStringLiteral("memory.mdb"));
        if (!makeDatabase(memoryDb, memory))
            return 1;
        // A fresh program process each run; the median of the runs.
        std::vector<double> perRowRuns;
        for (int r = 0; r < runs; ++r) {
            const Run m = programRun(
                self, memoryDb, [](PtyPair &pty, Run &run) { return simulatorLoad(pty, run, false); }, true);
            if (m.ok && m.rows == memory) {
                perRowRuns.push_back(double(m.rssGrowthKb) * 1024.0 / double(memory));
                ringKb = m.ringKb;
            } else {
                fail("memory load", m), status = 1;
            }
        }
        perRow = median(perRowRuns);
        for (double v : perRowRuns)
            memoryRuns += QString::number(v, 'f', 0) + QLatin1Char(' ');
    }

    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int coreCount = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("The real main window (offscreen, 1280x1024, voter grid shown) against kt-boothsim over a\n"
                "pseudo-terminal pair, beside a bare reference host; medians of %d interleaved runs on %d cores\n",
                runs, coreCount);
    if (runPaced) {
        std::printf("  paced at %d baud, %d voters:\n", kBaud, paced);
        std::printf("    reference host   %8.2f records/s  (%.2f of the line's capacity)\n", median(refPaced),
                    median(refPacedShare));
        std::printf("    program          %8.2f records/s  (%.2f of the line's capacity)\n", median(progPaced),
                    median(progPacedShare));
        QString each;
        for (double v : pacedRatio)
            each += QString::number(v, 'f', 3) + QLatin1Char(' ');
        std::printf("    program/reference %7.3f  (goal >= 0.98; each run: %s)\n",
                    ratio(median(progPaced), median(refPaced)), qPrintable(each.trimmed()));
        std::printf("    answer time after the last byte of a line: reference median %.0f us, p99 %.0f us; "
                    "program median %.0f us, p99 %.0f us\n",
                    median(refAnswer), median(refAnswer99), median(progAnswer), median(progAnswer99));
    }
    if (runUnpaced) {
        std::printf("  unpaced, %d voters:\n", unpaced);
        std::printf("    reference host   %8.1f records/s\n", median(refUnpaced));
        std::printf("    program          %8.1f records/s\n", median(progUnpaced));
        std::printf("    program/reference %7.3f  (goal >= 1.0)\n", ratio(median(progUnpaced), median(refUnpaced)));
        std::printf("    CPU per voter record: reference %7.3f ms, program %7.3f ms, program/reference %.2f "
                    "(goal <= 1.5)\n",
                    median(refCpuPerRecord) / 1000.0, median(cpuPerRecord) / 1000.0,
                    ratio(median(cpuPerRecord), median(refCpuPerRecord)));
        // The kernel's part is much the same for both (the same wake-ups and writes a record); the
        // user-space part is the program's own work, and moves less with the machine's load.
        std::printf("      of which in user space: reference %7.3f ms, program %7.3f ms\n",
                    median(refUserPerRecord) / 1000.0, median(userPerRecord) / 1000.0);
    }
    if (runPaced || runUnpaced)
        std::printf("  the window's 20 ms probe timer during the loads: late by at most %.1f ms (p99 %.1f ms; "
                    "goal <= 50 ms)\n",
                    double(lateMaxUs) / 1000.0, double(late99Us) / 1000.0);
    if (only.contains(QLatin1String("bytes"))) {
        std::printf("  bytes arriving singly at %d baud (%d lines of 64 bytes, each answered \"$NOK\"):\n", kBaud,
                    streamLines);
        std::printf("    bare reference loop CPU per received byte  %7.2f us\n", median(referencePerByte));
        std::printf("    program CPU per received byte              %7.2f us  (program/reference %.2f, goal <= 1.2)\n",
                    median(perByte), ratio(median(perByte), median(referencePerByte)));
        if (!allocationsPerByte.empty())
            std::printf("    heap allocations of the window's thread per received byte  %.3f  (lines, answers and "
                        "screen updates included)\n",
                        median(allocationsPerByte));
    }
    if (only.contains(QLatin1String("memory")))
        std::printf("  memory of the whole program process per loaded voter row (%d voters, monitor pane open, "
                    "traffic ring full before the load, %lld KiB at the end): %.0f bytes (goal <= 300; "
                    "each run: %s)\n",
                    memory, (long long)ringKb, perRow, qPrintable(memoryRuns.trimmed()));
    return status;
}
