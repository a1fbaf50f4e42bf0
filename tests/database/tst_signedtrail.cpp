// SPDX-License-Identifier: GPL-3.0-or-later
// The signed audit trail as the results store writes it: every row signed with the host's key, a
// checkpoint with each completed collection, a trail of before signing brought up to date without
// touching its rows; and what the checks find when the file was changed by someone without the
// key: a rebuilt chain, removed signatures, another key, rows cut after a checkpoint.
#include "database/auditreader.h"
#include "database/audittrail.h"
#include "database/resultsstore.h"
#include "signing/checkpoint.h"
#include "signing/trailsigner.h"
#include "support/electiondbfixture.h"
#include "support/sqlfixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

AuditRecord fields(const char *kind)
{
    AuditRecord r;
    r.kind = QString::fromLatin1(kind);
    r.booth = QStringLiteral("12");
    r.collectionId = QStringLiteral("A");
    r.ward = 3;
    r.device = QStringLiteral("/dev/ttyUSB0");
    return r;
}

// The trail of the columns of before signing, with two rows, as a host of before wrote it.
QStringList oldTrail()
{
    QStringList sql{QStringLiteral("CREATE TABLE ResultsAudit (Seq INTEGER PRIMARY KEY, TimeUtc TEXT NOT NULL, "
                                   "CollectionId TEXT NOT NULL, Kind TEXT NOT NULL, Booth TEXT NOT NULL, Ward TEXT, "
                                   "CandNo INTEGER, OldVotes INTEGER, NewVotes INTEGER, Device TEXT NOT NULL, Reason "
                                   "TEXT NOT NULL, PrevHash TEXT NOT NULL, Hash TEXT NOT NULL)")};
    AuditRecord r = fields("start");
    r.prevHash = AuditRecord::genesisHash();
    for (qint64 seq = 1; seq <= 2; ++seq) {
        r.seq = seq;
        r.timeUtc = QStringLiteral("2026-05-01T08:00:0%1.000Z").arg(seq);
        r.hash = r.computeHash();
        sql << QStringLiteral("INSERT INTO ResultsAudit VALUES (%1, '%2', 'A', '%3', '12', '3', NULL, NULL, NULL, "
                              "'/dev/ttyUSB0', '', '%4', '%5')")
                   .arg(seq)
                   .arg(r.timeUtc, r.kind, QString::fromLatin1(r.prevHash), QString::fromLatin1(r.hash));
        r.prevHash = r.hash;
        r.kind = QStringLiteral("abandon");
    }
    return sql;
}

}   // namespace

class TestSignedTrail : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void everyRowSignedAndACheckpointPerCollection();
    void trailOfBeforeSigningIsBroughtUpToDate();
    void withoutItsKeyNothingIsWritten();
    void changesWithoutTheKeyShow_data();
    void changesWithoutTheKeyShow();
    void aTrailSignedByAKeyNotTrustedHereIsSaidOncePerRun();

private:
    // start, three counts, complete: rows 1..5 and the checkpoint of 5 rows.
    void writeCollection(ResultsStore &store);
    std::vector<AuditRecord> rows();
    void rewrite(const std::vector<AuditRecord> &rows);

    QTemporaryDir dir;
    QString db;
    std::shared_ptr<TrailSigner> signer;
};

void TestSignedTrail::init()
{
    db = dir.filePath(QStringLiteral("%1.mdb").arg(QTest::currentTestFunction()));
    QFile::remove(db);
    ElectionRows election;
    for (int c = 1; c <= 3; ++c)
        election.results << QVariantList{12, c, QVariant()};
    QString error;
    QVERIFY2(writeElectionDb(db, election, &error), qPrintable(error));
    signer = std::make_shared<TrailSigner>(dir.filePath(QStringLiteral("key")));
    signer->setHostId(QStringLiteral("6f1c2a4e-0d3b-4f7a-9c55-2b8e1d0a7f31"));
}

