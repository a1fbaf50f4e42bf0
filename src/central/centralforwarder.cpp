// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centralforwarder.h"

#include "central/centralsink.h"
#include "central/logging.h"
#include "central/sendwatchdog.h"
#include "common/errors.h"
#include "database/auditreader.h"
#include "signing/checkpoint.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace {

// The reason of a libpq message without the server's address in front of it.
QString shortReason(const QString &text)
{
    QString t = text;
    const qsizetype failed = t.lastIndexOf(QLatin1String("failed: "));
    if (failed >= 0)
        t = t.mid(failed + 8);
    else if (t.contains(QLatin1String(": ")))
        t = t.mid(t.indexOf(QLatin1String(": ")) + 2);
    t.remove(QLatin1String("FATAL:"));
    t = t.simplified();
    if (t.size() > 90)
        t = t.left(87) + QStringLiteral("...");
    return t;
}

}   // namespace

QString CentralForwarder::Status::text() const
{
    using P = CentralConnection::Problem;
    const QString waitingText = QStringLiteral("%1 waiting").arg(waiting);
    if (!localProblem.isEmpty())
        return QStringLiteral("Central: %1").arg(localProblem);
    switch (problem) {
    case P::None:
    case P::Gap: break;
    case P::Unreachable:
        return QStringLiteral("Central: unreachable since %1 (%2)")
            .arg(troubleSince.toString(QStringLiteral("HH:mm")), waitingText);
    case P::SchemaMissing: return QStringLiteral("Central: schema missing, run kt-central init (%1)").arg(waitingText);
    case P::NotPermitted: return QStringLiteral("Central: not permitted, see kt-central init (%1)").arg(waitingText);
    case P::Refused: return QStringLiteral("Central: refused: %1 (%2)").arg(shortReason(problemText), waitingText);
    case P::Rejected:
        return QStringLiteral("Central: rows refused: %1 (%2)").arg(shortReason(problemText), waitingText);
    case P::NotEnrolled:
        return QStringLiteral("Central: this host is not enrolled on the server, see kt-central add-host (%1)")
            .arg(waitingText);
    }
    if (lastSent.isValid())
        return QStringLiteral("Central: %1, last sent %2")
            .arg(waitingText, lastSent.toString(QStringLiteral("HH:mm:ss")));
    return QStringLiteral("Central: %1").arg(waitingText);
}

// What the worker publishes and the owner reads.
struct CentralForwarder::Shared
{
    mutable QMutex mutex;
    Status status;
    std::atomic<bool> stopping{false};
    SendWatchdog watchdog;
};

class CentralForwarder::Worker : public QObject
{
    Q_OBJECT
public:
    Worker(const QString &databasePath, const CentralSettings &settings, const Options &options,
           std::shared_ptr<Shared> shared)
        : m_reader(databasePath), m_settings(settings), m_options(options), m_shared(std::move(shared)),
          m_connection(QStringLiteral("forwarder")), m_sink(m_connection, settings.hostId, settings.effectiveHostName())
    {}

public slots:
    void begin()
    {
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, &Worker::pump);
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, &Worker::pump);
        pump();
    }

    // Coalesces wake-ups: one pump runs for any number of them.
    void wake()
    {
        if (m_pumpQueued)
            return;
        m_pumpQueued = true;
        QMetaObject::invokeMethod(this, &Worker::queuedPump, Qt::QueuedConnection);
    }

    void shutdown()
    {
        if (m_retry)
            m_retry->stop();
        if (m_idle)
            m_idle->stop();
        m_sink.reset();
        m_connection.close();
        m_reader.close();
        QThread::currentThread()->quit();
    }

signals:
    void published();
    void confirmed(qint64 seq);

