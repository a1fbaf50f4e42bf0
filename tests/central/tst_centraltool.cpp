// SPDX-License-Identifier: GPL-3.0-or-later
// kt-central against a private cluster fed by real forwarders (init and its GRANTs, tally,
// verify, bad input), and the password kept out of the settings file, the logs and the command
// line of a results host that forwards.
#include "central/centralforwarder.h"
#include "central/centralschema.h"
#include "central/pgpassfile.h"
#include "config/settingsstore.h"
#include "support/audittrail.h"
#include "support/centralserver.h"
#include "support/electiondbfixture.h"
#include "support/ptypair.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run centralTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KT_CENTRAL_TOOL), args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString newHostId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}   // namespace

class TestCentralTool : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void helpAndVersion();
    void initCreatesTheSchemaAndPrintsLeastPrivilege();
    void tallyAndVerifyOverTwoHosts();
    void verifyFindsWhatWasChangedOnTheServer_data();
    void verifyFindsWhatWasChangedOnTheServer();
    void badInput_data();
    void badInput();
    void passwordStaysOutOfFilesLogsAndCommandLines();

private:
    // Forwards the trail of a new election file under the host id, and waits for the server.
    bool forward(const QString &hostId, const QString &hostName, const std::function<void(AuditTrailWriter &)> &write);
    QString admin() const { return server.pg.adminConnInfo(CentralServer::database()); }

    CentralServer server;
    QTemporaryDir dir;
    int files = 0;
};

void TestCentralTool::initTestCase()
{
    // The schema comes from the tool itself in the first test that needs it.
    QVERIFY2(server.start(false), qPrintable(server.errorString()));
    qputenv("PGPASSFILE", dir.filePath(QStringLiteral("pgpass")).toLocal8Bit());
}

bool TestCentralTool::forward(const QString &hostId, const QString &hostName,
                              const std::function<void(AuditTrailWriter &)> &write)
{
    const QString path = dir.filePath(QStringLiteral("e%1.mdb").arg(++files));
    if (!writeElectionDb(path, ElectionRows()))
        return false;
    AuditTrailWriter trail(path);
    write(trail);
    CentralForwarder::Options o;
    o.firstRetryMs = 100;
    CentralForwarder forwarder(path, server.socketSettings(hostId, hostName), o);
    forwarder.start();
    return QTest::qWaitFor([&] { return forwarder.status().confirmedSeq == trail.lastSeq(); }, 30000);
}

void TestCentralTool::helpAndVersion()
{
    const Run help = centralTool({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    for (const char *word : {"init", "tally", "verify", "--conninfo", "--csv"})
        QVERIFY2(help.out.contains(QLatin1String(word)), word);
    const Run version = centralTool({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(version.out.startsWith(QLatin1String("kt-central ")), qPrintable(version.out));
}

void TestCentralTool::initCreatesTheSchemaAndPrintsLeastPrivilege()
{
    const Run first = centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("init"),
                                   QStringLiteral("--role"), CentralServer::hostRole()});
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    const QStringList grants = CentralSchema::grantStatements(CentralServer::hostRole());
    for (const QString &g : grants)
        QVERIFY2(first.out.contains(g + QLatin1Char(';')), qPrintable(first.out));
    // Again on a schema that exists: nothing changes, nothing fails.
    QCOMPARE(centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("init")}).exitCode, 0);

    QVERIFY2(server.pg.exec(grants, CentralServer::database()), qPrintable(server.pg.errorString()));
    QVERIFY(forward(newHostId(), QStringLiteral("granted"),
                    [](AuditTrailWriter &t) { t.appendCount(QStringLiteral("1"), 1, 1, 3); }));

    // The host's role may insert audit rows and nothing else.
    const QString as = QStringLiteral("SET ROLE %1").arg(CentralServer::hostRole());
    struct Case
    {
        const char *statement;
        bool allowed;
    };
    const Case cases[] = {
        {"SELECT count(*) FROM kt_central.audit", false},
        {"SELECT count(*) FROM kt_central.results", false},
        {"UPDATE kt_central.audit SET new_votes = 0", false},
        {"DELETE FROM kt_central.audit", false},
        {"UPDATE kt_central.results SET votes = 0", false},
        {"INSERT INTO kt_central.results (host_id, booth, cand_no, votes, seq, time_utc, host_name) "
         "VALUES (gen_random_uuid(), '1', 1, 999, 1, 't', 'forged')",
         false},
        {"TRUNCATE kt_central.audit", false},
    };
    for (const Case &c : cases) {
        const bool ok = server.pg.exec(QStringList{as, QLatin1String(c.statement)}, CentralServer::database());
        QVERIFY2(ok == c.allowed, c.statement);
        if (!ok)
            QVERIFY2(server.pg.errorString().contains(QLatin1String("permission denied")),
                     qPrintable(server.pg.errorString()));
    }
}

