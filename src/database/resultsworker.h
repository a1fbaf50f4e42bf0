// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"
#include "database/resultsstore.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QThread;

// Carries out the results collection's database work - lookups, audit rows and counts - one
// request at a time in the order they were submitted, on a connection of its own. With
// OwnThread the work runs on a thread of the worker's (the window never waits on the database);
// with CallerThread it runs on the submitting thread, at once when nothing is queued (tests).
//
// A request that fails (disk full, another program holding the write lock, an I/O error, a file
// that cannot be written, the file deleted or replaced under the program) is not given up:
// failing() reports it and it is tried again about every retryInterval() until it succeeds or is
// cancelled; the requests behind it wait. Every request is answered once by answered(), in order.
//
// The database file is kept current: after a second without requests following a write, the
// worker copies the write-ahead log into the file (SQLite's checkpoint, one that waits for
// nobody; tried again while another connection holds it back), so that election1.mdb alone holds
// every stored count. Once a second it checks that the file and its log are still the ones it
// has open.
class ResultsWorker : public QObject
{
    Q_OBJECT
public:
    enum class Threading {
        OwnThread,
        CallerThread
    };

    struct Request
    {
        enum class Kind {
            Open,
            FindBooth,
            FindCandidate,
            Audit,
            StoreCount,
            WalCheckpoint
        };
        Kind kind = Kind::Open;
        quint64 tag = 0;     // chosen by the submitter, given back with the answer
        QString booth;       // FindBooth, FindCandidate; Audit with lookUpWard
        QString candidate;   // FindCandidate
        qint64 rowid = 0;    // StoreCount
        // StoreCount: once the count is committed, the booth (booth) is looked up for the next
        // cycle in the same turn of the worker, saving the round trip of a request of its own.
        bool lookUpBoothAfter = false;
        qint16 votes = 0;          // StoreCount
        AuditRecord audit;         // Audit, StoreCount: the fields the collection knows
        bool lookUpWard = false;   // Audit: the booth's ward from VotersList goes into the row
        // FindCandidate: when the candidate is found, the "echo" row of this count (audit: its
        // fields) is written right after the lookup, saving the round trip of a request of its own.
        std::optional<qint16> echoCount;
        // FindCandidate right behind a lookup of the same candidate (one made ahead, or the one
        // an "echo" row is sent behind): the row that lookup found is taken when it was the
        // request carried out just before; otherwise the candidate is looked up again.
        bool sameLookupAsBefore = false;
        ResultsStore::Durability durability = ResultsStore::Durability::Full;   // Audit
    };
    struct Reply
    {
        quint64 id = 0;
        quint64 tag = 0;
        Request::Kind kind = Request::Kind::Open;
        std::optional<qint64> boothRow;         // FindBooth; StoreCount with lookUpBoothAfter
        bool boothLookedUp = false;             // StoreCount: boothRow holds the lookup's answer
        std::optional<ResultsStore::Row> row;   // FindCandidate: its row; StoreCount: the row as stored
        std::optional<AuditRecord> audit;       // the audit row written
        std::optional<ResultsStore::WalCheckpoint> walCheckpoint;   // WalCheckpoint
        qint64 committedNs = 0;                                     // steady clock when the work returned
        bool writable = true;                                       // the store can be written (any reply)
        QString notWritableReason;
    };
    struct Failure
    {
        quint64 id = 0;
        quint64 tag = 0;
        Request::Kind kind = Request::Kind::Open;
        QString reason;    // SQLite's short text, or the whole message
        QString message;   // names the file and what was being done
        bool notWritable = false;
        bool fileGone = false;   // the file or its log was deleted, renamed or replaced
        bool missing = false;    // there is no database file at the path at all
        int attempts = 0;
    };

    static constexpr int DefaultRetryMs = 1000;
    static constexpr int DefaultBusyTimeoutMs = 1000;
    static constexpr int QuietWalCheckpointMs = 1000;   // no request this long after a write: the log copied

    ResultsWorker(const QString &path, Threading threading, QObject *parent = nullptr);
    ~ResultsWorker() override;

    // Before the first request.
    void setRetryInterval(int ms);
    int retryInterval() const;
    void setBusyTimeout(int ms);
    // Taken at the next request (off only for measuring what the trail costs).
    void setAuditTrail(bool on);
    // The write-ahead log copied into the file when asked and on a quiet line; off only for
    // measuring what it costs.
    void setWalCheckpoints(bool on);
    bool auditTrail() const;
    // Signs the audit rows the store writes (see ResultsStore::setSigner).
    void setSigner(std::shared_ptr<TrailSigner> signer);

    // The answer may come before submit() returns (CallerThread): it carries the request's tag.
    quint64 submit(const Request &request);
    // Drops a request not carried out yet (a count the operator chose to give up): it gets no
    // answer. One being tried at this moment may still succeed (and is answered); if that try
    // fails, it is not tried again. False when it is done already.
    bool cancel(quint64 id);
    // Nothing queued and nothing running.
    bool idle() const;
    // Waits up to timeoutMs for the queue to empty, unless its first request keeps failing
    // (at the end of the program, so the last audit rows are written).
    void finish(int timeoutMs);

signals:
    void answered(const ResultsWorker::Reply &reply);
    void failing(const ResultsWorker::Failure &failure);
    // A row was appended to the audit trail and committed (for a count, with the count itself).
    // Whoever forwards the trail wakes on it.
    void auditRowCommitted(const AuditRecord &row);
    // The write-ahead log was copied into the file (asked for, or on a quiet line): how long it
    // took, and whether the file alone now holds every commit.
    void walCheckpointed(qint64 microseconds, bool complete);
    // The open file or its log went away (text: which, and how), or is back (empty text).
    void fileProblem(const QString &text);

private:
    class Runner;
    Threading m_threading;
    std::unique_ptr<QThread> m_thread;
    Runner *m_runner = nullptr;
};

Q_DECLARE_METATYPE(ResultsWorker::Reply)
Q_DECLARE_METATYPE(ResultsWorker::Failure)
Q_DECLARE_METATYPE(AuditRecord)
