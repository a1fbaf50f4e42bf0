// SPDX-License-Identifier: GPL-3.0-or-later
// The results collection within the session: what the Database commands, the port toggle, the
// Abandon command and the shutdown do to a collection in progress, and the start-up reports of
// the settings file. The session runs its store worker on a thread of its own, as in the program.
#include "app/terminalsession.h"
#include "common/controls.h"
#include "common/notices.h"
#include "config/settingsstore.h"
#include "database/resultsstore.h"
#include "database/resultsworker.h"
#include "exchange/resultscollection.h"
#include "serial/serialport.h"
#include "support/electiondbfixture.h"
#include "support/fakeclock.h"
#include "support/fakenotices.h"
#include "support/fakeserialdevice.h"
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"
#include "support/sqlfixture.h"
#include "terminal/textbox.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Rig
{
    explicit Rig(const QString &settingsText = QString())
    {
        ElectionRows rows;
        for (int c = 1; c <= 64; ++c)
            rows.results << QVariantList{12, c, QVariant()};
        QString error;
        QVERIFY2(writeElectionDb(dbPath(), rows, &error), qPrintable(error));
        if (!settingsText.isNull()) {
            QFile f(iniPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(settingsText.toLatin1());
        }
    }
    QString dbPath() const { return dir.filePath(QStringLiteral("election1.mdb")); }
    QString iniPath() const { return dir.filePath(QStringLiteral("settings.ini")); }
    void create()
    {
        settings = std::make_unique<SettingsStore>(iniPath());
        device = new FakeSerialDevice;
        TerminalSession::Options options;
        options.databasePath = dbPath();
        options.notices = &notices;
        session = std::make_unique<TerminalSession>(std::unique_ptr<SerialDevice>(device), window, box, prompter, clock,
                                                    *settings, options);
        session->startUp();
    }
    // The unit's text, and the host's echo of it once the worker has answered what it waits for.
    QByteArray send(const QByteArray &text, qsizetype echoLength = -1)
    {
        device->clearWritten();
        device->receive(text);
        const qsizetype wanted = echoLength < 0 ? text.size() : echoLength;
        QElapsedTimer t;
        t.start();
        while (device->written().size() < wanted && t.elapsed() < 5000)
            QTest::qWait(1);
        return device->written();
    }
    // Booth 12 acknowledged, candidate 1 stored, candidate 2 echoed and acknowledged.
    void collectUpToCount2()
    {
        session->chooseExchange(ExchangeMode::Results);
        device->receive("start\r");
        QTRY_VERIFY(session->results().running());
        QCOMPARE(send("12\r"), QByteArray("12\r"));
        send("$OK\r", 0);
        QCOMPARE(send("1\r"), QByteArray("1\r"));
        send("$OK\r", 0);
        QCOMPARE(send("7\r"), QByteArray("7\r"));
        send("$OK\r", 0);
        QCOMPARE(send("2\r"), QByteArray("2\r"));
        send("$OK\r", 0);
        QTRY_COMPARE(session->results().stage(), ResultsCollection::Stage::CountText);
    }
    // The count 7 of candidate 2 echoed, acknowledged, and waiting: another program holds the
    // write lock.
    void countWaitsForTheLock()
    {
        collectUpToCount2();
        QCOMPARE(send("7\r"), QByteArray("7\r"));
        QVERIFY(lock.hold(dbPath()));
        send("$OK\r", 0);
        QTRY_VERIFY(session->results().countWaiting());
    }
    QVariant votes(int cand) const
    {
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(dbPath());
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT Votes FROM ResultsList WHERE Booth_No = 12 AND Cand_No = ?"));
                q.addBindValue(cand);
                if (q.exec() && q.next() && !q.value(0).isNull())
                    v = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return v;
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    FakeWindowControls window;
    StringTextBox box;
    ScriptedPrompter prompter;
    FakeNotices notices;
    FakeClock clock;
    FakeSerialDevice *device = nullptr;
    std::unique_ptr<TerminalSession> session;
    WriteLock lock;
};

const QString question =
    QStringLiteral("A results collection is in progress: booth 12, candidate 2 of 64, 1 count stored. Abandon it?");

}   // namespace

class TestResultsSession : public QObject
{
    Q_OBJECT
private slots:
    void resultsAgainLeavesTheCollection();
    void anotherExchangeAsksFirst_data();
    void anotherExchangeAsksFirst();
    void closingThePortWhileACountWaitsAsks_data();
    void closingThePortWhileACountWaitsAsks();
    void closingTheProgramDuringACollectionAsks();
    void abandonHoldsUntilANewCollection();
    void restartAfterAnUnfinishedCollectionHolds();
    void theFileAloneHoldsTheCountsOnAQuietLine();
    void databaseFileDeletedMidCollection();
    void garbledSettingsReportedOnceAndKept();
};

void TestResultsSession::resultsAgainLeavesTheCollection()
{
    Rig rig;
    rig.create();
    rig.collectUpToCount2();
    rig.session->trigger(Command::Results);
    QVERIFY(rig.session->results().running());
    QCOMPARE(rig.session->results().stage(), ResultsCollection::Stage::CountText);
    QCOMPARE(rig.send("9\r"), QByteArray("9\r"));
    rig.send("$OK\r", 0);
    QTRY_COMPARE(rig.votes(2), QVariant(9));
    QVERIFY(rig.prompter.asked().isEmpty());
}

void TestResultsSession::anotherExchangeAsksFirst_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Voters, No") << int(Command::Voters) << false;
    QTest::newRow("Voters, Yes") << int(Command::Voters) << true;
    QTest::newRow("Candidates, Yes") << int(Command::Candidates) << true;
}

