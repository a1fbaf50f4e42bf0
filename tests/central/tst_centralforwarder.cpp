// SPDX-License-Identifier: GPL-3.0-or-later
// The forwarder against a private PostgreSQL cluster, with signed audit trails written by the
// tests for hosts enrolled each under a role of its own: every row once, the newest count, the
// checkpoints, restarts, outages, refusals and a server that stalls.
#include "central/centralforwarder.h"
#include "central/districtreader.h"
#include "central/pgpassfile.h"
#include "signing/trailsigner.h"
#include "support/audittrail.h"
#include "support/centralserver.h"
#include "support/electiondbfixture.h"
#include "support/silentserver.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <csignal>

namespace {

// Limits that are small against the 30 seconds the tests wait: even an attempt that spends 2 s
// connecting and then pauses 0.4 s leaves room for about twelve. Batches of 100 rows make the
// 250-row trail of the first test take three.
CentralForwarder::Options quickOptions()
{
    CentralForwarder::Options o;
    o.batchRows = 100;
    o.connectTimeoutSeconds = 2;
    o.answerTimeoutMs = 1500;
    o.firstRetryMs = 100;
    o.maxRetryMs = 400;
    return o;
}

// A random id that no host is enrolled under, so the server knows nothing of it until a test
// enrols it.
QString newHostId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Takes the status once, so the text, the row numbers and the problem all belong to the same
// moment.
QString describe(const CentralForwarder &f)
{
    const CentralForwarder::Status s = f.status();
    return QStringLiteral("%1 [confirmed %2 of %3; %4]")
        .arg(s.text())
        .arg(s.confirmedSeq)
        .arg(s.lastSeq)
        .arg(s.problemText);
}

}   // namespace

// A host enrolled on the test's server, as kt-central add-host does it.
#define ENROL(host, name)                                                                                              \
    const std::optional<CentralServer::Host> host = server.enrol(name);                                                \
    QVERIFY2(host, qPrintable(server.errorString()))

// Waits until the server has confirmed every row up to seq; on failure says where the forwarder is.
#define WAIT_CONFIRMED(forwarder, seq)                                                                                 \
    QVERIFY2(QTest::qWaitFor([&] { return (forwarder).status().confirmedSeq == (seq); }, 30000),                       \
             qPrintable(describe(forwarder)))

// Each test writes a local trail, runs a forwarder on it, waits on the forwarder's status and then
// asks the server's tables what arrived. The server lives for the whole run, so tests stay apart
// by election file and host id, and queries on shared tables filter by host. Tests that need a
// different schema start a server of their own. ENROL and WAIT_CONFIRMED expand to QVERIFY2, which
// returns from the function on failure, so they belong in the body of a test function, not in a
// helper that returns a value.
class TestCentralForwarder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void forwardsEveryRowOnceWithTheNewestCount();
    void outageIsBridged();
    void serverThatLostRowsGetsTheTrailAgain();
    void restartGoesOnFromTheLastConfirmedRow();
    void rowsThatDifferAreRefused();
    void gapInTheLocalTrailIsRefused();
    void refusals_data();
    void refusals();
    void missingSchemaNamesTheToolAndRecovers();
    void certificationRowsAreForwarded();
    void districtConflictsAreRead();
    void stalledServerTimesOutAndRetries();
    void stalledBackendIsCutOff();

private:
    QString newDatabase();
    qint64 serverRows(const QString &hostId);

    // Shared by the tests and stopped by one of them, which is why init starts it again.
    CentralServer server;
    QTemporaryDir dir;
    int dbCounter = 0;
};

void TestCentralForwarder::initTestCase()
{
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Set once, before any forwarder exists, so that each connection finds the test's password
    // file and not the account's own.
    qputenv("PGPASSFILE", dir.filePath(QStringLiteral("pgpass")).toLocal8Bit());
}