void TestSignedTrail::writeCollection(ResultsStore &store)
{
    store.appendAudit(fields("start"));
    for (int c = 1; c <= 3; ++c)
        store.storeCount(store.findCandidate(QStringLiteral("12"), QString::number(c))->rowid, qint16(c * 11),
                         fields("count"));
    store.appendAudit(fields("complete"), ResultsStore::Durability::Process);
}

std::vector<AuditRecord> TestSignedTrail::rows()
{
    ResultsStore reader(db, ResultsStore::Access::ReadOnly);
    reader.open();
    return reader.readAudit();
}

// Writes the rows back over the trail, as someone editing the file would.
void TestSignedTrail::rewrite(const std::vector<AuditRecord> &trail)
{
    QStringList sql{QStringLiteral("DELETE FROM ResultsAudit")};
    for (const AuditRecord &r : trail) {
        sql << QStringLiteral("INSERT INTO ResultsAudit VALUES (%1, '%2', '%3', '%4', '%5', '3', %6, NULL, %7, "
                              "'/dev/ttyUSB0', '', '%8', '%9', %10, %11)")
                   .arg(r.seq)
                   .arg(r.timeUtc, r.collectionId, r.kind, r.booth,
                        r.candNo.isNull() ? QStringLiteral("NULL") : r.candNo.toString(),
                        r.newVotes.isNull() ? QStringLiteral("NULL") : r.newVotes.toString(),
                        QString::fromLatin1(r.prevHash), QString::fromLatin1(r.hash))
                   .arg(r.isSigned() ? QStringLiteral("'%1'").arg(r.keyId) : QStringLiteral("NULL"),
                        r.isSigned() ? QStringLiteral("'%1'").arg(QString::fromLatin1(r.signature))
                                     : QStringLiteral("NULL"));
    }
    QString error;
    QVERIFY2(runStatements(db, sql, &error), qPrintable(error));
}

void TestSignedTrail::everyRowSignedAndACheckpointPerCollection()
{
    ResultsStore store(db);
    store.setSigner(signer);
    store.open();
    writeCollection(store);
    const std::vector<AuditRecord> trail = store.readAudit();
    QCOMPARE(trail.size(), size_t(5));
    const VerifierKey key = signer->publicKey();
    for (const AuditRecord &r : trail) {
        QCOMPARE(r.keyId, key.keyIdHex());
        QVERIFY(TrailSigner::rowSignatureValid(key, r.hash, r.signature));
    }
    const AuditTrail::SignatureCheck check = AuditTrail::verifySignatures(trail, {key});
    QVERIFY(check.findings.empty());
    QCOMPARE(check.signedRows, 5);
    QCOMPARE(check.unsignedRows, 0);

    const std::vector<AuditCheckpoint> kept = store.readCheckpoints();
    QCOMPARE(kept.size(), size_t(1));
    QCOMPARE(kept[0].size, 5);
    QCOMPARE(kept[0].headHash, trail.back().hash);
    const auto checkpoint = Checkpoint::parse(kept[0].text);
    QVERIFY(checkpoint);
    QCOMPARE(checkpoint->origin, QStringLiteral("kestrun-terminal/audit/6f1c2a4e-0d3b-4f7a-9c55-2b8e1d0a7f31"));
    QString summary;
    QVERIFY(AuditTrail::verifyCheckpoint(trail, *checkpoint, {key}, &summary).empty());
    QVERIFY2(summary.contains(QStringLiteral("the trail extends it")), qPrintable(summary));
}