void TestResultsSession::anotherExchangeAsksFirst()
{
    QFETCH(int, command);
    QFETCH(bool, yes);
    Rig rig;
    rig.create();
    rig.collectUpToCount2();
    rig.prompter.expectMessage(yes ? Prompter::Answer::Yes : Prompter::Answer::No);
    rig.session->trigger(Command(command));
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    const auto asked = rig.prompter.messages().constFirst();
    QCOMPARE(asked.text, question);
    QCOMPARE(asked.buttons, Prompter::Buttons::YesNo);
    QCOMPARE(asked.defaultAnswer, Prompter::Answer::No);
    if (!yes) {
        // No keeps the collection and the mode; it goes on.
        QVERIFY(rig.session->results().running());
        QCOMPARE(rig.session->exchangeMode(), ExchangeMode::Results);
        QVERIFY(rig.window.gridVisible("flxRes"));
        QCOMPARE(rig.send("9\r"), QByteArray("9\r"));
        return;
    }
    QVERIFY(!rig.session->results().running());
    QCOMPARE(rig.session->exchangeMode(),
             command == int(Command::Voters) ? ExchangeMode::Voters : ExchangeMode::Candidates);
    QCOMPARE(rig.session->results().stage(), ResultsCollection::Stage::Held);
}

void TestResultsSession::closingThePortWhileACountWaitsAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No: the port stays open, the count is stored") << false;
    QTest::newRow("Yes: the port closes, the count is given up") << true;
}

void TestResultsSession::closingThePortWhileACountWaitsAsks()
{
    QFETCH(bool, yes);
    Rig rig;
    rig.create();
    rig.countWaitsForTheLock();
    rig.prompter.expectMessage(yes ? Prompter::Answer::Yes : Prompter::Answer::No);
    rig.session->trigger(Command::PortOpen);
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    QCOMPARE(
        rig.prompter.messages().constFirst().text,
        QStringLiteral(
            "A results collection is in progress: booth 12, candidate 2 of 64, 1 count stored. The count 7 for "
            "booth 12, candidate 2 is acknowledged by the unit but not stored yet; it would be lost. Close the port?"));
    QCOMPARE(rig.prompter.messages().constFirst().defaultAnswer, Prompter::Answer::No);
    QCOMPARE(rig.session->port().portOpen(), !yes);
    if (!yes) {
        rig.lock.release();
        QTRY_COMPARE(rig.votes(2), QVariant(7));
        QTRY_VERIFY(!rig.session->results().countWaiting());
        return;
    }
    // Given up: it is not tried again once the try in hand has failed; the abandonment's row,
    // behind it, waits for the lock in its turn.
    QTRY_VERIFY(rig.notices.text().startsWith(QStringLiteral("The abandonment of booth 12 is not recorded yet")));
    rig.lock.release();
    QTRY_VERIFY(rig.session->resultsWorker().idle());
    QCOMPARE(rig.votes(2), QVariant());
}

