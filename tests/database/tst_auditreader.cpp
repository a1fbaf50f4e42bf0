// SPDX-License-Identifier: GPL-3.0-or-later
// The audit trail read read-only, in batches, beside its writer.
#include "common/errors.h"
#include "database/auditreader.h"
#include "database/resultsstore.h"
#include "support/audittrail.h"
#include "support/electiondbfixture.h"
#include "support/sqlfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestAuditReader : public QObject
{
    Q_OBJECT
private slots:
    void readsRowsAfterASeqInBatches();
    void trailAppearsLater();
    void missingFileIsNamedAndNotCreated();
    void hashIsOverTheCanonicalBytes();
    void everyStoredFormReadsAlike_data();
    void everyStoredFormReadsAlike();
};

namespace {

// A value as the checks see it: its type, whether it is null, and its text.
QString shown(const QVariant &v)
{
    return QStringLiteral("%1/%2/%3")
        .arg(QString::fromLatin1(v.metaType().name()), v.isNull() ? QStringLiteral("null") : QStringLiteral("set"),
             v.toString());
}

QStringList shown(const AuditRecord &r)
{
    return {QString::number(r.seq),
            r.timeUtc,
            r.collectionId,
            r.kind,
            r.booth,
            shown(r.ward),
            shown(r.candNo),
            shown(r.oldVotes),
            shown(r.newVotes),
            r.device,
            r.reason,
            QString::fromLatin1(r.prevHash.toHex()),
            QString::fromLatin1(r.hash.toHex()),
            r.keyId,
            QString::fromLatin1(r.signature.toHex()),
            QString::number(r.reason.isNull()) + QString::number(r.signature.isNull())};
}

}   // namespace

void TestAuditReader::readsRowsAfterASeqInBatches()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("election1.mdb"));
    QVERIFY(writeElectionDb(path, ElectionRows()));
    AuditTrailWriter trail(path);
    AuditRecord start;
    start.kind = QString::fromLatin1(AuditRecord::KindStart);
    start.booth = QStringLiteral("12");
    QVERIFY(trail.append(start).seq == 1);
    for (int c = 1; c <= 9; ++c)
        QVERIFY(trail.appendCount(QStringLiteral("12"), c % 2 ? QVariant(3) : QVariant(), c, c * 10).seq > 0);

    AuditReader reader(path);
    reader.open();
    QCOMPARE(reader.lastSeq(), 10);
    const QList<AuditRecord> first = reader.rowsAfter(0, 4);
    QCOMPARE(first.size(), 4);
    QCOMPARE(first.first().kind, QStringLiteral("start"));
    QVERIFY(first.first().candNo.isNull());
    const QList<AuditRecord> rest = reader.rowsAfter(4, 100);
    QCOMPARE(rest.size(), 6);
    QCOMPARE(rest.first().seq, 5);
    QCOMPARE(rest.last().seq, 10);
    // Every row reads back as written: its hash still holds and it links to the one before.
    QByteArray previous = AuditRecord::genesisHash();
    for (const AuditRecord &r : first + rest) {
        QVERIFY2(r.hashValid(), qPrintable(QString::number(r.seq)));
        QCOMPARE(r.prevHash, previous);
        previous = r.hash;
    }
    QVERIFY(rest.at(0).ward.isNull());   // candidate 4: no ward
    QCOMPARE(rest.at(0).newVotes.toLongLong(), 40);
    QCOMPARE(rest.at(1).ward.toString(), QStringLiteral("3"));

    // A row appended on the writer's connection is seen by the open reader.
    QVERIFY(trail.appendCount(QStringLiteral("12"), 3, 10, 100).seq == 11);
    QCOMPARE(reader.lastSeq(), 11);
    QCOMPARE(reader.rowsAfter(10, 5).size(), 1);
}

void TestAuditReader::trailAppearsLater()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("election1.mdb"));
    QVERIFY(writeElectionDb(path, ElectionRows()));
    AuditReader reader(path);
    reader.open();
    QCOMPARE(reader.lastSeq(), 0);
    QVERIFY(reader.rowsAfter(0, 10).isEmpty());

    AuditTrailWriter trail(path);
    QVERIFY(trail.appendCount(QStringLiteral("1"), 1, 1, 1).seq == 1);
    QCOMPARE(reader.lastSeq(), 1);
    QCOMPARE(reader.rowsAfter(0, 10).size(), 1);
}

