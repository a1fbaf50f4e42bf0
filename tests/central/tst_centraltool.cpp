// SPDX-License-Identifier: GPL-3.0-or-later
// kt-central against a private cluster fed by real forwarders (init, add-host and what a host's
// role may do, the move from a schema of before roles and signatures, tally with conflicts and
// their resolution, verify, bad input), and the password kept out of the settings file, the logs
// and the command line of a results host that forwards.
#include "central/centralforwarder.h"
#include "central/centralschema.h"
#include "central/enrolment.h"
#include "central/pgpassfile.h"
#include "config/settingsstore.h"
#include "signing/trailsigner.h"
#include "support/audittrail.h"
#include "support/centralserver.h"
#include "support/electiondbfixture.h"
#include "support/ptypair.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// Runs the kt-central program as a child process and judges it by its exit code, its output and
// what the database holds afterwards. Rows reach the server through a forwarder in this process,
// or in the last test through the separate results host program. One cluster, started in
// initTestCase, serves most tests. Its roles and tables outlive each test, so tests create the
// schema if they need it and empty the tables whose content they compare. Tests that need another
// state of the server start their own cluster.
struct Run
{
    // Stays -1 when the tool did not start, did not finish in time or crashed, so it matches none
    // of the exit codes the tests expect (0 to 4).
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits for the tool to end and returns all it wrote. Nothing is written to its standard input, so
// a command that reads a password from there needs its own QProcess, as in
// addHostGivesItsRoleLeastPrivilege.
Run centralTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KT_CENTRAL_TOOL), args);
    Run r;
    // False after 60 seconds and also when the program could not be started. Either way the
    // default Run goes back, with empty texts, and a caller's check of the exit code fails.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // QProcess::exitCode() means something only after a normal exit, so a crash is turned into -1
    // here.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Without braces this is the form in which PostgreSQL prints a uuid, so the id can be compared
// with the tool's output as plain text.
QString newHostId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}   // namespace

// Qt Test runs the slots in the order they are declared, and addHostGivesItsRoleLeastPrivilege
// relies on that: it expects to be the one that creates the schema on the shared server. A test
// placed before it should not call initSchema().
class TestCentralTool : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void helpAndVersion();
    void addHostGivesItsRoleLeastPrivilege();
    void schemaOfBeforeRolesIsBroughtUpToDate();
    void tallyAndVerifyOverTwoHosts();
    void verifyFindsWhatWasChangedOnTheServer_data();
    void verifyFindsWhatWasChangedOnTheServer();
    void badInput_data();
    void badInput();
    void passwordStaysOutOfFilesLogsAndCommandLines();

private:
    // Forwards the trail of a new election file as the host, waits for the server, and has the
    // signatures checked.
    bool forward(const CentralServer::Host &host, const std::function<void(AuditTrailWriter &)> &write);
    // Connects with the administrator's rights, which init, add-host and the direct changes to the
    // tables need.
    QString admin() const { return server.pg.adminConnInfo(CentralServer::database()); }

    // Shared by the tests. Roles enrolled here stay until the end of the run, so a host name may
    // be enrolled only once across them.
    CentralServer server;
    QTemporaryDir dir;
    // Counts up for each election file and also for the host names of
    // verifyFindsWhatWasChangedOnTheServer. The numbers are unique but leave gaps in either
    // series.
    int files = 0;
};

void TestCentralTool::initTestCase()
{
    // The schema comes from the tool itself in the first test that needs it.
    QVERIFY2(server.start(false), qPrintable(server.errorString()));
    // libpq and PgPassFile take the password file from this variable, and child processes inherit
    // it. The tests therefore leave the password file of the user who runs them alone.
    qputenv("PGPASSFILE", dir.filePath(QStringLiteral("pgpass")).toLocal8Bit());
}

