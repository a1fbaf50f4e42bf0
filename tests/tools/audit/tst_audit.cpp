// SPDX-License-Identifier: GPL-3.0-or-later
// kt-audit as a program: a trail written by the results store passes verify; each way of tampering
// with it (a count edited by another program, an audit row deleted, changed, moved or rehashed, the
// chain rebuilt without the host's key, rows cut after a checkpoint) is found and named, and the
// tool exits non-zero; rows of before signing are said to be so (exit 4).
#include "database/resultsstore.h"
#include "signing/checkpoint.h"
#include "signing/trailsigner.h"
#include "support/electiondbfixture.h"
#include "support/programrun.h"
#include "support/sqlfixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs kt-audit as a separate process against a small election database and checks its exit code
// and printed text. Before each test, init() writes a known trail of six rows through ResultsStore
// and leaves db, keyFolder and signer set for it. A test then alters the file with plain SQL, raw
// bytes or a later collection, or changes the keys and checkpoints handed to the tool, and calls
// verify() or audit(). The tests expect 0 for an intact trail, 1 for tampering, 2 for wrong usage,
// 3 for an unreadable file and 4 where signatures are missing or cannot be checked.
ProgramRun audit(const QStringList &args)
{
    return runProgram(QStringLiteral(KT_AUDIT), args);
}

// Changes the database without going through ResultsStore, as another program would. QVERIFY2
// returns only from this helper: the test is marked as failed, but its next lines still run.
void runSql(const QString &path, const QStringList &statements)
{
    QString error;
    QVERIFY2(runStatements(path, statements, &error), qPrintable(error));
}

// Gives the fields common to the audit rows of booth 12. Candidate and votes stay unset:
// storeCount() supplies them for a count, and an echo row has them set by hand.
AuditRecord fields(const char *kind, const QString &collection)
{
    AuditRecord r;
    r.kind = QString::fromLatin1(kind);
    r.booth = QStringLiteral("12");
    r.collectionId = collection;
    r.ward = 3;
    r.device = QStringLiteral("/dev/ttyUSB0");
    return r;
}

}   // namespace

class TestAudit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test reserves this name: it runs before each test function and before each data row, and
    // is not a test itself.
    void init();
    void cleanTrailPasses();
    void tamperingIsNamed_data();
    void tamperingIsNamed();
    void signaturesAndCheckpoints_data();
    void signaturesAndCheckpoints();
    void keyPrintsThePublicKey();
    void showPrintsTheTrail();
    void damagedTrailIsUnreadable();
    void helpVersionAndUsage();

private:
    ProgramRun verify(const QStringList &more = {});

    // Shared by all tests of the object, so a file or folder made by one test is still there for
    // the next.
    QTemporaryDir dir;
    QString db;
    // Read when verify() is called, so a test can point it at another folder first. init() sets it
    // back.
    QString keyFolder;
    std::shared_ptr<TrailSigner> signer;
};

// Puts the global options before the command and the extra ones after it, as in "--db X
// --key-folder K verify --checkpoint F".
ProgramRun TestAudit::verify(const QStringList &more)
{
    return audit(
        QStringList{QStringLiteral("--db"), db, QStringLiteral("--key-folder"), keyFolder, QStringLiteral("verify")}
        + more);
}

