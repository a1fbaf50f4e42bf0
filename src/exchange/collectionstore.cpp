// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/collectionstore.h"

#include "common/notices.h"

#include <QUuid>

CollectionStore::CollectionStore(ResultsWorker &worker, Notices &notices, std::function<QString()> device,
                                 QObject *parent)
    : QObject(parent), m_worker(worker), m_notices(notices), m_device(std::move(device))
{
    connect(&m_worker, &ResultsWorker::answered, this, &CollectionStore::onAnswered);
    connect(&m_worker, &ResultsWorker::failing, this, &CollectionStore::onFailing);
}

quint64 CollectionStore::request(ResultsWorker::Request request, Wait wait, const QString &what)
{
    // The answer may come at once (a worker on this thread): the wait is set up before.
    if (request.tag == 0)
        request.tag = ++m_lastTag;
    const quint64 tag = request.tag;
    m_jobWhat.insert(tag, what);
    if (wait != Wait::None) {
        m_wait = wait;
        m_waitTag = tag;
        m_waitJob = 0;
    }
    const quint64 id = m_worker.submit(request);
    if (wait != Wait::None && m_waitTag == tag && m_wait == wait)
        m_waitJob = id;
    if (m_earlyEchoTag == tag)
        m_earlyEchoJob = id;
    return id;
}

AuditRecord CollectionStore::auditFields(const char *kind) const
{
    AuditRecord r;
    r.collectionId = m_collectionId;
    r.kind = QString::fromLatin1(kind);
    r.booth = m_booth;
    r.ward = m_ward;
    r.device = m_device ? m_device() : QString();
    return r;
}

void CollectionStore::begin(const QString &booth, const QString &what)
{
    forgetWaits();
    m_collectionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_booth = booth;
    m_ward = QVariant();
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::Audit;
    r.audit = auditFields(AuditRecord::KindStart);
    r.booth = booth;
    r.lookUpWard = true;
    r.durability = ResultsStore::Durability::Process;   // the first count's commit flushes it
    request(r, Wait::None, what);
}

void CollectionStore::lookUpBooth(const QString &booth, const QString &what)
{
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::FindBooth;
    r.booth = booth;
    request(r, Wait::BoothLookup, what);
}

void CollectionStore::lookUpCandidate(const QString &booth, const QString &candidate,
                                      const std::optional<Count> &countHere, const QString &what)
{
    clearEarlyEcho();
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::FindCandidate;
    r.booth = booth;
    r.candidate = candidate;
    // Looked up ahead: the worker takes that row when the lookup was its last request.
    r.sameLookupAsBefore =
        !m_prefetchCandidate.isNull() && m_prefetchBooth == booth && m_prefetchCandidate == candidate;
    m_prefetchBooth.clear();
    m_prefetchCandidate.clear();
    if (countHere && auditTrail()) {
        r.tag = ++m_lastTag;
        r.echoCount = countHere->value;
        r.audit = auditFields(AuditRecord::KindEcho);
        m_earlyEchoFor = countHere->text;
        m_earlyEchoTag = r.tag;
    }
    request(r, Wait::CandidateLookup, what);
}

void CollectionStore::prefetchCandidate(const QString &booth, const QString &candidate, const QString &what)
{
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::FindCandidate;
    r.booth = booth;
    r.candidate = candidate;
    m_prefetchBooth = booth;
    m_prefetchCandidate = candidate;
    request(r, Wait::None, what);
}

void CollectionStore::echoBehindLookup(const QString &booth, const QString &candidate, const Count &count,
                                       const QString &what)
{
    if (m_wait != Wait::CandidateLookup || m_earlyEchoTag != 0 || !auditTrail())
        return;
    // The "echo" row behind the lookup, for the row it found: the worker writes it without
    // waiting for this thread in between (and looks up again only if something came between).
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::FindCandidate;
    r.sameLookupAsBefore = true;
    r.tag = ++m_lastTag;
    r.booth = booth;
    r.candidate = candidate;
    r.echoCount = count.value;
    r.audit = auditFields(AuditRecord::KindEcho);
    m_earlyEchoFor = count.text;
    m_earlyEchoTag = r.tag;
    request(r, Wait::None, what);
}

CollectionStore::EchoRow CollectionStore::echoRowFor(const QString &countText, bool candidateFound)
{
    const bool early = !m_earlyEchoFor.isEmpty() && m_earlyEchoFor == countText;
    if (!candidateFound || !auditTrail() || (early && m_earlyEchoDone && m_earlyEchoWritten)) {
        clearEarlyEcho();
        return EchoRow::NotNeeded;
    }
    if (early && !m_earlyEchoDone) {
        // Its "echo" row is being written by the request behind the lookup: the echo waits for it.
        m_wait = Wait::EchoAudit;
        m_waitTag = m_earlyEchoTag;
        m_waitJob = m_earlyEchoJob;
        clearEarlyEcho();
        return EchoRow::Coming;
    }
    clearEarlyEcho();
    return EchoRow::Needed;
}

void CollectionStore::recordEcho(const ResultsStore::Row &row, qint16 count, const QString &what)
{
    // The count is recorded as echoed (its acknowledgement awaited) before the unit sees it, so
    // that a count acknowledged but never stored (the program ended in between) shows.
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::Audit;
    r.audit = auditFields(AuditRecord::KindEcho);
    r.audit.candNo = row.candNo;
    r.audit.oldVotes = row.votes;
    r.audit.newVotes = qlonglong(count);
    r.durability = ResultsStore::Durability::Process;
    request(r, Wait::EchoAudit, what);
}