// Qt Test calls this before each test function and before each data row, so the refusals start
// clean one by one.
void TestCentralForwarder::init()
{
    // A password stored for one refusal would let the next one log in; the "no password" row
    // depends on there being none.
    QFile::remove(dir.filePath(QStringLiteral("pgpass")));
    // Brings the server back if the outage test failed while it was stopped. It also runs when the
    // server is up, so it has to succeed then too.
    QVERIFY(server.pg.startAgain());
}

// Each call makes a new file, so its trail begins at row 1. A write that fails is only logged and
// the path is returned all the same; the caller's own checks then fail.
QString TestCentralForwarder::newDatabase()
{
    const QString path = dir.filePath(QStringLiteral("election%1.mdb").arg(++dbCounter));
    ElectionRows rows;
    rows.results << QVariantList{7, 1, QVariant()};
    QString error;
    if (!writeElectionDb(path, rows, &error))
        qWarning("%s", qPrintable(error));
    return path;
}

// Counts the rows that arrived for one host, whether or not the district's check has looked at
// them yet. Other tests' rows are in the same table.
qint64 TestCentralForwarder::serverRows(const QString &hostId)
{
    return server.count(QStringLiteral("SELECT count(*) FROM kt_central.audit WHERE host_id = '%1'").arg(hostId));
}

void TestCentralForwarder::forwardsEveryRowOnceWithTheNewestCount()
{
    const QString db = newDatabase();
    ENROL(host, QStringLiteral("every-row"));
    AuditTrailWriter trail(db, host->signer);
    QVERIFY2(trail.isOpen(), qPrintable(trail.errorString()));
    AuditRecord start;
    // A row that is no count: it must be forwarded like the rest, yet add nothing to the results.
    start.kind = QString::fromLatin1(AuditRecord::KindStart);
    start.booth = QStringLiteral("7");
    QVERIFY2(trail.append(start).seq > 0, qPrintable(trail.errorString()));
    // 250 rows in three batches: candidate c of booth 7 ends at 1000 + c, after earlier counts.
    for (int round = 0; round < 3; ++round)
        for (int c = 1; c <= 83; ++c)
            QVERIFY(trail.appendCount(QStringLiteral("7"), 3, c, round == 2 ? 1000 + c : round * 10 + c).seq > 0);
    // One start row and 3 times 83 counts make 250. Candidate 5, for example, was counted as 5,
    // then 15, then 1005, and only the last may appear in the results.
    const qint64 total = trail.lastSeq();

    const QString hostId = host->hostId;
    {
        CentralForwarder forwarder(db, host->settings, quickOptions());
        QSignalSpy texts(&forwarder, &CentralForwarder::statusChanged);
        forwarder.start();
        WAIT_CONFIRMED(forwarder, total);
        QCOMPARE(serverRows(hostId), total);
        // WAIT_CONFIRMED polls the status, while the signal may reach the spy only after further
        // turns of the event loop, so this is retried.
        QTRY_VERIFY(!texts.isEmpty()
                    && QRegularExpression(QStringLiteral("^Central: 0 waiting, last sent \\d\\d:\\d\\d:\\d\\d$"))
                           .match(texts.last().first().toString())
                           .hasMatch());
    }
    // Nothing counts before the district's check has seen the signatures.
    QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.results WHERE host_id = '%1'").arg(hostId)),
             0);
    // Turns the forwarded rows into results: none before this call, 83 after it, one for each
    // candidate although each was counted three times.
    QVERIFY2(server.check(), qPrintable(server.errorString()));
    QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.results WHERE host_id = '%1'").arg(hostId)),
             83);
    // 83 times 1000 plus the sum of 1 to 83 is 83000 + 3486 = 86486. A single earlier count left
    // in place would change the sum.
    QCOMPARE(server.count(QStringLiteral("SELECT sum(votes) FROM kt_central.results WHERE host_id = '%1'").arg(hostId)),
             83 * 1000 + 83 * 84 / 2);

    // Started again, the forwarder sends the whole trail once more: nothing doubles.
    CentralForwarder again(db, host->settings, quickOptions());
    again.start();
    WAIT_CONFIRMED(again, total);
    // Asked of the server, because the forwarder's status would read 250 even if rows had been
    // stored twice.
    QCOMPARE(serverRows(hostId), total);
    // A later count of candidate 5 replaces its earlier one; the checkpoint taken after it follows.
    QVERIFY(trail.appendCount(QStringLiteral("7"), 3, 5, 4242).seq > 0);
    // Taken after the new count, it covers 251 rows. It is not a row itself, so both its size and
    // the final number of audit rows are total + 1.
    QVERIFY2(!trail.appendCheckpoint().isEmpty(), qPrintable(trail.errorString()));
    // The writer and the forwarder are not connected to each other; this call tells the forwarder
    // that the trail has grown.
    again.notifyAppended();
    WAIT_CONFIRMED(again, total + 1);
    // The checkpoint can arrive after the last row is confirmed, so the query is repeated until it
    // is there.
    QTRY_COMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.checkpoints WHERE host_id = '%1' "
                                             "AND size = %2")
                                  .arg(hostId)
                                  .arg(total + 1)),
                 1);
    QVERIFY2(server.check(), qPrintable(server.errorString()));
    // Before the check it was enough that the checkpoint had arrived; now its state must be valid
    // as well.
    QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.checkpoints WHERE state = 'valid' AND "
                                         "host_id = '%1'")
                              .arg(hostId)),
             1);
    // 4242 takes the place of 1005, the newest count until then.
    QCOMPARE(server.count(QStringLiteral("SELECT votes FROM kt_central.results WHERE host_id = '%1' AND booth = '7' "
                                         "AND cand_no = 5")
                              .arg(hostId)),
             4242);
    QCOMPARE(serverRows(hostId), total + 1);
}

