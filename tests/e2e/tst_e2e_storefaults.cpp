// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of the database in the middle of a collection, end to end: the program's session in this
// process on one end of a pseudo-terminal pair (its serial port, receive path, results collection
// and store worker), the booth-unit simulator on the other. While a count cannot be stored the
// unit is kept waiting for its echo; once the fault clears every acknowledged count is stored, in
// order, none under another booth, and the event loop kept running all along.
#include "app/terminalsession.h"
#include "common/clock.h"
#include "config/settingsstore.h"
#include "database/audittrail.h"
#include "database/resultsstore.h"
#include "database/resultsworker.h"
#include "exchange/resultscollection.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/electiondbfixture.h"
#include "support/fakenotices.h"
#include "support/fakewindowcontrols.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"
#include "support/sqlfixture.h"
#include "support/tmpfsmount.h"
#include "terminal/textbox.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QString simulatorProgram()
{
    return QStringLiteral(KT_BOOTHSIM);
}

// The fault, made and cleared by the test.
class Fault
{
public:
    virtual ~Fault() = default;
    virtual bool begin(QString *why) = 0;
    virtual void end() = 0;
};

// Another program holding the write lock.
class LockHeld : public Fault
{
public:
    explicit LockHeld(const QString &db) : m_db(db) {}
    bool begin(QString *why) override
    {
        if (m_lock.hold(m_db))
            return true;
        *why = QStringLiteral("cannot take the write lock");
        return false;
    }
    void end() override { m_lock.release(); }

private:
    QString m_db;
    WriteLock m_lock;
};

// The disk the database is on fills up: a file takes all the room left, then goes again.
class DiskFull : public Fault
{
public:
    explicit DiskFull(const QString &folder) : m_filler(folder + QStringLiteral("/filler")) {}
    bool begin(QString *why) override
    {
        QFile f(m_filler);
        if (!f.open(QIODevice::WriteOnly)) {
            *why = f.errorString();
            return false;
        }
        const QByteArray block(4096, 'f');
        while (f.write(block) == block.size() && f.flush()) {
        }
        return true;
    }
    void end() override { QFile::remove(m_filler); }

private:
    QString m_filler;
};

// A write that fails at the operating system: the process may not write files beyond the size the
// write-ahead log has now (the disk-full case for anyone who cannot mount a file system).
class WriteRefused : public Fault
{
public:
    explicit WriteRefused(const QString &db) : m_wal(db + QStringLiteral("-wal")) {}
    bool begin(QString *why) override
    {
        std::signal(SIGXFSZ, SIG_IGN);   // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lower = m_saved;
        lower.rlim_cur = rlim_t(QFileInfo(m_wal).size());
        if (lower.rlim_cur == 0 || setrlimit(RLIMIT_FSIZE, &lower) != 0) {
            *why = QStringLiteral("cannot limit the file size");
            return false;
        }
        return true;
    }
    void end() override { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    QString m_wal;
    rlimit m_saved{};
};

}   // namespace

class TestE2eStoreFaults : public QObject
{
    Q_OBJECT
private slots:
    void countsWaitOutTheFault_data();
    void countsWaitOutTheFault();
};

void TestE2eStoreFaults::countsWaitOutTheFault_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");   // what the operator is told
    QTest::newRow("disk full (small tmpfs)") << "tmpfs"
                                             << "database or disk is full";
    QTest::newRow("write refused (file size limit)") << "limit"
                                                     << "disk I/O error";
    QTest::newRow("write lock held for 3 s") << "lock"
                                             << "database is locked";
}