// Rows 1..6, signed: start, count 1 (11), count 2 (22), count 3 (33), echo 4 (44, never
// acknowledged), abandon. The signatures' test without a signer: rows of before signing.
void TestAudit::init()
{
    // Set again each time because signaturesAndCheckpoints() moves it to a folder without a key,
    // and the test object is the same for all tests.
    keyFolder = dir.filePath(QStringLiteral("key"));
    signer = std::make_shared<TrailSigner>(keyFolder);
    // The forged checkpoint is made for this same host id, so there only the key is wrong.
    signer->setHostId(QStringLiteral("6f1c2a4e-0d3b-4f7a-9c55-2b8e1d0a7f31"));
    // The name comes from the test function, so the data rows of one function share a file name.
    // The old file has to go first, or the trail would not start at row 1.
    db = dir.filePath(QStringLiteral("%1.mdb").arg(QTest::currentTestFunction()));
    QFile::remove(db);
    ElectionRows rows;
    // Four candidates of booth 12 with Votes NULL. They get row ids 1 to 4, which the expected
    // messages of the duplicate and unaudited rows name.
    for (int c = 1; c <= 4; ++c)
        rows.results << QVariantList{12, c, QVariant()};
    QString error;
    QVERIFY2(writeElectionDb(db, rows, &error), qPrintable(error));
    ResultsStore store(db);
    // The text must equal the row's name in signaturesAndCheckpoints_data(). If only one of them
    // is renamed, the trail is signed and that row no longer gets its exit code 4. The signer is
    // set before the first append, so row 1 is signed too.
    if (QTest::currentDataTag() != QLatin1String("rows of before signing"))
        store.setSigner(signer);
    store.open();
    store.appendAudit(fields("start", QStringLiteral("A")));
    // Each call writes the vote and its audit row together. Candidate c gets c * 11 and lands in
    // row c + 1, so candidate 2 has 22 in row 3, the row most tampering tests aim at.
    for (int c = 1; c <= 3; ++c)
        store.storeCount(store.findCandidate(QStringLiteral("12"), QString::number(c))->rowid, qint16(c * 11),
                         fields("count", QStringLiteral("A")));
    // Only the trail learns of this count. It does not pass through storeCount(), so Votes of
    // candidate 4 stays NULL, and verify has an echo without a count to report as pending.
    AuditRecord echo = fields("echo", QStringLiteral("A"));
    echo.candNo = 4;
    echo.newVotes = 44;
    store.appendAudit(echo, ResultsStore::Durability::Process);
    AuditRecord abandon = fields("abandon", QStringLiteral("A"));
    abandon.reason = QStringLiteral("the port was lost");
    store.appendAudit(abandon);
}

// The unaltered trail must give exit 0 although it holds a pending echo and an incomplete booth:
// both are reported, but neither counts as tampering.
void TestAudit::cleanTrailPasses()
{
    const ProgramRun run = verify();
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral(
                 "verify: the trail is intact, signed throughout, and every audited count is the stored one")),
             qPrintable(run.out));
    // The key id is taken from the signer that wrote the rows, so this also ties the key found
    // through the key folder to the one that signed.
    QVERIFY2(
        run.out.contains(QStringLiteral("signed: rows 1 to 6 signed by key %1").arg(signer->publicKey().keyIdHex())),
        qPrintable(run.out));
    // The count never acknowledged is reported, so the booth is collected again.
    QVERIFY2(run.out.contains(QStringLiteral(
                 "pending: booth 12, candidate 4: count 44 echoed, acknowledgement not recorded (row 5)")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("incomplete: booth 12:")), qPrintable(run.out));
}