private:
    void queuedPump()
    {
        m_pumpQueued = false;
        pump();
    }

    void pump()
    {
        if (m_shared->stopping)
            return;
        m_idle->stop();
        if (!readLocal())
            return;
        const bool rowsWaiting = m_status.lastSeq > m_status.confirmedSeq;
        if (!rowsWaiting && !checkpointsWaiting()) {
            publish();
            m_idle->start(m_options.idleRecheckMs);
            return;
        }
        if (m_retry->isActive()) {
            publish();   // the count of waiting rows; the next attempt keeps its time
            return;
        }
        if (!connectServer()) {
            trouble();
            return;
        }
        if (!rowsWaiting) {
            // The rows are all there: the checkpoints that name them follow.
            if (sendCheckpoints())
                wake();
            return;
        }
        const QList<AuditRecord> rows = readRows();
        if (rows.isEmpty()) {
            if (m_status.localProblem.isEmpty())
                publish();
            return;
        }
        if (!sendRows(rows))
            return;
        // More may wait: go on after the events queued meanwhile (a stop among them).
        wake();
    }

    // Checkpoints of this host id, of rows the server holds, that it has not had yet. Those that
    // name another id (signed before this host was enrolled under its id) stay local.
    QList<AuditCheckpoint> waitingCheckpoints(int limit)
    {
        QList<AuditCheckpoint> out;
        try {
            const QString origin = Checkpoint::originFor(m_settings.hostId);
            for (const AuditCheckpoint &c : m_reader.checkpointsAfter(std::max<qint64>(0, m_sentCheckpoint), limit)) {
                if (c.size > m_status.confirmedSeq)
                    break;
                if (c.text.startsWith(origin.toUtf8() + '\n'))
                    out << c;
                else if (out.isEmpty() && m_sentCheckpoint >= 0)
                    m_sentCheckpoint = c.size;
            }
        } catch (const OperationError &) {
            // The rows' reading says what is wrong with the file.
        }
        return out;
    }

    // Until the server has said how far it holds them (m_sentCheckpoint < 0), any checkpoint waits.
    bool checkpointsWaiting() { return !waitingCheckpoints(m_options.batchRows).isEmpty(); }

    bool sendCheckpoints()
    {
        const QList<AuditCheckpoint> checkpoints = waitingCheckpoints(m_options.batchRows);
        if (checkpoints.isEmpty()) {
            publish();
            return false;
        }
        m_shared->watchdog.arm(m_connection.socketDescriptor(), std::chrono::milliseconds(m_options.answerTimeoutMs));
        const bool sent = m_sink.sendCheckpoints(checkpoints);
        if (m_shared->watchdog.disarm() && !sent)
            m_connection.setProblem(CentralConnection::Problem::Unreachable, noAnswerText());
        if (!sent) {
            m_sink.reset();
            m_connection.close();
            trouble();
            return false;
        }
        m_sentCheckpoint = checkpoints.last().size;
        m_status.problem = CentralConnection::Problem::None;
        m_status.problemText.clear();
        m_status.troubleSince = QDateTime();
        m_failures = 0;
        publish();
        return true;
    }

    bool readLocal()
    {
        try {
            if (!m_reader.isOpen())
                m_reader.open();
            m_status.lastSeq = m_reader.lastSeq();
            if (m_status.lastSeq < m_status.confirmedSeq)
                m_status.confirmedSeq = 0;   // another trail under the same file name: send it whole
            m_status.localProblem.clear();
            return true;
        } catch (const OperationError &e) {
            m_reader.close();
            m_status.localProblem = e.message();
            scheduleRetry();
            publish();
            return false;
        }
    }

    QList<AuditRecord> readRows()
    {
        try {
            return m_reader.rowsAfter(m_status.confirmedSeq, m_options.batchRows);
        } catch (const OperationError &e) {
            m_reader.close();
            m_status.localProblem = e.message();
            scheduleRetry();
            publish();
            return {};
        }
    }

    bool connectServer()
    {
        if (m_connection.isOpen() && !m_connection.broken())
            return true;
        m_sink.reset();
        if (!m_connection.open(ConnInfo::fromSettings(m_settings), m_options.connectTimeoutSeconds))
            return false;
        // The checks are statements too: the watchdog keeps them from hanging.
        m_shared->watchdog.arm(m_connection.socketDescriptor(), std::chrono::milliseconds(m_options.answerTimeoutMs));
        bool ready = m_connection.checkForwarding();
        if (ready) {
            // Go on from the last row the server confirmed (it may have taken rows whose
            // confirmation never arrived here, or this host was restarted), when that row is the
            // local row of the same number: the hashes chain, so the whole trail up to it is the
            // same. Otherwise the trail is offered whole, and a trail that is not the one the server
            // holds shows as refused rows instead of passing unseen.
            if (const auto held = m_connection.confirmedRow(m_settings.hostId))
                m_status.confirmedSeq = heldIsLocal(*held) ? held->seq : 0;
            else if (m_connection.problem() == CentralConnection::Problem::NotEnrolled)
                ready = false;
            if (ready)
                m_sentCheckpoint = m_connection.confirmedCheckpoint(m_settings.hostId).value_or(-1);
        }
        if (m_shared->watchdog.disarm())
            m_connection.setProblem(CentralConnection::Problem::Unreachable, noAnswerText());
        if (!ready) {
            m_connection.close();
            return false;
        }
        return true;
    }

    bool heldIsLocal(const CentralConnection::HeldRow &held)
    {
        if (held.seq == 0 || held.seq > m_status.lastSeq)
            return held.seq == 0;
        try {
            const QList<AuditRecord> local = m_reader.rowsAfter(held.seq - 1, 1);
            return !local.isEmpty() && local.first().seq == held.seq && local.first().hash == held.hash;
        } catch (const OperationError &) {
            return false;   // read again with the rows to send
        }
    }

    bool sendRows(const QList<AuditRecord> &rows)
    {
        m_shared->watchdog.arm(m_connection.socketDescriptor(), std::chrono::milliseconds(m_options.answerTimeoutMs));
        const bool sent = m_sink.send(rows);
        if (m_shared->watchdog.disarm() && !sent)
            m_connection.setProblem(CentralConnection::Problem::Unreachable, noAnswerText());
        if (!sent) {
            if (m_connection.problem() == CentralConnection::Problem::Gap) {
                if (!m_resentAfterGap) {
                    // The server lacks rows it had confirmed (restored from an older copy): send
                    // the whole trail again; it keeps what it has.
                    m_resentAfterGap = true;
                    m_status.confirmedSeq = 0;
                    m_status.problemText = m_connection.problemText();
                    wake();
                    return false;
                }
                // Sent from the first row and still a gap: the local trail lacks a row.
                m_connection.setProblem(CentralConnection::Problem::Rejected, m_connection.problemText());
            }
            m_sink.reset();
            m_connection.close();
            trouble();
            return false;
        }
        m_status.confirmedSeq = rows.last().seq;
        if (m_status.confirmedSeq >= m_status.lastSeq)
            m_resentAfterGap = false;
        m_status.lastSent = QDateTime::currentDateTime();
        m_status.problem = CentralConnection::Problem::None;
        m_status.problemText.clear();
        m_status.troubleSince = QDateTime();
        m_failures = 0;
        publish();
        emit confirmed(m_status.confirmedSeq);
        return true;
    }

    QString noAnswerText() const
    {
        return QStringLiteral("%1: no answer within %2 s")
            .arg(m_connection.target(), QString::number(m_options.answerTimeoutMs / 1000.0));
    }

    void trouble()
    {
        if (m_shared->stopping)
            return;
        if (m_status.problem == CentralConnection::Problem::None || !m_status.troubleSince.isValid())
            m_status.troubleSince = QDateTime::currentDateTime();
        m_status.problem = m_connection.problem();
        m_status.problemText = m_connection.problemText();
        qCInfo(lcCentral) << "forwarding waits:" << m_status.problemText;
        scheduleRetry();
        publish();
    }

    void scheduleRetry()
    {
        ++m_failures;
        qint64 delay = m_options.firstRetryMs;
        for (int i = 1; i < m_failures && delay < m_options.maxRetryMs; ++i)
            delay *= 2;
        m_retry->start(int(std::min<qint64>(delay, m_options.maxRetryMs)));
    }

    void publish()
    {
        m_status.waiting = std::max<qint64>(0, m_status.lastSeq - m_status.confirmedSeq);
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->status = m_status;
        }
        emit published();
    }

    AuditReader m_reader;
    CentralSettings m_settings;
    Options m_options;
    std::shared_ptr<Shared> m_shared;
    CentralConnection m_connection;
    CentralSink m_sink;
    Status m_status;
    QTimer *m_retry = nullptr;
    QTimer *m_idle = nullptr;
    int m_failures = 0;
    bool m_pumpQueued = false;
    bool m_resentAfterGap = false;   // the trail is being sent again after the server reported a gap
    qint64 m_sentCheckpoint = -1;    // the largest checkpoint the server holds; -1: not known yet
};

