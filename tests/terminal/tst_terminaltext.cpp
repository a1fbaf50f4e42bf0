// SPDX-License-Identifier: GPL-3.0-or-later
// ShowTerminalText (cap, backspaces, CR/LF, the log copy) and the key press of the terminal box.
#include "serial/serialport.h"
#include "support/fakeserialdevice.h"
#include "support/scriptedprompter.h"
#include "terminal/commlog.h"
#include "terminal/terminaltext.h"
#include "terminal/textbox.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks how received text and key presses reach an in-memory text box, with no window involved.
// ShowTerminalText() applies the control characters, appends the result to the box and, while a
// log is open, writes the same result there; a failed write turns into a Retry/Cancel question to
// the prompter. TerminalRig joins these parts, and terminal stays last because it is built from
// the others. The rig installs no command for closing the log, so a test that answers Cancel sets
// one itself.
struct TerminalRig
{
    StringTextBox box;
    CommLog log;
    ScriptedPrompter prompter;
    TerminalText terminal{box, log, prompter};
};

class TestTerminalText : public QObject
{
    Q_OBJECT
private slots:
    void show_data();
    void show();
    void sizeCap_data();
    void sizeCap();
    void logGetsProcessedText();
    void logWriteFailureRetryThenCancel();
    void logRemovedWhileOpenIsAFailedWrite();
    void keyPress_data();
    void keyPress();
};

// Each row gives the box before, the text shown and the box after. Together they fix the rules: CR
// becomes CR LF, a received LF is dropped, and a backspace takes the character before it in the
// new text or, failing that, one from the box.
void TestTerminalText::show_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::newRow("three chars and cr") << ""
                                        << "abc\r"
                                        << "abc\r\n";
    // The LF in the result comes from the CR; keeping the received one as well would double it.
    QTest::newRow("crlf gives one lf") << ""
                                       << "a\r\nb"
                                       << "a\r\nb";
    QTest::newRow("lone lf dropped") << "x"
                                     << "a\nb"
                                     << "xab";
    QTest::newRow("backspace in middle") << ""
                                         << "ab\bc"
                                         << "ac";
    QTest::newRow("leading backspace deletes box char") << "xyz"
                                                        << "\bq"
                                                        << "xyq";
    // However many backspaces lead the text, the box loses one character: "xyz" becomes "xy" and
    // then "xyq", not "xq".
    QTest::newRow("two leading backspaces delete one box char") << "xyz"
                                                                << "\b\bq"
                                                                << "xyq";
    QTest::newRow("backspace on empty box") << ""
                                            << "\bq"
                                            << "q";
    // The backspace takes back the whole line end, so no stray CR or LF stays between "a" and "b".
    QTest::newRow("backspace behind cr deletes it") << ""
                                                    << "a\r\bb"
                                                    << "ab";
    // Two texts meet without a separator; a line break appears only where the text brings one.
    QTest::newRow("verification texts run on") << "Verified $1 "
                                               << "Verified $2 "
                                               << "Verified $1 Verified $2 ";
    QTest::newRow("cr cr") << ""
                           << "\r\r"
                           << "\r\n\r\n";
}

void TestTerminalText::show()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(QString, after);
    TerminalRig rig;
    rig.box.setText(before);
    rig.terminal.ShowTerminalText(text);
    QCOMPARE(rig.box.text(), after);
    // The caret has to end up behind the last character, where the next text goes.
    QCOMPARE(rig.box.selectionStart(), int(after.size()));
    // No log is open, so there is no write that could fail and nothing to ask about.
    QVERIFY(rig.prompter.asked().isEmpty());
}

void TestTerminalText::sizeCap_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("kept");
    QTest::newRow("16000 is not cut") << 16000 << 16000;
    // 16001 - 4096 = 11905. The length is measured before the new text is added: a box of 16000
    // grows to 16001 uncut, and only the next call would shorten it.
    QTest::newRow("16001 drops 4096") << 16001 << 11905;
}

void TestTerminalText::sizeCap()
{
    QFETCH(int, length);
    QFETCH(int, kept);
    TerminalRig rig;
    QString before;
    // The running alphabet shows which end was cut. 4096 is 157 * 26 + 14, so after the cut the
    // box has to begin with "o"; with the wrong end cut it would still begin with "a".
    for (int i = 0; i < length; ++i)
        before.append(QChar('a' + i % 26));
    rig.box.setText(before);
    rig.terminal.ShowTerminalText("Z");
    QCOMPARE(rig.box.text().size(), kept + 1);
    QCOMPARE(rig.box.text(), before.right(kept) + "Z");
}