// Returns false when the file cannot be written, when the rows are not confirmed within 30 seconds
// or when the server's check fails. The rows are all in the trail before the forwarder starts, so
// lastSeq() no longer moves while it is waited for.
bool TestCentralTool::forward(const CentralServer::Host &host, const std::function<void(AuditTrailWriter &)> &write)
{
    const QString path = dir.filePath(QStringLiteral("e%1.mdb").arg(++files));
    if (!writeElectionDb(path, ElectionRows()))
        return false;
    AuditTrailWriter trail(path, host.signer);
    write(trail);
    CentralForwarder::Options o;
    // A short first retry, so that a failed first attempt does not use up much of the 30 seconds
    // below.
    o.firstRetryMs = 100;
    CentralForwarder forwarder(path, host.settings, o);
    forwarder.start();
    // qWaitFor keeps the event loop running while it polls. check() comes second on purpose: it
    // runs only once the server has confirmed the last row, so it sees the whole trail.
    return QTest::qWaitFor([&] { return forwarder.status().confirmedSeq == trail.lastSeq(); }, 30000) && server.check();
}

void TestCentralTool::helpAndVersion()
{
    const Run help = centralTool({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // Only the presence of each command and option is checked, which leaves the wording of the
    // help free. The word itself is the failure message.
    for (const char *word : {"init", "add-host", "check", "tally", "resolve", "verify", "--conninfo", "--csv"})
        QVERIFY2(help.out.contains(QLatin1String(word)), word);
    const Run version = centralTool({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // The name and the space are fixed, the number after them is not, so a new release does not
    // break the test.
    QVERIFY2(version.out.startsWith(QLatin1String("kt-central ")), qPrintable(version.out));
}

// Follows one host from init through add-host to its first forwarded count, then tries statements
// its role must not run. The steps build on each other: the enrolment printed by add-host supplies
// the id and settings used for forwarding.
void TestCentralTool::addHostGivesItsRoleLeastPrivilege()
{
    const Run init = centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("init")});
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    QVERIFY2(init.out.contains(QLatin1String("kt-central add-host NAME --key KEY")), qPrintable(init.out));
    // Again on a schema that exists: nothing changes, nothing fails.
    QCOMPARE(centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("init")}).exitCode, 0);

    // The host's key as the host shows it (kt-audit key, or its dialog), the password on stdin.
    auto signer = std::make_shared<TrailSigner>(dir.filePath(QStringLiteral("granted-key")));
    // Started by hand because this run has to be given the password on standard input.
    QProcess add;
    add.start(QStringLiteral(KT_CENTRAL_TOOL),
              {QStringLiteral("--conninfo"), admin(), QStringLiteral("add-host"), QStringLiteral("granted"),
               QStringLiteral("--key"), signer->publicKey().text(), QStringLiteral("--password-stdin"),
               QStringLiteral("--server"), QStringLiteral("results.example:6543")});
    add.write(CentralServer::hostPassword().toUtf8() + '\n');
    // Ends the input, so the tool cannot be left waiting for more after the password line.
    add.closeWriteChannel();
    QVERIFY(add.waitForFinished(30000));
    // The whole standard output goes to the parser, so the tool has to keep other messages out of
    // it when the enrolment is to be piped on.
    const QString enrolmentText = QString::fromUtf8(add.readAllStandardOutput()).trimmed();
    QVERIFY2(add.exitCode() == 0, add.readAllStandardError().constData());
    QString error;
    const auto enrolment = Enrolment::parse(enrolmentText, &error);
    QVERIFY2(enrolment, qPrintable(error + enrolmentText));
    // Host and port come from --server, split at the colon, and not from the socket the
    // administrator is connected through.
    QCOMPARE(enrolment->host, QStringLiteral("results.example"));
    QCOMPARE(enrolment->port, 6543);
    QCOMPARE(enrolment->user, QStringLiteral("granted"));
    QCOMPARE(enrolment->key, signer->publicKey().text());
    // The password reached the server as a SCRAM verifier only.
    QVERIFY(server.pg.scalar(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = 'granted'"))
                .toString()
                .startsWith(QLatin1String("SCRAM-SHA-256$")));
    QVERIFY(!server.pg.logText().contains(CentralServer::hostPassword()));

    // Enrolled again under the same name: refused; with a new key for a lost one: taken.
    QCOMPARE(centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("add-host"), QStringLiteral("granted"),
                          QStringLiteral("--key"), signer->publicKey().text()})
                 .exitCode,
             1);
    // A second key, made only to be passed to add-host as the replacement.
    const auto lost = SigningKey::generate(QStringLiteral("granted-new"));
    const Run replaced =
        centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("add-host"), QStringLiteral("granted"),
                     QStringLiteral("--key"), lost->verifier().text(), QStringLiteral("--replace-key")});
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.err));
    // The replacement keeps the host id of the first enrolment, so rows already sent under that id
    // still belong to the host.
    QVERIFY(replaced.out.contains(enrolment->hostId));

    // The host forwards with the settings its enrolment gives (over this test's socket).
    CentralServer::Host host;
    host.name = QStringLiteral("granted");
    host.hostId = enrolment->hostId;
    // The signer was made before the host had an id, since add-host needs its public key first.
    // The id has to be set before forward() writes the first signed row.
    signer->setHostId(host.hostId);
    host.signer = signer;
    enrolment->applyTo(host.settings);
    // After applyTo(), which would otherwise put back results.example:6543, where no server runs.
    host.settings.host = server.pg.socketDir();
    host.settings.port = server.pg.port();
    QVERIFY(forward(host, [](AuditTrailWriter &t) { t.appendCount(QStringLiteral("1"), 1, 1, 3); }));
    QCOMPARE(
        server.count(QStringLiteral("SELECT count(*) FROM kt_central.results WHERE host_id = '%1'").arg(host.hostId)),
        1);

    // The host's role may send its rows and nothing else.
    const char *const refused[] = {
        "SELECT count(*) FROM kt_central.audit",
        "SELECT count(*) FROM kt_central.results",
        "SELECT count(*) FROM kt_central.hosts",
        "UPDATE kt_central.audit SET new_votes = 0",
        "UPDATE kt_central.audit SET state = 'counted'",
        "DELETE FROM kt_central.audit",
        "UPDATE kt_central.results SET votes = 0",
        "INSERT INTO kt_central.results (host_id, booth, cand_no, votes, seq, time_utc, host_name) "
        "VALUES (gen_random_uuid(), '1', 1, 999, 1, 't', 'forged')",
        "INSERT INTO kt_central.host_keys (host_id, key_id, public_key) VALUES (gen_random_uuid(), 'x', 'y')",
        "INSERT INTO kt_central.resolutions (booth, host_id) VALUES ('1', gen_random_uuid())",
        "SELECT kt_central.count_checked(gen_random_uuid(), 100)",
        "SELECT kt_central.refuse_rows(gen_random_uuid(), 1, 'x')",
        "TRUNCATE kt_central.audit",
    };
    // One statement per call, so each has to be refused by itself and an earlier failure cannot
    // hide a later one that is allowed.
    for (const char *statement : refused) {
        QVERIFY2(!server.execAs(QStringLiteral("granted"), {QLatin1String(statement)}), statement);
        // The reason matters as much as the refusal: a misspelt column or a violated constraint
        // would fail too, but would prove nothing about the role's rights.
        QVERIFY2(server.errorString().contains(QLatin1String("permission denied")), qPrintable(server.errorString()));
    }
}