// Each row gives the changes to make and the texts that must all appear in the output. Two entries
// are not SQL but words that tamperingIsNamed() acts on: "rehash" and "collect 1".
void TestAudit::tamperingIsNamed_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("named");

    // The trail itself stays whole here. Only the comparison of ResultsList with the last count
    // per candidate can find this: 99 stored, 22 audited.
    QTest::newRow("a count edited by another program")
        << QStringList{"UPDATE ResultsList SET Votes = 99 WHERE Cand_No = 2"}
        << QStringList{"ResultsList booth 12, candidate 2: Votes is 99, but the last audited count is 22 (row 3)"};
    // The sequence then runs 1, 2, 4, so the gap itself names the row.
    QTest::newRow("an audit row deleted")
        << QStringList{"DELETE FROM ResultsAudit WHERE Seq = 3"} << QStringList{"row 3 is missing (deleted)"};
    // The stored hash was made over 22, so the fields with 23 no longer give it.
    QTest::newRow("an audit row changed") << QStringList{"UPDATE ResultsAudit SET NewVotes = 23 WHERE Seq = 3"}
                                          << QStringList{"row 3 was changed: its hash does not match its fields"};
    // The swap goes through the unused number 100. Without it, rows 3 and 4 would both be Seq 4 or
    // Seq 3 for a moment, and the next UPDATE could not tell them apart.
    QTest::newRow("two audit rows swapped") << QStringList{"UPDATE ResultsAudit SET Seq = 100 WHERE Seq = 3",
                                                           "UPDATE ResultsAudit SET Seq = 3 WHERE Seq = 4",
                                                           "UPDATE ResultsAudit SET Seq = 4 WHERE Seq = 100"}
                                            << QStringList{"row 3 was moved: it holds the fields of row 4",
                                                           "row 4 was moved: it holds the fields of row 3"};
    // Edited with a hash that matches its new fields: the next row no longer links to it.
    QTest::newRow("an audit row changed and given a new hash")
        << QStringList{"rehash"}
        << QStringList{"row 4 does not follow row 3: its previous hash matches no row",
                       "ResultsList booth 12, candidate 2: Votes is 22, but the last audited count is 23 (row 3)"};
    // Values no audited count backs: a booth never collected set by hand, a count where only the
    // echo was recorded, and a row added with a count.
    QTest::newRow("a value without an audit row")
        << QStringList{"INSERT INTO ResultsList VALUES (99, 1, 500)",
                       "UPDATE ResultsList SET Votes = 7 WHERE Cand_No = 4"}
        << QStringList{
               "ResultsList booth 99, candidate 1 (row id 5): Votes is 500, but no audited count stands behind "
               "it (set outside the program)",
               "ResultsList booth 12, candidate 4 (row id 4): Votes is 7, but no audited count stands behind it"};
    // The collection writes into the first of them only; the same booth as a number or a text.
    QTest::newRow("a duplicate row")
        << QStringList{"INSERT INTO ResultsList VALUES (12, 2, NULL)", "INSERT INTO ResultsList VALUES ('12', 3, 0)"}
        << QStringList{"ResultsList booth 12, candidate 2 has 2 rows (row ids 2, 5): counts are written into the first "
                       "only",
                       "ResultsList booth 12, candidate 3 has 2 rows (row ids 3, 6)"};
    // The new count makes the stored value agree with the trail again, so the edit shows only in
    // the old value: row 7 records 50 as the votes before it, while row 2 had left 11.
    QTest::newRow("a count edited, then collected again")
        << QStringList{"UPDATE ResultsList SET Votes = 50 WHERE Cand_No = 1", "collect 1"}
        << QStringList{"row 7: Votes of booth 12, candidate 1 was 50 before this count, but the trail last recorded 11 "
                       "(row 2)"};
}

// Turns the two special words into real changes, runs what is left as SQL, and expects exit 1 with
// every named text.
void TestAudit::tamperingIsNamed()
{
    QFETCH(QStringList, sql);
    QFETCH(QStringList, named);
    // The matching hash cannot be written as a fixed text in the table, as it depends on the row
    // just stored, so the statement is built here.
    if (sql == QStringList{"rehash"}) {
        ResultsStore reader(db, ResultsStore::Access::ReadOnly);
        reader.open();
        // Rows come in sequence order and start at 1, so index 2 is row 3, the count 22 of
        // candidate 2.
        AuditRecord row = reader.readAudit()[2];
        reader.close();
        // The new value must be in place before the hash is computed. The previous hash is left
        // alone, so row 3 still follows row 2, and the break appears at row 4, which holds row 3's
        // old hash.
        row.newVotes = 23;
        row.hash = row.computeHash();
        sql = QStringList{QStringLiteral("UPDATE ResultsAudit SET NewVotes = 23, Hash = '%1' WHERE Seq = 3")
                              .arg(QString::fromLatin1(row.hash))};
    }
    // The size is tested first because most lists have one entry, and sql[1] would be out of range
    // for them.
    if (sql.size() == 2 && sql[1] == QLatin1String("collect 1")) {
        // The edit has to come before the collection, since storeCount() records the value it
        // finds: 50 instead of 11.
        runSql(db, {sql[0]});
        // The store lives only in this block, so it is gone before kt-audit opens the file.
        ResultsStore store(db);
        store.open();
        store.storeCount(store.findCandidate(QStringLiteral("12"), QStringLiteral("1"))->rowid, 12,
                         fields("count", QStringLiteral("B")));
        // The edit has been made, and "collect 1" is not SQL, so nothing may be left for runSql()
        // below.
        sql.clear();
    }
    runSql(db, sql);
    const ProgramRun run = verify();
    QCOMPARE(run.exitCode, 1);
    for (const QString &n : named)
        QVERIFY2(run.out.contains(n), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral(" found\n")), qPrintable(run.out));
}