void TestAuditReader::missingFileIsNamedAndNotCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.mdb"));
    AuditReader reader(path);
    try {
        reader.open();
        QFAIL("opened a file that does not exist");
    } catch (const OperationError &e) {
        QVERIFY2(e.message().contains(QLatin1String("gone.mdb")), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(path));
}

// The hash is SHA-256 (lower-case hex) over the canonical bytes, as worked out here by hand (and by
// any other program that checks a trail); a hash that differs in any way does not hold.
void TestAuditReader::hashIsOverTheCanonicalBytes()
{
    AuditRecord plain;
    plain.seq = 1;
    plain.timeUtc = QStringLiteral("2026-03-01T08:00:00.000Z");
    plain.collectionId = QStringLiteral("A");
    plain.kind = QStringLiteral("start");
    plain.booth = QStringLiteral("12");
    plain.device = QStringLiteral("/dev/ttyUSB0");
    plain.prevHash = AuditRecord::genesisHash();
    AuditRecord wide = plain;
    wide.seq = 42;
    wide.timeUtc = QStringLiteral("2026-03-01T08:00:00.420Z");
    wide.collectionId = QStringLiteral("Å-7");
    wide.kind = QStringLiteral("count");
    wide.booth = QStringLiteral("बूथ १२");
    wide.ward = 3;
    wide.candNo = 5;
    wide.newVotes = -12;
    wide.device = QStringLiteral("/dev/ttyÜSB0");
    wide.reason = QStringLiteral("pörť");
    const QByteArray zeros(64, '0');
    QCOMPARE(plain.canonicalBytes(),
             zeros + ";1:1;24:2026-03-01T08:00:00.000Z;1:A;5:start;2:12;-;-;-;-;12:/dev/ttyUSB0;0:;");
    QCOMPARE(
        wide.canonicalBytes(),
        zeros
            + QStringLiteral(
                  ";2:42;24:2026-03-01T08:00:00.420Z;4:Å-7;5:count;16:बूथ १२;1:3;1:5;-;3:-12;13:/dev/ttyÜSB0;6:pörť;")
                  .toUtf8());
    const std::pair<AuditRecord *, QByteArray> known[] = {
        {&plain, "0703dc37a08159847ce69445d30b30eec31dc06bb2c071755faf6a80d692e689"},
        {&wide, "20b61230402e415f4b9c4699f5d5b6632ca946021e10ef5e000ca4bca81f42b3"}};
    for (const auto &[record, hash] : known) {
        QCOMPARE(record->computeHash(), hash);
        record->hash = hash;
        QVERIFY(record->hashValid());
        QByteArray last = hash;
        last[63] = last[63] == '9' ? '8' : '9';
        QByteArray first = hash;
        first[0] = first[0] == 'a' ? 'b' : 'a';
        for (const QByteArray &other : {last, first, hash.toUpper(), hash.left(63), hash + '0', QByteArray()}) {
            record->hash = other;
            QVERIFY2(!record->hashValid(), other.constData());
        }
    }
}

