// SPDX-License-Identifier: GPL-3.0-or-later
// Output that cannot leave, end to end: the real main window (offscreen) with the real serial port
// on a pseudo-terminal, a far end in another process that sends without reading. Whatever the far
// end does, the window stays alive and answers, its memory stays bounded, the status bar and the
// traffic view say that output is blocked, the received lines are handled in order, and once the
// far end reads again (after XON) the line goes on: a request gets its answer.
#include "app/mainwindow.h"
#include "app/terminalsession.h"
#include "common/controls.h"
#include "sampledb/sampledata.h"
#include "serial/commeventhandler.h"
#include "serial/serialport.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"
#include "support/scriptedwindow.h"
#include "terminal/trafficmodel.h"
#include "terminal/trafficrecorder.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// How long the window's thread has waited for a core so far (the scheduler's run-queue delay), in
// ms: a timer that comes late only because the machine gave the thread no core is not the
// program's lateness.
qint64 runQueueWaitMs()
{
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() / 1000000 : 0;
}

bool trafficHasNote(TrafficModel &model, const QString &text)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, TrafficModel::BytesColumn).data().toString().contains(text))
            return true;
    return false;
}

}   // namespace

class TestE2eStall : public QObject
{
    Q_OBJECT
private slots:
    void outputThatCannotLeave_data();
    void outputThatCannotLeave();
};

void TestE2eStall::outputThatCannotLeave_data()
{
    QTest::addColumn<int>("handshaking");
    QTest::addColumn<QStringList>("unitArgs");
    QTest::addColumn<QString>("told");
    // Lines as fast as the line takes them, for 30 s, nothing read.
    QTest::newRow("far end never reads") << 0 << QStringList{"--seconds", "30"}
                                         << "output blocked: the far end is not reading";
    // One stray XOFF, then ordinary traffic (a line every 3 ms) for 10 s, then XON.
    QTest::newRow("one XOFF, traffic behind it")
        << 1 << QStringList{"--seconds", "10", "--pause-us", "3000", "--xoff"}
        << "output blocked: the far end is not reading (flow control XON/XOFF: XOFF received)";
}

void TestE2eStall::outputThatCannotLeave()
{
    QFETCH(int, handshaking);
    QFETCH(QStringList, unitArgs);
    QFETCH(QString, told);

    QTemporaryDir dir;
    const QString dbPath = dir.filePath("election1.mdb");
    SampleOptions opts;
    opts.voters = 3;
    QVERIFY(writeSampleDatabase(dbPath, opts) == SampleResult::Written);
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    ScriptedWindow program(pty.slaveName(), dbPath, [&](SettingsStore &settings) {
        settings.setValue("Properties", "Handshaking", QString::number(handshaking));
    });
    MainWindow &window = *program.window;
    window.resize(1280, 1024);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TerminalSession &session = window.session();
    QCOMPARE(session.port().handshaking(), handshaking);

    // Every line shown on the terminal goes to the log: the order in which they were handled.
    const QString logPath = dir.filePath("stall.log");
    program.prompter.expectFile(logPath);
    window.findChild<QAction *>("mnuOpenLog")->trigger();
    window.findChild<QAction *>("mnuVoters")->trigger();
    QVERIFY(session.port().portOpen());

    // A timer of the window, and what the window shows, watched while the far end floods.
    qint64 latestMs = 0, latestAtMs = 0, rssMaxKb = 0;
    const qint64 rssBeforeKb = residentKb();
    bool toldSeen = false;
    auto *status = window.findChild<QLabel *>(panelKey(Panel::Status));
    QVERIFY(status);
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = -1, lastWaited = 0;
    int ticks = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    connect(&watch, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        const qint64 waited = runQueueWaitMs();
        const qint64 late = now - lastTick - watch.interval() - (waited - lastWaited);
        if (lastTick >= 0 && late > latestMs) {
            latestMs = late;
            latestAtMs = now;
        }
        lastTick = now;
        lastWaited = waited;
        toldSeen = toldSeen || status->text() == QStringLiteral("Status: ") + told;
        if (++ticks % 50 == 0)
            rssMaxKb = qMax(rssMaxKb, residentKb());
    });
    watch.start(10);

    QProcess unit;
    pty.startOnMaster(unit, QStringLiteral(KT_FLOOD_UNIT), unitArgs);
    QVERIFY(unit.waitForStarted(5000));
    // The program's own event loop, as it runs for the operator.
    QEventLoop loop;
    connect(&unit, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(200000, &loop, &QEventLoop::quit);
    loop.exec();
    watch.stop();
    const QByteArray unitSaid = unit.readAllStandardError();
    QVERIFY2(unit.state() == QProcess::NotRunning, "the far end did not finish");

    // The line went on: the request after the stall got its answer (ward 7 of the sample list).
    QVERIFY2(unit.exitStatus() == QProcess::NormalExit && unit.exitCode() == 0, unitSaid.constData());
    QVERIFY2(unitSaid.contains("answer $7 \\r"), unitSaid.constData());
    // Alive and answering all along; memory bounded.
    qInfo("a 10 ms timer came at most %lld ms late (beyond waiting for a core); resident memory grew by %lld kB", latestMs, rssMaxKb - rssBeforeKb);
#ifndef __SANITIZE_ADDRESS__
    const qint64 lateBound = 50;
    QVERIFY2(rssMaxKb - rssBeforeKb < 32 * 1024,
             qPrintable(QStringLiteral("resident memory grew by %1 kB").arg(rssMaxKb - rssBeforeKb)));
#else
    // AddressSanitizer in a debug build runs the code many times slower (the pass that takes the
    // held traffic after XON: 1 ms, there about 100) and keeps freed memory in its quarantine: the
    // window must still answer, and the memory bound is checked without it.
    const qint64 lateBound = 500;
#endif
    QVERIFY2(latestMs <= lateBound,
             qPrintable(
                 QStringLiteral("a 10 ms timer came %1 ms late, %2 ms after the start").arg(latestMs).arg(latestAtMs)));
    // Told while it lasted, and no longer once output left again.
    QVERIFY2(toldSeen, qPrintable(status->text()));
    QVERIFY(status->text() != QStringLiteral("Status: ") + told);
    QTRY_VERIFY(trafficHasNote(session.traffic().model(), told));
    QVERIFY(!session.commHandler().busy());
    QCOMPARE(session.port().outBufferCount(), 0);

    // Handled in order: the unit's counters come on the terminal (and into the log) as they were
    // sent, none twice, none out of place (a run of lines read in one piece is one line, and one
    // beyond 64 KiB is dropped whole, so numbers may be missing, never reordered).
    window.findChild<QAction *>("mnuCloseLog")->trigger();
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    // The unit's six-digit counter wraps after 999999 (a fast pty takes a million lines in 30 s):
    // a number far below the last one is the next round of the counter.
    qint64 last = -1, seen = 0, round = 0;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\$(\\d{6})")).globalMatch(text);
    while (it.hasNext()) {
        qint64 n = it.next().captured(1).toLongLong() + round;
        if (n < last - 500000) {
            round += 1000000;
            n += 1000000;
        }
        QVERIFY2(n > last, qPrintable(QStringLiteral("line %1 after line %2").arg(n).arg(last)));
        last = n;
        ++seen;
    }
    QVERIFY2(seen > 0, unitSaid.constData());
    QString why;
    QVERIFY2(program.prompter.verify(&why), qPrintable(why));
}

QTEST_MAIN(TestE2eStall)
#include "tst_e2e_stall.moc"
