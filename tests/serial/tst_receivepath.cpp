// SPDX-License-Identifier: GPL-3.0-or-later
// The receive side: FilterLine, line assembly across chunks, hand-over by exchange mode,
// the classification of event codes and the status report.
#include "common/ansicodec.h"
#include "serial/commeventhandler.h"
#include "serial/filterline.h"
#include "serial/serialport.h"
#include "support/eventloop.h"
#include "support/eventwait.h"
#include "support/fakeserialdevice.h"
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"

#include <QtTest>

namespace {

// Keeps the lines it is handed, in order, and answers each with the outcome the test has set. The
// optional reply runs inside handleLine, so a test can send output or look at the state while the
// handler is still busy with the line.
class RecordingReceiver : public LineReceiver
{
public:
    LineOutcome handleLine(const QString &line) override
    {
        lines << line;
        // The line is stored before the reply runs, so a reply can tell from lines.size() which
        // line it belongs to; drainHoldsTheNextNotification depends on this.
        if (reply)
            reply();
        return outcome;
    }
    QStringList lines;
    LineOutcome outcome = LineOutcome::Normal;
    std::function<void()> reply;
};

// A port on a fake device, wired to a handler with a separate receiver for each exchange mode.
// Members are initialised in the order they are declared, so device must stay ahead of port, and
// port, mode, window and prompter ahead of handler, which is built from them.
struct Rig
{
    Rig()
        : device(new FakeSerialDevice),
          port(std::unique_ptr<SerialDevice>(device), [](int) { return QStringLiteral("/dev/fake"); }),
          handler(port, mode, window, prompter)
    {
        handler.setReceivers(&voters, &candidates, &results);
        QObject::connect(&port, &SerialPort::onComm, &handler, &CommEventHandler::OnComm);
        // Opened last, when the receivers and the connection are already in place.
        port.setPortOpen(true);
    }
    // Delivers one chunk and lets the port announce it.
    void receive(const QByteArray &bytes)
    {
        device->receive(bytes);
        // The number of rounds is limited so that a chunk nobody reads ends the wait instead of
        // hanging the test.
        for (int i = 0; i < 20 && device->bytesAvailable() > 0; ++i)
            EventWait::waitForEvents(5);
        EventWait::processPending();
    }
    // The port owns the device through its unique_ptr; this plain pointer only lets a test steer
    // it and must not be deleted.
    FakeSerialDevice *device;
    // Tests may change this after construction: the next line then goes to the receiver of the new
    // mode.
    ExchangeMode mode = ExchangeMode::None;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    SerialPort port;
    CommEventHandler handler;
    RecordingReceiver voters, candidates, results;
};

}   // namespace

// The cases work outward: FilterLine by itself, then lines put together from chunks, then event
// codes given straight to the handler, and at the end input that has to wait for a draining reply
// or an open box, or that never ends its line. Tests that need a port build their own, so no
// pending text, mode or status carries over from one to the next.
class TestReceivePath : public QObject
{
    Q_OBJECT
private slots:
    void filterLine_data();
    void filterLine();
    void lineAssembly_data();
    void lineAssembly();
    void handOverByMode_data();
    void handOverByMode();
    void everyByteRoundTrips();
    void classification_data();
    void classification();
    void eventShowsInStatusPanelUntilTimer();
    void errorBeepsAndAsks_data();
    void errorBeepsAndAsks();
    void receivedDataReportsNothing();
    void endedNotificationSkipsDrainAndReport();
    void drainHoldsTheNextNotification();
    void boxHoldsTheNextNotification();
    void lineWithoutCrIsCapped();
};

// The flag tells whether the line is still open, that is, whether no CR is left once the
// backspaces have been applied.
void TestReceivePath::filterLine_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QString>("filtered");
    QTest::addColumn<bool>("incomplete");
    QTest::newRow("plain") << "$01"
                           << "$01" << true;
    QTest::newRow("cr") << "$01\r"
                        << "$01" << false;
    QTest::newRow("crlf") << "$01\r\n"
                          << "$01" << false;
    // The CRs are removed without leaving a separator, so both texts run together into one.
    QTest::newRow("two lines in one chunk") << "$01\r$02\r"
                                            << "$01$02" << false;
    QTest::newRow("lone cr") << "\r"
                             << "" << false;
    QTest::newRow("backspace in middle") << "ab\bc"
                                         << "ac" << true;
    QTest::newRow("char and backspace") << "a\b"
                                        << "" << true;
    // With nothing before it in the chunk, the backspace is dropped and has no other effect.
    QTest::newRow("leading backspace") << "\bab"
                                       << "ab" << true;
    // Backspaces work on the raw characters, before CR and LF are taken out. Here the CR is what
    // gets deleted, so "a" remains and the line stays open.
    QTest::newRow("backspace deletes cr") << "a\r\b"
                                          << "a" << true;
    // The LF counts as the character before the backspace, so the "a" survives.
    QTest::newRow("backspace deletes lf not char") << "a\n\b"
                                                   << "a" << true;
    QTest::newRow("two backspaces") << "abc\b\b"
                                    << "a" << true;
    QTest::newRow("long chunk") << QString(40000, QLatin1Char('x')) + "\r" << QString(40000, QLatin1Char('x')) << false;
}