// File > Exit (and closing the window) during a collection asks, naming where it stands, with No
// the default; a count waiting for its commit is named too.
void TestResultsSession::closingTheProgramDuringACollectionAsks()
{
    Rig rig;
    rig.create();
    rig.countWaitsForTheLock();
    rig.prompter.expectMessage(Prompter::Answer::No);
    QVERIFY(!rig.session->shutDown());   // the program keeps running
    QVERIFY(rig.prompter.messages().constFirst().text.endsWith(QStringLiteral("it would be lost. Close the program?")));
    QCOMPARE(rig.prompter.messages().constFirst().defaultAnswer, Prompter::Answer::No);
    QVERIFY(rig.session->port().portOpen());
    rig.lock.release();
    QTRY_COMPARE(rig.votes(2), QVariant(7));
    // The commit is in the file before the worker's reply reaches the collection.
    QTRY_VERIFY(!rig.session->results().countWaiting());
    rig.prompter.expectMessage(Prompter::Answer::Yes);
    QVERIFY(rig.session->shutDown());
    QCOMPARE(rig.prompter.messages().constLast().text,
             QStringLiteral("A results collection is in progress: booth 12, candidate 3 of 64, 2 counts stored. "
                            "Close the program?"));
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

// Abandon holds: nothing the unit sends is echoed, the bar stays whatever commands run, and
// Start a New Collection lets the next line start one.
void TestResultsSession::abandonHoldsUntilANewCollection()
{
    Rig rig;
    rig.window.setCommandEnabled("mnuAbandon", false);   // as the window starts
    rig.create();
    rig.collectUpToCount2();
    QVERIFY(rig.window.commandEnabled("mnuAbandon"));
    rig.session->trigger(Command::AbandonResults);   // nothing would be lost: nothing is asked
    QVERIFY(rig.prompter.asked().isEmpty());
    QVERIFY(rig.session->results().held());
    QVERIFY(!rig.window.commandEnabled("mnuAbandon"));
    QVERIFY(rig.window.commandEnabled("mnuStartNewCollection"));
    QVERIFY(rig.notices.text(Notices::Topic::ResultsHold)
                .startsWith(
                    QStringLiteral("Results: the collection of booth 12 stopped at candidate 2 of 64 (abandoned by the "
                                   "operator at ")));
    QCOMPARE(rig.send("7\r", 0), QByteArray());
    QCOMPARE(rig.send("$OK\r", 0), QByteArray());
    rig.session->trigger(Command::Results);
    rig.session->trigger(Command::MonitorPane);
    QTRY_VERIFY(rig.notices.text(Notices::Topic::ResultsHold).endsWith(QStringLiteral(" 2 texts ignored.")));
    QVERIFY(rig.session->results().held());

    rig.session->trigger(Command::StartNewCollection);
    QVERIFY(rig.notices.text(Notices::Topic::ResultsHold).isEmpty());
    rig.device->receive("start\r");
    QTRY_VERIFY(rig.session->results().running());
    QCOMPARE(rig.send("12\r"), QByteArray("12\r"));
}

// A program that ended during a collection (killed, or closed) holds when it starts again.
void TestResultsSession::restartAfterAnUnfinishedCollectionHolds()
{
    Rig rig;
    rig.create();
    rig.collectUpToCount2();
    rig.session.reset();   // killed: no end recorded
    rig.create();
    QVERIFY(rig.session->results().held());
    QVERIFY2(rig.notices.text(Notices::Topic::ResultsHold)
                 .contains(QStringLiteral("did not complete: 1 count stored, the last for candidate 1 (the "
                                          "program ended during it)")),
             qPrintable(rig.notices.text(Notices::Topic::ResultsHold)));
    rig.session->chooseExchange(ExchangeMode::Results);
    QCOMPARE(rig.send("start\r", 0), QByteArray());
    QCOMPARE(rig.send("12\r", 0), QByteArray());
    QVERIFY(rig.session->results().held());
}

// Two seconds after the last count, on a quiet line, the database file alone (no -wal beside it)
// holds every count and audit row: a copy of it carries the results.
void TestResultsSession::theFileAloneHoldsTheCountsOnAQuietLine()
{
    Rig rig;
    rig.create();
    rig.collectUpToCount2();
    QCOMPARE(rig.send("7\r"), QByteArray("7\r"));
    rig.send("$OK\r", 0);
    QTRY_COMPARE(rig.votes(2), QVariant(7));
    QTest::qWait(2000);
    const QString copy = rig.dir.filePath(QStringLiteral("carried.mdb"));
    QVERIFY(QFile::copy(rig.dbPath(), copy));
    QVERIFY(!QFile::exists(copy + QStringLiteral("-wal")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        db.setDatabaseName(copy);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(
            q.exec(QStringLiteral("SELECT Cand_No, Votes FROM ResultsList WHERE Votes IS NOT NULL ORDER BY Cand_No")));
        QList<QPair<int, int>> counts;
        while (q.next())
            counts << qMakePair(q.value(0).toInt(), q.value(1).toInt());
        QCOMPARE(counts, (QList<QPair<int, int>>{{1, 7}, {2, 7}}));
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM ResultsAudit WHERE Kind = 'count'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));

    // File > Save a Copy of the Election Database: a copy that holds the same, checked first.
    const QString saved = rig.dir.filePath(QStringLiteral("saved.mdb"));
    rig.prompter.expectFile(saved);
    rig.session->trigger(Command::SaveCopy);
    QTRY_COMPARE(rig.window.panelText("Status"),
                 QStringLiteral("Status: a copy of the election database was saved as %1 and verified").arg(saved));
    ResultsStore copyStore(saved, ResultsStore::Access::ReadOnly),
        original(rig.dbPath(), ResultsStore::Access::ReadOnly);
    copyStore.open();
    original.open();
    QCOMPARE(copyStore.readAudit().size(), original.readAudit().size());
    QCOMPARE(copyStore.readRow(2)->votes, QVariant(7));
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

// The open database file deleted while a collection runs: the line holds (the count is never
// echoed, so the unit cannot acknowledge it) and the operator is told which file went away; put
// back, the collection goes on.
void TestResultsSession::databaseFileDeletedMidCollection()
{
    Rig rig;
    rig.create();
    rig.collectUpToCount2();
    QTRY_VERIFY(rig.session->resultsWorker().idle());   // candidate 2 looked up
    const QString aside = rig.dir.filePath(QStringLiteral("aside.mdb"));
    QVERIFY(QFile::rename(rig.dbPath(), aside));
    QCOMPARE(rig.send("7\r", 0), QByteArray());
    QTRY_VERIFY(rig.notices.text(Notices::Topic::DatabaseFile).contains(QStringLiteral("was renamed to")));
    QTRY_VERIFY2(
        rig.notices.text().startsWith(QStringLiteral("The count 7 for booth 12, candidate 2 is not echoed yet")),
        qPrintable(rig.notices.text()));
    QTest::qWait(300);
    QCOMPARE(rig.device->written(), QByteArray());
    QVERIFY(rig.session->results().running());

    QVERIFY(QFile::rename(aside, rig.dbPath()));
    QTRY_COMPARE(rig.device->written(), QByteArray("7\r"));
    QTRY_VERIFY(rig.notices.text(Notices::Topic::DatabaseFile).isEmpty());
    rig.send("$OK\r", 0);
    QTRY_COMPARE(rig.votes(2), QVariant(7));

    // Deleted for good: said so, and nothing more is echoed.
    QCOMPARE(rig.send("3\r"), QByteArray("3\r"));
    rig.send("$OK\r", 0);
    QVERIFY(QFile::remove(rig.dbPath() + QStringLiteral("-wal")));
    QCOMPARE(rig.send("9\r", 0), QByteArray());
    QTRY_VERIFY(
        rig.notices.text(Notices::Topic::DatabaseFile).contains(QStringLiteral("election1.mdb-wal was deleted")));
    QVERIFY(QFile::remove(rig.dbPath()));
    QTRY_VERIFY(rig.notices.text(Notices::Topic::DatabaseFile).contains(QStringLiteral("election1.mdb was deleted")));
    QTest::qWait(300);
    QCOMPARE(rig.device->written(), QByteArray());
}

void TestResultsSession::garbledSettingsReportedOnceAndKept()
{
    Rig rig(QStringLiteral("[Properties\n\x01\x02 garbage = = =\n[[["));
    rig.prompter.expectMessage(Prompter::Answer::Ok);
    rig.create();
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    QCOMPARE(
        rig.prompter.messages().constFirst().text,
        QStringLiteral("The settings file %1 could not be read; using defaults; the old file is kept as %1.garbled.")
            .arg(rig.iniPath()));
    QVERIFY(QFile::exists(rig.iniPath() + QStringLiteral(".garbled")));

    // Once: the next start finds no garbled file.
    rig.session.reset();
    rig.prompter.clear();
    rig.create();
    QVERIFY(rig.prompter.asked().isEmpty());
}

QTEST_GUILESS_MAIN(TestResultsSession)
#include "tst_resultssession.moc"
