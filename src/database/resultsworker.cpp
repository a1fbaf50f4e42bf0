// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/resultsworker.h"

#include "database/logging.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <deque>

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}   // namespace

// Lives on the worker's thread (or the caller's) with the store; takes requests from the queue.
class ResultsWorker::Runner : public QObject
{
    Q_OBJECT
public:
    explicit Runner(const QString &path) : m_path(path), m_retry(this), m_quiet(this), m_watch(this)
    {
        m_retry.setSingleShot(true);
        connect(&m_retry, &QTimer::timeout, this, &Runner::kick);
        m_quiet.setSingleShot(true);
        connect(&m_quiet, &QTimer::timeout, this, &Runner::quietWalCheckpoint);
        connect(&m_watch, &QTimer::timeout, this, &Runner::watchFiles);
    }

    quint64 enqueue(const Request &request)
    {
        QMutexLocker lock(&m_mutex);
        const quint64 id = ++m_lastId;
        m_queue.push_back({id, request});
        return id;
    }

    bool cancel(quint64 id)
    {
        QMutexLocker lock(&m_mutex);
        if (id == m_runningId) {
            m_dropRunning = id;   // the attempt in hand may still succeed; failed, it is not tried again
            return true;
        }
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (it->first == id) {
                m_queue.erase(it);
                return true;
            }
        }
        return false;
    }

    bool idle() const
    {
        QMutexLocker lock(&m_mutex);
        return m_queue.empty() && m_runningId == 0;
    }

    bool failingNow() const
    {
        QMutexLocker lock(&m_mutex);
        return m_failing;
    }

    int retryMs = DefaultRetryMs;
    int busyTimeoutMs = DefaultBusyTimeoutMs;
    std::atomic<bool> auditTrail{true};       // may be set while requests run (taken at each request)
    std::atomic<bool> walCheckpoints{true};   // likewise
    std::shared_ptr<TrailSigner> signer;

public slots:
    // Carries out the queue from its front until it is empty or its first request fails.
    void kick()
    {
        if (m_inKick)
            return;   // a slot connected to our signal submitted more: this loop takes it
        m_inKick = true;
        m_quiet.stop();
        for (;;) {
            std::pair<quint64, Request> job;
            {
                QMutexLocker lock(&m_mutex);
                if (m_queue.empty())
                    break;
                if (m_retry.isActive() && m_queue.front().first == m_failingId)
                    break;   // waiting to try it again
                job = m_queue.front();
                m_runningId = job.first;
            }
            Reply reply;
            Failure failure;
            bool done = run(job.first, job.second, &reply, &failure);
            bool dropped = false;
            {
                QMutexLocker lock(&m_mutex);
                m_runningId = 0;
                if (!done && m_dropRunning == job.first) {
                    dropped = true;
                    done = true;
                }
                m_dropRunning = 0;
                if (done) {
                    if (!m_queue.empty() && m_queue.front().first == job.first)
                        m_queue.pop_front();
                    m_failing = false;
                    m_failingId = 0;
                } else {
                    m_failing = true;
                    m_failingId = job.first;
                }
            }
            if (!done) {
                emit failed(failure);
                m_retry.start(std::max<qint64>(0, retryMs - m_attemptTimer.elapsed()));
                break;
            }
            if (dropped)
                continue;   // cancelled while it was tried: no answer
            emit replied(reply);
            if (reply.audit)
                emit auditCommitted(*reply.audit);
        }
        m_inKick = false;
        // A second of no requests after a write: the line is quiet.
        if (m_dirty && !m_retry.isActive())
            m_quiet.start(QuietWalCheckpointMs);
    }

    void quietWalCheckpoint()
    {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_queue.empty() || m_runningId != 0)
                return;   // the queue's end starts the wait again
        }
        if (!m_dirty || !walCheckpoints || !m_store || !m_store->isOpen())
            return;
        try {
            walCheckpoint();
        } catch (const OperationError &e) {
            qCWarning(lcDatabase) << "results store: copying the write-ahead log into the file:" << e.message();
        }
        if (m_dirty)
            m_quiet.start(QuietWalCheckpointMs);   // held back by another connection: again later
    }

    void watchFiles()
    {
        if (!m_store || !m_store->isOpen())
            return;
        QString problem;
        try {
            m_store->checkFiles();
        } catch (const StoreError &e) {
            problem = e.reason();
        }
        noteFileProblem(problem);
    }

    void shutDown()
    {
        m_retry.stop();
        m_quiet.stop();
        m_watch.stop();
        m_store.reset();
    }

signals:
    void replied(const ResultsWorker::Reply &reply);
    void failed(const ResultsWorker::Failure &failure);
    void auditCommitted(const AuditRecord &row);
    void walCheckpointDone(qint64 microseconds, bool complete);
    void fileProblemChanged(const QString &text);

