// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The unit's side of a results collection against kt_results_host, for the benchmarks: a host
// process on a pseudo-terminal of its own and a database file, whole collections played byte for
// byte, and the times the host reports.
#include "support/ptypair.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace resultsbench {

inline qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline bool readLine(QProcess &p, QByteArray *line, int timeoutMs = 60000)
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

inline bool waitFor(QProcess &p, const QByteArray &prefix, QList<QByteArray> *stored)
{
    QByteArray line;
    while (readLine(p, &line)) {
        if (line.startsWith("stored ") || line.startsWith("checkpoint "))
            stored->append(line);
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// One host on a database file, played by this process on a pty. The host is a program given
// "--device PATH --db PATH" and the options, that reports "ready", "started", "stored ...",
// "finished" on its standard output (kt_results_host, or the real window run by bench_results).
class Host
{
public:
    bool start(const QString &db, const QStringList &options = {},
               const QStringList &program = {QStringLiteral(KT_RESULTS_HOST)})
    {
        if (!m_pty.isValid()) {
            std::fprintf(stderr, "%s\n", qPrintable(m_pty.errorString()));
            return false;
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program.first(),
                        program.mid(1) + QStringList{"--device", m_pty.slaveName(), "--db", db} + options);
        return m_process.waitForStarted(5000) && waitFor(m_process, "ready", &m_stored);
    }

    // One collection of 64 counts (candidates 1 to 64) for the booth; returns its duration in
    // seconds (0 when it went wrong).
    double collect(const QByteArray &booth, int n)
    {
        auto exchange = [&](const QByteArray &text) {
            m_pty.writeMaster(text);
            return m_pty.readMaster(60000, text.size()) == text;
        };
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

    // Ends the host; the time from each "$OK" of a count to its commit, in microseconds.
    std::vector<double> finish()
    {
        m_process.write("quit\n");
        m_process.waitForFinished(5000);
        QByteArray line;
        while (m_process.canReadLine())
            if ((line = m_process.readLine().trimmed()).startsWith("stored ") || line.startsWith("checkpoint "))
                m_stored.append(line);
        std::vector<double> us;
        for (const QByteArray &l : m_stored) {
            if (l.startsWith("checkpoint ")) {
                checkpointUs.push_back(l.split(' ').value(1).toDouble());   // checkpoint US PAGES
                continue;
            }
            const QList<QByteArray> f = l.split(' ');   // stored ROWID BOOTH CAND VOTES NS
            if (f.size() < 6)
                continue;
            const qint64 sent = m_okSentAt.value(f[2] + ' ' + f[3], -1);
            if (sent > 0)
                us.push_back(double(f[5].toLongLong() - sent) / 1000.0);
        }
        return us;
    }

    std::vector<double> candUs, countUs;   // each text's exchange, as the unit sees it
    std::vector<double> checkpointUs;      // each checkpoint the host reported, in microseconds

private:
    PtyPair m_pty;
    QProcess m_process;
    QList<QByteArray> m_stored;
    QHash<QByteArray, qint64> m_okSentAt;   // "booth cand" -> when its count's "$OK" was written (last collection)
};

}   // namespace resultsbench
