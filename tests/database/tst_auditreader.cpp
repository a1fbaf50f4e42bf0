// SPDX-License-Identifier: GPL-3.0-or-later
// The audit trail read read-only, in batches, beside its writer.
#include "common/errors.h"
#include "database/auditreader.h"
#include "support/audittrail.h"
#include "support/electiondbfixture.h"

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
};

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

QTEST_GUILESS_MAIN(TestAuditReader)
#include "tst_auditreader.moc"
