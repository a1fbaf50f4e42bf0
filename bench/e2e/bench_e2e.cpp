// Voter records per second end to end over a pseudo-terminal (no baud limit), with the booth-unit
// simulator on the far end: once against the session, once against a reference host that is
// only a bare loop answering from an in-memory table. The simulator times the exchange itself,
// from its first request to the last end marker, so process start-up is not counted. Prints both
// figures and their ratio (goal: at least 0.7).
//
//   bench_e2e [voters]      (default 5000)
#include "app/terminalsession.h"
#include "common/eventwait.h"
#include "config/settingsstore.h"
#include "fakehost.h"
#include "sampledb/sampledata.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/fakeclock.h"
#include "support/fakewindowcontrols.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"
#include "terminal/textbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Figure
{
    bool ok = false;
    long records = 0;
    double perSecond = 0;
    QString why;
};

Figure figureFrom(QProcess &sim)
{
    Figure f;
    const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
    if (sim.exitStatus() != QProcess::NormalExit || sim.exitCode() != 0) {
        f.why = QString("simulator exit %1: %2").arg(sim.exitCode()).arg(err.trimmed());
        return f;
    }
    const auto m = QRegularExpression(R"((\d+) voter records in ([\d.]+) s \(([\d.]+) records/s\))").match(err);
    if (!m.hasMatch()) {
        f.why = "no figure in: " + err;
        return f;
    }
    f.ok = true;
    f.records = m.captured(1).toLong();
    f.perSecond = m.captured(3).toDouble();
    return f;
}

std::vector<std::vector<std::string>> voterTable(const QString &dbPath)
{
    std::vector<std::vector<std::string>> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-read");
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT * FROM VotersList ORDER BY rowid");
            while (q.next()) {
                std::vector<std::string> row;
                for (int c = 0; c < q.record().count(); ++c)
                    row.push_back(q.value(c).isNull() ? std::string() : q.value(c).toString().toLatin1().toStdString());
                rows.push_back(std::move(row));
            }
        }
    }
    QSqlDatabase::removeDatabase("bench-read");
    return rows;
}

// The reference host: the slave side opened raw, a loop of poll, read, answer, write.
Figure referenceHost(const std::vector<std::vector<std::string>> &rows)
{
    PtyPair pty;
    const int fd = ::open(pty.slaveName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return {false, 0, 0, "cannot open the pty"};
    termios t;
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    FakeListHost host(FakeListHost::Kind::Voters, rows);
    host.seats = "40";
    host.candidatesCount = "12";
    QProcess sim;
    pty.startOnMaster(sim, QStringLiteral(KT_BOOTHSIM), {"--device", "-", "--mode", "voters", "--linger-ms", "0"});
    sim.waitForStarted(5000);
    QElapsedTimer timer;
    timer.start();
    while (host.current() < rows.size() && timer.elapsed() < 600000) {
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
        const std::string answer = host.feed(std::string(buf, std::size_t(n)));
        if (!answer.empty() && ::write(fd, answer.data(), answer.size()) < 0)
            break;
    }
    sim.waitForFinished(30000);
    ::close(fd);
    return figureFrom(sim);
}

Figure session(const QString &dbPath, const QString &dir)
{
    PtyPair pty;
    SettingsStore settings(dir + "/settings.ini");
    settings.setValue("Ports", "Com1", pty.slaveName());
    FakeWindowControls window;
    window.setBoxText("txtseats", "40");
    window.setBoxText("txtnoofcands", "12");
    StringTextBox box;
    ScriptedPrompter prompter;
    FakeClock clock;
    TerminalSession::Options options;
    options.databasePath = dbPath;
    TerminalSession s(std::make_unique<QSerialPortDevice>(), window, box, prompter, clock, settings, options);
    s.startUp();
    s.chooseExchange("b");
    if (!s.port().portOpen())
        return {false, 0, 0, "the port did not open"};
    QProcess sim;
    pty.startOnMaster(sim, QStringLiteral(KT_BOOTHSIM), {"--device", "-", "--mode", "voters", "--linger-ms", "0"});
    sim.waitForStarted(5000);
    QElapsedTimer timer;
    timer.start();
    while (sim.state() != QProcess::NotRunning && timer.elapsed() < 600000)
        EventWait::waitForEvents(50);
    return figureFrom(sim);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int voters = argc > 1 ? std::atoi(argv[1]) : 5000;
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

    const Figure ref = referenceHost(voterTable(dbPath));
    const Figure host = session(dbPath, dir.path());
    std::printf("end to end over a pseudo-terminal, %d voters\n", voters);
    if (ref.ok)
        std::printf("  reference host   %10.1f voter records/s\n", ref.perSecond);
    else
        std::printf("  reference host   failed: %s\n", qPrintable(ref.why));
    if (host.ok)
        std::printf("  TerminalSession  %10.1f voter records/s\n", host.perSecond);
    else
        std::printf("  TerminalSession  failed: %s\n", qPrintable(host.why));
    if (ref.ok && host.ok)
        std::printf("  ratio            %10.2f (goal >= 0.70)\n", host.perSecond / ref.perSecond);
    return ref.ok && host.ok ? 0 : 1;
}
