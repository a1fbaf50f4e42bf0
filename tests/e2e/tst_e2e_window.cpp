// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window loading a unit: the window shown (offscreen) with the real serial port on a
// pseudo-terminal, the booth-unit simulator on the far end. The grid shows rows in batches while the
// line runs at its own pace; at the end it must show every record, cell for cell.
#include "app/mainwindow.h"
#include "app/terminalsession.h"
#include "common/ansicodec.h"
#include "config/settingsstore.h"
#include "sampledb/sampledata.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"
#include "support/scriptedwindow.h"
#include "terminal/monitorpane.h"
#include "terminal/trafficrecorder.h"

#include <QAction>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int kVoters = 2000;

// The voters as the grid shows them: columns 3 to 11 of the table in grid columns 0 to 8, then
// the ward (column 0) and the booth (column 1).
QList<QStringList> voterRows(const QString &dbPath)
{
    QList<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "window-check");
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT * FROM VotersList ORDER BY rowid");
            auto text = [&q](int c) {
                const QVariant v = q.value(c);
                if (v.isNull())
                    return QString();
                if (v.typeId() == QMetaType::Double)
                    return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
                return AnsiCodec::lineForm(v.toString());
            };
            while (q.next()) {
                QStringList row;
                for (int c = 3; c < 12; ++c)
                    row << text(c);
                row << text(0) << text(1);
                rows << row;
            }
        }
    }
    QSqlDatabase::removeDatabase("window-check");
    return rows;
}

}   // namespace

class TestE2eWindow : public QObject
{
    Q_OBJECT
private slots:
    void gridShowsEveryRecordOfALoad();
};

void TestE2eWindow::gridShowsEveryRecordOfALoad()
{
    QTemporaryDir dir;
    const QString dbPath = dir.filePath("election1.mdb");
    SampleOptions opts;
    opts.voters = kVoters;
    QVERIFY(writeSampleDatabase(dbPath, opts) == SampleResult::Written);
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    ScriptedWindow program(pty.slaveName(), dbPath);
    MainWindow &window = *program.window;
    ScriptedPrompter &prompter = program.prompter;
    window.resize(1280, 1024);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QLineEdit *>("txtseats")->setText("40");
    window.findChild<QLineEdit *>("txtnoofcands")->setText("12");
    window.findChild<QAction *>("mnuVoters")->trigger();
    auto *grid = window.findChild<QTableView *>("flxVoters");
    QVERIFY(grid && grid->isVisible());

    QProcess sim;
    pty.startOnMaster(sim, QStringLiteral(KT_BOOTHSIM), {"--device", "-", "--mode", "voters", "--timeout", "20"});
    QVERIFY(sim.waitForStarted(5000));
    // The program's own event loop, as it runs for the operator.
    QEventLoop loop;
    connect(&sim, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(240000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY2(sim.state() == QProcess::NotRunning, "the simulator did not finish");
    QVERIFY2(sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0, sim.readAllStandardError().constData());

    // Coalescing loses nothing: every record is a row, every value in its cell.
    QTRY_COMPARE(grid->model()->rowCount(), kVoters);
    const QList<QStringList> db = voterRows(dbPath);
    QCOMPARE(db.size(), kVoters);
    for (int r = 0; r < kVoters; ++r) {
        QStringList shown;
        for (int c = 0; c < 11; ++c)
            shown << grid->model()->index(r, c).data().toString();
        QCOMPARE(shown, db[r]);
    }
    // The view followed the load to its last row, and what it shows on screen (drawn piece by
    // piece as rows came) is what it shows drawn afresh: nothing stale or out of place.
    QVERIFY(grid->visualRect(grid->model()->index(kVoters - 1, 0)).intersects(grid->viewport()->rect()));
    QTest::qWait(100);
    QWidget *viewport = grid->viewport();
    const QRect onScreen(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
    const QImage shown =
        window.screen()->grabWindow(window.winId()).toImage().copy(onScreen).convertToFormat(QImage::Format_RGB32);
    const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(shown == fresh);

    // The traffic view, out of sight during the load, shows the ring's newest entries once it is
    // brought up, as it shows them drawn afresh.
    auto *pane = window.findChild<MonitorPane *>("dckMonitor");
    QVERIFY(pane && pane->isVisible());
    pane->showView(MonitorPane::View::Traffic);
    QTableView *traffic = pane->trafficView();
    QTRY_VERIFY(traffic->isVisible());
    const TrafficModel &ring = window.session().traffic().model();
    QCOMPARE(traffic->model(), static_cast<const QAbstractItemModel *>(&ring));
    QVERIFY(ring.rowCount() > 0);
    const QModelIndex newest = ring.index(ring.rowCount() - 1, TrafficModel::BytesColumn);
    QVERIFY(traffic->visualRect(newest).intersects(traffic->viewport()->rect()));
    // Its columns are as wide as the longest entry can be, as before it was put away.
    QVERIFY(traffic->columnWidth(TrafficModel::BytesColumn)
            >= traffic->fontMetrics().horizontalAdvance(QLatin1Char('M')) * TrafficModel::MaxEntryBytes);
    QTest::qWait(100);
    const QRect trafficOnScreen(traffic->viewport()->mapTo(&window, QPoint(0, 0)), traffic->viewport()->size());
    QCOMPARE(window.screen()
                 ->grabWindow(window.winId())
                 .toImage()
                 .copy(trafficOnScreen)
                 .convertToFormat(QImage::Format_RGB32),
             traffic->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    QTRY_VERIFY(window.findChild<QLabel *>("Progress")->text().startsWith("Voter list sent: 2,000 records in "));
    QCOMPARE(window.findChild<QLabel *>("dtcVoter")->text(), QStringLiteral("Voters: end of 2,000"));
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
}

QTEST_MAIN(TestE2eWindow)
#include "tst_e2e_window.moc"
