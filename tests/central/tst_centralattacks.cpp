// SPDX-License-Identifier: GPL-3.0-or-later
// What an insider may try against the central results, on a private cluster with two hosts
// enrolled each under a role and key of its own. Each attack is first tried through the front door
// (the attacker's own connection, as a host would send) and must be refused; then the same is put
// in behind the server's checks (as the database's owner could) and kt-central verify must name it.
// Local attacks on a host's file are caught by kt-audit verify the same way.
#include "central/centralforwarder.h"
#include "database/resultsstore.h"
#include "signing/checkpoint.h"
#include "signing/trailsigner.h"
#include "support/audittrail.h"
#include "support/centralserver.h"
#include "support/electiondbfixture.h"
#include "support/programrun.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QString literal(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    QString t = v.toString();
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The row after `last` of a trail, as a host would make it (signed when a signer is given).
AuditRecord nextRow(const AuditRecord &last, const QString &booth, int cand, int votes, TrailSigner *signer,
                    const QString &timeUtc = QString())
{
    AuditRecord r;
    r.seq = last.seq + 1;
    r.prevHash = last.seq == 0 ? AuditRecord::genesisHash() : last.hash;
    r.timeUtc = timeUtc.isEmpty() ? QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) : timeUtc;
    r.collectionId = QStringLiteral("c9");
    r.kind = QStringLiteral("count");
    r.booth = booth;
    r.ward = 1;
    r.candNo = cand;
    r.newVotes = votes;
    r.device = QStringLiteral("/dev/ttyUSB0");
    r.hash = r.computeHash();
    if (signer) {
        const TrailSigner::RowSignature s = signer->signRow(r.hash);
        r.keyId = s.keyId;
        r.signature = s.signature;
    }
    return r;
}

QString insertRow(const QString &hostId, const AuditRecord &r, const QString &extraColumns = QString(),
                  const QString &extraValues = QString())
{
    return QStringLiteral("INSERT INTO kt_central.audit (host_id, host_name, seq, time_utc, collection_id, kind, "
                          "booth, ward, cand_no, old_votes, new_votes, device, reason, prev_hash, hash, key_id, "
                          "signature%1) VALUES (%2)")
        .arg(extraColumns,
             QStringList{literal(hostId), literal(QStringLiteral("claimed")), literal(r.seq), literal(r.timeUtc),
                         literal(r.collectionId), literal(r.kind), literal(r.booth), literal(r.ward), literal(r.candNo),
                         literal(r.oldVotes), literal(r.newVotes), literal(r.device), literal(QString()),
                         literal(QString::fromLatin1(r.prevHash)), literal(QString::fromLatin1(r.hash)),
                         literal(r.isSigned() ? r.keyId : QVariant()),
                         literal(r.isSigned() ? QString::fromLatin1(r.signature) : QVariant())}
                     .join(QLatin1String(", "))
                 + extraValues);
}

}   // namespace

class TestCentralAttacks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void attacks_data();
    void attacks();

private:
    // host A's trail on its file and on the server: booth 3, candidates 1 to 4 (10, 20, 30, 40),
    // complete; the checkpoint of its 6 rows.
    void forwardHostA();
    bool forward(const CentralServer::Host &host, const QString &db, qint64 rows);
    ProgramRun tool(const QStringList &args);
    // What the server holds of a host's trail, its last row.
    AuditRecord lastOnServer(const QString &hostId);
    // Puts statements in as the database's owner, with the server's checks off.
    bool plant(const QStringList &statements);

    CentralServer server;
    QTemporaryDir dir;
    int round = 0;
    std::optional<CentralServer::Host> a;
    std::optional<CentralServer::Host> b;
    QString dbA;
    QByteArray checkpointA;
};

void TestCentralAttacks::initTestCase()
{
    QVERIFY2(server.start(), qPrintable(server.errorString()));
}

void TestCentralAttacks::init()
{
    // Each attack on a server of its own making: the hosts of the round before are gone.
    QVERIFY2(server.pg.exec(QStringLiteral("TRUNCATE kt_central.audit, kt_central.results, kt_central.checkpoints, "
                                           "kt_central.refused, kt_central.resolutions, kt_central.host_keys, "
                                           "kt_central.hosts"),
                            CentralServer::database()),
             qPrintable(server.pg.errorString()));
    ++round;
    a = server.enrol(QStringLiteral("host-a%1").arg(round));
    QVERIFY2(a, qPrintable(server.errorString()));
    b = server.enrol(QStringLiteral("host-b%1").arg(round));
    QVERIFY2(b, qPrintable(server.errorString()));
    forwardHostA();
}