void TestCentralForwarder::outageIsBridged()
{
    const QString db = newDatabase();
    ENROL(host, QStringLiteral("outage"));
    AuditTrailWriter trail(db, host->signer);
    QVERIFY(trail.appendCount(QStringLiteral("9"), 1, 1, 10).seq > 0);
    const QString hostId = host->hostId;
    CentralForwarder forwarder(db, host->settings, quickOptions());
    forwarder.start();
    // One row gets through first, so the outage hits a forwarder that has already worked.
    WAIT_CONFIRMED(forwarder, 1);

    QVERIFY2(server.pg.stop(), qPrintable(server.pg.errorString()));
    // Candidates 2 to 6 are added while the server is down, which gives the 5 waiting rows in the
    // text below.
    for (int c = 2; c <= 6; ++c) {
        QVERIFY(trail.appendCount(QStringLiteral("9"), 1, c, 10 * c).seq > 0);
        forwarder.notifyAppended();
    }
    const QRegularExpression unreachable(QStringLiteral("^Central: unreachable since \\d\\d:\\d\\d \\(5 waiting\\)$"));
    QTRY_VERIFY_WITH_TIMEOUT(unreachable.match(forwarder.status().text()).hasMatch(), 30000);

    // Nothing notifies the forwarder after this; it has to find the server again by its own
    // retries.
    QVERIFY2(server.pg.startAgain(), qPrintable(server.pg.errorString()));
    WAIT_CONFIRMED(forwarder, 6);
    QCOMPARE(serverRows(hostId), 6);
    QVERIFY(forwarder.status().text().startsWith(QLatin1String("Central: 0 waiting, last sent ")));
}