void CollectionStore::storeCount(const ResultsStore::Row &row, qint16 votes, const QString &reason, const QString &what,
                                 const std::optional<QString> &nextBooth)
{
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::StoreCount;
    if (nextBooth) {
        r.lookUpBoothAfter = true;
        r.booth = *nextBooth;
    }
    r.rowid = row.rowid;
    r.votes = votes;
    r.audit = auditFields(AuditRecord::KindCount);
    r.audit.reason = reason;
    request(r, Wait::CountStore, what);
}

void CollectionStore::complete(const QString &what)
{
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::Audit;
    r.audit = auditFields(AuditRecord::KindComplete);
    // Lost only with the machine: the booth then shows as not completed.
    r.durability = ResultsStore::Durability::Process;
    request(r, Wait::None, what);
    // A copy of the file taken from now on holds the whole collection.
    ResultsWorker::Request walCheckpoint;
    walCheckpoint.kind = ResultsWorker::Request::Kind::WalCheckpoint;
    request(walCheckpoint, Wait::None, what);
    forgetWaits();
    m_collectionId.clear();
}

bool CollectionStore::cancelWaitingCount()
{
    if (m_wait != Wait::CountStore || !m_worker.cancel(m_waitJob))
        return false;
    m_jobWhat.remove(m_waitTag);
    m_wait = Wait::None;
    m_waitTag = m_waitJob = 0;
    return true;
}

void CollectionStore::abandon(const QString &reason, const QString &what)
{
    // A count not echoed yet (its "echo" row still to come): the unit has not seen it, nothing is
    // lost. A count waiting for its commit is kept unless it was cancelled before: it is stored
    // when the database allows, and its answer then finds no collection.
    if (m_wait == Wait::EchoAudit && m_worker.cancel(m_waitJob))
        m_jobWhat.remove(m_waitTag);
    if (m_earlyEchoTag != 0 && !m_earlyEchoDone && m_worker.cancel(m_earlyEchoJob))
        m_jobWhat.remove(m_earlyEchoTag);
    forgetWaits();
    if (m_collectionId.isEmpty())
        return;
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::Audit;
    r.audit = auditFields(AuditRecord::KindAbandon);
    r.audit.reason = reason;
    // Lost only with the machine, and then the booth shows as not completed: collected again.
    r.durability = ResultsStore::Durability::Process;
    request(r, Wait::None, what);
    m_collectionId.clear();
}

void CollectionStore::forgetWaits()
{
    m_wait = Wait::None;
    m_waitTag = m_waitJob = 0;
    clearEarlyEcho();
    m_prefetchBooth.clear();
    m_prefetchCandidate.clear();
}

void CollectionStore::clearEarlyEcho()
{
    m_earlyEchoFor.clear();
    m_earlyEchoTag = m_earlyEchoJob = 0;
    m_earlyEchoDone = m_earlyEchoWritten = false;
}

QString CollectionStore::adviceFor(const ResultsWorker::Failure &failure)
{
    if (failure.fileGone)
        return QStringLiteral("Put the file back; until then no count is acknowledged.");
    if (failure.missing)
        return QStringLiteral("Create it with kt-make-sample-db or File > Import...; until then no count is "
                              "acknowledged.");
    if (failure.notWritable)
        return QStringLiteral("Make the database file and its folder writable.");
    return QStringLiteral("Free space or close the program holding the database.");
}

void CollectionStore::onFailing(const ResultsWorker::Failure &failure)
{
    const QString what = m_jobWhat.value(failure.tag, QStringLiteral("the results database cannot be used yet"));
    const bool first = m_failingTag == 0;
    m_failingTag = failure.tag;
    m_failingReason = failure.reason;
    QString text = what;
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    // Said once: a retry that fails the same way does not bring the notice back after the operator
    // closed it; a different failure does.
    const QString notice = QStringLiteral("%1: %2 \u2014 retrying. %3").arg(text, failure.reason, adviceFor(failure));
    if (notice != m_shownNotice) {
        m_shownNotice = notice;
        m_notices.showNotice(Notices::Topic::ResultsStore, notice);
    }
    if (first || m_wait != Wait::None)
        emit failingChanged();
}

void CollectionStore::onAnswered(const ResultsWorker::Reply &reply)
{
    m_jobWhat.remove(reply.tag);
    if (reply.tag == m_failingTag && m_failingTag != 0) {
        m_failingTag = 0;
        m_failingReason.clear();
        m_shownNotice.clear();
        m_notices.clearNotice(Notices::Topic::ResultsStore);
        emit failingChanged();
    }
    if (reply.kind == ResultsWorker::Request::Kind::Audit && reply.audit
        && reply.audit->kind == QLatin1String(AuditRecord::KindStart) && reply.audit->collectionId == m_collectionId)
        m_ward = reply.audit->ward;
    if (reply.tag == m_earlyEchoTag && reply.tag != 0) {
        m_earlyEchoDone = true;
        m_earlyEchoWritten = reply.audit.has_value();
    }
    if (m_wait == Wait::None || reply.tag != m_waitTag)
        return;   // not awaited (an audit row), or for a collection that has ended
    const Wait wait = m_wait;
    m_wait = Wait::None;
    m_waitTag = m_waitJob = 0;
    emit answered(wait, reply);
}