bool TestCentralAttacks::forward(const CentralServer::Host &host, const QString &db, qint64 rows)
{
    CentralForwarder::Options o;
    o.firstRetryMs = 100;
    o.maxRetryMs = 400;
    CentralForwarder forwarder(db, host.settings, o);
    forwarder.start();
    const bool confirmed = QTest::qWaitFor([&] { return forwarder.status().confirmedSeq == rows; }, 30000);
    // The checkpoints follow the rows.
    QTest::qWait(300);
    return confirmed && server.check();
}

void TestCentralAttacks::forwardHostA()
{
    dbA = dir.filePath(QStringLiteral("a%1.mdb").arg(round));
    QVERIFY(writeElectionDb(dbA, ElectionRows()));
    AuditTrailWriter trail(dbA, a->signer);
    AuditRecord start;
    start.kind = QStringLiteral("start");
    start.booth = QStringLiteral("3");
    QVERIFY(trail.append(start).seq == 1);
    for (int c = 1; c <= 4; ++c)
        QVERIFY(trail.appendCount(QStringLiteral("3"), 1, c, c * 10).seq > 0);
    AuditRecord end = start;
    end.kind = QStringLiteral("complete");
    QVERIFY(trail.append(end).seq == 6);
    checkpointA = trail.appendCheckpoint();
    QVERIFY(!checkpointA.isEmpty());
    QVERIFY2(forward(*a, dbA, 6), qPrintable(server.errorString()));
    QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.checkpoints WHERE state = 'valid'")), 1);
    const ProgramRun clean = tool({QStringLiteral("verify")});
    QVERIFY2(clean.exitCode == 0, qPrintable(clean.out + clean.err));
}

ProgramRun TestCentralAttacks::tool(const QStringList &args)
{
    return runProgram(QStringLiteral(KT_CENTRAL_TOOL),
                      QStringList{QStringLiteral("--conninfo"), server.pg.adminConnInfo(CentralServer::database())}
                          + args);
}

AuditRecord TestCentralAttacks::lastOnServer(const QString &hostId)
{
    AuditRecord r;
    const QList<QVariantList> rows = server.pg.rows(
        QStringLiteral("SELECT seq, hash FROM kt_central.audit WHERE host_id = '%1' ORDER BY seq DESC LIMIT 1")
            .arg(hostId),
        CentralServer::database());
    if (!rows.isEmpty()) {
        r.seq = rows[0].value(0).toLongLong();
        r.hash = rows[0].value(1).toString().toLatin1();
    }
    return r;
}

bool TestCentralAttacks::plant(const QStringList &statements)
{
    return server.pg.exec(QStringList{QStringLiteral("SET session_replication_role = replica")} + statements,
                          CentralServer::database());
}

void TestCentralAttacks::attacks_data()
{
    QTest::addColumn<QString>("refused");   // what the server (or the local check) says at the attempt
    QTest::addColumn<QString>("found");     // what verify names once it is in behind the checks

    QTest::newRow("a host role inserting under another host's id")
        << QStringLiteral("is not bound to role host-b%1")
        << QStringLiteral("was sent by role host-b%1, not by the host's own role host-a%1");
    QTest::newRow("a row with a future time_utc")
        << QStringLiteral("is dated 2099-01-01T00:00:00.000Z, ahead of the server's clock")
        << QStringLiteral("is dated 2099-01-01T00:00:00.000Z, after the server received it");
    QTest::newRow("appending to another host's chain without a valid signature")
        << QStringLiteral("its signature does not verify with the host's key")
        << QStringLiteral("row 7 (booth 3): its signature does not verify with the host's key");
    QTest::newRow("a rebuilt local chain")
        << QStringLiteral("row 3 of host host-a%1 differs from the row the server holds")
        << QStringLiteral("row 3 (booth 3): its signature does not verify");
    QTest::newRow("rows cut from the end after a checkpoint")
        << QStringLiteral("does not extend its checkpoint of 6 rows")
        << QStringLiteral("the checkpoint of 6 rows is not extended by the trail on the server: it lacks row 6");
    QTest::newRow("an old key used after the host got a new one")
        << QStringLiteral("which a newer key replaced from row 7")
        << QStringLiteral("which the newer key %2 replaced from row 7");
    QTest::newRow("the same booth from two hosts")
        << QStringLiteral("CONFLICT, reported by more than one host, not counted until resolved")
        << QStringLiteral("booth 3: reported by more than one host (candidate 1: host-a%1=10, host-b%1=9999");
}