// The first column picks a branch in signaturesAndCheckpoints(). A text that matches no branch
// would run verify on the untouched trail.
void TestAudit::signaturesAndCheckpoints_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");
    // No change is needed here: init() knows this row by its name and writes the trail without a
    // signer.
    QTest::newRow("rows of before signing")
        << QString() << 4 << QStringLiteral("unsigned: rows 1 to 6 carry no signature: they were written before");
    // The same signed trail gives 4 without a key and 0 in the next row, where the key is given on
    // the command line.
    QTest::newRow("no key to check with")
        << QStringLiteral("empty key folder") << 4 << QStringLiteral("signatures not checked: no public key");
    QTest::newRow("the host's key given")
        << QStringLiteral("--key") << 0 << QStringLiteral("signatures checked with the key(s) given");
    // Rows 1 and 2 keep their fields and so their hashes. Row 3 is the first whose new hash its
    // old signature does not fit.
    QTest::newRow("chain rebuilt without the key")
        << QStringLiteral("rebuild") << 1 << QStringLiteral("row 3: its signature does not verify");
    QTest::newRow("a checkpoint the trail extends")
        << QStringLiteral("checkpoint at 4") << 0 << QStringLiteral("the trail extends it (6 rows now)");
    // The four rows left are a whole chain with good signatures. Only the checkpoint tells that
    // there were once six.
    QTest::newRow("rows cut after a checkpoint")
        << QStringLiteral("checkpoint at 6, cut 5") << 1
        << QStringLiteral("the trail has only 4 rows: rows 5 to 6 cut from its end");
    QTest::newRow("a checkpoint of another key")
        << QStringLiteral("forged checkpoint") << 1
        << QStringLiteral("its signature does not verify with a key trusted here");
}

