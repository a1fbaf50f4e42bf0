// SPDX-License-Identifier: GPL-3.0-or-later
// The record grids' view: columns sized to header and content up to a cap, unlabelled columns
// narrow, the full text of a cut cell in its tool tip, widths a user set kept.
#include "app/gridview.h"
#include "exchange/exchangeprofile.h"
#include "exchange/recordgridmodel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

class TestGridView : public QObject
{
    Q_OBJECT
private slots:
    void columnsFitHeaderAndContent();
    void cutCellShowsItsTextAsToolTip();
};

namespace {

struct Rig
{
    Rig()
    {
        view.setModel(&grid);
        view.resize(1200, 400);
        view.show();
    }
    void addVoter(const QString &name, const QString &address)
    {
        grid.addRecordRow(QStringLiteral("12"));
        grid.writeField(1, name);
        grid.writeField(7, address);
        grid.writeExtra(9, QStringLiteral("7"));
        grid.showPending();
    }
    RecordGridModel grid{ExchangeProfile::votersHeaders()};
    GridView view;
};

}   // namespace

void TestGridView::columnsFitHeaderAndContent()
{
    Rig rig;
    const QFontMetrics header = rig.view.horizontalHeader()->fontMetrics();
    QVERIFY(rig.view.columnWidth(4) >= header.horizontalAdvance(QStringLiteral("Sex")));   // header only
    QVERIFY(rig.view.columnWidth(11) <= 20);                                               // no header: narrow

    const int nameBefore = rig.view.columnWidth(1);
    rig.addVoter(QStringLiteral("Bartholomew Alexander"), QStringLiteral("12 Road"));
    QVERIFY(rig.view.columnWidth(1) > nameBefore);
    QVERIFY(rig.view.columnWidth(1)
            >= rig.view.fontMetrics().horizontalAdvance(QStringLiteral("Bartholomew Alexander")));

    // A long text widens its column up to the cap; the rest is reached by scrolling.
    rig.addVoter(QStringLiteral("Ana"), QString(200, QLatin1Char('x')));
    QCOMPARE(rig.view.columnWidth(7), int(GridView::MaxColumnWidth));
    // A shorter name later does not narrow the column.
    QVERIFY(rig.view.columnWidth(1) > nameBefore);

    // A width the operator set stays.
    rig.view.setColumnWidth(1, 40);
    rig.addVoter(QStringLiteral("Maximiliana Konstantinopoulou"), QStringLiteral("1 Road"));
    QCOMPARE(rig.view.columnWidth(1), 40);

    // Widths measured once are measured again in a new font: a text that fitted is cut in a larger
    // one, and a new row in it widens its column by the new measure.
    const QModelIndex fitted = rig.grid.index(0, 1);
    rig.view.setColumnWidth(1, rig.view.wantedWidth(1));
    QVERIFY(!rig.view.textCut(fitted));
    QFont larger = rig.view.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    rig.view.setFont(larger);
    QVERIFY(rig.view.textCut(fitted));
    const int wideBefore = rig.view.columnWidth(8);
    rig.addVoter(QStringLiteral("Bartholomew Alexander"), QStringLiteral("12 Road"));
    QCOMPARE(rig.view.columnWidth(8), wideBefore);   // no text there: unchanged
    QVERIFY(rig.view.wantedWidth(1)
            >= QFontMetrics(larger).horizontalAdvance(QStringLiteral("Bartholomew Alexander")));
}

void TestGridView::cutCellShowsItsTextAsToolTip()
{
    Rig rig;
    const QString address = QStringLiteral("Flat 12, Shree Ganesh Apartments, Near Old Municipal Water Tank, ")
        + QString(60, QLatin1Char('y'));
    rig.addVoter(QStringLiteral("Ana"), address);
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    const QModelIndex cut = rig.grid.index(0, 7);
    const QModelIndex whole = rig.grid.index(0, 1);
    QVERIFY(rig.view.textCut(cut));
    QVERIFY(!rig.view.textCut(whole));

    const QPoint at = rig.view.visualRect(cut).center();
    QHelpEvent help(QEvent::ToolTip, at, rig.view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(rig.view.viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), address);

    const QPoint atWhole = rig.view.visualRect(whole).center();
    QHelpEvent noHelp(QEvent::ToolTip, atWhole, rig.view.viewport()->mapToGlobal(atWhole));
    QCoreApplication::sendEvent(rig.view.viewport(), &noHelp);
    QTRY_VERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