void TestCentralTool::tallyAndVerifyOverTwoHosts()
{
    QVERIFY(server.initSchema());
    QVERIFY(server.pg.exec(QStringLiteral("TRUNCATE kt_central.audit, kt_central.results"), CentralServer::database()));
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
            AuditRecord end = start;
            end.kind = QString::fromLatin1(AuditRecord::KindComplete);
            t.append(end);
        }
    };
    QVERIFY(forward(newHostId(), QStringLiteral("host-a"), [&](AuditTrailWriter &t) {
        collection(t, QStringLiteral("7"), 1, {10, 20, 30}, true);
        collection(t, QStringLiteral("12"), 2, {1, 2, 3}, true);
    }));
    QVERIFY(forward(newHostId(), QStringLiteral("host-b"), [&](AuditTrailWriter &t) {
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
    QVERIFY2(text.out.contains(QLatin1String("Booth 12: complete, 3 candidate(s), from host-a, host-b; CONFLICT, "
                                             "the hosts differ: candidate 2: host-a=2, host-b=5")),
             qPrintable(text.out));

    const Run csv =
        centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("tally"), QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    // Booth 12's candidate 2 counts host-b's newer 5 (written after host-a's); ward 2 adds booth 15.
    QCOMPARE(csv.out,
             QStringLiteral("ward,candidate,votes,booths,conflicts\n"
                            "1,1,10,7,\n1,2,20,7,\n1,3,30,7,\n"
                            "2,1,101,12 15,12\n2,2,205,12 15,12\n2,3,3,12 15,12\n"));

    const Run verify = centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("verify")});
    QVERIFY2(verify.exitCode == 0, qPrintable(verify.out + verify.err));
    QVERIFY(verify.out.contains(QLatin1String("host host-a (")));
    QVERIFY(verify.out.contains(QLatin1String("chain intact")));
    QVERIFY(verify.out.contains(QLatin1String("verify: everything holds")));
}

void TestCentralTool::verifyFindsWhatWasChangedOnTheServer_data()
{
    QTest::addColumn<QString>("change");   // run on the server behind the triggers' back
    QTest::addColumn<QString>("expected");
    QTest::newRow("a count edited") << QStringLiteral("UPDATE kt_central.audit SET new_votes = 77 WHERE seq = 2")
                                    << QStringLiteral("row 2 does not match its hash");
    QTest::newRow("a row deleted") << QStringLiteral("DELETE FROM kt_central.audit WHERE seq = 2")
                                   << QStringLiteral("rows 2 to 2 are missing");
    QTest::newRow("a result edited") << QStringLiteral(
        "UPDATE kt_central.results SET votes = votes + 1 WHERE cand_no = 1")
                                     << QStringLiteral("where the newest audited count is");
    QTest::newRow("a result without audit")
        << QStringLiteral("INSERT INTO kt_central.results VALUES (gen_random_uuid(), '99', 1, '1', 5, 1, 't', 'ghost')")
        << QStringLiteral("that no audited count gives");
}