void TestReceivePath::filterLine()
{
    QFETCH(QString, chunk);
    QFETCH(QString, filtered);
    QFETCH(bool, incomplete);
    // Starts as the opposite of the expected value, so a FilterLine that never sets the flag
    // fails.
    bool lineIncomplete = !incomplete;
    const QString result = FilterLine(chunk, &lineIncomplete);
    QCOMPARE(result, filtered);
    QCOMPARE(chunk, filtered);   // the chunk holds the filtered text too
    QCOMPARE(lineIncomplete, incomplete);
}

// Each row gives the chunks as they arrive, the lines handed over, and the text still kept for a
// later chunk.
void TestReceivePath::lineAssembly_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("pending");
    using L = QList<QByteArray>;
    QTest::newRow("split request") << L{"$0", "1\r"} << QStringList{"$01"} << "";
    QTest::newRow("two requests in one chunk") << L{"$01\r$02\r"} << QStringList{"$01$02"} << "";
    // A CR anywhere in the chunk completes the line with the whole filtered chunk, so "$0" is not
    // kept for the next one.
    QTest::newRow("text behind the cr belongs to the line") << L{"$01\r$0"} << QStringList{"$01$0"} << "";
    // The second chunk filters to nothing but is complete, and that alone releases the "$0" kept
    // from the first.
    QTest::newRow("lone cr hands over pending") << L{"$0", "\r"} << QStringList{"$0"} << "";
    // An empty line is still a line: the receiver is called once with empty text.
    QTest::newRow("lone cr with nothing pending") << L{"\r"} << QStringList{""} << "";
    // A backspace does not reach back into an earlier chunk: "\b1\r" filters to "1", which joins
    // the kept "$0" to make "$01", not "$1".
    QTest::newRow("leading backspace keeps pending") << L{"$0", "\b1\r"} << QStringList{"$01"} << "";
    // The CR is deleted before it can end the line, so nothing is handed over and "x" waits.
    QTest::newRow("backspace eats cr") << L{"x\r\b"} << QStringList{} << "x";
    QTest::newRow("every byte alone") << L{"$", "0", "5", "\r"} << QStringList{"$05"} << "";
    QTest::newRow("crlf line ends") << L{"$04\r\n", "$05\r\n"} << QStringList{"$04", "$05"} << "";
}

void TestReceivePath::lineAssembly()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, lines);
    QFETCH(QString, pending);
    Rig rig;
    for (const QByteArray &chunk : chunks)
        rig.receive(chunk);
    // The rig's mode is None, for which the results receiver gets the lines.
    QCOMPARE(rig.results.lines, lines);
    QCOMPARE(rig.handler.lines().pendingText(), pending);
    QVERIFY(rig.prompter.asked().isEmpty());
}

void TestReceivePath::handOverByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("receiver");
    QTest::newRow("voters") << int(ExchangeMode::Voters) << "voters";
    QTest::newRow("candidates") << int(ExchangeMode::Candidates) << "candidates";
    QTest::newRow("results") << int(ExchangeMode::Results) << "results";
    // Without a chosen mode the line is not lost; it goes where results go.
    QTest::newRow("none chosen") << int(ExchangeMode::None) << "results";
}

void TestReceivePath::handOverByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, receiver);
    Rig rig;
    rig.mode = ExchangeMode(mode);
    rig.receive("$01\r");
    // All three receivers are counted, so a line handed to two of them fails as well.
    QCOMPARE(rig.voters.lines.size(), receiver == "voters" ? 1 : 0);
    QCOMPARE(rig.candidates.lines.size(), receiver == "candidates" ? 1 : 0);
    QCOMPARE(rig.results.lines.size(), receiver == "results" ? 1 : 0);
}