void TestTerminalText::logGetsProcessedText()
{
    QTemporaryDir dir;
    TerminalRig rig;
    // The log is not open yet, so this text must be missing from the file.
    rig.terminal.ShowTerminalText("before the log\r");
    QString error;
    QVERIFY(rig.log.open(dir.filePath("comm.log"), &error));
    // Gives the surplus backspace below a character to delete.
    rig.box.setText("q");
    // The first backspace removes the "a", the second the "q" in the box, which leaves "bc\r\n"
    // and the accented letter. The file sees only that remainder, with no sign of the deletion in
    // the box.
    rig.terminal.ShowTerminalText(QString("a\b\bbc\r\n") + QChar(0xe9));
    QCOMPARE(rig.box.text(), QString("bc\r\n") + QChar(0xe9));
    rig.terminal.ShowTerminalText("Verified $7 ");
    rig.log.close();
    QFile f(dir.filePath("comm.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Processed text only (backspaces applied, CR LF pairs), in Windows-1252, nothing added.
    QCOMPARE(f.readAll(), QByteArray("bc\r\n\xe9Verified $7 "));
}

void TestTerminalText::logWriteFailureRetryThenCancel()
{
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full");
    TerminalRig rig;
    QString error;
    QVERIFY(rig.log.open("/dev/full", &error));
    bool closedByCommand = false;
    // The flag proves that Cancel went through this command, which a closed log alone would not
    // show.
    rig.terminal.setCloseLogCommand([&] {
        closedByCommand = true;
        rig.log.close();
    });
    rig.prompter.expectMessage(Prompter::Answer::Retry);
    rig.prompter.expectMessage(Prompter::Answer::Cancel);
    rig.terminal.ShowTerminalText("abc");
    QCOMPARE(rig.box.text(), QStringLiteral("abc"));   // the box got the text anyway
    const auto asked = rig.prompter.messages();
    // One question for the first failed write and one for the failed retry.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(int(asked[0].buttons), int(Prompter::Buttons::RetryCancel));
    QCOMPARE(int(asked[0].icon), int(Prompter::Icon::Error));
    QCOMPARE(asked[0].title, QStringLiteral("Kestrun Terminal"));
    QVERIFY(!asked[0].text.isEmpty());
    QVERIFY(closedByCommand);
    QVERIFY(!rig.log.isOpen());
    rig.terminal.ShowTerminalText("more");   // nothing is written any more, nothing asked
    // messages() keeps counting over the whole test, so still 2 means that no new question came.
    QCOMPARE(rig.prompter.messages().size(), 2);
}

void TestTerminalText::logRemovedWhileOpenIsAFailedWrite()
{
    // Writing into a removed file would succeed and vanish: the operator is asked, and Retry
    // starts the file again under its name.
    QTemporaryDir dir;
    const QString path = dir.filePath("comm.log");
    TerminalRig rig;
    QString error;
    QVERIFY(rig.log.open(path, &error));
    rig.terminal.ShowTerminalText("first");
    // On Unix this removes only the name; the log still has the file open, and "first" is lost
    // with it.
    QVERIFY(QFile::remove(path));
    rig.prompter.expectMessage(Prompter::Answer::Retry);
    rig.terminal.ShowTerminalText("second");
    QCOMPARE(rig.prompter.messages().size(), 1);
    QVERIFY2(rig.prompter.messages()[0].text.contains("removed"), qPrintable(rig.prompter.messages()[0].text));
    QCOMPARE(int(rig.prompter.messages()[0].buttons), int(Prompter::Buttons::RetryCancel));
    // The retry has started the file again, so this text has to arrive without another question.
    rig.terminal.ShowTerminalText("third");
    rig.log.close();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("secondthird"));
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

// The let column is the key code that keyPress() returns: the key itself leaves the character to
// the box, 0 swallows it.
void TestTerminalText::keyPress_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("let");
    QTest::newRow("closed: not sent, stays in box") << false << false << QByteArray() << int('k');
    QTest::newRow("open, no echo: sent, not shown") << true << false << QByteArray("k") << 0;
    QTest::newRow("open, echo: sent and shown") << true << true << QByteArray("k") << int('k');
}

void TestTerminalText::keyPress()
{
    QFETCH(bool, open);
    QFETCH(bool, echo);
    QFETCH(QByteArray, sent);
    QFETCH(int, let);
    TerminalRig rig;
    // The port takes ownership in the next line, so this pointer is good only as long as port
    // lives.
    auto *device = new FakeSerialDevice;
    SerialPort port(std::unique_ptr<SerialDevice>(device), [](int) { return QStringLiteral("/dev/fake"); });
    if (open)
        port.setPortOpen(true);
    rig.box.setText("abc");
    // Puts the caret behind the "a", so that finding it at 3 later proves that it was moved.
    rig.box.setSelection(1, 0);
    QCOMPARE(rig.terminal.keyPress('k', port, echo), let);
    QCOMPARE(device->written(), sent);
    if (open && !echo)
        QCOMPARE(rig.box.selectionStart(), 3);   // caret moved to the end
}

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
