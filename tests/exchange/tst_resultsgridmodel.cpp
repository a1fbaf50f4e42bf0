// The results grid shows what ResultsList holds: one row per booth, Votes of Cand_No 1 to 64.
#include "exchange/resultsgridmodel.h"
#include "support/electiondbfixture.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestResultsGridModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void reloadShowsStoredRows();
    void refreshTouchesOneCell();
    void refreshOfNewBoothInsertsItInOrder();
    void missingFileGivesEmptyGrid();

private:
    qint64 execute(const QString &sql, const QVariantList &values = {});

    QTemporaryDir dir;
    QString dbPath;
};

void TestResultsGridModel::init()
{
    dbPath = dir.filePath(QStringLiteral("election1-%1.mdb").arg(QTest::currentTestFunction()));
    ElectionRows rows;
    rows.results = {
        {12, 1, 40}, {12, 2, QVariant()}, {12, 64, 7},
        {3, 1, 9},
        {12, 2, 555},    // a later duplicate: the first row of the pair is the one shown
        {3, 65, 1},      // outside the grid's columns
        {3, 0, 1},
    };
    QString error;
    QVERIFY2(writeElectionDb(dbPath, rows, &error), qPrintable(error));
}

// Runs one statement on a connection of the test; returns the last inserted rowid.
qint64 TestResultsGridModel::execute(const QString &sql, const QVariantList &values)
{
    qint64 rowid = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (q.exec())
                rowid = q.lastInsertId().toLongLong();
            else
                qWarning() << q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    return rowid;
}

void TestResultsGridModel::reloadShowsStoredRows()
{
    ResultsGridModel model;
    QVERIFY2(model.setDatabaseFile(dbPath), qPrintable(model.lastError()));
    QCOMPARE(model.columnCount(), 64);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Candidate 1"));
    QCOMPARE(model.headerData(63, Qt::Horizontal).toString(), QStringLiteral("Candidate 64"));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("3"));   // booths in number order
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("12"));
    QCOMPARE(model.index(1, 0).data().toInt(), 40);
    QVERIFY(!model.index(1, 1).data().isValid());   // never stored, not the later duplicate's 555
    QCOMPARE(model.index(1, 63).data().toInt(), 7);
    QCOMPARE(model.index(0, 0).data().toInt(), 9);
    QVERIFY(!model.index(0, 1).data().isValid());
}

void TestResultsGridModel::refreshTouchesOneCell()
{
    ResultsGridModel model;
    QVERIFY(model.setDatabaseFile(dbPath));
    QSignalSpy changed(&model, &ResultsGridModel::dataChanged);
    QSignalSpy reset(&model, &ResultsGridModel::modelReset);

    // Row 2 is booth 12, candidate 2: the collection stores into it.
    execute(QStringLiteral("UPDATE ResultsList SET Votes = 321 WHERE rowid = 2"));
    model.countStored(2, QStringLiteral("12"), 2, 321);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(1, 1));
    QCOMPARE(model.index(1, 1).data().toInt(), 321);
    QCOMPARE(reset.size(), 0);

    // The later duplicate changing does not change what is shown.
    execute(QStringLiteral("UPDATE ResultsList SET Votes = 1 WHERE rowid = 5"));
    model.refreshRow(5);
    QCOMPARE(model.index(1, 1).data().toInt(), 321);
}

void TestResultsGridModel::refreshOfNewBoothInsertsItInOrder()
{
    ResultsGridModel model;
    QVERIFY(model.setDatabaseFile(dbPath));
    QSignalSpy inserted(&model, &ResultsGridModel::rowsInserted);
    const qint64 rowid = execute(QStringLiteral("INSERT INTO ResultsList VALUES (?, ?, ?)"), {5, 10, 77});
    QVERIFY(rowid > 0);
    model.refreshRow(rowid);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("5"));
    QCOMPARE(model.rowOfBooth(QStringLiteral("12")), 2);
    QCOMPARE(model.index(1, 9).data().toInt(), 77);
    QCOMPARE(model.index(2, 0).data().toInt(), 40);
}

void TestResultsGridModel::missingFileGivesEmptyGrid()
{
    ResultsGridModel model;
    const QString missing = dir.filePath(QStringLiteral("absent.mdb"));
    QVERIFY(!model.setDatabaseFile(missing));
    QVERIFY(!QFile::exists(missing));   // not created
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 64);
}

QTEST_GUILESS_MAIN(TestResultsGridModel)
#include "tst_resultsgridmodel.moc"