// Builds the old tables by hand on a cluster of its own, runs init over them, then adds a signed
// row after the old unsigned one. Both have to be counted, and verify has to tell them apart.
void TestCentralTool::schemaOfBeforeRolesIsBroughtUpToDate()
{
    // A server of before: the tables as they were, a row a host sent under the role the hosts
    // shared, counted as it came.
    CentralServer old;
    QVERIFY2(old.start(false), qPrintable(old.errorString()));
    const QString id = newHostId();
    // The record exists to compute the hash. Its fields must equal the values in the INSERT below,
    // or verify would report a row that does not match its hash instead of an unsigned one.
    AuditRecord r;
    r.seq = 1;
    r.timeUtc = QStringLiteral("2026-05-01T08:00:00.000Z");
    r.collectionId = QStringLiteral("c1");
    r.kind = QStringLiteral("count");
    r.booth = QStringLiteral("5");
    r.candNo = 1;
    r.newVotes = 17;
    r.device = QStringLiteral("/dev/ttyS0");
    // The first row of a chain has no predecessor and links to the fixed genesis hash.
    r.prevHash = AuditRecord::genesisHash();
    // Last, because the hash is computed from the fields as they stand at this moment.
    r.hash = r.computeHash();
    QVERIFY2(
        old.pg.exec(
            {QStringLiteral("CREATE SCHEMA kt_central"),
             QStringLiteral("CREATE TABLE kt_central.audit (host_id uuid NOT NULL, seq bigint NOT NULL, host_name "
                            "text NOT NULL, time_utc text NOT NULL, collection_id text NOT NULL, kind text NOT "
                            "NULL, booth text NOT NULL, ward text, cand_no bigint, old_votes bigint, new_votes "
                            "bigint, device text NOT NULL, reason text NOT NULL, prev_hash text NOT NULL, hash "
                            "text NOT NULL, received_at timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (host_id, "
                            "seq))"),
             QStringLiteral("CREATE TABLE kt_central.results (host_id uuid NOT NULL, booth text NOT NULL, cand_no "
                            "bigint NOT NULL, ward text, votes bigint NOT NULL, seq bigint NOT NULL, time_utc text "
                            "NOT NULL, host_name text NOT NULL, PRIMARY KEY (host_id, booth, cand_no))"),
             QStringLiteral("INSERT INTO kt_central.audit VALUES ('%1', 1, 'old-host', '%2', 'c1', 'count', '5', "
                            "NULL, 1, NULL, 17, '/dev/ttyS0', '', '%3', '%4')")
                 .arg(id, r.timeUtc, QString::fromLatin1(r.prevHash), QString::fromLatin1(r.hash)),
             QStringLiteral("INSERT INTO kt_central.results VALUES ('%1', '5', 1, NULL, 17, 1, '%2', 'old-host')")
                 .arg(id, r.timeUtc),
             QStringLiteral("COMMENT ON SCHEMA kt_central IS 'Kestrun Terminal central results, schema 1'")},
            CentralServer::database()),
        qPrintable(old.pg.errorString()));
    const QString conninfo = old.pg.adminConnInfo(CentralServer::database());
    const Run init = centralTool({QStringLiteral("--conninfo"), conninfo, QStringLiteral("init")});
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    // init lists the hosts it finds in the old rows, with id, name and number of rows. The
    // administrator needs that id for add-host --host-id.
    QVERIFY2(init.out.contains(QStringLiteral("  %1 (old-host, 1 rows)").arg(id)), qPrintable(init.out));
    QVERIFY2(init.out.contains(QLatin1String("kt-central add-host NAME --host-id ID --key KEY")), qPrintable(init.out));

    // The host is enrolled under the id it had: its old row stays, unsigned as it came; its next
    // rows are signed and taken from its own role.
    auto signer = std::make_shared<TrailSigner>(
        std::shared_ptr<const SigningKey>(SigningKey::generate(QStringLiteral("old-host"))));
    const auto host = old.enrol(QStringLiteral("old-host"), signer, id);
    QVERIFY2(host, qPrintable(old.errorString()));
    // Copies collection, kind, booth and device from the first row. What differs is set below, and
    // the INSERT has to repeat all of it exactly.
    AuditRecord two = r;
    two.seq = 2;
    // Links the signed row to the unsigned one, so the chain runs on across the upgrade without a
    // break.
    two.prevHash = r.hash;
    two.candNo = 2;
    two.newVotes = 4;
    two.timeUtc = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    two.hash = two.computeHash();
    // The signature is made over the finished hash, so no field may change after this line.
    const TrailSigner::RowSignature s2 = signer->signRow(two.hash);
    QVERIFY2(
        old.execAs(QStringLiteral("old-host"),
                   {QStringLiteral("INSERT INTO kt_central.audit (host_id, host_name, seq, time_utc, collection_id, "
                                   "kind, booth, cand_no, new_votes, device, reason, prev_hash, hash, key_id, "
                                   "signature) VALUES ('%1', 'x', 2, '%2', 'c1', 'count', '5', 2, 4, '/dev/ttyS0', "
                                   "'', '%3', '%4', '%5', '%6')")
                        .arg(id, two.timeUtc, QString::fromLatin1(two.prevHash), QString::fromLatin1(two.hash),
                             s2.keyId, QString::fromLatin1(s2.signature))}),
        qPrintable(old.errorString()));
    QVERIFY(old.check());
    // The old row gives 17 votes for candidate 1 and the new one 4 for candidate 2, together 21. A
    // lost old result would leave 4.
    QCOMPARE(old.count(QStringLiteral("SELECT sum(votes) FROM kt_central.results")), 21);
    const Run verify = centralTool({QStringLiteral("--conninfo"), conninfo, QStringLiteral("verify")});
    // A code of its own: rows that are merely unsigned give neither 0, as when everything holds,
    // nor 1, as when problems are found.
    QCOMPARE(verify.exitCode, 4);
    QVERIFY2(verify.out.contains(QLatin1String("1 unsigned row(s): they predate signing")), qPrintable(verify.out));
    QVERIFY2(verify.out.contains(QLatin1String("1 row(s) are unsigned because they predate signing")),
             qPrintable(verify.out));
}

