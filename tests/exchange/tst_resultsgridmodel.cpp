// SPDX-License-Identifier: GPL-3.0-or-later
// The results grid shows what ResultsList holds: one row per booth, Votes of Cand_No 1 to 64 and of
// every stored candidate number beyond; and it marks what the audit trail says must be collected
// again.
#include "database/resultsstore.h"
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
    void changesWaitForTheUpdateTick();
    void candidatesBeyond64GetColumns();
    void marksFromTheAuditTrail();
    void missingFileGivesEmptyGrid();
    void directoryNamesBoothsAndCandidates();

private:
    qint64 execute(const QString &sql, const QVariantList &values = {});
    ResultsStore::Row storedRow(qint64 rowid) const;   // as the worker reads it back after a commit

    QTemporaryDir dir;
    QString dbPath;
};

void TestResultsGridModel::init()
{
    dbPath = dir.filePath(QStringLiteral("election1-%1.mdb").arg(QTest::currentTestFunction()));
    ElectionRows rows;
    rows.results = {
        {12, 1, 40}, {12, 2, QVariant()}, {12, 64, 7},
        {3, 1, 9},   {12, 2, 555},   // a later duplicate: the first row of the pair is the one shown
        {3, 65, 1},                  // beyond the 64 columns of the layout: a column of its own
        {3, 0, 1},                   // no candidate number: not shown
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

ResultsStore::Row TestResultsGridModel::storedRow(qint64 rowid) const
{
    ResultsStore store(dbPath, ResultsStore::Access::ReadOnly);
    store.open();
    return store.readRow(rowid).value_or(ResultsStore::Row());
}

void TestResultsGridModel::reloadShowsStoredRows()
{
    ResultsGridModel model;
    QVERIFY2(model.setDatabaseFile(dbPath), qPrintable(model.lastError()));
    QCOMPARE(model.columnCount(), 65);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Candidate 1"));
    QCOMPARE(model.headerData(63, Qt::Horizontal).toString(), QStringLiteral("Candidate 64"));
    QCOMPARE(model.headerData(64, Qt::Horizontal).toString(), QStringLiteral("Candidate 65"));
    QCOMPARE(model.index(0, 64).data().toInt(), 1);
    QVERIFY(!model.index(1, 64).data().isValid());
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
    model.showRow(storedRow(2));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(1, 1));
    QCOMPARE(model.index(1, 1).data().toInt(), 321);
    QCOMPARE(reset.size(), 0);

    // The later duplicate changing does not change what is shown.
    execute(QStringLiteral("UPDATE ResultsList SET Votes = 1 WHERE rowid = 5"));
    model.showRow(storedRow(5));
    QCOMPARE(model.index(1, 1).data().toInt(), 321);
}

void TestResultsGridModel::refreshOfNewBoothInsertsItInOrder()
{
    ResultsGridModel model;
    QVERIFY(model.setDatabaseFile(dbPath));
    QSignalSpy inserted(&model, &ResultsGridModel::rowsInserted);
    const qint64 rowid = execute(QStringLiteral("INSERT INTO ResultsList VALUES (?, ?, ?)"), {5, 10, 77});
    QVERIFY(rowid > 0);
    model.showRow(storedRow(rowid));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("5"));
    QCOMPARE(model.rowOfBooth(QStringLiteral("12")), 2);
    QCOMPARE(model.index(1, 9).data().toInt(), 77);
    QCOMPARE(model.index(2, 0).data().toInt(), 40);
}

