// Runs two kt_results_host processes (the program's session: serial port, receive path, results
// collection and its store worker), each on a pseudo-terminal and a database file of its own, one
// with the audit trail and one without (--no-audit, the one difference), and plays the unit for
// both in turns: whole collections of 64 counts, each echoed and acknowledged. Prints the counts
// stored per second of each (from the median collection) and what the trail costs; and the time
// from writing the "$OK" of a count to the host's commit of it (both sides read the monotonic
// clock; the host reports the moment its commit returned), with the trail.
//
//   bench_results [collections per host] [database folder]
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

bool readLine(QProcess &p, QByteArray *line, int timeoutMs = 10000)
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

// One host on a database of its own, played by this process on a pty.
class Host
{
public:
    bool start(const QString &folder, bool audit)
    {
        m_db = folder + (audit ? "/audit.mdb" : "/plain.mdb");
        ElectionRows rows;
        for (int booth = 1; booth <= 20; ++booth)
            for (int c = 1; c <= 64; ++c)
                rows.results << QVariantList{booth, c, QVariant()};
        QString error;
        if (!writeElectionDb(m_db, rows, &error) || !m_pty.isValid()) {
            std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? m_pty.errorString() : error));
            return false;
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{"--device", m_pty.slaveName(), "--db", m_db};
        if (!audit)
            args << "--no-audit";
        m_process.start(QStringLiteral(KT_RESULTS_HOST), args);
        return m_process.waitForStarted(5000) && waitFor(m_process, "ready", &m_stored);
    }

    // One collection of 64 counts; returns its duration in seconds (0 when it went wrong).
    double collect(int n)
    {
        auto exchange = [&](const QByteArray &text) {
            m_pty.writeMaster(text);
            return m_pty.readMaster(5000, text.size()) == text;
        };
        const QByteArray booth = QByteArray::number(n % 20 + 1);
        m_pty.writeMaster("results\r");
        if (!waitFor(m_process, "started", &m_stored))
            return 0;
        QElapsedTimer wall;
        wall.start();
        bool good = exchange(booth + '\r');
        m_pty.writeMaster("$OK\r");
        for (int c = 1; good && c <= 64; ++c) {
            const qint64 t0 = monotonicNs();
            good = exchange(QByteArray::number(c) + '\r');
            const qint64 t1 = monotonicNs();
            m_pty.writeMaster("$OK\r");
            good = good && exchange(QByteArray::number(c * 11 + n) + '\r');
            const qint64 t2 = monotonicNs();
            candUs.push_back(double(t1 - t0) / 1000.0);
            countUs.push_back(double(t2 - t1) / 1000.0);
            m_okSentAt.insert(booth + ' ' + QByteArray::number(c), monotonicNs());
            m_pty.writeMaster("$OK\r");
        }
        if (!good || !waitFor(m_process, "finished", &m_stored))
            return 0;
        return double(wall.nsecsElapsed()) / 1e9;
    }

    // The time from each "$OK" of a count to its commit, in microseconds.
    std::vector<double> okToCommitUs()
    {
        m_process.write("quit\n");
        m_process.waitForFinished(5000);
        QByteArray line;
        while (m_process.canReadLine())
            if ((line = m_process.readLine().trimmed()).startsWith("stored "))
                m_stored.append(line);
        std::vector<double> us;
        for (const QByteArray &l : m_stored) {
            const QList<QByteArray> f = l.split(' ');   // stored ROWID BOOTH CAND VOTES NS
            if (f.size() < 6)
                continue;
            const qint64 sent = m_okSentAt.value(f[2] + ' ' + f[3], -1);
            if (sent > 0)
                us.push_back(double(f[5].toLongLong() - sent) / 1000.0);
        }
        return us;
    }

private:
    QString m_db;
    PtyPair m_pty;
    QProcess m_process;
    QList<QByteArray> m_stored;
    QHash<QByteArray, qint64> m_okSentAt;   // "booth cand" -> when its count's "$OK" was written (last collection)
public:
    std::vector<double> candUs, countUs;   // each text's exchange, as the unit sees it
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int collections = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QTemporaryDir dir(argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).filePath("bench-results-XXXXXX")
                               : QDir::currentPath() + "/bench-results-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create the database folder\n");
        return 1;
    }
    Host withTrail, without;
    if (!withTrail.start(dir.path(), true) || !without.start(dir.path(), false)) {
        std::fprintf(stderr, "the hosts did not start\n");
        return 1;
    }
    // In turns, one collection each, so that both see the same disk and the same machine load.
    std::vector<double> a, b;
    for (int n = 0; n < collections; ++n) {
        for (Host *h : {&withTrail, &without}) {
            const double s = h->collect(n);
            if (s <= 0) {
                std::fprintf(stderr, "a collection went wrong\n");
                return 1;
            }
            (h == &withTrail ? a : b).push_back(s);
        }
    }
    const std::vector<double> latencyUs = withTrail.okToCommitUs();
    const std::vector<double> plainUs = without.okToCommitUs();
    const double rateA = 64 / percentile(a, 0.5), rateB = 64 / percentile(b, 0.5);
    std::printf("results collection over a pty, durable commits (WAL, synchronous=FULL), db in %s\n", qPrintable(dir.path()));
    std::printf("  %d collections of 64 counts on each of two hosts, in turns; rates from the median collection\n",
                collections);
    std::printf("  counts stored per second with the audit trail:    %.0f\n", rateA);
    std::printf("  counts stored per second without the audit trail: %.0f\n", rateB);
    std::printf("  the audit trail costs %.1f %% of the rate (goal: under 10 %%)\n", 100.0 * (rateB - rateA) / rateB);
    std::printf("  \"$OK\" to commit, with the trail (%zu counts): median %.0f us, p99 %.0f us, max %.0f us\n",
                latencyUs.size(), percentile(latencyUs, 0.5), percentile(latencyUs, 0.99), percentile(latencyUs, 1.0));
    std::printf("  \"$OK\" to commit, without the trail:            median %.0f us, p99 %.0f us\n", percentile(plainUs, 0.5),
                percentile(plainUs, 0.99));
    std::printf("  where it goes, medians with / without the trail:\n");
    std::printf("    candidate text to its echo (the booth looked up again):                %.0f / %.0f us\n",
                percentile(withTrail.candUs, 0.5), percentile(without.candUs, 0.5));
    std::printf("    \"$OK\" and count text to the count's echo (candidate lookup, echo row): %.0f / %.0f us\n",
                percentile(withTrail.countUs, 0.5), percentile(without.countUs, 0.5));
    return 0;
}