// Two hosts report booth 12, and the test follows that conflict through tally, verify, resolve and
// tally again. The exact CSV texts depend on no other rows being in the tables.
void TestCentralTool::tallyAndVerifyOverTwoHosts()
{
    // Lets this test run on its own too, when the test that runs init was not selected.
    QVERIFY(server.initSchema());
    // The first test leaves a count of host granted for booth 1, which would show up in the tally.
    QVERIFY(server.pg.exec(QStringLiteral("TRUNCATE kt_central.audit, kt_central.results, kt_central.checkpoints"),
                           CentralServer::database()));
    // host-a: booth 7 (ward 1) complete, booth 12 (ward 2); host-b: booth 12 again, candidate 2
    // differs; booth 15 (ward 2), partial.
    auto collection = [](AuditTrailWriter &t, const QString &booth, int ward, const QList<int> &votes, bool complete) {
        AuditRecord start;
        start.kind = QString::fromLatin1(AuditRecord::KindStart);
        start.booth = booth;
        start.ward = ward;
        t.append(start);
        for (int c = 0; c < votes.size(); ++c)
            t.appendCount(booth, ward, c + 1, votes[c]);
        if (complete) {
            // A copy of the start record, so both carry the same booth and ward.
            AuditRecord end = start;
            end.kind = QString::fromLatin1(AuditRecord::KindComplete);
            t.append(end);
        }
    };
    const auto a = server.enrol(QStringLiteral("host-a"));
    const auto b = server.enrol(QStringLiteral("host-b"));
    QVERIFY2(a && b, qPrintable(server.errorString()));
    QVERIFY(forward(*a, [&](AuditTrailWriter &t) {
        collection(t, QStringLiteral("7"), 1, {10, 20, 30}, true);
        collection(t, QStringLiteral("12"), 2, {1, 2, 3}, true);
    }));
    // host-b sends bare counts for booth 12, with neither start nor completing record. That the
    // tally still calls the booth complete comes from host-a's record.
    QVERIFY(forward(*b, [&](AuditTrailWriter &t) {
        t.appendCount(QStringLiteral("12"), 2, 1, 1);
        t.appendCount(QStringLiteral("12"), 2, 2, 5);
        t.appendCount(QStringLiteral("12"), 2, 3, 3);
        collection(t, QStringLiteral("15"), 2, {100, 200}, false);
    }));

    const Run text = centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("tally")});
    QVERIFY2(text.exitCode == 0, qPrintable(text.err));
    QVERIFY2(text.out.contains(QLatin1String("Ward 1\n")) && text.out.contains(QLatin1String("Ward 2\n")),
             qPrintable(text.out));
    QVERIFY2(text.out.contains(QLatin1String("Booth 7: complete, 3 candidate(s), from host-a\n")),
             qPrintable(text.out));
    QVERIFY2(text.out.contains(QLatin1String("Booth 15: partial, 2 candidate(s), from host-b\n")),
             qPrintable(text.out));
    // Both hosts' counts of booth 12, the equal ones too: neither counts until it is resolved.
    QVERIFY2(text.out.contains(QLatin1String(
                 "Booth 12: complete, 3 candidate(s), from host-a, host-b; CONFLICT, reported by more than one host, "
                 "not counted until resolved (kt-central resolve 12 --host NAME): candidate 1: host-a=1, host-b=1; "
                 "candidate 2: host-a=2, host-b=5; candidate 3: host-a=3, host-b=3\n")),
             qPrintable(text.out));

    const Run csv =
        centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("tally"), QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    // In ward 2 only booth 15 counts, which gives 100 and 200. Booth 12 is still listed among the
    // booths and again as a conflict. Candidate 3 has no line there, since only the unresolved
    // booth has counts for that candidate.
    QCOMPARE(csv.out,
             QStringLiteral("ward,candidate,votes,booths,conflicts\n"
                            "1,1,10,7,\n1,2,20,7,\n1,3,30,7,\n"
                            "2,1,100,12 15,12\n2,2,200,12 15,12\n"));
    Run verify = centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("verify")});
    // An open conflict is a problem for verify even though both chains are intact.
    QCOMPARE(verify.exitCode, 1);
    QVERIFY2(verify.out.contains(QLatin1String("PROBLEM: booth 12: reported by more than one host")),
             qPrintable(verify.out));

    // The returning officer names host-b's counts of booth 12.
    const Run resolve = centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("resolve"),
                                     QStringLiteral("12"), QStringLiteral("--host"), QStringLiteral("host-b"),
                                     QStringLiteral("--note"), QStringLiteral("recounted at host-b")});
    QVERIFY2(resolve.exitCode == 0, qPrintable(resolve.err));
    QVERIFY2(resolve.out.startsWith(
                 QLatin1String("booth 12: the counts of host host-b count; those of host-a are set aside")),
             qPrintable(resolve.out));
    // Now host-b's 1, 5 and 3 are added: 100 + 1 = 101, 200 + 5 = 205, and candidate 3 appears
    // with 3. The conflicts column is empty.
    QCOMPARE(centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("tally"), QStringLiteral("--csv")}).out,
             QStringLiteral("ward,candidate,votes,booths,conflicts\n"
                            "1,1,10,7,\n1,2,20,7,\n1,3,30,7,\n"
                            "2,1,101,12 15,\n2,2,205,12 15,\n2,3,3,12 15,\n"));
    // The same data as before, with only the resolution added, now passes.
    verify = centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("verify")});
    QVERIFY2(verify.exitCode == 0, qPrintable(verify.out + verify.err));
    QVERIFY(verify.out.contains(QLatin1String("chain intact, signed and sent by its role host-a")));
    QVERIFY(verify.out.contains(QLatin1String("verify: everything holds")));
    // A host the booth has no counts of cannot be named.
    QCOMPARE(centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("resolve"), QStringLiteral("12"),
                          QStringLiteral("--host"), QStringLiteral("host-c")})
                 .exitCode,
             1);
}