// With a pending notifier (the window's update tick) the data is current at once, but the view
// hears of a changed cell or row header only at showPending(); a row added is announced at once,
// after what was pending, so that no pending change names the wrong row.
void TestResultsGridModel::changesWaitForTheUpdateTick()
{
    ResultsGridModel model;
    QVERIFY(model.setDatabaseFile(dbPath));
    int notified = 0;
    model.setPendingNotifier([&] { ++notified; });
    QSignalSpy changed(&model, &ResultsGridModel::dataChanged);
    QSignalSpy headers(&model, &ResultsGridModel::headerDataChanged);
    QSignalSpy inserted(&model, &ResultsGridModel::rowsInserted);

    AuditRecord start;
    start.kind = QString::fromLatin1(AuditRecord::KindStart);
    start.booth = QStringLiteral("12");
    start.collectionId = QStringLiteral("c12");
    model.applyAudit(start);
    execute(QStringLiteral("UPDATE ResultsList SET Votes = 321 WHERE rowid = 2"));
    model.showRow(storedRow(2));
    QCOMPARE(model.index(1, 1).data().toInt(), 321);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(headers.size(), 0);
    QVERIFY(model.hasPending());
    QCOMPARE(notified, 1);   // once until shown

    model.showPending();
    QVERIFY(!model.hasPending());
    QCOMPARE(changed.size(), 2);   // the cell, and the row for its marks
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
    QCOMPARE(changed.at(1).at(1).toModelIndex(), model.index(1, model.columnCount() - 1));
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.at(0).at(1).toInt(), 1);

    // Booth 12's cell pending, then booth 5 comes in before it: the cell is announced first, at
    // its place then; the new row is announced at once.
    changed.clear();
    execute(QStringLiteral("UPDATE ResultsList SET Votes = 41 WHERE rowid = 1"));
    model.showRow(storedRow(1));
    const qint64 rowid = execute(QStringLiteral("INSERT INTO ResultsList VALUES (?, ?, ?)"), {5, 10, 77});
    model.showRow(storedRow(rowid));
    QCOMPARE(notified, 3);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(inserted.size(), 1);
    model.showPending();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toModelIndex(), model.index(1, 9));
    QCOMPARE(model.index(2, 0).data().toInt(), 41);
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