void TestAudit::signaturesAndCheckpoints()
{
    QFETCH(QString, change);
    QFETCH(int, exitCode);
    QFETCH(QString, named);
    QStringList args;
    // Read before any change, so the checkpoint branches use the hashes of the trail as it was
    // written.
    ResultsStore reader(db, ResultsStore::Access::ReadOnly);
    reader.open();
    std::vector<AuditRecord> rows = reader.readAudit();
    reader.close();
    const QString checkpointFile = dir.filePath(QStringLiteral("checkpoint.txt"));
    // The option is added only if the file could be opened, as QVERIFY leaves just the lambda. The
    // file closes at the end of the call, so the text is on disk before the tool starts.
    auto saveCheckpoint = [&](const QByteArray &text) {
        QFile f(checkpointFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        args << QStringLiteral("--checkpoint") << checkpointFile;
    };
    if (change == QLatin1String("empty key folder")) {
        // Nothing creates this folder, so the tool finds no public key there.
        keyFolder = dir.filePath(QStringLiteral("none"));
    } else if (change == QLatin1String("--key")) {
        // The text comes from the signer in memory, so it does not matter that the key folder no
        // longer leads to the key.
        const QString key = signer->publicKey().text();
        keyFolder = dir.filePath(QStringLiteral("none"));
        args << QStringLiteral("--key") << key;
    } else if (change == QLatin1String("rebuild")) {
        // Count 2 made 23, and every hash after it computed again: a chain that holds, unsigned by the host.
        QStringList sql;
        // Row 1 has no row before it and links to this fixed start value.
        QByteArray previous = AuditRecord::genesisHash();
        rows[2].newVotes = 23;
        for (AuditRecord &r : rows) {
            // The order matters: link to the row before, compute the hash, then hand it on as the
            // next row's link.
            r.prevHash = previous;
            r.hash = r.computeHash();
            previous = r.hash;
            // Start and abandon rows have no count and need the word NULL; an empty text would
            // give "NewVotes = ," and break the SQL. Signature is not written, so the old ones
            // stay.
            sql << QStringLiteral("UPDATE ResultsAudit SET NewVotes = %1, PrevHash = '%2', Hash = '%3' WHERE Seq = %4")
                       .arg(r.newVotes.isNull() ? QStringLiteral("NULL") : r.newVotes.toString(),
                            QString::fromLatin1(r.prevHash), QString::fromLatin1(r.hash))
                       .arg(r.seq);
        }
        // The stored vote follows the changed row, so the comparison of votes finds nothing and
        // the signature alone must give the change away.
        sql << QStringLiteral("UPDATE ResultsList SET Votes = 23 WHERE Cand_No = 2");
        runSql(db, sql);
    } else if (change.startsWith(QLatin1String("checkpoint at "))) {
        // The prefix is 14 characters long, so index 14 is the digit: 6 in "checkpoint at 6, cut
        // 5". Only one digit is read.
        const int at = change.mid(14, 1).toInt();
        // A checkpoint at n carries the hash of row n, which is at index n - 1.
        saveCheckpoint(signer->checkpoint(at, rows[size_t(at - 1)].hash));
        if (change.endsWith(QLatin1String("cut 5")))
            runSql(db, {QStringLiteral("DELETE FROM ResultsAudit WHERE Seq >= 5")});
    } else if (change == QLatin1String("forged checkpoint")) {
        // A fresh key that the key folder does not hold. Origin, size and last hash are the true
        // ones, so nothing but the signature can be refused.
        const auto forger = SigningKey::generate(QStringLiteral("forger"));
        saveCheckpoint(Checkpoint::make(Checkpoint::originFor(signer->hostId()), 6, rows[5].hash, *forger).text());
    }
    const ProgramRun run = verify(args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(named), qPrintable(run.out));
}

// The command needs no database. The output must be the key text and one newline, the same text
// that --key takes.
void TestAudit::keyPrintsThePublicKey()
{
    const ProgramRun run = audit({QStringLiteral("key"), QStringLiteral("--key-folder"), keyFolder});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, signer->publicKey().text() + QLatin1Char('\n'));
}

void TestAudit::showPrintsTheTrail()
{
    ProgramRun run = audit({QStringLiteral("--db"), db, QStringLiteral("show"), QStringLiteral("--csv")});
    QCOMPARE(run.exitCode, 0);
    // CSV lines end in CR LF. Skipping empty parts drops the piece after the last one, which
    // leaves the header and six rows, so lines[n] is row n.
    const QStringList lines = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0],
             QStringLiteral("Seq,TimeUtc,CollectionId,Kind,Booth,Ward,CandNo,OldVotes,NewVotes,Device,Reason,PrevHash,"
                            "Hash,KeyId,Signature"));
    QVERIFY(lines[3].startsWith(QStringLiteral("3,")));
    // Collection A, count, booth 12, ward 3, candidate 2, then an empty old value because Votes
    // was NULL, then 22, the device and an empty reason.
    QVERIFY2(lines[3].contains(QStringLiteral(",A,count,12,3,2,,22,/dev/ttyUSB0,,")), qPrintable(lines[3]));

    run = audit({QStringLiteral("--db"), db, QStringLiteral("show")});
    QCOMPARE(run.exitCode, 0);
    // In the readable form a NULL old value is shown as a dash.
    QVERIFY2(run.out.contains(QStringLiteral("abandon ")) && run.out.contains(QStringLiteral("the port was lost"))
                 && run.out.contains(QStringLiteral("- -> 22")),
             qPrintable(run.out));
}