void TestCentralTool::verifyFindsWhatWasChangedOnTheServer()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    QVERIFY(server.initSchema());
    QVERIFY(server.pg.exec(QStringLiteral("TRUNCATE kt_central.audit, kt_central.results"), CentralServer::database()));
    QVERIFY(forward(newHostId(), QStringLiteral("host-v"), [](AuditTrailWriter &t) {
        for (int c = 1; c <= 4; ++c)
            t.appendCount(QStringLiteral("3"), 1, c, c * 11);
    }));
    QCOMPARE(centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("verify")}).exitCode, 0);

    QVERIFY2(server.pg.exec(change, CentralServer::database()), qPrintable(server.pg.errorString()));
    const Run verify = centralTool({QStringLiteral("--conninfo"), admin(), QStringLiteral("verify")});
    QCOMPARE(verify.exitCode, 1);
    QVERIFY2(verify.out.contains(expected), qPrintable(verify.out));
    QVERIFY(verify.out.contains(QLatin1String("verify: problems found")));
}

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
    QTest::newRow("schema missing") << QStringList{QStringLiteral("@bare"), QStringLiteral("tally")} << 3
                                    << QStringLiteral("run kt-central init");
    QTest::newRow("server not there") << QStringList{
        QStringLiteral("--conninfo"), QStringLiteral("host=/nonexistent-socket-folder port=5999 dbname=x"),
        QStringLiteral("verify")} << 3 << QStringLiteral("/nonexistent-socket-folder");
}

void TestCentralTool::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    std::unique_ptr<CentralServer> bare;
    if (args.value(0) == QLatin1String("@bare")) {
        bare = std::make_unique<CentralServer>();
        QVERIFY2(bare->start(false), qPrintable(bare->errorString()));
        args[0] = bare->pg.adminConnInfo(CentralServer::database());
        args.prepend(QStringLiteral("--conninfo"));
    }
    const Run r = centralTool(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    QVERIFY(!r.err.contains(QLatin1String("hunter2")));
}

void TestCentralTool::passwordStaysOutOfFilesLogsAndCommandLines()
{
    QVERIFY(server.initSchema());
    const QString password = CentralServer::hostPassword();
    // The host forwards over TCP, where the server asks for the password.
    const QString db = dir.filePath(QStringLiteral("secure.mdb"));
    QVERIFY(writeElectionDb(db, ElectionRows()));
    {
        AuditTrailWriter trail(db);
        for (int c = 1; c <= 3; ++c)
            QVERIFY(trail.appendCount(QStringLiteral("8"), 1, c, c).seq > 0);
    }
    const QString hostId = newHostId();
    const CentralSettings settings = server.tcpSettings(hostId, QStringLiteral("secure-host"));
    const QString ini = dir.filePath(QStringLiteral("secure.ini"));
    {
        SettingsStore store(ini);
        QVERIFY(settings.save(store));
    }
    QString error;
    QVERIFY2(PgPassFile::store(settings.host, settings.port, settings.database, settings.user, password, &error),
             qPrintable(error));

    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    QProcess host;
    host.start(
        QStringLiteral(KT_RESULTS_HOST),
        {QStringLiteral("--device"), pty.slaveName(), QStringLiteral("--db"), db, QStringLiteral("--settings"), ini});
    QVERIFY(host.waitForStarted(5000));
    QString output;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     output += QString::fromUtf8(host.readAllStandardOutput());
                     return output.contains(QLatin1String("central Central: 0 waiting, last sent"));
                 },
                 30000),
             qPrintable(output));
    QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.audit WHERE host_id = '%1'").arg(hostId)), 3);

    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(host.processId()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    const QByteArray commandLine = cmdline.readAll();
    QVERIFY(!commandLine.isEmpty());
    host.kill();
    host.waitForFinished(5000);
    output += QString::fromUtf8(host.readAllStandardOutput()) + QString::fromUtf8(host.readAllStandardError());

    QFile iniFile(ini);
    QVERIFY(iniFile.open(QIODevice::ReadOnly));
    const QByteArray iniText = iniFile.readAll();
    QVERIFY(iniText.contains("[Central]"));
    QVERIFY(!iniText.contains(password.toUtf8()));
    QVERIFY(!commandLine.contains(password.toUtf8()));
    QVERIFY(!output.contains(password));
    QVERIFY(!server.pg.logText().contains(password));
    // The one place it is: the password file, readable by its owner alone.
    QFile pass(PgPassFile::path());
    QCOMPARE(pass.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
}

QTEST_GUILESS_MAIN(TestCentralTool)
#include "tst_centraltool.moc"