void TestResultsGridModel::candidatesBeyond64GetColumns()
{
    ResultsGridModel model;
    QVERIFY(model.setDatabaseFile(dbPath));
    QSignalSpy inserted(&model, &ResultsGridModel::columnsInserted);
    for (const int cand : {100, 70, 70}) {
        const qint64 rowid = execute(QStringLiteral("INSERT INTO ResultsList VALUES (12, ?, ?)"), {cand, cand * 2});
        model.showRow(storedRow(rowid));
    }
    QCOMPARE(inserted.size(), 2);   // one column per candidate number, in number order
    QCOMPARE(model.columnCount(), 67);
    QStringList headers;
    for (int c = 64; c < 67; ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Candidate 65", "Candidate 70", "Candidate 100"}));
    QCOMPARE(model.index(1, 65).data().toInt(), 140);
    QCOMPARE(model.index(1, 66).data().toInt(), 200);
    QCOMPARE(model.columnOfCandidate(70), 65);
}

void TestResultsGridModel::marksFromTheAuditTrail()
{
    // Booth 12: started, candidate 1 stored, the count of candidate 2 echoed and then nothing
    // (the program ended). Booth 3: a complete collection.
    ResultsStore store(dbPath);
    store.open();
    auto row = [](const char *kind, const char *booth, const char *collection) {
        AuditRecord r;
        r.kind = QString::fromLatin1(kind);
        r.booth = QString::fromLatin1(booth);
        r.collectionId = QString::fromLatin1(collection);
        r.device = QStringLiteral("/dev/ttyS0");
        return r;
    };
    store.appendAudit(row("start", "3", "c3"));
    store.appendAudit(row("complete", "3", "c3"));
    store.appendAudit(row("start", "12", "c12"));
    store.storeCount(1, 44, row("count", "12", "c12"));
    AuditRecord echo = row("echo", "12", "c12");
    echo.candNo = 2;
    echo.newVotes = 9;
    store.appendAudit(echo);

    ResultsGridModel model;
    QVERIFY(model.setDatabaseFile(dbPath));
    const int r12 = model.rowOfBooth(QStringLiteral("12"));
    const int r3 = model.rowOfBooth(QStringLiteral("3"));
    QCOMPARE(model.headerData(r12, Qt::Vertical).toString(), QStringLiteral("12 ") + ResultsGridModel::mark());
    const QString tip = model.headerData(r12, Qt::Vertical, Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("did not complete its 64 cycles: 1 count stored (the last for candidate 1)")),
             qPrintable(tip));
    QCOMPARE(model.headerData(r3, Qt::Vertical).toString(), QStringLiteral("3"));
    QVERIFY(!model.headerData(r3, Qt::Vertical, Qt::ToolTipRole).isValid());
    QCOMPARE(model.index(r12, 0).data().toInt(), 44);
    QCOMPARE(model.index(r12, 1).data().toString(), ResultsGridModel::mark());   // never stored, echoed
    QVERIFY(model.index(r12, 1)
                .data(Qt::ToolTipRole)
                .toString()
                .startsWith(QStringLiteral("Echoed, acknowledgement not recorded (count 9 echoed")));
    QCOMPARE(model.index(r12, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("Booth 12, candidate 3"));

    // The trail goes on as the worker commits rows: abandoned, then collected again completely.
    QSignalSpy headers(&model, &ResultsGridModel::headerDataChanged);
    AuditRecord abandon = store.appendAudit([&] {
        auto r = row("abandon", "12", "c12");
        r.reason = QStringLiteral("the port was lost");
        return r;
    }());
    model.applyAudit(abandon);
    QCOMPARE(headers.size(), 1);
    QVERIFY(model.headerData(r12, Qt::Vertical, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("abandoned: the port was lost")));
    model.applyAudit(store.appendAudit(row("start", "12", "c12b")));
    model.applyAudit(store.appendAudit(row("complete", "12", "c12b")));
    QCOMPARE(model.headerData(r12, Qt::Vertical).toString(), QStringLiteral("12"));
    QVERIFY(!model.index(r12, 1).data().isValid());
}

// With the booths' wards and the candidates' names, the headers say whose counts a row and a
// column hold; a booth in two wards keeps its number alone.
void TestResultsGridModel::directoryNamesBoothsAndCandidates()
{
    const QString path = dir.filePath(QStringLiteral("directory.mdb"));
    ElectionRows rows;
    auto voter = [](int ward, int booth) {
        return QVariantList{ward, booth, "Town", 1, "A", "", "B", "F", 30, "", "", ""};
    };
    rows.voters = {voter(7, 12), voter(7, 12), voter(8, 3), voter(7, 5), voter(8, 5)};
    rows.candidates = {{7, 1, "Dora", "", "Holm", "F", 45, "", "", "", "A1"},
                       {8, 1, "Frida", "", "Ek", "F", 39, "", "", "", "C3"},
                       {7, 2, "Emil", "J", "Nyberg", "M", 52, "", "", "", "B2"}};
    rows.results = {{12, 1, 40}, {3, 1, 9}, {5, 1, 2}};
    QString error;
    QVERIFY2(writeElectionDb(path, rows, &error), qPrintable(error));
    ResultsGridModel model;
    QVERIFY(model.setDatabaseFile(path));
    QSignalSpy headers(&model, &ResultsGridModel::headerDataChanged);
    model.setDirectory(BoothDirectory::read(path));
    QCOMPARE(headers.size(), 2);   // the rows' and the columns'
    QCOMPARE(model.headerData(model.rowOfBooth("12"), Qt::Vertical).toString(), QStringLiteral("12 (ward 7)"));
    QCOMPARE(model.headerData(model.rowOfBooth("3"), Qt::Vertical).toString(), QStringLiteral("3 (ward 8)"));
    QCOMPARE(model.headerData(model.rowOfBooth("5"), Qt::Vertical).toString(), QStringLiteral("5"));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Candidate 1: Dora Holm (ward 7), Frida Ek (ward 8)"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Candidate 2: Emil J Nyberg (ward 7)"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Candidate 1"));   // the layout's text
    QCOMPARE(model.index(model.rowOfBooth("3"), 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Booth 3 (ward 8), candidate 1: Frida Ek"));
}

QTEST_GUILESS_MAIN(TestResultsGridModel)
#include "tst_resultsgridmodel.moc"