void TestReceivePath::everyByteRoundTrips()
{
    Rig rig;
    QByteArray all;
    // Backspace, LF and CR are left out because the filter acts on them. The other 253 values,
    // zero included, must pass unchanged.
    for (int b = 0; b < 256; ++b)
        if (b != 8 && b != 10 && b != 13)
            all.append(char(b));
    rig.receive(all + "\r");
    QCOMPARE(rig.results.lines.size(), 1);
    // 253 bytes and the CR make 254.
    QCOMPARE(rig.port.receivedCount(), all.size() + 1);   // the chunk was read whole, once
    QCOMPARE(AnsiCodec::toBytes(rig.results.lines.first()), all);
}

void TestReceivePath::classification_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("error");
    // Codes 1 and 2 are known but have no text of either kind, unlike an unknown code, which gets
    // an error text.
    QTest::newRow("1") << 1 << ""
                       << "";
    QTest::newRow("2") << 2 << ""
                       << "";
    QTest::newRow("3") << 3 << "Change in CTS Detected"
                       << "";
    QTest::newRow("4") << 4 << "Change in DSR Detected"
                       << "";
    QTest::newRow("5") << 5 << "Change in CD Detected"
                       << "";
    QTest::newRow("6") << 6 << "The Phone is Ringing"
                       << "";
    QTest::newRow("7") << 7 << "End of File Detected"
                       << "";
    QTest::newRow("1001") << 1001 << ""
                          << "Break Received";
    QTest::newRow("1002") << 1002 << ""
                          << "CTS Timeout";
    QTest::newRow("1003") << 1003 << ""
                          << "DSR Timeout";
    QTest::newRow("1004") << 1004 << ""
                          << "Framing Error";
    // 1005 lies among the error codes but has no text of its own, so it ends in the same fallback
    // as 0, 8 and -1.
    QTest::newRow("1005") << 1005 << ""
                          << "Unknown error or event";
    QTest::newRow("1006") << 1006 << ""
                          << "Overrun Error";
    QTest::newRow("1007") << 1007 << ""
                          << "Carrier Detect Timeout";
    QTest::newRow("1008") << 1008 << ""
                          << "Receive Buffer Overflow";
    QTest::newRow("1009") << 1009 << ""
                          << "Parity Error";
    QTest::newRow("1010") << 1010 << ""
                          << "Transmit Buffer Full";
    QTest::newRow("1011") << 1011 << ""
                          << "Error retrieving DCB";
    QTest::newRow("0") << 0 << ""
                       << "Unknown error or event";
    QTest::newRow("8") << 8 << ""
                       << "Unknown error or event";
    QTest::newRow("-1") << -1 << ""
                        << "Unknown error or event";
}

void TestReceivePath::classification()
{
    QFETCH(int, code);
    QFETCH(QString, event);
    QFETCH(QString, error);
    const auto c = CommEventHandler::classify(code);
    QCOMPARE(c.eventMessage, event);
    QCOMPARE(c.errorMessage, error);
}

void TestReceivePath::eventShowsInStatusPanelUntilTimer()
{
    Rig rig;
    rig.handler.handleEvent(3);
    QCOMPARE(rig.window.panelText("Status"), QStringLiteral("Status: Change in CTS Detected"));
    QVERIFY(rig.window.timerEnabled("Timer2"));
    QCOMPARE(rig.prompter.beeps(), 0);
    // The tick is called by hand, so the test need not wait for a timer. It clears the message but
    // keeps the "Status: " label, and switches the timer off.
    rig.handler.statusTimerTick();
    QCOMPARE(rig.window.panelText("Status"), QStringLiteral("Status: "));
    QVERIFY(!rig.window.timerEnabled("Timer2"));
}

void TestReceivePath::errorBeepsAndAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("portOpenAfter");
    QTest::newRow("ok ignores") << int(Prompter::Answer::Ok) << true;
    QTest::newRow("cancel closes the port") << int(Prompter::Answer::Cancel) << false;
}