private:
    ResultsStore::WalCheckpoint walCheckpoint()
    {
        QElapsedTimer t;
        t.start();
        const ResultsStore::WalCheckpoint done = m_store->walCheckpoint();
        if (done.complete)
            m_dirty = false;
        emit walCheckpointDone(t.nsecsElapsed() / 1000, done.complete);
        return done;
    }

    void noteFileProblem(const QString &problem)
    {
        if (problem == m_fileProblem)
            return;
        m_fileProblem = problem;
        if (!problem.isEmpty())
            qCWarning(lcDatabase) << "results store:" << problem;
        emit fileProblemChanged(problem);
    }

    bool run(quint64 id, const Request &request, Reply *reply, Failure *failure)
    {
        // What the request carried out just before found, for the one right behind it.
        std::optional<LookedUp> before;
        before.swap(m_lookedUp);
        m_attemptTimer.start();
        if (id != m_attemptsFor) {
            m_attemptsFor = id;
            m_attempts = 0;
        }
        ++m_attempts;
        reply->id = id;
        reply->tag = request.tag;
        reply->kind = request.kind;
        try {
            if (!m_store) {
                m_store = std::make_unique<ResultsStore>(m_path);
                m_store->setBusyTimeout(busyTimeoutMs);
                m_store->setSigner(signer);
            }
            m_store->setAuditTrail(auditTrail);
            if (!m_store->isOpen())
                m_store->open();
            if (!m_watch.isActive())
                m_watch.start(1000);
            // Nothing is done on a file that is no longer the one at its name.
            m_store->checkFiles();
            noteFileProblem(QString());
            switch (request.kind) {
            case Request::Kind::Open: break;
            case Request::Kind::FindBooth: reply->boothRow = m_store->findBooth(request.booth); break;
            case Request::Kind::FindCandidate: {
                // Read before the lookup: a writer in between makes the next request read again.
                const qint64 versionRead = m_store->dataVersion();
                const bool echoHere = request.echoCount && m_store->auditTrail();
                if (request.sameLookupAsBefore && before && before->booth == request.booth
                    && before->candidate == request.candidate && before->version == versionRead) {
                    reply->row = before->row;
                } else if (echoHere) {
                    // The lookup and the count's "echo" row in one transaction.
                    ResultsStore::FoundWithEcho found = m_store->findCandidateRecordingEcho(
                        request.booth, request.candidate, request.audit, *request.echoCount);
                    m_lookedUp = LookedUp{request.booth, request.candidate, found.row, versionRead};
                    reply->row = std::move(found.row);
                    reply->audit = std::move(found.audit);
                    break;
                } else {
                    reply->row = m_store->findCandidate(request.booth, request.candidate);
                }
                m_lookedUp = LookedUp{request.booth, request.candidate, reply->row, versionRead};
                if (reply->row && echoHere) {
                    AuditRecord record = request.audit;
                    record.candNo = reply->row->candNo;
                    record.oldVotes = reply->row->votes;
                    record.newVotes = qlonglong(*request.echoCount);
                    reply->audit = m_store->appendAudit(record, ResultsStore::Durability::Process);
                }
                break;
            }
            case Request::Kind::Audit:
                if (m_store->auditTrail()) {
                    AuditRecord record = request.audit;
                    if (request.lookUpWard)
                        record.ward = m_store->wardOfBooth(request.booth);
                    reply->audit = m_store->appendAudit(record, request.durability);
                }
                break;
            case Request::Kind::StoreCount: {
                const ResultsStore::StoredCount stored =
                    m_store->storeCount(request.rowid, request.votes, request.audit);
                reply->row = stored.row;
                reply->audit = stored.audit;
                m_dirty = true;
                if (request.lookUpBoothAfter) {
                    // The count is committed: a lookup that fails now must not have the request
                    // tried again (the count would be stored twice). Its asker looks up itself.
                    try {
                        reply->boothRow = m_store->findBooth(request.booth);
                        reply->boothLookedUp = true;
                    } catch (const std::exception &) {
                    }
                }
                break;
            }
            case Request::Kind::WalCheckpoint:
                if (walCheckpoints)
                    reply->walCheckpoint = walCheckpoint();
                break;
            }
            if (reply->audit)
                m_dirty = true;
            reply->committedNs = steadyNs();
            reply->writable = m_store->writable();
            reply->notWritableReason = m_store->notWritableReason();
            return true;
        } catch (const StoreError &e) {
            fill(failure, id, request, e.reason(), e.message(), e.notWritable());
            failure->fileGone = e.fileGone();
            if (e.fileGone())
                noteFileProblem(e.reason());
        } catch (const OperationError &e) {
            fill(failure, id, request, e.message(), e.message(), false);
        } catch (const std::exception &e) {
            fill(failure, id, request, QString::fromLocal8Bit(e.what()), QString::fromLocal8Bit(e.what()), false);
        }
        m_lookedUp.reset();   // a request tried again looks up afresh
        // A fault that lasts is logged once a minute, not at every try.
        if (failure->attempts == 1 || failure->attempts % 60 == 0)
            qCWarning(lcDatabase) << "results store:" << failure->message << "(attempt" << failure->attempts << ")";
        // A file that cannot be written is opened again at the next try: it may have been made
        // writable meanwhile. A failed open is tried again from the start anyway.
        if (failure->notWritable && m_store)
            m_store->close();
        return false;
    }

    void fill(Failure *failure, quint64 id, const Request &request, const QString &reason, const QString &message,
              bool notWritable)
    {
        failure->id = id;
        failure->tag = request.tag;
        failure->kind = request.kind;
        failure->reason = reason;
        failure->message = message;
        failure->notWritable = notWritable || (m_store && m_store->isOpen() && !m_store->writable());
        failure->missing = !QFileInfo::exists(m_path);
        failure->attempts = m_attempts;
    }

    struct LookedUp
    {
        QString booth;
        QString candidate;
        std::optional<ResultsStore::Row> row;
        qint64 version = -1;   // the file's data_version when it was read: another writer since, and it is read again
    };

    QString m_path;
    std::unique_ptr<ResultsStore> m_store;
    std::optional<LookedUp> m_lookedUp;   // by the request carried out last, when it was a lookup
    mutable QMutex m_mutex;
    std::deque<std::pair<quint64, Request>> m_queue;
    quint64 m_lastId = 0;
    quint64 m_runningId = 0;
    quint64 m_failingId = 0;
    quint64 m_dropRunning = 0;   // cancelled while being tried
    bool m_failing = false;
    int m_attempts = 0;
    quint64 m_attemptsFor = 0;
    bool m_inKick = false;
    bool m_dirty = false;   // written since the write-ahead log was last copied into the file whole
    QString m_fileProblem;
    // Children, so that they move to the worker's thread with the runner.
    QTimer m_retry;
    QTimer m_quiet;   // the line quiet after a write: the log copied into the file
    QTimer m_watch;   // the files still the ones open
    QElapsedTimer m_attemptTimer;
};