// Each row makes one change to the four counts the test forwards, numbered 1 to 4 with 11, 22, 33
// and 44 votes, and names the words verify has to use for it.
void TestCentralTool::verifyFindsWhatWasChangedOnTheServer_data()
{
    QTest::addColumn<QString>("change");   // run on the server behind the triggers' back
    QTest::addColumn<QString>("expected");
    // Row 2 was sent with 22 votes. Its stored hash still belongs to that number.
    QTest::newRow("a count edited") << QStringLiteral("UPDATE kt_central.audit SET new_votes = 77 WHERE seq = 2")
                                    << QStringLiteral("row 2 does not match its hash");
    // Rows 1, 3 and 4 remain, so the gap starts and ends at 2.
    QTest::newRow("a row deleted") << QStringLiteral("DELETE FROM kt_central.audit WHERE seq = 2")
                                   << QStringLiteral("rows 2 to 2 are missing");
    // The result says 12 while the audit row still says 11. The audit chain itself is untouched,
    // so only a comparison of the two tables finds this.
    QTest::newRow("a result edited") << QStringLiteral(
        "UPDATE kt_central.results SET votes = votes + 1 WHERE cand_no = 1")
                                     << QStringLiteral("where the newest audited count is");
    // The random host id has no audit rows at all, so this result has nothing behind it.
    QTest::newRow("a result without audit") << QStringLiteral(
        "INSERT INTO kt_central.results VALUES (gen_random_uuid(), '99', 1, '1', 5, 1, 't', 'ghost', now())")
                                            << QStringLiteral("that no audited count gives");
}