void TestSignedTrail::trailOfBeforeSigningIsBroughtUpToDate()
{
    QString error;
    QVERIFY2(runStatements(db, oldTrail(), &error), qPrintable(error));
    // Read-only (kt-audit on a file of before): read as it is, nothing added.
    {
        const std::vector<AuditRecord> before = rows();
        QCOMPARE(before.size(), size_t(2));
        QVERIFY(!before[0].isSigned());
        AuditReader reader(db);
        reader.open();
        QCOMPARE(reader.rowsAfter(0, 10).size(), 2);
    }
    // Opened for writing: the columns are added, the old rows stay, the new ones are signed.
    ResultsStore store(db);
    store.setSigner(signer);
    store.open();
    writeCollection(store);
    const std::vector<AuditRecord> after = store.readAudit();
    QCOMPARE(after.size(), size_t(7));
    QVERIFY(AuditTrail::verifyChain(after).empty());
    const AuditTrail::SignatureCheck check = AuditTrail::verifySignatures(after, {signer->publicKey()});
    QVERIFY(check.findings.empty());
    QCOMPARE(check.unsignedRows, 2);
    QCOMPARE(check.signedRows, 5);
}

void TestSignedTrail::withoutItsKeyNothingIsWritten()
{
    // The key's folder cannot be made (a file stands where it would be).
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ResultsStore store(db);
    store.setSigner(std::make_shared<TrailSigner>(blocker.fileName() + QStringLiteral("/key")));
    store.open();
    try {
        store.appendAudit(fields("start"));
        QFAIL("a row was written without its signature");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("the audit row is not written")), qPrintable(e.message()));
        QVERIFY2(e.reason().contains(QStringLiteral("signing key")), qPrintable(e.reason()));
    }
    QVERIFY(store.readAudit().empty());
}

void TestSignedTrail::changesWithoutTheKeyShow_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("found");   // empty: no finding
    QTest::addColumn<qint64>("unsignedRows");
    QTest::addColumn<QString>("checkpointFinding");   // against the checkpoint taken before the change
    const QString rewritten = QStringLiteral("row 5 does not have the hash the checkpoint names");
    QTest::newRow("a count changed and the chain rebuilt")
        << QStringLiteral("rebuild") << QStringLiteral("row 3: its signature does not verify") << qint64(0)
        << rewritten;
    QTest::newRow("rebuilt and signed with another key")
        << QStringLiteral("resign") << QStringLiteral("row 1 is signed by key") << qint64(0) << rewritten;
    QTest::newRow("signatures removed from the end")
        << QStringLiteral("strip 4") << QStringLiteral("row 4 is not signed, though row 1 before it is") << qint64(0)
        << QString();
    // Every signature removed reads as a trail of before signing (the rows themselves unchanged).
    QTest::newRow("every signature removed") << QStringLiteral("strip 1") << QString() << qint64(5) << QString();
    // Rows cut from the end leave a chain that holds: the checkpoint taken before shows the cut.
    QTest::newRow("rows cut from the end") << QStringLiteral("cut 4") << QString() << qint64(0)
                                           << QStringLiteral("the trail has only 3 rows: rows 4 to 5 cut from its end");
}

