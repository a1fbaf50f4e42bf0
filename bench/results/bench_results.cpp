// Runs kt_results_host on a pseudo-terminal against a database file and plays the unit: whole
// collections of 64 counts, each echoed and acknowledged. Prints the counts stored per second and
// the time from writing the "$OK" of a count to the host's commit of it (both sides read
// CLOCK_MONOTONIC; the host reports the moment its commit returned).
//
//   bench_results [collections] [database folder]
#include "support/electiondbfixture.h"
#include "support/ptypair.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool readLine(QProcess &p, QByteArray *line, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!p.canReadLine()) {
        if (timer.elapsed() > timeoutMs || !p.waitForReadyRead(timeoutMs))
            return false;
    }
    *line = p.readLine().trimmed();
    return true;
}

bool waitFor(QProcess &p, const QByteArray &prefix, QList<QByteArray> *stored)
{
    QByteArray line;
    while (readLine(p, &line)) {
        if (line.startsWith("stored "))
            stored->append(line);
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int collections = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir dir(argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).filePath("bench-results-XXXXXX")
                               : QDir::currentPath() + "/bench-results-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create the database folder\n");
        return 1;
    }
    const QString db = dir.filePath("election1.mdb");
    ElectionRows rows;
    for (int booth = 1; booth <= 20; ++booth)
        for (int c = 1; c <= 64; ++c)
            rows.results << QVariantList{booth, c, QVariant()};
    QString error;
    if (!writeElectionDb(db, rows, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    PtyPair pty;
    if (!pty.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(pty.errorString()));
        return 1;
    }
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(KT_RESULTS_HOST), {"--device", pty.slaveName(), "--db", db});
    QList<QByteArray> stored;
    if (!host.waitForStarted(5000) || !waitFor(host, "ready", &stored)) {
        std::fprintf(stderr, "the host did not start\n");
        return 1;
    }

    auto exchange = [&](const QByteArray &text) {
        pty.writeMaster(text);
        return pty.readMaster(5000, text.size()) == text;
    };
    QHash<QByteArray, qint64> okSentAt;   // "booth cand" -> when its count's "$OK" was written
    QElapsedTimer wall;
    qint64 busyNs = 0;
    for (int n = 0; n < collections; ++n) {
        const QByteArray booth = QByteArray::number(n % 20 + 1);
        pty.writeMaster("results\r");
        if (!waitFor(host, "started", &stored)) {
            std::fprintf(stderr, "no collection started\n");
            return 1;
        }
        wall.start();
        bool good = exchange(booth + '\r');
        pty.writeMaster("$OK\r");
        for (int c = 1; good && c <= 64; ++c) {
            good = exchange(QByteArray::number(c) + '\r');
            pty.writeMaster("$OK\r");
            good = good && exchange(QByteArray::number(c * 11 + n) + '\r');
            okSentAt.insert(booth + ' ' + QByteArray::number(c), monotonicNs());
            pty.writeMaster("$OK\r");
        }
        if (!good || !waitFor(host, "finished", &stored)) {
            std::fprintf(stderr, "the collection went wrong\n");
            return 1;
        }
        busyNs += wall.nsecsElapsed();
    }
    host.kill();
    host.waitForFinished();

    std::vector<double> latencyUs;
    for (const QByteArray &line : stored) {
        const QList<QByteArray> f = line.split(' ');   // stored ROWID BOOTH CAND VOTES NS
        if (f.size() < 6)
            continue;
        const qint64 sent = okSentAt.value(f[2] + ' ' + f[3], -1);
        if (sent > 0)
            latencyUs.push_back(double(f[5].toLongLong() - sent) / 1000.0);
    }
    const int counts = collections * 64;
    std::printf("results collection over a pty, durable commits (WAL, synchronous=FULL), db in %s\n",
                qPrintable(dir.path()));
    std::printf("  counts stored: %d in %d collections (%lld commits reported)\n", counts, collections,
                (long long)stored.size());
    std::printf("  counts per second (whole exchange, unit waiting for each echo): %.0f\n",
                counts / (double(busyNs) / 1e9));
    std::printf("  \"$OK\" to commit: median %.0f us, p99 %.0f us, max %.0f us\n", percentile(latencyUs, 0.5),
                percentile(latencyUs, 0.99), percentile(latencyUs, 1.0));
    return 0;
}