void TestE2eStoreFaults::countsWaitOutTheFault()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString folder = dir.path();
    TmpfsMount tmpfs;
    if (fault == QLatin1String("tmpfs")) {
        folder = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(folder));
        if (!tmpfs.mount(folder, 3 << 20))
            QSKIP(qPrintable(tmpfs.errorString() + QStringLiteral("; the file size limit row plays the full disk")));
    }
    const QString db = folder + QStringLiteral("/election1.mdb");
    ElectionRows rows;
    for (const int booth : {7, 12})
        for (int c = 1; c <= 64; ++c)
            rows.results << QVariantList{booth, c, QVariant()};
    QString error;
    QVERIFY2(writeElectionDb(db, rows, &error), qPrintable(error));

    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.setValue(QStringLiteral("Ports"), QStringLiteral("Com1"), pty.slaveName());
    FakeWindowControls window;
    StringTextBox box;
    ScriptedPrompter prompter;
    FakeNotices notices;
    SystemClock clock;
    TerminalSession::Options options;
    options.databasePath = db;
    options.notices = &notices;
    TerminalSession session(std::make_unique<QSerialPortDevice>(), window, box, prompter, clock, settings, options);
    session.startUp();
    session.chooseExchange(ExchangeMode::Results);
    QVERIFY(session.port().portOpen());

    std::unique_ptr<Fault> injected;
    if (fault == QLatin1String("lock"))
        injected = std::make_unique<LockHeld>(db);
    else if (fault == QLatin1String("tmpfs"))
        injected = std::make_unique<DiskFull>(folder);
    else
        injected = std::make_unique<WriteRefused>(db);

    // The fault begins once count 21 has been echoed (its acknowledgement comes next, so the
    // count's own commit fails) and clears 3 s later.
    QList<int> storedOrder;
    bool faultOn = false;
    int ticksWhileFailing = 0;
    QString faultError;
    QObject::connect(&session.resultsWorker(), &ResultsWorker::answered, [&](const ResultsWorker::Reply &reply) {
        if (reply.kind == ResultsWorker::Request::Kind::StoreCount && reply.row)
            storedOrder << reply.row->candNo.toInt();
    });
    QObject::connect(&session.resultsWorker(), &ResultsWorker::auditRowCommitted, [&](const AuditRecord &row) {
        if (row.kind != QLatin1String(AuditRecord::KindEcho) || row.candNo.toInt() != 21 || faultOn)
            return;
        faultOn = injected->begin(&faultError);
        QTimer::singleShot(3000, [&] {
            injected->end();
            faultOn = false;
        });
    });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (faultOn && session.results().countWaiting() && !notices.text().isEmpty())
            ++ticksWhileFailing;
    });
    ticker.start(50);

    QStringList counts;
    for (int c = 1; c <= 64; ++c)
        counts << QStringLiteral("%1=%2").arg(c).arg(c * 13);
    QProcess unit;
    unit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pty.startOnMaster(unit, simulatorProgram(),
                      {QStringLiteral("--device"), QStringLiteral("-"), QStringLiteral("--mode"),
                       QStringLiteral("results"), QStringLiteral("--booth"), QStringLiteral("12"),
                       QStringLiteral("--counts"), counts.join(QLatin1Char(',')), QStringLiteral("--timeout"),
                       QStringLiteral("30")});
    QVERIFY(unit.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (unit.state() != QProcess::NotRunning && t.elapsed() < 90000)
        QTest::qWait(20);
    QVERIFY2(faultError.isEmpty(), qPrintable(faultError));
    QCOMPARE(unit.exitStatus(), QProcess::NormalExit);
    QCOMPARE(unit.exitCode(), 0);   // every echo came, later but byte for byte

    QList<int> all;
    for (int c = 1; c <= 64; ++c)
        all << c;
    QCOMPARE(storedOrder, all);
    QVERIFY2(notices.shown.join('\n').contains(
                 QStringLiteral("The count 273 for booth 12, candidate 21 is not stored yet: %1 \u2014 "
                                "retrying.")
                     .arg(reason)),
             qPrintable(notices.shown.join('\n')));
    QVERIFY(notices.text().isEmpty());     // cleared once the count was stored
    QVERIFY(ticksWhileFailing > 0);        // the event loop ran while the count waited on a failing store
    QVERIFY(prompter.asked().isEmpty());   // no box held the line

    ResultsStore store(db, ResultsStore::Access::ReadOnly);
    store.open();
    for (const int booth : {7, 12}) {
        for (int c = 1; c <= 64; ++c) {
            const auto row = store.findCandidate(QString::number(booth), QString::number(c));
            QVERIFY(row);
            if (booth == 12)
                QCOMPARE(row->votes.toInt(), c * 13);
            else
                QVERIFY(row->votes.isNull());   // nothing under another booth
        }
    }
    const auto trail = store.readAudit();
    QVERIFY(AuditTrail::verifyChain(trail).empty());
    QVERIFY(AuditTrail::verifyCounts(trail, store).empty());
}

QTEST_GUILESS_MAIN(TestE2eStoreFaults)
#include "tst_e2e_storefaults.moc"