void TestCentralForwarder::serverThatLostRowsGetsTheTrailAgain()
{
    const QString db = newDatabase();
    ENROL(host, QStringLiteral("lost-rows"));
    AuditTrailWriter trail(db, host->signer);
    for (int c = 1; c <= 10; ++c)
        QVERIFY(trail.appendCount(QStringLiteral("4"), 2, c, c).seq > 0);
    const QString hostId = host->hostId;
    CentralForwarder forwarder(db, host->settings, quickOptions());
    forwarder.start();
    WAIT_CONFIRMED(forwarder, 10);

    // The server comes back from an older copy: its last rows are gone.
    QVERIFY(server.pg.exec(QStringLiteral("DELETE FROM kt_central.audit WHERE host_id = '%1' AND seq > 4").arg(hostId),
                           CentralServer::database()));
    // The forwarder has confirmed row 10 and would go on with row 11, but the server now ends at
    // row 4. Rows 5 to 10 must be sent again as well for the count to reach 11.
    QVERIFY(trail.appendCount(QStringLiteral("4"), 2, 11, 11).seq > 0);
    forwarder.notifyAppended();
    // The server's own count is the proof here, since the status stood at 10 before and says
    // nothing of the deleted rows.
    QTRY_COMPARE_WITH_TIMEOUT(serverRows(hostId), 11, 30000);
    WAIT_CONFIRMED(forwarder, 11);
}

void TestCentralForwarder::restartGoesOnFromTheLastConfirmedRow()
{
    // A host restarted after 10 rows were confirmed sends only what came after them: one row a
    // batch shows each row sent as a confirmation of its own.
    ENROL(host, QStringLiteral("restarted"));
    const QString hostId = host->hostId;
    const QString db = newDatabase();
    AuditTrailWriter trail(db, host->signer);
    for (int cand = 1; cand <= 10; ++cand)
        QVERIFY(trail.appendCount(QStringLiteral("7"), 1, cand, cand).seq > 0);
    CentralForwarder::Options oneByOne = quickOptions();
    oneByOne.batchRows = 1;
    {
        // The block ends this forwarder before row 11 is written, so only the restarted one can
        // send it.
        CentralForwarder forwarder(db, host->settings, oneByOne);
        forwarder.start();
        WAIT_CONFIRMED(forwarder, 10);
    }
    QVERIFY(trail.appendCount(QStringLiteral("7"), 1, 11, 11).seq == 11);
    CentralForwarder restarted(db, host->settings, oneByOne);
    // Attached before start, so no confirmation is missed.
    QSignalSpy confirmed(&restarted, &CentralForwarder::confirmed);
    restarted.start();
    WAIT_CONFIRMED(restarted, 11);
    // With one row a batch, sending the ten old rows again would give eleven signals instead of
    // one.
    QTRY_COMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed.at(0).at(0).toLongLong(), 11);
    QCOMPARE(serverRows(hostId), 11);
}

void TestCentralForwarder::rowsThatDifferAreRefused()
{
    // Two election files forwarded under one host id (a settings file copied with its HostId):
    // the second trail's rows differ from those the server holds.
    ENROL(host, QStringLiteral("copied"));
    const QString hostId = host->hostId;
    const QString first = newDatabase();
    {
        AuditTrailWriter trail(first, host->signer);
        QVERIFY(trail.appendCount(QStringLiteral("1"), 1, 1, 100).seq > 0);
        CentralForwarder forwarder(first, host->settings, quickOptions());
        forwarder.start();
        WAIT_CONFIRMED(forwarder, 1);
    }
    // Puts the first trail's 100 votes into the results, so there is something the refused row
    // could have changed.
    QVERIFY2(server.check(), qPrintable(server.errorString()));
    const QString second = newDatabase();
    // The new trail starts at row 1 again under the same host and key, so its row 1 with 999 votes
    // meets the stored row 1 with 100.
    AuditTrailWriter other(second, host->signer);
    QVERIFY(other.appendCount(QStringLiteral("1"), 1, 1, 999).seq > 0);
    CentralForwarder forwarder(second, host->settings, quickOptions());
    forwarder.start();
    QTRY_VERIFY_WITH_TIMEOUT(forwarder.status().problem == CentralConnection::Problem::Rejected, 30000);
    QVERIFY2(forwarder.status().problemText.contains(QLatin1String("differs from the row the server holds")),
             qPrintable(forwarder.status().problemText));
    QVERIFY(forwarder.status().text().startsWith(QLatin1String("Central: rows refused: ")));
    // A refused row is not counted as confirmed; it goes on being shown as waiting.
    QVERIFY(forwarder.status().text().endsWith(QLatin1String("(1 waiting)")));
    QCOMPARE(server.count(QStringLiteral("SELECT votes FROM kt_central.results WHERE host_id = '%1'").arg(hostId)),
             100);
}

