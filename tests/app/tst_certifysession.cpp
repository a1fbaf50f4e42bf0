// SPDX-License-Identifier: GPL-3.0-or-later
// The returning officer's step in the session: after a whole collection the booth board follows
// it live, the results are marked as certified, and from then on (also after a restart) the line
// starts no collection and the election tables are not written until the step is undone.
#include "app/terminalsession.h"
#include "common/controls.h"
#include "config/settingsstore.h"
#include "dataio/boothboardmodel.h"
#include "exchange/resultscollection.h"
#include "support/electiondbfixture.h"
#include "support/fakeclock.h"
#include "support/fakenotices.h"
#include "support/fakeserialdevice.h"
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"
#include "terminal/textbox.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs a real terminal session over a temporary election database, with fakes for the serial line,
// the window, the prompts and the clock. The test plays the booth unit's side: collectAll() sends
// the bytes of a whole collection, step() answers the prompts of certifying or undoing it, and
// lineStartsACollection() tries a fresh start. create() can be called again on the same folder to
// act as a restart, so only what the database and settings file hold carries over.
struct Rig
{
    Rig()
    {
        ElectionRows rows;
        rows.voters << QVariantList{3, 12, "Kestrun", 1, "Asha", "", "Rao", "F", 40, "", "", ""};
        // The counts start out null, and the test expects the board to show the booth as not
        // started from them.
        for (int c = 1; c <= 64; ++c)
            rows.results << QVariantList{12, c, QVariant()};
        QString error;
        QVERIFY2(writeElectionDb(dbPath(), rows, &error), qPrintable(error));
    }
    QString dbPath() const { return dir.filePath(QStringLiteral("election1.mdb")); }
    void create()
    {
        // The old session goes first, while the settings it was given still exist; the device went
        // to it for good, so a new one has to be made.
        session.reset();
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.ini")));
        device = new FakeSerialDevice;
        TerminalSession::Options options;
        options.databasePath = dbPath();
        options.notices = &notices;
        session = std::make_unique<TerminalSession>(std::unique_ptr<SerialDevice>(device), window, box, prompter, clock,
                                                    *settings, options);
        session->startUp();
        session->chooseExchange(ExchangeMode::Results);
    }
    // Waits until as many bytes have been written as were sent, for an echo: "12\r" waits for 3.
    // An echoLength of 0 ends the loop at once, for units like "$OK\r" where the caller does not
    // look at the answer. After 5 seconds it returns what there is, so the caller's comparison
    // fails instead of the test hanging.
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
    // Booth 12, its 64 candidates, each count acknowledged: its one voter chose candidate 1.
    void collectAll()
    {
        device->receive("start\r");
        QTRY_VERIFY(session->results().running());
        QCOMPARE(send("12\r"), QByteArray("12\r"));
        send("$OK\r", 0);
        for (int c = 1; c <= 64; ++c) {
            const QByteArray cand = QByteArray::number(c) + "\r";
            QCOMPARE(send(cand), cand);
            send("$OK\r", 0);
            // Only candidate 1 gets a vote, so the 64 counts add up to the total of 1 that the
            // board is checked for.
            const QByteArray count = c == 1 ? "1\r" : "0\r";
            QCOMPARE(send(count), count);
            send("$OK\r", 0);
        }
        QTRY_VERIFY(!session->results().running());
    }
    void step(Command command)
    {
        // The answers are queued before the trigger because verify() follows straight after it:
        // the prompts must all have come while the command ran.
        prompter.expectInput(QStringLiteral("Asha Rao"));
        prompter.expectInput(QStringLiteral("Imran Khan"));
        prompter.expectMessage(Prompter::Answer::Yes);
        session->trigger(command);
        QString why;
        QVERIFY2(prompter.verify(&why), qPrintable(why));
        prompter.clear();
    }
    // A unit that starts a collection: whether the host answers it.
    bool lineStartsACollection()
    {
        device->clearWritten();
        device->receive("start\r");
        // A refused start gives no event to wait for, so the line gets a fixed 50 ms.
        QTest::qWait(50);
        return session->results().running();
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    FakeWindowControls window;
    StringTextBox box;
    ScriptedPrompter prompter;
    FakeNotices notices;
    FakeClock clock;
    FakeSerialDevice *device = nullptr;
    // Declared last so that it is destroyed first, while the settings and fakes passed to it still
    // exist.
    std::unique_ptr<TerminalSession> session;
};

}   // namespace

class TestCertifySession : public QObject
{
    Q_OBJECT
private slots:
    void certifiedResultsCloseTheCollection();
};

void TestCertifySession::certifiedResultsCloseTheCollection()
{
    Rig rig;
    rig.create();
    QVERIFY(rig.window.commandEnabled(Command::CertifyResults));
    QVERIFY(!rig.window.commandEnabled(Command::UncertifyResults));
    rig.session->trigger(Command::BoothBoard);
    QVERIFY(rig.window.commandChecked(Command::BoothBoard));
    BoothBoardModel &board = rig.session->boothBoard();
    QTRY_VERIFY(board.loaded());
    QCOMPARE(board.statusAt(0).state, BoothStatus::State::NotStarted);

    // The board follows the collection as the worker commits it, at the screen's tick.
    rig.collectAll();
    QTRY_COMPARE(board.statusAt(board.rowOfBooth("12")).state, BoothStatus::State::Complete);
    QCOMPARE(*board.statusAt(0).total, qint64(1));

    rig.step(Command::CertifyResults);
    QVERIFY(rig.session->resultsCertified());
    QVERIFY(!rig.window.commandEnabled(Command::CertifyResults));
    QVERIFY(rig.window.commandEnabled(Command::UncertifyResults));
    QVERIFY(board.summaryText().contains("results certified"));

    QVERIFY(!rig.lineStartsACollection());
    // The refused start is not even echoed; lineStartsACollection() had cleared the earlier
    // output.
    QVERIFY(rig.device->written().isEmpty());
    QVERIFY2(
        rig.window.panelText(Panel::Status).startsWith("Status: Results: no collection: the results were certified"),
        qPrintable(rig.window.panelText(Panel::Status)));

    // Closed after a restart too: the trail says so.
    rig.create();
    QVERIFY(rig.session->resultsCertified());
    QVERIFY(!rig.window.commandEnabled(Command::CertifyResults));
    QVERIFY(!rig.lineStartsACollection());

    rig.step(Command::UncertifyResults);
    QVERIFY(!rig.session->resultsCertified());
    QVERIFY(rig.window.commandEnabled(Command::CertifyResults));
    // Comes last because it leaves a collection running.
    QVERIFY(rig.lineStartsACollection());
}

QTEST_GUILESS_MAIN(TestCertifySession)
#include "tst_certifysession.moc"