// Runs once per data row, each time with emptied tables and a new host, so the damage done for one
// row cannot be reported in the next.
void TestCentralTool::verifyFindsWhatWasChangedOnTheServer()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    QVERIFY(server.initSchema());
    // Resolutions are emptied too, since the tally test leaves one for booth 12.
    QVERIFY(server.pg.exec(QStringLiteral("TRUNCATE kt_central.audit, kt_central.results, kt_central.resolutions"),
                           CentralServer::database()));
    // The roles of earlier rows still exist, hence a new name each time. forward() raises the same
    // counter, so in a full run the names are host-v4, host-v6 and so on.
    const auto host = server.enrol(QStringLiteral("host-v%1").arg(++files));
    QVERIFY2(host, qPrintable(server.errorString()));
    QVERIFY(forward(*host, [](AuditTrailWriter &t) {
        for (int c = 1; c <= 4; ++c)
            t.appendCount(QStringLiteral("3"), 1, c, c * 11);
    }));
    // The data has to pass before the change, or the problem found afterwards might not come from
    // it.
    QCOMPARE(centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("verify")}).exitCode, 0);

    QVERIFY2(server.pg.exec(change, CentralServer::database()), qPrintable(server.pg.errorString()));
    const Run verify = centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("verify")});
    QCOMPARE(verify.exitCode, 1);
    QVERIFY2(verify.out.contains(expected), qPrintable(verify.out));
    QVERIFY(verify.out.contains(QLatin1String("verify: problems found")));
}