void TestCentralAttacks::attacks()
{
    QFETCH(QString, refused);
    QFETCH(QString, found);
    if (found.contains(QLatin1String("%1")))
        found = found.arg(round);
    if (refused.contains(QLatin1String("%1")))
        refused = refused.arg(round);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const AuditRecord tipA = lastOnServer(a->hostId);
    QString planted;   // the attack's row, put in behind the checks

    if (tag.startsWith(QLatin1String("a host role inserting"))) {
        // Host B claims booth 3 under host A's id, continuing A's chain, signed with B's own key.
        const AuditRecord forged = nextRow(tipA, QStringLiteral("3"), 1, 9999, b->signer.get());
        QVERIFY(!server.execAs(b->name, {insertRow(a->hostId, forged)}));
        QVERIFY2(server.errorString().contains(refused), qPrintable(server.errorString()));
        // Nor may it ask how far the server holds another host's trail.
        QVERIFY(
            !server.execAs(b->name, {QStringLiteral("SELECT * FROM kt_central.confirmed_row('%1')").arg(a->hostId)}));
        QVERIFY2(server.errorString().contains(refused), qPrintable(server.errorString()));
        planted = insertRow(a->hostId, forged, QStringLiteral(", inserted_by, state"),
                            QStringLiteral(", 'host-b%1', 'counted'").arg(round));
    } else if (tag.startsWith(QLatin1String("a row with a future"))) {
        // Host B, under its own id and key, claims booth 3 with a time that would have won before.
        const QString future = QStringLiteral("2099-01-01T00:00:00.000Z");
        const AuditRecord late = nextRow(AuditRecord(), QStringLiteral("3"), 1, 9999, b->signer.get(), future);
        QVERIFY(!server.execAs(b->name, {insertRow(b->hostId, late)}));
        QVERIFY2(server.errorString().contains(refused), qPrintable(server.errorString()));
        planted = insertRow(b->hostId, late, QStringLiteral(", inserted_by, state, received_at"),
                            QStringLiteral(", 'host-b%1', 'counted', now()").arg(round));
    } else if (tag.startsWith(QLatin1String("appending to another"))) {
        // A's own role (its password taken) without A's key: the SHA-256 chain is right, the
        // signature is the forger's under A's key id.
        auto forger = std::make_shared<TrailSigner>(
            std::shared_ptr<const SigningKey>(SigningKey::generate(QStringLiteral("forger"))));
        AuditRecord forged = nextRow(tipA, QStringLiteral("3"), 2, 7777, forger.get());
        forged.keyId = a->signer->publicKey().keyIdHex();
        AuditRecord unsignedRow = nextRow(tipA, QStringLiteral("3"), 2, 7777, nullptr);
        QVERIFY(!server.execAs(a->name, {insertRow(a->hostId, unsignedRow)}));
        QVERIFY2(server.errorString().contains(QStringLiteral("row 7 of host host-a%1 is not signed").arg(round)),
                 qPrintable(server.errorString()));
        // Taken for the check, which sets it aside: it never counts.
        QVERIFY2(server.execAs(a->name, {insertRow(a->hostId, forged)}), qPrintable(server.errorString()));
        const ProgramRun check = tool({QStringLiteral("check")});
        QCOMPARE(check.exitCode, 0);
        QVERIFY2(check.out.contains(refused), qPrintable(check.out));
        QCOMPARE(server.count(QStringLiteral("SELECT votes FROM kt_central.results WHERE cand_no = 2")), 20);
        // The host's own further rows are not refused for good: its row 7 takes the place.
        const AuditRecord genuine = nextRow(tipA, QStringLiteral("3"), 2, 21, a->signer.get());
        QVERIFY2(server.execAs(a->name, {insertRow(a->hostId, genuine)}), qPrintable(server.errorString()));
        QVERIFY(server.check());
        QCOMPARE(server.count(QStringLiteral("SELECT votes FROM kt_central.results WHERE cand_no = 2")), 21);
        const ProgramRun notes = tool({QStringLiteral("verify")});
        QVERIFY2(notes.exitCode == 0 && notes.out.contains(QStringLiteral("NOTE: set aside at")),
                 qPrintable(notes.out));
        forged = nextRow(genuine, QStringLiteral("3"), 2, 7777, forger.get());
        forged.keyId = a->signer->publicKey().keyIdHex();
        forged.seq = 7;   // as it would have been: put in behind the checks in the genuine row's place
        forged.prevHash = tipA.hash;
        forged.hash = forged.computeHash();
        planted = QStringLiteral("DELETE FROM kt_central.audit WHERE seq = 7; ")
            + insertRow(a->hostId, forged, QStringLiteral(", inserted_by, state"),
                        QStringLiteral(", 'host-a%1', 'counted'").arg(round));
    } else if (tag.startsWith(QLatin1String("an old key used"))) {
        // A's key was lost and a new one enrolled; the old one, found again by someone else,
        // must not sign anything after the new one has.
        auto newer = std::make_shared<TrailSigner>(
            std::shared_ptr<const SigningKey>(SigningKey::generate(QStringLiteral("host-a-new"))));
        const ProgramRun replaced = tool({QStringLiteral("add-host"), a->name, QStringLiteral("--key"),
                                          newer->publicKey().text(), QStringLiteral("--replace-key")});
        QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.err));
        const AuditRecord seven = nextRow(tipA, QStringLiteral("3"), 2, 21, newer.get());
        QVERIFY2(server.execAs(a->name, {insertRow(a->hostId, seven)}), qPrintable(server.errorString()));
        QVERIFY(server.check());
        QCOMPARE(server.count(QStringLiteral("SELECT votes FROM kt_central.results WHERE cand_no = 2")), 21);
        QCOMPARE(tool({QStringLiteral("verify")}).exitCode, 0);   // the old key's rows stay valid
        const AuditRecord eight = nextRow(seven, QStringLiteral("3"), 2, 6666, a->signer.get());
        QVERIFY(!server.execAs(a->name, {insertRow(a->hostId, eight)}));
        QVERIFY2(server.errorString().contains(refused), qPrintable(server.errorString()));
        found = found.arg(newer->publicKey().keyIdHex());
        planted = insertRow(a->hostId, eight, QStringLiteral(", inserted_by, state"),
                            QStringLiteral(", 'host-a%1', 'counted'").arg(round));
    } else if (tag.startsWith(QLatin1String("a rebuilt local chain"))) {
        // Count 2 of A's file made 7777 and the chain computed again, without A's key.
        AuditTrailWriter trail(dbA);
        QVERIFY(trail.tamper(3, QStringLiteral("NewVotes"), 7777));
        ResultsStore reader(dbA, ResultsStore::Access::ReadOnly);
        reader.open();
        std::vector<AuditRecord> rows = reader.readAudit();
        reader.close();
        QByteArray previous = AuditRecord::genesisHash();
        for (AuditRecord &r : rows) {
            r.prevHash = previous;
            r.hash = r.computeHash();
            previous = r.hash;
            QVERIFY(trail.tamper(r.seq, QStringLiteral("PrevHash"), QString::fromLatin1(r.prevHash)));
            QVERIFY(trail.tamper(r.seq, QStringLiteral("Hash"), QString::fromLatin1(r.hash)));
        }
        CentralForwarder::Options o;
        o.firstRetryMs = 100;
        CentralForwarder forwarder(dbA, a->settings, o);
        forwarder.start();
        QVERIFY(QTest::qWaitFor([&] { return forwarder.status().problemText.contains(refused); }, 30000));
        const ProgramRun local = runProgram(QStringLiteral(KT_AUDIT),
                                            {QStringLiteral("--db"), dbA, QStringLiteral("--key"),
                                             a->signer->publicKey().text(), QStringLiteral("verify")});
        QCOMPARE(local.exitCode, 1);
        QVERIFY2(local.out.contains(QStringLiteral("row 3: its signature does not verify")), qPrintable(local.out));
        // On the server, the rebuilt rows in place of the true ones.
        QStringList sql{QStringLiteral("DELETE FROM kt_central.audit WHERE host_id = '%1'").arg(a->hostId)};
        for (AuditRecord &r : rows)
            sql << insertRow(a->hostId, r, QStringLiteral(", inserted_by, state"),
                             QStringLiteral(", 'host-a%1', 'counted'").arg(round));
        planted = sql.join(QLatin1String("; "));
    } else if (tag.startsWith(QLatin1String("rows cut"))) {
        // A's file loses its last two rows, after the checkpoint of 6 rows left the host.
        AuditTrailWriter trail(dbA);
        QVERIFY(trail.tamper(5, QStringLiteral("Seq"), -5));
        QVERIFY(trail.tamper(6, QStringLiteral("Seq"), -6));
        const QString saved = dir.filePath(QStringLiteral("checkpoint%1.txt").arg(round));
        QFile f(saved);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(checkpointA);
        f.close();
        const ProgramRun local =
            runProgram(QStringLiteral(KT_AUDIT),
                       {QStringLiteral("--db"), dbA, QStringLiteral("--key"), a->signer->publicKey().text(),
                        QStringLiteral("verify"), QStringLiteral("--checkpoint"), saved});
        QCOMPARE(local.exitCode, 1);
        QVERIFY2(local.out.contains(QStringLiteral("the trail has only 4 rows: rows 5 to 6 cut from its end")),
                 qPrintable(local.out));
        // A checkpoint of the trail that goes on from the cut is refused: the server's copy does
        // not extend it.
        AuditRecord tip;
        tip.seq = 4;
        tip.hash =
            server.pg
                .scalar(QStringLiteral("SELECT hash FROM kt_central.audit WHERE seq = 4"), CentralServer::database())
                .toString()
                .toLatin1();
        const AuditRecord five = nextRow(tip, QStringLiteral("3"), 4, 99, a->signer.get());
        const AuditRecord six = nextRow(five, QStringLiteral("3"), 4, 98, a->signer.get());
        const QByteArray other = a->signer->checkpoint(6, six.hash);
        QVERIFY(
            !server.execAs(a->name,
                           {QStringLiteral("INSERT INTO kt_central.checkpoints (host_id, size, head_hash, "
                                           "checkpoint) VALUES ('%1', 6, '%2', %3)")
                                .arg(a->hostId, QString::fromLatin1(six.hash), literal(QString::fromUtf8(other)))}));
        QVERIFY2(server.errorString().contains(refused), qPrintable(server.errorString()));
        planted = QStringLiteral("DELETE FROM kt_central.audit WHERE seq >= 5");
    } else {
        // Host B reports booth 3 too, signed and under its own id: taken, but it is a conflict.
        const AuditRecord other = nextRow(AuditRecord(), QStringLiteral("3"), 1, 9999, b->signer.get());
        QVERIFY2(server.execAs(b->name, {insertRow(b->hostId, other)}), qPrintable(server.errorString()));
        const ProgramRun tally = tool({QStringLiteral("tally"), QStringLiteral("--csv")});
        QCOMPARE(tally.exitCode, 0);
        QCOMPARE(tally.out, QStringLiteral("ward,candidate,votes,booths,conflicts\n"));   // neither counts
        const ProgramRun text = tool({QStringLiteral("tally")});
        QVERIFY2(text.out.contains(refused)
                     && text.out.contains(QStringLiteral("candidate 1: host-a%1=10, host-b%1=9999").arg(round)),
                 qPrintable(text.out));
        const ProgramRun verify = tool({QStringLiteral("verify")});
        QCOMPARE(verify.exitCode, 1);
        QVERIFY2(verify.out.contains(found), qPrintable(verify.out));
        // The returning officer decides: host A's counts count, recorded in a table of its own.
        const ProgramRun resolve =
            tool({QStringLiteral("resolve"), QStringLiteral("3"), QStringLiteral("--host"), a->name});
        QVERIFY2(resolve.exitCode == 0, qPrintable(resolve.err));
        QCOMPARE(tool({QStringLiteral("tally"), QStringLiteral("--csv")}).out,
                 QStringLiteral("ward,candidate,votes,booths,conflicts\n1,1,10,3,\n1,2,20,3,\n1,3,30,3,\n1,4,40,3,\n"));
        QCOMPARE(tool({QStringLiteral("verify")}).exitCode, 0);
        QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.resolutions")), 1);
        // A count host B sends of the booth afterwards opens the question again.
        const AuditRecord later = nextRow(other, QStringLiteral("3"), 2, 5, b->signer.get());
        QVERIFY2(server.execAs(b->name, {insertRow(b->hostId, later)}), qPrintable(server.errorString()));
        QVERIFY(server.check());
        QCOMPARE(tool({QStringLiteral("verify")}).exitCode, 1);
        return;
    }

    QVERIFY2(plant({planted}), qPrintable(server.pg.errorString()));
    const ProgramRun verify = tool({QStringLiteral("verify")});
    QCOMPARE(verify.exitCode, 1);
    QVERIFY2(verify.out.contains(found), qPrintable(verify.out));
}

QTEST_GUILESS_MAIN(TestCentralAttacks)
#include "tst_centralattacks.moc"