ResultsWorker::ResultsWorker(const QString &path, Threading threading, QObject *parent)
    : QObject(parent), m_threading(threading), m_runner(new Runner(path))
{
    if (threading == Threading::OwnThread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("kt-results-store"));
        m_runner->moveToThread(m_thread.get());
        m_thread->start();
    }
    connect(m_runner, &Runner::replied, this, &ResultsWorker::answered);
    connect(m_runner, &Runner::failed, this, &ResultsWorker::failing);
    connect(m_runner, &Runner::auditCommitted, this, &ResultsWorker::auditRowCommitted);
    connect(m_runner, &Runner::walCheckpointDone, this, &ResultsWorker::walCheckpointed);
    connect(m_runner, &Runner::fileProblemChanged, this, &ResultsWorker::fileProblem);
}

ResultsWorker::~ResultsWorker()
{
    // Whatever is still queued is dropped: the session asks the operator first when that would
    // lose an acknowledged count.
    disconnect(m_runner, nullptr, this, nullptr);
    if (m_thread) {
        QMetaObject::invokeMethod(m_runner, &Runner::shutDown, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
    } else {
        m_runner->shutDown();
    }
    delete m_runner;
}

void ResultsWorker::setRetryInterval(int ms)
{
    m_runner->retryMs = ms;
}

void ResultsWorker::setWalCheckpoints(bool on)
{
    m_runner->walCheckpoints = on;
}

int ResultsWorker::retryInterval() const
{
    return m_runner->retryMs;
}

void ResultsWorker::setBusyTimeout(int ms)
{
    m_runner->busyTimeoutMs = ms;
}

void ResultsWorker::setAuditTrail(bool on)
{
    m_runner->auditTrail = on;
}

bool ResultsWorker::auditTrail() const
{
    return m_runner->auditTrail;
}

void ResultsWorker::setSigner(std::shared_ptr<TrailSigner> signer)
{
    m_runner->signer = std::move(signer);
}

quint64 ResultsWorker::submit(const Request &request)
{
    const quint64 id = m_runner->enqueue(request);
    if (m_threading == Threading::OwnThread)
        QMetaObject::invokeMethod(m_runner, &Runner::kick, Qt::QueuedConnection);
    else
        m_runner->kick();
    return id;
}

bool ResultsWorker::cancel(quint64 id)
{
    const bool cancelled = m_runner->cancel(id);
    // The request behind a cancelled one that was waiting to be tried again goes next.
    if (cancelled) {
        if (m_threading == Threading::OwnThread)
            QMetaObject::invokeMethod(m_runner, &Runner::kick, Qt::QueuedConnection);
        else
            m_runner->kick();
    }
    return cancelled;
}

bool ResultsWorker::idle() const
{
    return m_runner->idle();
}

void ResultsWorker::finish(int timeoutMs)
{
    if (!m_thread)
        return;
    QElapsedTimer t;
    t.start();
    while (!m_runner->idle() && !m_runner->failingNow() && t.elapsed() < timeoutMs)
        QThread::msleep(2);
}

#include "resultsworker.moc"
