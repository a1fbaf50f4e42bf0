// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/resultsworker.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Notices;

// The results collection's bookkeeping with the store. Every lookup, audit row and count goes to
// the ResultsWorker as a request, carried out in order on the worker's thread; this class keeps
// which answer the collection awaits (and the request, to cancel it), what each request is for
// (named in the operator's notice while it keeps failing), the collection's id and ward for its
// audit rows, and the count's "echo" row written ahead together with its candidate's lookup.
//
// The awaited answer comes by answered(); answers the collection no longer awaits (an audit row,
// a request of a collection that has ended) come by nothing.
class CollectionStore : public QObject
{
    Q_OBJECT
public:
    enum class Wait {
        None,
        BoothLookup,
        CandidateLookup,
        EchoAudit,
        CountStore
    };

    CollectionStore(ResultsWorker &worker, Notices &notices, std::function<QString()> device,
                    QObject *parent = nullptr);

    bool auditTrail() const { return m_worker.auditTrail(); }
    // The collection begun and not ended yet, as its audit rows name it; empty when none.
    QString collectionId() const { return m_collectionId; }
    Wait waiting() const { return m_wait; }
    // A request the collection waits for keeps failing: why (SQLite's short text).
    bool failing() const { return m_failingTag != 0; }
    QString failingReason() const { return m_failingReason; }

    // The booth was acknowledged: a collection of it begins, recorded as "start" with its ward.
    void begin(const QString &booth, const QString &what);
    void lookUpBooth(const QString &booth, const QString &what);
    // A count text received already, with the value it converts to.
    struct Count
    {
        QString text;
        qint16 value = 0;
    };
    // The candidate within the booth's rows. With the count text received already, the count's
    // "echo" row is written by the same request (before the count is echoed, as always).
    void lookUpCandidate(const QString &booth, const QString &candidate, const std::optional<Count> &countHere,
                         const QString &what);
    // The next cycle's candidate text came with the count's "$OK": its row is looked up right
    // behind the count (a read; nobody awaits it), and the lookup at its own "$OK" takes what it
    // found unless another request came between.
    void prefetchCandidate(const QString &booth, const QString &candidate, const QString &what);
    // The count text arrived while its candidate is being looked up: its "echo" row goes to the
    // worker now, right behind the lookup. Nothing when one is on its way already.
    void echoBehindLookup(const QString &booth, const QString &candidate, const Count &count, const QString &what);

    // Where the "echo" row of a count text stands when the count is to be echoed.
    enum class EchoRow {
        NotNeeded,   // written already, or nothing to record (no row for the candidate, no trail)
        Coming,      // written by a request under way: it is now the awaited answer (EchoAudit)
        Needed       // recordEcho() writes it
    };
    EchoRow echoRowFor(const QString &countText, bool candidateFound);
    void recordEcho(const ResultsStore::Row &row, qint16 count, const QString &what);
    // The acknowledged count into the row, with its "count" row (reason: why it is marked).
    // With nextBooth, the booth is looked up for the next cycle right after the commit: the
    // answer's boothLookedUp and boothRow (when false, the lookup is still to be asked for).
    void storeCount(const ResultsStore::Row &row, qint16 votes, const QString &reason, const QString &what,
                    const std::optional<QString> &nextBooth = std::nullopt);
    // The collection ended after its last cycle: its "complete" row, and the file checkpointed.
    void complete(const QString &what);
    // Cancels the count awaiting its commit; false when it is too late (stored, or being stored).
    bool cancelWaitingCount();
    // Ends the collection: what it awaits is cancelled where it can be (nothing was echoed for it)
    // and its "abandon" row with the reason is written; answers still to come are not awaited.
    void abandon(const QString &reason, const QString &what);

    // The texts the operator sees for the store's faults.
    static QString adviceFor(const ResultsWorker::Failure &failure);

signals:
    void answered(CollectionStore::Wait wait, const ResultsWorker::Reply &reply);
    // A request the collection waits for began or stopped failing.
    void failingChanged();

private:
    quint64 request(ResultsWorker::Request request, Wait wait, const QString &what);
    AuditRecord auditFields(const char *kind) const;
    void clearEarlyEcho();
    void forgetWaits();
    void onAnswered(const ResultsWorker::Reply &reply);
    void onFailing(const ResultsWorker::Failure &failure);

    ResultsWorker &m_worker;
    Notices &m_notices;
    std::function<QString()> m_device;

    QString m_collectionId;
    QString m_booth;   // without its line end
    QVariant m_ward;

    Wait m_wait = Wait::None;
    quint64 m_waitTag = 0;   // the request awaited (its tag)
    quint64 m_waitJob = 0;   // and its id at the worker, to cancel it
    quint64 m_lastTag = 0;
    QHash<quint64, QString> m_jobWhat;   // what each request is for, by tag (for the notice)
    quint64 m_failingTag = 0;
    QString m_failingReason;
    QString m_shownNotice;   // the store notice last shown, until the fault clears

    // The count text whose "echo" row is written by a request sent with (or right behind) the
    // candidate's lookup, and that request.
    QString m_earlyEchoFor;
    quint64 m_earlyEchoTag = 0;
    quint64 m_earlyEchoJob = 0;
    bool m_earlyEchoDone = false;
    bool m_earlyEchoWritten = false;

    // The candidate looked up ahead (prefetchCandidate), until its own lookup is asked for.
    QString m_prefetchBooth;
    QString m_prefetchCandidate;
};