// The trail and ResultsList are read for verify and show through SQLite's own statement; whatever a
// file holds in a column (a text with other than ASCII, a number, a real, a blob, a null, in a
// table whose columns have no declared type), it reads back as through Qt's driver, so that the
// hashes are computed over the same fields and the texts shown are the same.
void TestAuditReader::everyStoredFormReadsAlike_data()
{
    QTest::addColumn<QString>("row");      // SQL values for TimeUtc ... Signature
    QTest::addColumn<QString>("result");   // SQL values for Booth_No, Cand_No, Votes
    QTest::newRow("plain") << "'2026-03-01T08:00:00.000Z', 'A', 'count', '12', '3', 1, 0, 22, '/dev/ttyUSB0', '', "
                              "'00ab', 'cd01', 'k1', 'c2ln'"
                           << "12, 1, 22";
    QTest::newRow("not ASCII") << "'2026-03-01T08:00:00.000Z', 'Å', 'count', 'बूथ १२', 'वार्ड', 1, NULL, 5, "
                                  "'/dev/ttyÜSB0', 'pörť lost', 'ä00', '€', 'κ', 'ßig'"
                               << "'बूथ', 'उ', 'पाँच'";
    QTest::newRow("numbers where texts go") << "20260301, 7, 1, 12, 3, '4', ' 5', '6x', 42, 9, 1234, 5678, 77, 88"
                                            << "'12', '1', '22'";
    QTest::newRow("reals") << "1.5, 2.25, 1e300, -0.0, 3.5, 2.5, -1.5, 1e20, 0.1, 1e-7, 12.0, 3.25, 7.5, 0.5"
                           << "1.5, 2.0, 1e20";
    QTest::newRow("blobs") << "X'41', X'', X'00ff', X'3132', X'33', X'34', X'', X'ff', X'2f', X'', X'6162', "
                              "X'00', X'6b', X''"
                           << "X'3132', X'', X'05'";
    QTest::newRow("nulls") << "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"
                           << "NULL, NULL, NULL";
    QTest::newRow("empty texts") << "'', '', '', '', '', '', '', '', '', '', '', '', '', ''"
                                 << "'', '', ''";
}

void TestAuditReader::everyStoredFormReadsAlike()
{
    QFETCH(QString, row);
    QFETCH(QString, result);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("election1.mdb"));
    QVERIFY(writeElectionDb(path, ElectionRows()));
    QString error;
    // Rows 1 and 2 alike and a plain row 3 between them and row 4, so that values repeated from
    // the row before, and changed after it, are read as they are.
    const QString plain =
        QStringLiteral("'t', 'A', 'start', '12', NULL, NULL, NULL, NULL, 'd', '', 'h0', 'h1', NULL, NULL");
    QVERIFY2(runStatements(path,
                           {QStringLiteral("CREATE TABLE ResultsAudit (Seq INTEGER PRIMARY KEY, TimeUtc, CollectionId, "
                                           "Kind, Booth, Ward, CandNo, OldVotes, NewVotes, Device, Reason, PrevHash, "
                                           "Hash, KeyId, Signature)"),
                            QStringLiteral("INSERT INTO ResultsAudit VALUES (1, %1)").arg(row),
                            QStringLiteral("INSERT INTO ResultsAudit VALUES (2, %1)").arg(row),
                            QStringLiteral("INSERT INTO ResultsAudit VALUES (3, %1)").arg(plain),
                            QStringLiteral("INSERT INTO ResultsAudit VALUES (4, %1)").arg(row),
                            QStringLiteral("INSERT INTO ResultsList VALUES (%1)").arg(result),
                            QStringLiteral("INSERT INTO ResultsList VALUES (%1)").arg(result)},
                           &error),
             qPrintable(error));

    AuditReader reader(path);
    reader.open();
    const QList<AuditRecord> expected = reader.rowsAfter(0, 10);
    QCOMPARE(expected.size(), 4);
    ResultsStore store(path, ResultsStore::Access::ReadOnly);
    store.open();
    std::vector<AuditRecord> read;
    QCOMPARE(store.scanAudit([&](AuditRecord &&r) { read.push_back(std::move(r)); }), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(shown(read[size_t(i)]), shown(expected[i]));
        QCOMPARE(read[size_t(i)].computeHash(), expected[i].computeHash());
    }
    QCOMPARE(read[1].prevHash, read[0].prevHash);   // as stored, not the hash of the row before

    const std::vector<ResultsStore::Row> rows = store.readAllRows();
    size_t n = 0;
    store.scanRows([&](const ResultsStore::Row &r) {
        QVERIFY(n < rows.size());
        QCOMPARE(r.rowid, rows[n].rowid);
        QCOMPARE(shown(r.boothNo), shown(rows[n].boothNo));
        QCOMPARE(shown(r.candNo), shown(rows[n].candNo));
        QCOMPARE(shown(r.votes), shown(rows[n].votes));
        ++n;
    });
    QCOMPARE(n, rows.size());
    QCOMPARE(n, size_t(2));
}

QTEST_GUILESS_MAIN(TestAuditReader)
#include "tst_auditreader.moc"
