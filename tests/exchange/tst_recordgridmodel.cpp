// SPDX-License-Identifier: GPL-3.0-or-later
// The record grids: header rows, cheap appends, and rows that stay readable once sealed.
#include "exchange/exchangeprofile.h"
#include "exchange/recordgridmodel.h"

#include <QSignalSpy>
#include <QtTest>

class TestRecordGridModel : public QObject
{
    Q_OBJECT
private slots:
    void headers();
    void rowsAndCurrentCell();
    void sealedRowsKeepEveryCell();
    void fieldBeforeAnyRowAddsOne();
};

void TestRecordGridModel::headers()
{
    const QStringList voters = ExchangeProfile::votersHeaders();
    QCOMPARE(voters.size(), 12);
    QCOMPARE(voters.mid(0, 9),
             (QStringList{"Sl NO", "FName", "MName", "LName", "Sex", "Age", "DOB", "Address", "Address"}));
    QCOMPARE(voters.mid(9), (QStringList{"Ward No", "Booth No", ""}));
    const QStringList cand = ExchangeProfile::candidatesHeaders();
    QCOMPARE(cand.size(), 10);
    QCOMPARE(cand.last(), "Code");
    const QStringList res = ExchangeProfile::resultsHeaders();
    QCOMPARE(res.size(), 64);
    QCOMPARE(res.first(), "Candidate 1");
    QCOMPARE(res.last(), "Candidate 64");

    RecordGridModel grid(cand);
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.columnCount(), 10);
    QCOMPARE(grid.headerData(9, Qt::Horizontal).toString(), "Code");
}

void TestRecordGridModel::rowsAndCurrentCell()
{
    RecordGridModel grid(ExchangeProfile::votersHeaders());
    int notified = 0;
    grid.setPendingNotifier([&] { ++notified; });
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);

    grid.addRecordRow("1");
    grid.writeField(4, "M");
    QCOMPARE(grid.currentColumn(), 4);
    grid.addRecordRow("1");   // the same voter asked twice: a second row
    QCOMPARE(grid.currentColumn(), 0);
    grid.writeField(1, "Ana");
    grid.writeExtra(9, "7");   // shown in the row; the current column stays
    QCOMPARE(grid.currentColumn(), 1);
    grid.writeField(12, "ignored");   // no such column

    // Nothing reaches a view until the rows are shown, then both come in one insertion.
    QCOMPARE(notified, 1);
    QCOMPARE(grid.recordRows(), 2);
    QCOMPARE(grid.rowCount(), 0);
    QVERIFY(inserted.isEmpty() && changed.isEmpty());
    grid.showPending();
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    QVERIFY(!grid.hasPending());

    // Cells written in a row already shown are announced cell by cell.
    grid.writeField(2, "Rao");
    grid.writeField(5, "30");
    QCOMPARE(notified, 2);
    grid.showPending();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), grid.index(1, 2));
    QCOMPARE(changed.at(1).at(1).toModelIndex(), grid.index(1, 5));
    QCOMPARE(grid.data(grid.index(0, 4)).toString(), "M");
    QCOMPARE(grid.data(grid.index(0, 1)).toString(), "");
    QCOMPARE(grid.data(grid.index(1, 1)).toString(), "Ana");
    QCOMPARE(grid.data(grid.index(1, 2)).toString(), "Rao");
    QCOMPARE(grid.data(grid.index(1, 9)).toString(), "7");
    QCOMPARE(grid.data(grid.index(1, 4)).toString(), "");
}

void TestRecordGridModel::sealedRowsKeepEveryCell()
{
    RecordGridModel grid(ExchangeProfile::candidatesHeaders());
    auto cell = [](int r, int c) {
        // Empty cells, short cells, and now and then one longer than a storage block, one longer
        // than 255 or 65,535 characters; plain ASCII rows, rows with letters up to U+00FF, and rows
        // with letters beyond it (Devanagari, a character outside the BMP) in any one cell.
        if ((r + c) % 7 == 0)
            return QString();
        if (r % 997 == 5 && c == 7)
            return QString(40000, QChar(u'a' + r % 26));
        if (r == 2003 && c == 8)
            return QString(70000, QChar(u'z'));
        if (r % 13 == 4 && c == 2)
            return QString(300, QChar(u'm'));
        const QString plain = QStringLiteral("r%1c%2").arg(r).arg(c);
        if (r % 5 == 1 && c == 3)
            return plain + QStringLiteral(u"\u00e9\u00df\u00ff");
        if (r % 5 == 3 && c == 6)
            return QStringLiteral(u"\u0938\u0941\u0928\u0940\u0932 ") + plain + QStringLiteral(u" \U0001F5F3");
        return plain;
    };
    const int rows = 5000;
    for (int r = 0; r < rows; ++r) {
        grid.addRecordRow(cell(r, 0));
        for (int c = 9; c >= 1; --c)   // any order, overwrites included
            grid.writeField(c, c == 3 ? QStringLiteral("first") : cell(r, c));
        grid.writeField(3, cell(r, 3));
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 10; ++c)
            QCOMPARE(grid.cellText(r, c), cell(r, c));
}

void TestRecordGridModel::fieldBeforeAnyRowAddsOne()
{
    RecordGridModel grid(ExchangeProfile::votersHeaders());
    grid.writeField(1, "Ana");
    QCOMPARE(grid.recordRows(), 1);
    QCOMPARE(grid.cellText(0, 1), "Ana");
    QCOMPARE(grid.headerData(1, Qt::Horizontal).toString(), "FName");
    grid.addRecordRow("2");
    QCOMPARE(grid.recordRows(), 2);
}

QTEST_GUILESS_MAIN(TestRecordGridModel)
#include "tst_recordgridmodel.moc"
