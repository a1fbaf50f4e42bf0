// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "central/centralconnection.h"
#include "central/centralsettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

class QThread;

// Forwards this host's results audit trail to the central server: a store-and-forward outbox
// whose store is the election database itself. The trail is read read-only on the forwarder's
// own thread and connection; rows go to the server in batches after their local commit, and the
// results collection never waits for the network.
//
// The forwarder holds in memory the last row the server confirmed; after a start it sends the
// trail from its first row again, and the server stores each row once (so a restart after a
// crash neither doubles nor loses a count; the host's user needs no right to read the server).
// When the server cannot be reached or refuses, it tries again after 1 s, 2 s, 4 s ... at most
// maxRetryMs. When nothing is waiting it does nothing until notifyAppended() (the collection has
// committed rows) or, as a safety net, a check every idleRecheckMs: no polling loop.
// A statement the server leaves unanswered for answerTimeoutMs is cut off and retried.
// Once the server holds every row, the checkpoints the host signed of its trail follow (those
// that name this host id; one signed before the host was enrolled under it stays local).
class CentralForwarder : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        int batchRows = 500;
        int connectTimeoutSeconds = 5;
        int answerTimeoutMs = 20000;
        int firstRetryMs = 1000;
        int maxRetryMs = 30000;
        int idleRecheckMs = 60000;
    };

    struct Status
    {
        qint64 waiting = 0;        // local rows the server has not confirmed
        qint64 confirmedSeq = 0;   // every row up to this one is on the server
        qint64 lastSeq = 0;        // the newest local row
        QDateTime lastSent;        // when the server last confirmed rows (local time)
        QDateTime troubleSince;    // since when the server cannot be reached or refuses
        CentralConnection::Problem problem = CentralConnection::Problem::None;
        QString problemText;    // the full text: server, what failed, what to do
        QString localProblem;   // the election database cannot be read

        // The status bar's text: "Central: 6 waiting, last sent 12:03:11",
        // "Central: unreachable since 12:01 (6 waiting)", or what the server refused.
        QString text() const;
    };

    CentralForwarder(const QString &databasePath, const CentralSettings &settings, QObject *parent = nullptr);
    CentralForwarder(const QString &databasePath, const CentralSettings &settings, const Options &options,
                     QObject *parent = nullptr);
    ~CentralForwarder() override;

    void start();
    // Stops the worker; a statement in flight is cut off. Waits at most for a connection
    // attempt in progress (connectTimeoutSeconds).
    void stop();
    bool isRunning() const;

    Status status() const;

public slots:
    // New rows were committed to the trail: send them. May be called from any thread.
    void notifyAppended();

signals:
    void statusChanged(const QString &text);
    // Every row up to seq is on the server.
    void confirmed(qint64 seq);

private:
    class Worker;
    struct Shared;
    void onPublished();

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    Worker *m_worker = nullptr;
    QString m_lastText;
};