// A trail whose pages cannot be read part of the way is a file that cannot be read (exit 3, the
// file named), never a shorter trail found intact, in verify and in show.
void TestAudit::damagedTrailIsUnreadable()
{
    // Reads page size and page count from the file itself. It returns a value, so QVERIFY cannot
    // be used inside; a file that does not open gives zeros, which the growth check below then
    // refuses if it happens the second time.
    const auto pages = [&] {
        QFile f(db);
        if (!f.open(QIODevice::ReadOnly))
            return std::pair<qint64, qint64>{0, 0};
        const QByteArray header = f.read(100);
        // SQLite keeps the page size in two bytes at offset 16, high byte first: 0x10 0x00 is
        // 4096. The value 1 stands for 65536, which does not fit in two bytes.
        const qint64 pageSize = (quint8(header[16]) << 8 | quint8(header[17])) == 1
            ? 65536
            : (quint8(header[16]) << 8 | quint8(header[17]));
        return std::pair<qint64, qint64>{pageSize, f.size() / pageSize};
    };
    // Moves what is still in the write-ahead log into the main file, so its size gives the true
    // page count.
    runSql(db, {QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")});
    const qint64 before = pages().second;
    // Rows 7 to 3000 (copies of row 6: the chain is broken, but the reading never gets that far).
    runSql(db,
           {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO ResultsAudit SELECT i, TimeUtc, CollectionId, Kind, Booth, Ward, CandNo, "
                           "OldVotes, NewVotes, Device, Reason, PrevHash, Hash, KeyId, Signature "
                           "FROM n, ResultsAudit WHERE Seq = 6"),
            QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")});
    const auto [pageSize, after] = pages();
    // With more than 20 new pages, the page in the middle of the growth lies well inside the added
    // rows.
    QVERIFY2(after > before + 20, qPrintable(QStringLiteral("%1 -> %2 pages").arg(before).arg(after)));
    {
        // A page in the middle of the rows just added, overwritten.
        QFile f(db);
        // ReadWrite keeps the content; WriteOnly alone would empty the file.
        QVERIFY(f.open(QIODevice::ReadWrite));
        // SQLite counts pages from 1, so page p starts at (p - 1) * pageSize. With 10 pages before
        // and 210 after, page 110 is overwritten.
        QVERIFY(f.seek(((before + after) / 2 - 1) * pageSize));
        QCOMPARE(f.write(QByteArray(int(pageSize), '\xff')), pageSize);
    }
    // show is run without a key folder, so it cannot go through verify().
    for (const QStringList &command : {QStringList{QStringLiteral("verify")}, QStringList{QStringLiteral("show")}}) {
        const ProgramRun run = command.first() == QLatin1String("verify")
            ? verify()
            : audit(QStringList{QStringLiteral("--db"), db} + command);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains(db) && run.err.contains(QStringLiteral("the audit trail cannot be read")),
                 qPrintable(run.err));
        // No verdict may be printed on the part that could still be read.
        QVERIFY2(!run.out.contains(QStringLiteral("verify:")), qPrintable(run.out));
    }
}

void TestAudit::helpVersionAndUsage()
{
    ProgramRun run = audit({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(QStringLiteral("verify")) && run.out.contains(QStringLiteral("show")));
    run = audit({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith(QStringLiteral("kt-audit ")));
    // A command the tool does not know, then an option that show does not take: both are usage
    // errors.
    QCOMPARE(audit({QStringLiteral("check")}).exitCode, 2);
    QCOMPARE(audit({QStringLiteral("show"), QStringLiteral("--checkpoint"), db}).exitCode, 2);
    QCOMPARE(
        audit({QStringLiteral("--db"), dir.filePath(QStringLiteral("absent.mdb")), QStringLiteral("verify")}).exitCode,
        3);
    // SQLite creates a missing file on an ordinary open, so a mistyped path must not leave an
    // empty database behind.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("absent.mdb"))));
}

QTEST_GUILESS_MAIN(TestAudit)
#include "tst_audit.moc"