void TestCentralForwarder::gapInTheLocalTrailIsRefused()
{
    const QString db = newDatabase();
    ENROL(host, QStringLiteral("gap"));
    AuditTrailWriter trail(db, host->signer);
    for (int c = 1; c <= 3; ++c)
        QVERIFY(trail.appendCount(QStringLiteral("2"), 1, c, c).seq > 0);
    QVERIFY(trail.tamper(3, QStringLiteral("Seq"), 5));   // rows 1, 2, 5
    const QString hostId = host->hostId;
    CentralForwarder forwarder(db, host->settings, quickOptions());
    forwarder.start();
    // Sent once more from the first row, then refused: not resent over and over.
    QVERIFY2(QTest::qWaitFor([&] { return forwarder.status().problem == CentralConnection::Problem::Rejected; }, 30000),
             qPrintable(describe(forwarder)));
    // The message names the first row after the gap, where the operator has to look.
    QVERIFY2(forwarder.status().problemText.contains(QLatin1String("row 5 of host")), qPrintable(describe(forwarder)));
    // Rows 1 and 2 are in order but were sent in the same batch as row 5, and a batch with a gap
    // is stored not even in part.
    QCOMPARE(serverRows(hostId), 0);
}

void TestCentralForwarder::refusals_data()
{
    QTest::addColumn<QString>("password");   // written to the password file; empty: none
    QTest::addColumn<QString>("sslMode");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");   // in the problem text

    QTest::newRow("wrong password") << QStringLiteral("not-the-password") << QStringLiteral("disable")
                                    << CentralServer::hostRole() << QStringLiteral("password authentication failed");
    // The empty password means no entry is written, and init has removed the file of the row
    // before.
    QTest::newRow("no password") << QString() << QStringLiteral("disable") << CentralServer::hostRole()
                                 << QStringLiteral("no password supplied");
    // The password is right, so the refusal comes from TLS alone: with require, libpq gives up
    // when the server declines encryption.
    QTest::newRow("TLS required, not offered")
        << CentralServer::hostPassword() << QStringLiteral("require") << CentralServer::hostRole()
        << QStringLiteral("server does not support SSL");
    // The login succeeds; the server then refuses because this host id is not bound to the role.
    QTest::newRow("the role the hosts shared before")
        << CentralServer::hostPassword() << QStringLiteral("disable") << CentralServer::hostRole()
        << QStringLiteral("is not bound to role kthost: every host sends under a role of its own");
    // This role logs in with a password of its own but has been given no rights on the schema.
    QTest::newRow("user without the grants")
        << QStringLiteral("other-secret") << QStringLiteral("disable") << QStringLiteral("ktother")
        << QStringLiteral("lacks USAGE on schema kt_central");
}