void TestReceivePath::errorBeepsAndAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, portOpenAfter);
    Rig rig;
    // Checked beforehand, so that a change to it on Cancel would show at the end.
    rig.window.setCommandChecked("mnuOpen", true);
    rig.handler.handleEvent(3);   // an event before the error does not hide it
    // The answer has to be queued first, because the box is asked and answered inside handleEvent.
    rig.prompter.expectMessage(Prompter::Answer(answer));
    rig.handler.handleEvent(1004);
    QCOMPARE(rig.window.panelText("Status"), QStringLiteral("Status: Framing Error"));
    // One beep for two events: only the error sounds, not the CTS change before it.
    QCOMPARE(rig.prompter.beeps(), 1);
    const auto asked = rig.prompter.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, QStringLiteral("Framing Error"));
    QCOMPARE(asked[0].title, QStringLiteral("Click Cancel to quit, OK to ignore."));
    QCOMPARE(int(asked[0].buttons), int(Prompter::Buttons::OkCancel));
    QCOMPARE(int(asked[0].icon), int(Prompter::Icon::None));
    QCOMPARE(rig.port.portOpen(), portOpenAfter);
    QVERIFY(rig.window.commandChecked("mnuOpen"));   // the indicators are left as they were
    QVERIFY(rig.window.timerEnabled("Timer2"));
    // The next received chunk raises no beep and no box.
    rig.receive("x");
    QCOMPARE(rig.prompter.beeps(), 1);
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

void TestReceivePath::receivedDataReportsNothing()
{
    Rig rig;
    // An earlier text is put in place so that clearing the panel would be noticed, not just
    // overwriting it.
    rig.window.setPanelText("Status", "Status: earlier");
    rig.receive("$01\r");
    rig.handler.handleEvent(1);
    QCOMPARE(rig.window.panelText("Status"), QStringLiteral("Status: earlier"));
    QVERIFY(!rig.window.timerEnabled("Timer2"));
}

void TestReceivePath::endedNotificationSkipsDrainAndReport()
{
    Rig rig;
    rig.results.outcome = LineOutcome::EndNotification;
    // With the output blocked the reply below cannot leave, so a handler that waited for it to
    // drain would run past the time limit checked further down.
    rig.device->setBlocked(true);
    rig.results.reply = [&] { rig.port.output("$x\r"); };
    QElapsedTimer t;
    t.start();
    rig.receive("$05\r");
    // Returned without waiting for the blocked output to drain.
    QVERIFY(t.elapsed() < 2000);
    QCOMPARE(rig.results.lines, QStringList{"$05"});
    // Ending the notification early must still leave no pending text, or "$05" would be put in
    // front of the next line.
    QCOMPARE(rig.handler.lines().pendingText(), QString());
}

void TestReceivePath::drainHoldsTheNextNotification()
{
    // The first line's reply cannot leave; the next line arrives while it drains and is handled
    // only once it has left, after the first notification has ended.
    Rig rig;
    // Blocked before the first line comes in, so that its reply is certain to be stuck.
    rig.device->setBlocked(true);
    QList<qint64> handled;
    QObject::connect(&rig.handler, &CommEventHandler::lineHandled, [&](qint64 bytes) { handled << bytes; });
    bool drainedBeforeSecond = false;
    rig.results.reply = [&] {
        // Only the first line sends a reply. Counted from that moment, "$02" arrives after 20 ms
        // and the output is released after 150 ms.
        if (rig.results.lines.size() == 1) {
            rig.port.output("$1 \r");
            QTimer::singleShot(20, [&] { rig.device->receive("$02\r"); });
            QTimer::singleShot(150, [&] { rig.device->setBlocked(false); });
        } else {
            // Evaluated while "$02" is being handled: by then the reply must have left and the
            // first notification must have been reported as ended.
            drainedBeforeSecond = rig.device->bytesToWrite() == 0 && handled.size() == 1;
        }
    };
    rig.receive("$01\r");
    // receive() has returned, yet the first notification is still waiting for its reply to leave.
    QVERIFY(rig.handler.busy());
    runUntil([&] { return rig.device->bytesAvailable() == 0 && rig.results.lines.size() == 1; }, 100);
    // The two checks that follow mean something only after "$02" has arrived at 20 ms and before
    // the output is released at 150 ms.
    QTest::qWait(80);
    QCOMPARE(rig.results.lines, QStringList{"$01"});   // held while the first drains
    QVERIFY(handled.isEmpty());
    QTRY_COMPARE(rig.results.lines, (QStringList{"$01", "$02"}));
    QVERIFY(drainedBeforeSecond);
    // The 4 is the length of "$01\r"; the second notification reports 0 although it hands over
    // "$02".
    QTRY_COMPARE(handled, (QList<qint64>{4, 0}));
    QVERIFY(!rig.handler.busy());
}

