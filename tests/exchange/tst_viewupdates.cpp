// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's update tick: rows added during a load reach the views in batches, at the tick,
// never while a line is in hand, and none is lost.
#include "exchange/exchangeprofile.h"
#include "exchange/recordgridmodel.h"
#include "exchange/viewupdates.h"
#include "support/fakeclock.h"

#include <QSignalSpy>
#include <QtTest>

class TestViewUpdates : public QObject
{
    Q_OBJECT
private slots:
    void rowShownAtTheNextTick();
    void answerThatCannotLeaveDoesNotHoldTheScreen();
    void dueUpdateWaitsForTheEndOfALine();
    void viewsTakeTurnsAtLineEnds();
};

namespace {

struct Rig
{
    Rig() : updates(clock, [this] { return lineInHand; })
    {
        grid.setPendingNotifier([this] { updates.changed(); });
        updates.addSource({[this] { return grid.hasPending(); }, [this] { grid.showPending(); }});
        updates.setAfterShow([this] { ++painted; });
    }
    FakeClock clock;
    bool lineInHand = false;
    RecordGridModel grid{ExchangeProfile::votersHeaders()};
    ViewUpdates updates;
    int painted = 0;
};

}   // namespace

void TestViewUpdates::rowShownAtTheNextTick()
{
    Rig rig;
    QSignalSpy inserted(&rig.grid, &QAbstractItemModel::rowsInserted);
    rig.lineInHand = true;   // "$04" is being answered
    rig.grid.addRecordRow("1");
    QVERIFY(rig.updates.waiting());   // the tick is on its way
    rig.updates.tick();               // a tick inside the line shows nothing
    QCOMPARE(rig.grid.rowCount(), 0);
    rig.lineInHand = false;   // the reply went out
    rig.updates.tick();
    QCOMPARE(rig.grid.rowCount(), 1);
    QCOMPARE(rig.painted, 1);
    QVERIFY(!rig.updates.waiting());

    // Many rows between two ticks come as one batch, every one of them.
    for (int r = 2; r <= 2000; ++r) {
        rig.grid.addRecordRow(QString::number(r));
        rig.grid.writeField(1, QStringLiteral("Name%1").arg(r));
    }
    rig.clock.advance(ViewUpdates::IntervalMs);
    rig.updates.tick();
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(rig.grid.rowCount(), 2000);
    QCOMPARE(rig.grid.data(rig.grid.index(1999, 1)).toString(), QStringLiteral("Name2000"));
}

void TestViewUpdates::answerThatCannotLeaveDoesNotHoldTheScreen()
{
    // The far end does not read: the answer waits in the port and the line stays in hand. The
    // screen waits for it only until the update is overdue, then shows what came meanwhile.
    Rig rig;
    rig.lineInHand = true;
    rig.grid.addRecordRow("1");
    rig.updates.tick();
    QCOMPARE(rig.grid.rowCount(), 0);
    rig.clock.advance(ViewUpdates::IntervalMs - 1);
    rig.updates.tick();
    QCOMPARE(rig.grid.rowCount(), 0);
    rig.clock.advance(1);
    rig.updates.tick();
    QCOMPARE(rig.grid.rowCount(), 1);
    QCOMPARE(rig.painted, 1);

    // Still held: the next rows come one interval after the last update, not at every tick.
    rig.grid.addRecordRow("2");
    rig.updates.tick();
    QCOMPARE(rig.grid.rowCount(), 1);
    rig.clock.advance(2 * ViewUpdates::IntervalMs);
    rig.updates.tick();
    QCOMPARE(rig.grid.rowCount(), 2);
}

void TestViewUpdates::dueUpdateWaitsForTheEndOfALine()
{
    Rig rig;
    rig.updates.lineDone(5);   // lines are coming in
    rig.grid.addRecordRow("1");
    rig.updates.tick();
    QCOMPARE(rig.grid.rowCount(), 1);

    // The next row, 10 ms later: a line that ends before the interval has passed shows nothing,
    // nor does a short answer ("$OK" CR) once it has; a long one does.
    rig.clock.advance(10);
    rig.grid.addRecordRow("2");
    rig.updates.lineDone(17);
    QCOMPARE(rig.grid.rowCount(), 1);
    rig.clock.advance(ViewUpdates::IntervalMs);
    rig.updates.lineDone(4);
    QCOMPARE(rig.grid.rowCount(), 1);
    rig.updates.lineDone(17);
    QCOMPARE(rig.grid.rowCount(), 2);

    // Without long answers an update waits one more interval at most.
    rig.grid.addRecordRow("3");
    rig.clock.advance(2 * ViewUpdates::IntervalMs);
    rig.updates.lineDone(4);
    QCOMPARE(rig.grid.rowCount(), 3);
    QCOMPARE(rig.painted, 3);
}

void TestViewUpdates::viewsTakeTurnsAtLineEnds()
{
    Rig rig;
    // A second view (the progress texts, the monitor) beside the grid.
    int progress = 0, progressShown = 0;
    rig.updates.addSource({[&] { return progress > progressShown; }, [&] { progressShown = progress; }});
    rig.updates.lineDone(5);   // lines are coming in

    // Both have something when the update is due: one line end shows the grid, the next the
    // other view; nothing is left, and nothing waits.
    rig.grid.addRecordRow("1");
    ++progress;
    rig.updates.changed();
    rig.updates.lineDone(17);
    QCOMPARE(rig.grid.rowCount(), 1);
    QCOMPARE(progressShown, 0);
    QVERIFY(rig.updates.waiting());
    rig.updates.lineDone(17);
    QCOMPARE(progressShown, 1);
    QCOMPARE(rig.painted, 2);
    QVERIFY(!rig.updates.waiting());

    // A row that comes during a round waits for the next round, due an interval after this one.
    rig.clock.advance(ViewUpdates::IntervalMs);
    rig.grid.addRecordRow("2");
    ++progress;
    rig.updates.changed();
    rig.updates.lineDone(17);   // the grid
    rig.grid.addRecordRow("3");
    rig.updates.lineDone(17);   // the other view; the new row is for the next round
    QCOMPARE(rig.grid.rowCount(), 2);
    QCOMPARE(progressShown, 2);
    QVERIFY(rig.updates.waiting());
    rig.updates.lineDone(17);
    QCOMPARE(rig.grid.rowCount(), 2);

    // Overdue (no line end came in time), the tick shows everything at once.
    ++progress;
    rig.clock.advance(2 * ViewUpdates::IntervalMs);
    rig.updates.tick();
    QCOMPARE(rig.grid.rowCount(), 3);
    QCOMPARE(progressShown, 3);
    QVERIFY(!rig.updates.waiting());
}

QTEST_GUILESS_MAIN(TestViewUpdates)
#include "tst_viewupdates.moc"
