// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The end-to-end results tests' side of the line: the host (kt_results_host, a process of its own
// on the slave side of a pseudo-terminal) with its report lines and commands, the unit played by
// the test, the simulator's path, and what the database file holds.
#include "support/electiondbfixture.h"
#include "support/programrun.h"
#include "support/ptypair.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <csignal>

namespace resultse2e {

inline const QByteArray ok("$OK\r");

inline QString hostProgram()
{
    return QStringLiteral(KT_RESULTS_HOST);
}

inline QString auditProgram()
{
    return QStringLiteral(KT_AUDIT);
}

// kt-audit verify on the database: its exit code, and what it printed.
inline int verifyTrail(const QString &db, QString *output = nullptr)
{
    const ProgramRun run = runProgram(auditProgram(), {QStringLiteral("--db"), db, QStringLiteral("verify")});
    if (output)
        *output = run.out + run.err;
    return run.exitCode;
}

inline QString simulatorProgram()
{
#ifdef KT_BOOTHSIM
    if (QFileInfo::exists(QStringLiteral(KT_BOOTHSIM)))
        return QStringLiteral(KT_BOOTHSIM);
#endif
    const QString dir = qEnvironmentVariable("KT_TOOLS_DIR");
    const QString candidate = dir + QStringLiteral("/boothsim/kt-boothsim");
    return !dir.isEmpty() && QFileInfo::exists(candidate) ? candidate : QString();
}

// Booth 7 first (candidates 1 to 3), then booth 12 (candidates 1 to 64).
inline ElectionRows sampleRows()
{
    ElectionRows rows;
    for (int c = 1; c <= 3; ++c)
        rows.results << QVariantList{7, c, QVariant()};
    for (int c = 1; c <= 64; ++c)
        rows.results << QVariantList{12, c, QVariant()};
    return rows;
}

// Votes of one booth by Cand_No, NULL as an invalid QVariant; and the integrity check's answer.
struct DbView
{
    QMap<int, QVariant> votes;
    QString integrity;
};

inline DbView readDb(const QString &path, int booth)
{
    DbView view;
    const QString name = QStringLiteral("e2e-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT Cand_No, Votes FROM ResultsList WHERE Booth_No = ? ORDER BY rowid"));
            q.addBindValue(booth);
            q.exec();
            while (q.next())
                view.votes.insert(q.value(0).toInt(), q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toInt()));
            QSqlQuery check(db);
            if (check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next())
                view.integrity = check.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return view;
}

// The host process and its report lines; its standard input takes commands ("trigger mnuResults").
class Host
{
public:
    bool start(const QString &device, const QString &db, const QStringList &more = {}, bool waitReady = true)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(hostProgram(),
                      QStringList{QStringLiteral("--device"), device, QStringLiteral("--db"), db} + more);
        return process.waitForStarted(5000) && (!waitReady || waitFor("ready"));
    }
    void command(const QByteArray &line)
    {
        process.write(line + '\n');
        process.waitForBytesWritten(5000);
    }
    // Reads what the host reports until it has been silent for quietMs.
    void drain(int quietMs)
    {
        while (process.waitForReadyRead(quietMs))
            while (process.canReadLine())
                seen << process.readLine().trimmed();
        while (process.canReadLine())
            seen << process.readLine().trimmed();
    }
    bool sawLine(const QByteArray &prefix) const
    {
        for (const QByteArray &l : seen)
            if (l.startsWith(prefix))
                return true;
        return false;
    }
    // Waits for a report line that starts with the prefix; earlier lines are kept in seen.
    bool waitFor(const QByteArray &prefix, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                seen << line;
                if (line.startsWith(prefix))
                    return true;
            }
            if (timer.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(50);
        }
    }
    void kill()
    {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
    // Reads what the host reports for this long.
    void readFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            process.waitForReadyRead(int(std::max<qint64>(1, ms - timer.elapsed())));
            while (process.canReadLine())
                seen << process.readLine().trimmed();
        }
    }
    // Waits until there are more report lines with the prefix than the given number.
    bool waitForMore(const QByteArray &prefix, int before, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (countOf(prefix) <= before) {
            if (timer.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            readFor(20);
        }
        return true;
    }
    // A report line seen already, or coming within the time.
    bool sawOrWaitFor(const QByteArray &prefix, int timeoutMs = 5000)
    {
        return sawLine(prefix) || waitFor(prefix, timeoutMs);
    }
    // The operator's Start a New Collection, after a hold.
    bool startNewCollection()
    {
        if (!sawOrWaitFor("held", 1000))
            return false;
        command("trigger mnuStartNewCollection");
        return waitFor("released");
    }
    int countOf(const QByteArray &prefix) const
    {
        return int(
            std::count_if(seen.cbegin(), seen.cend(), [&](const QByteArray &l) { return l.startsWith(prefix); }));
    }
    ~Host()
    {
        if (process.state() != QProcess::NotRunning)
            kill();
    }
    QProcess process;
    QList<QByteArray> seen;
};

// The unit's side, played by the test: each text is sent, its echo awaited, then the answer sent.
class Unit
{
public:
    explicit Unit(PtyPair &pty) : m_pty(pty) {}
    // Sends the text and returns what came back, up to the length of the expected echo.
    QByteArray sendAndEcho(const QByteArray &text, qint64 echoLength = -1)
    {
        m_pty.writeMaster(text);
        return m_pty.readMaster(3000, echoLength < 0 ? text.size() : echoLength);
    }
    void answer(const QByteArray &text) { m_pty.writeMaster(text); }

private:
    PtyPair &m_pty;
};

}   // namespace resultse2e