void TestSignedTrail::changesWithoutTheKeyShow()
{
    QFETCH(QString, change);
    QFETCH(QString, found);
    QFETCH(qint64, unsignedRows);
    QFETCH(QString, checkpointFinding);
    {
        ResultsStore store(db);
        store.setSigner(signer);
        store.open();
        writeCollection(store);
    }
    std::vector<AuditRecord> trail = rows();
    const QByteArray checkpointText = [&] {
        ResultsStore reader(db, ResultsStore::Access::ReadOnly);
        reader.open();
        return reader.readCheckpoints().back().text;
    }();
    const auto other = std::make_shared<TrailSigner>(
        std::shared_ptr<const SigningKey>(SigningKey::generate(QStringLiteral("forger"))));
    if (change == QLatin1String("rebuild") || change == QLatin1String("resign")) {
        trail[2].newVotes = 99;
        QByteArray previous = AuditRecord::genesisHash();
        for (AuditRecord &r : trail) {
            r.prevHash = previous;
            r.hash = r.computeHash();
            previous = r.hash;
            if (change == QLatin1String("resign")) {
                const TrailSigner::RowSignature s = other->signRow(r.hash);
                r.keyId = s.keyId;
                r.signature = s.signature;
            }
        }
    } else if (change.startsWith(QLatin1String("cut"))) {
        trail.resize(size_t(change.mid(4).toInt() - 1));
    } else {
        for (AuditRecord &r : trail)
            if (r.seq >= change.mid(6).toLongLong())
                r.signature.clear();
    }
    rewrite(trail);

    trail = rows();
    QVERIFY(AuditTrail::verifyChain(trail).empty());   // the chain alone cannot tell
    const AuditTrail::SignatureCheck check = AuditTrail::verifySignatures(trail, {signer->publicKey()});
    QCOMPARE(check.unsignedRows, unsignedRows);
    if (found.isEmpty()) {
        QVERIFY(check.findings.empty());
    } else {
        QVERIFY(!check.findings.empty());
        QVERIFY2(check.findings.front().text.startsWith(found), qPrintable(check.findings.front().text));
    }
    // The checkpoint taken before tells a rewritten trail from the one it was taken of.
    QString summary;
    const auto findings =
        AuditTrail::verifyCheckpoint(trail, *Checkpoint::parse(checkpointText), {signer->publicKey()}, &summary);
    if (checkpointFinding.isEmpty())
        QVERIFY2(findings.empty(), qPrintable(summary));   // signatures are not part of the hashes
    else
        QVERIFY2(!findings.empty() && findings.front().text.contains(checkpointFinding),
                 qPrintable(findings.empty() ? summary : findings.front().text));
}

// Checked with another host's key only, a trail's rows signed by its own key are one finding per
// run of rows, so a large trail checked on the wrong machine holds one line, not one per row; a
// row in the middle signed by the trusted key splits the run, and a single row keeps its own text.
void TestSignedTrail::aTrailSignedByAKeyNotTrustedHereIsSaidOncePerRun()
{
    ResultsStore store(db);
    store.setSigner(signer);
    store.open();
    writeCollection(store);
    std::vector<AuditRecord> trail = store.readAudit();
    QCOMPARE(trail.size(), size_t(5));
    TrailSigner other(dir.filePath(QStringLiteral("other-key")));
    const QString keyId = signer->publicKey().keyIdHex();

    AuditTrail::SignatureCheck check = AuditTrail::verifySignatures(trail, {other.publicKey()});
    QCOMPARE(check.findings.size(), size_t(1));
    QCOMPARE(check.findings[0].seq, 1);
    QCOMPARE(check.findings[0].text,
             QStringLiteral("row 1 is signed by key %1, which is not one trusted here (give its public key "
                            "with --key if it is this host's), and so is every row after it up to row 5")
                 .arg(keyId));

    // Row 2 checked with a trusted key: rows 1 and 3 to 5 remain, in row order.
    check = AuditTrail::verifySignatures(trail, {other.publicKey(), signer->publicKey()});
    QVERIFY(check.findings.empty());
    trail[1].keyId = other.publicKey().keyIdHex();   // signed, as it reads, by the trusted key
    check = AuditTrail::verifySignatures(trail, {other.publicKey()});
    QCOMPARE(check.findings.size(), size_t(3));
    QVERIFY2(check.findings[0].text.startsWith(QStringLiteral("row 1 is signed by key "))
                 && !check.findings[0].text.contains(QStringLiteral("every row after it")),
             qPrintable(check.findings[0].text));
    QVERIFY2(check.findings[1].text.startsWith(QStringLiteral("row 2: its signature does not verify")),
             qPrintable(check.findings[1].text));
    QVERIFY2(check.findings[2].text.startsWith(QStringLiteral("row 3 is signed by key "))
                 && check.findings[2].text.endsWith(QStringLiteral("up to row 5")),
             qPrintable(check.findings[2].text));
}

QTEST_GUILESS_MAIN(TestSignedTrail)
#include "tst_signedtrail.moc"