namespace {

// An operator who takes a while over each box, the event loop running meanwhile (as a modal
// box does).
class SlowPrompter : public ScriptedPrompter
{
public:
    Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) override
    {
        // Raised for as long as the box counts as shown, and lowered before the scripted answer is
        // fetched.
        ++open;
        // Events go on being delivered during these 150 ms, so received data can reach the handler
        // while the box is up.
        runFor(150);
        --open;
        return ScriptedPrompter::message(text, buttons, icon, title);
    }
    // Above zero while a box is shown; the test reads it at the moment a line is handled.
    int open = 0;
};

}   // namespace

void TestReceivePath::boxHoldsTheNextNotification()
{
    // A line-error box is open; received data waits behind it.
    auto *device = new FakeSerialDevice;
    // Wired by hand instead of with Rig, whose prompter member is a plain ScriptedPrompter and
    // cannot be replaced by the slow one.
    SerialPort port(std::unique_ptr<SerialDevice>(device), [](int) { return QStringLiteral("/dev/fake"); });
    FakeWindowControls window;
    SlowPrompter prompter;
    ExchangeMode mode = ExchangeMode::None;
    CommEventHandler handler(port, mode, window, prompter);
    RecordingReceiver results;
    // Starts as true, so the check at the end passes only if a line was really handled with no box
    // open.
    bool boxOpenAtLine = true;
    results.reply = [&] { boxOpenAtLine = prompter.open > 0; };
    // Mode None sends lines to the results receiver, so the other two can stay null here.
    handler.setReceivers(nullptr, nullptr, &results);
    QObject::connect(&port, &SerialPort::onComm, &handler, &CommEventHandler::OnComm);
    device->setLineCounters(SerialDevice::LineCounters{});   // read from the opening on
    port.setPortOpen(true);
    prompter.expectMessage(Prompter::Answer::Ok);
    SerialDevice::LineCounters framing;
    // One more than the zero set before the opening; this rise is what the poll reports as an
    // error.
    framing.frame = 1;
    device->setLineCounters(framing);   // a framing error at the next poll
    // The line has to arrive while the box is up, that is, within 150 ms of the poll that notices
    // the error. Arriving earlier or later, it would not be held back and the test would prove
    // nothing.
    QTimer::singleShot(130, [&] { device->receive("$01\r"); });
    QTRY_COMPARE(results.lines, QStringList{"$01"});
    QVERIFY(!boxOpenAtLine);
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
}

// A line that does not end keeps at most 64 KiB; beyond, it is dropped up to its CR, and the text
// after that CR is a line of its own again.
void TestReceivePath::lineWithoutCrIsCapped()
{
    Rig rig;
    rig.mode = ExchangeMode::Voters;
    const QByteArray kilo(1024, 'x');
    // 64 chunks of 1,024 characters make 65,536, exactly the limit.
    for (int i = 0; i < 64; ++i)
        rig.receive(kilo);
    QCOMPARE(rig.handler.lines().pendingText().size(), 65536);   // exactly the cap is still kept
    QVERIFY(rig.window.panelText("Status").isEmpty());
    // Character 65,537 breaks the limit: the whole kept text is thrown away, not just the surplus,
    // and the status panel says so.
    rig.receive("y");
    QCOMPARE(rig.window.panelText("Status"), QStringLiteral("Status: line longer than 65,536 characters discarded"));
    QVERIFY(rig.handler.lines().pendingText().isEmpty());
    // Another 10 KiB of the same line must not start to gather again, since its CR has not come
    // yet.
    for (int i = 0; i < 10; ++i)
        rig.receive(kilo);
    QVERIFY(rig.handler.lines().pendingText().isEmpty());
    // This is the tail of the discarded line. Its CR ends the discarding, but the text before it
    // reaches no receiver.
    rig.receive("end of it\r");
    QVERIFY(rig.voters.lines.isEmpty());
    rig.receive("$04\r");
    QCOMPARE(rig.voters.lines, QStringList{QStringLiteral("$04")});

    // One chunk beyond the cap, CR included, is no line either.
    rig.receive(QByteArray(70000, 'z') + '\r');
    // The oversized chunk brought its own CR, so discarding is already over and "$05" must arrive
    // whole.
    rig.receive("$05\r");
    QCOMPARE(rig.voters.lines, (QStringList{QStringLiteral("$04"), QStringLiteral("$05")}));
}

QTEST_GUILESS_MAIN(TestReceivePath)
#include "tst_receivepath.moc"