CentralForwarder::CentralForwarder(const QString &databasePath, const CentralSettings &settings, QObject *parent)
    : CentralForwarder(databasePath, settings, Options(), parent)
{}

CentralForwarder::CentralForwarder(const QString &databasePath, const CentralSettings &settings, const Options &options,
                                   QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()), m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("central-forwarder"));
    m_worker = new Worker(databasePath, settings, options, m_shared);
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &Worker::published, this, &CentralForwarder::onPublished, Qt::QueuedConnection);
    connect(m_worker, &Worker::confirmed, this, &CentralForwarder::confirmed, Qt::QueuedConnection);
}

CentralForwarder::~CentralForwarder()
{
    stop();
    if (!m_thread->isFinished() && !m_thread->isRunning())
        delete m_worker;   // never started: the worker has no thread to delete it
}

void CentralForwarder::start()
{
    if (m_thread->isRunning() || m_shared->stopping)
        return;
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, &Worker::begin, Qt::QueuedConnection);
}

void CentralForwarder::stop()
{
    if (!m_thread->isRunning())
        return;
    m_shared->stopping = true;
    m_shared->watchdog.abortNow();
    QMetaObject::invokeMethod(m_worker, &Worker::shutdown, Qt::QueuedConnection);
    m_thread->wait();
}

bool CentralForwarder::isRunning() const
{
    return m_thread->isRunning() && !m_shared->stopping;
}

CentralForwarder::Status CentralForwarder::status() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->status;
}

void CentralForwarder::notifyAppended()
{
    if (m_thread->isRunning() && !m_shared->stopping)
        QMetaObject::invokeMethod(m_worker, &Worker::wake, Qt::QueuedConnection);
}

void CentralForwarder::onPublished()
{
    const QString text = status().text();
    if (text != m_lastText) {
        m_lastText = text;
        emit statusChanged(text);
    }
}

#include "centralforwarder.moc"