void TestCentralForwarder::refusals()
{
    QFETCH(QString, password);
    QFETCH(QString, sslMode);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    // Roles last as long as the server, and PostgreSQL refuses to create the same one twice, so it
    // is made only if missing.
    if (user == QLatin1String("ktother")
        && server.count(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = 'ktother'")) == 0)
        QVERIFY(server.pg.createRole(user, QStringLiteral("other-secret")));

    CentralSettings settings = server.tcpSettings(newHostId());
    settings.sslMode = sslMode;
    settings.user = user;
    if (!password.isEmpty()) {
        QString error;
        // Stored under the same host, port, database and user that the connection uses, since
        // libpq looks for an entry matching all four.
        QVERIFY2(PgPassFile::store(settings.host, settings.port, settings.database, user, password, &error),
                 qPrintable(error));
    }
    const QString db = newDatabase();
    // Written without a signer, which is enough here because the row is never meant to be
    // accepted.
    AuditTrailWriter trail(db);
    QVERIFY(trail.appendCount(QStringLiteral("2"), 1, 1, 5).seq > 0);

    CentralForwarder forwarder(db, settings, quickOptions());
    // Collects each text shown from the start, so the search for passwords at the end covers the
    // passing states too. "secret" matches the password of ktother.
    QSignalSpy texts(&forwarder, &CentralForwarder::statusChanged);
    forwarder.start();
    QVERIFY2(QTest::qWaitFor([&] { return forwarder.status().problemText.contains(expected); }, 30000),
             qPrintable(describe(forwarder)));
    QVERIFY2(forwarder.status().text().endsWith(QLatin1String("(1 waiting)")), qPrintable(forwarder.status().text()));
    // The server did answer, so the operator must see a refusal and not an outage.
    QVERIFY(!forwarder.status().text().contains(QLatin1String("unreachable")));
    QCOMPARE(forwarder.status().confirmedSeq, 0);
    // Nothing of a password in what the operator sees.
    for (const QList<QVariant> &t : texts)
        QVERIFY(!t.first().toString().contains(CentralServer::hostPassword())
                && !t.first().toString().contains(QLatin1String("secret")));
}

void TestCentralForwarder::missingSchemaNamesTheToolAndRecovers()
{
    // A server of its own, because the shared one already has the schema.
    CentralServer bare;
    QVERIFY2(bare.start(false), qPrintable(bare.errorString()));
    const QString db = newDatabase();
    // The host's role exists; the schema, and so the host's enrolment, come later.
    QVERIFY(bare.pg.createRole(QStringLiteral("late"), CentralServer::hostPassword()));
    // Made by hand since enrolment is not possible yet. The same signer and host id are enrolled
    // later, so the row already written fits the enrolment.
    const auto signer =
        std::make_shared<TrailSigner>(std::shared_ptr<const SigningKey>(SigningKey::generate(QStringLiteral("late"))));
    AuditTrailWriter trail(db, signer);
    QVERIFY(trail.appendCount(QStringLiteral("3"), 1, 1, 5).seq > 0);
    const QString hostId = newHostId();
    CentralSettings settings = bare.socketSettings(hostId, QStringLiteral("late"));
    settings.user = QStringLiteral("late");
    CentralForwarder forwarder(db, settings, quickOptions());
    forwarder.start();
    QTRY_COMPARE_WITH_TIMEOUT(forwarder.status().problem, CentralConnection::Problem::SchemaMissing, 30000);
    QVERIFY(forwarder.status().problemText.contains(QLatin1String("run kt-central init")));
    QCOMPARE(forwarder.status().text(), QStringLiteral("Central: schema missing, run kt-central init (1 waiting)"));

    // The forwarder keeps running and is not notified, so it has to recover by retrying.
    QVERIFY2(bare.initSchema(), qPrintable(bare.errorString()));
    // A retry between these two steps can find the schema but no enrolment. That refusal must not
    // stop the forwarder either.
    QVERIFY2(bare.enrol(QStringLiteral("late"), signer, hostId), qPrintable(bare.errorString()));
    WAIT_CONFIRMED(forwarder, 1);
    // No filter by host is needed, as this server has just one.
    QCOMPARE(bare.count(QStringLiteral("SELECT count(*) FROM kt_central.audit")), 1);
}

void TestCentralForwarder::certificationRowsAreForwarded()
{
    // A server made before the certification rows refuses them until kt-central init has
    // brought its schema up to date.
    CentralServer older;
    QVERIFY2(older.start(), qPrintable(older.errorString()));
    // Sets the list of allowed kinds back to one without certify and uncertify, so the server
    // rejects those rows as an older schema would.
    QVERIFY(older.pg.exec({QStringLiteral("ALTER TABLE kt_central.audit DROP CONSTRAINT audit_kind_check"),
                           QStringLiteral("ALTER TABLE kt_central.audit ADD CONSTRAINT audit_kind_check CHECK (kind IN "
                                          "('start', 'echo', 'count', 'complete', 'abandon'))")},
                          CentralServer::database()));
    const QString db = newDatabase();
    // Written out because ENROL always enrols on the shared server.
    const std::optional<CentralServer::Host> host = older.enrol(QStringLiteral("certifying"));
    QVERIFY2(host, qPrintable(older.errorString()));
    AuditTrailWriter trail(db, host->signer);
    QVERIFY(trail.appendCount(QStringLiteral("7"), 3, 1, 5).seq > 0);
    // One row of each kind after the count makes a trail of three, all within one batch.
    for (const char *kind : {AuditRecord::KindCertify, AuditRecord::KindUncertify}) {
        AuditRecord r;
        r.kind = QString::fromLatin1(kind);
        r.reason = QStringLiteral("returning officer: Asha Rao; second person: Imran Khan");
        QVERIFY(trail.append(r).seq > 0);
    }
    CentralForwarder forwarder(db, host->settings, quickOptions());
    forwarder.start();
    QTRY_COMPARE_WITH_TIMEOUT(forwarder.status().problem, CentralConnection::Problem::Rejected, 30000);
    // Run on a schema that already exists: it has to renew the constraint and keep the host's
    // enrolment, or the three rows would still be refused.
    QVERIFY2(older.initSchema(), qPrintable(older.errorString()));
    WAIT_CONFIRMED(forwarder, 3);
    QVERIFY2(older.check(), qPrintable(older.errorString()));
    QCOMPARE(
        older.count(QStringLiteral("SELECT count(*) FROM kt_central.audit WHERE kind IN ('certify', 'uncertify')")), 2);
    // Three rows but one result: certifying and withdrawing it are recorded without adding a
    // count.
    QCOMPARE(older.count(QStringLiteral("SELECT count(*) FROM kt_central.results")), 1);
}

void TestCentralForwarder::districtConflictsAreRead()
{
    // Two hosts counted booth 7 and differ on candidate 1.
    for (const auto &[name, votes] :
         {std::pair{QStringLiteral("conflict-a"), 10}, std::pair{QStringLiteral("conflict-b"), 12}}) {
        // The macro declares host inside the loop body, so each pass enrols a host of its own.
        ENROL(host, name);
        const QString db = newDatabase();
        AuditTrailWriter trail(db, host->signer);
        QVERIFY(trail.appendCount(QStringLiteral("7"), 3, 1, votes).seq > 0);
        CentralForwarder forwarder(db, host->settings, quickOptions());
        forwarder.start();
        WAIT_CONFIRMED(forwarder, 1);
    }
    // Conflicts are read from the checked tally, so the check has to come before the reading.
    QVERIFY2(server.check(), qPrintable(server.errorString()));
    // A host's own role may not read the tally: the board then says why it does not know.
    const DistrictReader::Reading asHost = DistrictReader::readConflicts(server.socketSettings(newHostId()));
    QVERIFY(!asHost.ok);
    QVERIFY2(asHost.problem.contains(QLatin1String("does not let this host read the district's tally")),
             qPrintable(asHost.problem));
    CentralSettings district = server.socketSettings(newHostId());
    // The same way in as the reading above; what differs is a user who may read the tally.
    district.user = QStringLiteral("ktadmin");
    const DistrictReader::Reading reading = DistrictReader::readConflicts(district);
    QVERIFY2(reading.ok, qPrintable(reading.problem));
    // Earlier tests left other booths on this server, but each of those was counted by a single
    // host and so is no conflict.
    QCOMPARE(reading.byBooth.keys(), QStringList{QStringLiteral("7")});
    // Searched and not compared whole, because the first test's host also counted booth 7, with
    // 1001 votes for candidate 1, and may be named as well.
    QVERIFY2(reading.byBooth.value(QStringLiteral("7")).join(' ').contains(QLatin1String("conflict-a=10")),
             qPrintable(reading.byBooth.value(QStringLiteral("7")).join(' ')));
}

void TestCentralForwarder::stalledServerTimesOutAndRetries()
{
    // Accepts every connection and never says a word.
    SilentServer silent;
    QVERIFY(silent.isListening());
    QList<QTcpSocket *> &accepted = silent.accepted;
    CentralSettings settings = server.tcpSettings(newHostId());
    // The settings of the real server, pointed at the port of the silent one.
    settings.port = silent.serverPort();
    const QString db = newDatabase();
    AuditTrailWriter trail(db);
    QVERIFY(trail.appendCount(QStringLiteral("5"), 1, 1, 5).seq > 0);

    CentralForwarder forwarder(db, settings, quickOptions());
    int ticks = 0;
    QTimer ticker;
    // Counts turns of this thread's event loop. A forwarder that waited for the server on this
    // thread would hold the timer back; otherwise a timeout of 1.5 s alone leaves time for some
    // 150 ticks of 10 ms.
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(10);
    forwarder.start();
    // A second connection proves that the first was given up and tried again, although the server
    // never closed it.
    QTRY_VERIFY_WITH_TIMEOUT(accepted.size() >= 2, 30000);
    QCOMPARE(forwarder.status().problem, CentralConnection::Problem::Unreachable);
    QVERIFY(forwarder.status().text().startsWith(QLatin1String("Central: unreachable since ")));
    // This thread (the window's, in the program) ran all along.
    QVERIFY(ticks > 10);
    // Stopped while the silent server still holds its connections, so stopping must not depend on
    // an answer.
    forwarder.stop();
}

void TestCentralForwarder::stalledBackendIsCutOff()
{
    const QString db = newDatabase();
    ENROL(host, QStringLiteral("stalled"));
    AuditTrailWriter trail(db, host->signer);
    QVERIFY(trail.appendCount(QStringLiteral("6"), 1, 1, 1).seq > 0);
    const QString hostId = host->hostId;
    CentralForwarder forwarder(db, host->settings, quickOptions());
    forwarder.start();
    // The connection is now in use, so the stall below hits an established connection and not a
    // new one.
    WAIT_CONFIRMED(forwarder, 1);

    // The server process serving the forwarder stops answering (its socket stays open).
    // (The server processes of earlier tests' forwarders may take a moment to end.)
    QList<qint64> pids;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Server processes are found by the application name that forwarders connect with.
            // Waiting for exactly one makes sure the process stopped below is the one serving this
            // forwarder.
            pids = server.pg.backendPids(CentralConnection::applicationName());
            return pids.size() == 1;
        },
        10000));
    // SIGSTOP cannot be caught, and the system keeps the socket open, so the forwarder sees
    // silence and no closed connection.
    QCOMPARE(::kill(pid_t(pids.first()), SIGSTOP), 0);
    // The destructor wakes the process again even when a failed check returns early. Declared
    // after the forwarder, it is destroyed first, so the process runs again before the forwarder
    // ends.
    struct Resume
    {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid_t(pids.first())};

    QVERIFY(trail.appendCount(QStringLiteral("6"), 1, 2, 2).seq > 0);
    forwarder.notifyAppended();
    // The statement is cut off after the answer timeout; a new connection delivers the row.
    WAIT_CONFIRMED(forwarder, 2);
    // Row 2 is there once, even if it was sent on the stalled connection as well as on the new
    // one.
    QCOMPARE(serverRows(hostId), 2);
}

// The forwarder needs an event loop but no widgets, so a QCoreApplication is enough and the tests
// run without a display.
QTEST_GUILESS_MAIN(TestCentralForwarder)
#include "tst_centralforwarder.moc"