// Exit code 2 stands for a command line or configuration the tool cannot use, 3 for a server it
// cannot reach or that has no schema.
void TestCentralTool::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");   // in the error output

    QTest::newRow("password on the command line")
        << QStringList{QStringLiteral("--conninfo"), QStringLiteral("host=/tmp dbname=x password=hunter2"),
                       QStringLiteral("tally")}
        << 2 << QStringLiteral("password file");
    QTest::newRow("malformed connection string")
        << QStringList{QStringLiteral("--conninfo"), QStringLiteral("host"), QStringLiteral("tally")} << 2
        << QStringLiteral("--conninfo");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("--conninfo"), QStringLiteral("host=/tmp"),
                                                    QStringLiteral("count")}
                                     << 2 << QStringLiteral("unknown command");
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("give one command");
    QTest::newRow("no server configured")
        << QStringList{QStringLiteral("--settings"), QStringLiteral("/nonexistent/x.ini"), QStringLiteral("tally")} << 2
        << QStringLiteral("no server");
    // @bare is a marker, not an argument of the tool. badInput() replaces it with the connection
    // string of a server started for this row, which is not known here.
    QTest::newRow("schema missing") << QStringList{QStringLiteral("@bare"), QStringLiteral("tally")} << 3
                                    << QStringLiteral("run kt-central init");
    // libpq takes a host that begins with a slash as a socket folder, so this fails at once
    // without any network.
    QTest::newRow("server not there") << QStringList{
        QStringLiteral("--conninfo"), QStringLiteral("host=/nonexistent-socket-folder port=5999 dbname=x"),
        QStringLiteral("verify")} << 3 << QStringLiteral("/nonexistent-socket-folder");
}

void TestCentralTool::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    // Declared outside the if, because the server has to live until the tool has run.
    std::unique_ptr<CentralServer> bare;
    if (args.value(0) == QLatin1String("@bare")) {
        bare = std::make_unique<CentralServer>();
        QVERIFY2(bare->start(false), qPrintable(bare->errorString()));
        args[0] = bare->pg.adminConnInfo(CentralServer::database());
        // Turns {@bare, tally} into {--conninfo, connection string, tally}.
        args.prepend(QStringLiteral("--conninfo"));
    }
    const Run r = centralTool(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    // Checked for each row, though only the first one contains this password: the error may point
    // to the password file but must not repeat what was typed.
    QVERIFY(!r.err.contains(QLatin1String("hunter2")));
}

// Runs the real results host against the server until its rows have arrived, then searches each
// place the password could have leaked to. The searches are worth something only because
// forwarding worked, which shows that the password was in use.
void TestCentralTool::passwordStaysOutOfFilesLogsAndCommandLines()
{
    QVERIFY(server.initSchema());
    const QString password = CentralServer::hostPassword();
    const QString keyFolder = dir.filePath(QStringLiteral("secure-key"));
    const auto enrolled = server.enrol(QStringLiteral("secure-host"), std::make_shared<TrailSigner>(keyFolder));
    QVERIFY2(enrolled, qPrintable(server.errorString()));
    const QString hostId = enrolled->hostId;
    CentralSettings settings = enrolled->settings;
    // The password file entry is stored under this same host text below. libpq looks entries up by
    // host, port, database and user, so both must stay equal.
    settings.host = QStringLiteral("127.0.0.1");
    settings.sslMode = QStringLiteral("disable");
    // The host forwards over TCP, where the server asks for the password.
    const QString db = dir.filePath(QStringLiteral("secure.mdb"));
    QVERIFY(writeElectionDb(db, ElectionRows()));
    {
        AuditTrailWriter trail(db, enrolled->signer);
        for (int c = 1; c <= 3; ++c)
            QVERIFY(trail.appendCount(QStringLiteral("8"), 1, c, c).seq > 0);
    }
    const QString ini = dir.filePath(QStringLiteral("secure.ini"));
    {
        SettingsStore store(ini);
        QVERIFY(settings.save(store));
    }
    QString error;
    // The password reaches the host program only through this file, which it finds by the
    // inherited PGPASSFILE.
    QVERIFY2(PgPassFile::store(settings.host, settings.port, settings.database, settings.user, password, &error),
             qPrintable(error));

    // A pseudo terminal takes the place of the serial device that the host wants to open.
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    QProcess host;
    // The key folder is the one the host was enrolled with. Rows signed with another key would not
    // match the enrolment.
    host.start(QStringLiteral(KT_RESULTS_HOST),
               {QStringLiteral("--device"), pty.slaveName(), QStringLiteral("--db"), db, QStringLiteral("--settings"),
                ini, QStringLiteral("--key-folder"), keyFolder});
    QVERIFY(host.waitForStarted(5000));
    QString output;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // Output arrives in pieces, so it is collected before the search. The
                     // collected text is also searched for the password at the end.
                     output += QString::fromUtf8(host.readAllStandardOutput());
                     return output.contains(QLatin1String("central Central: 0 waiting, last sent"));
                 },
                 30000),
             qPrintable(output));
    QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.audit WHERE host_id = '%1'").arg(hostId)), 3);

    // Has to be read while the host runs, since the entry in /proc goes away with the process.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(host.processId()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    const QByteArray commandLine = cmdline.readAll();
    // An empty read would let the search for the password below pass without having looked at
    // anything.
    QVERIFY(!commandLine.isEmpty());
    host.kill();
    host.waitForFinished(5000);
    // Adds what was still unread, and the error output, which had not been looked at until now.
    output += QString::fromUtf8(host.readAllStandardOutput()) + QString::fromUtf8(host.readAllStandardError());

    QFile iniFile(ini);
    QVERIFY(iniFile.open(QIODevice::ReadOnly));
    const QByteArray iniText = iniFile.readAll();
    // Shows that the settings were really written, so the missing password on the next line means
    // something.
    QVERIFY(iniText.contains("[Central]"));
    QVERIFY(!iniText.contains(password.toUtf8()));
    QVERIFY(!commandLine.contains(password.toUtf8()));
    QVERIFY(!output.contains(password));
    QVERIFY(!server.pg.logText().contains(password));
    // The one place it is: the password file, readable by its owner alone.
    QFile pass(PgPassFile::path());
    // Removes the read and write bits of the owner and of the current user, which Qt reports
    // separately. Any bit left over, for group, others or execution, fails the comparison.
    QCOMPARE(pass.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
}

// No window system is needed. The core application this creates supplies the event loop the
// forwarder runs on.
QTEST_GUILESS_MAIN(TestCentralTool)
#include "tst_centraltool.moc"
