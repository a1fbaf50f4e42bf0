// SPDX-License-Identifier: GPL-3.0-or-later
// The communications log from the operator's side: Open Log File and Close Log File through the
// scripted file dialog, and the text that ShowTerminalText appends landing in the file.
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"
#include "terminal/commlog.h"
#include "terminal/logcommands.h"
#include "terminal/terminaltext.h"
#include "terminal/textbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// A prompter that lets a test change the world while a question is on screen.
class HookedPrompter : public ScriptedPrompter
{
public:
    // Runs before the scripted answer is returned, so that a change made here is in force by the
    // time the caller acts on the answer. Left empty, it is skipped.
    std::function<void()> onMessage;
    Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) override
    {
        if (onMessage)
            onMessage();
        return ScriptedPrompter::message(text, buttons, icon, title);
    }
};

// Joins the menu commands and the terminal text to one shared CommLog, with a fake window and a
// scripted prompter around them. commands and terminal are built from the members declared above
// them and have to stay below those.
struct Rig
{
    Rig()
    {
        // Cancel after a failed write then takes the same path as the Close Log File command,
        // which also puts the caption and the commands back.
        terminal.setCloseLogCommand([this] { commands.closeLogFile(); });
        // showsNoLog() is called before any command has run and expects the two close commands to
        // be disabled.
        window.setCommandEnabled(QStringLiteral("mnuCloseLog"), false);
        window.setCommandEnabled(QStringLiteral("CloseLogFile"), false);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // An unreadable file gives a marker text, so that it cannot pass for an empty one in a
    // comparison.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // True only if the caption, both pairs of commands and the log itself agree. A command that
    // opens the log but forgets, say, the toolbar button makes this false.
    bool showsLogOpen(const QString &title) const
    {
        return window.caption() == QStringLiteral("Kestrun Terminal - ") + title
            && !window.commandEnabled(QStringLiteral("mnuOpenLog"))
            && !window.commandEnabled(QStringLiteral("OpenLogFile"))
            && window.commandEnabled(QStringLiteral("mnuCloseLog"))
            && window.commandEnabled(QStringLiteral("CloseLogFile")) && log.isOpen();
    }
    bool showsNoLog() const
    {
        return window.caption() == QStringLiteral("Kestrun Terminal")
            && window.commandEnabled(QStringLiteral("mnuOpenLog"))
            && window.commandEnabled(QStringLiteral("OpenLogFile"))
            && !window.commandEnabled(QStringLiteral("mnuCloseLog"))
            && !window.commandEnabled(QStringLiteral("CloseLogFile")) && !log.isOpen() && log.logFileNumber() == 0;
    }

    QTemporaryDir dir;
    CommLog log;
    FakeWindowControls window;
    HookedPrompter prompter;
    StringTextBox box;
    LogCommands commands{log, window, prompter};
    TerminalText terminal{box, log, prompter};
};

// This is a macro because QVERIFY2 returns from the function it stands in: in a helper function it
// would end only the helper, and the test would run on. The do/while makes it a single statement,
// and why_ keeps clear of names in the tests.
#define VERIFY_PROMPTER(p)                                                                                             \
    do {                                                                                                               \
        QString why_;                                                                                                  \
        QVERIFY2((p).verify(&why_), qPrintable(why_));                                                                 \
    } while (0)

}   // namespace

// Every test builds its own Rig with a temporary folder, so no log, script or file carries over to
// the next.
class TestLog : public QObject
{
    Q_OBJECT
private slots:
    void openAndWrite_data();
    void openAndWrite();
    void replaceCancelAsksAgain();
    void cannotOpen_data();
    void cannotOpen();
    void writeFailureRetryThenCancel();
    void retryWritesTheTextOnce();
};

void TestLog::openAndWrite_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("expected");
    // The CR gains an LF, while the lone LF at the end is dropped.
    const QByteArray text = "ab\r\nc";   // what "ab\rc\n" becomes in the box
    // The answer in this row is not used: without an existing file openAndWrite() scripts no
    // question.
    QTest::newRow("new file") << false << int(Prompter::Answer::Ok) << text;
    QTest::newRow("existing, No appends") << true << int(Prompter::Answer::No) << QByteArray("old\r\n") + text;
    QTest::newRow("existing, Yes replaces") << true << int(Prompter::Answer::Yes) << text;
}

// Takes one log through opening, writing, closing and opening again. The window state is checked
// on each side of the first opening and after closing, the file after each piece of text.
void TestLog::openAndWrite()
{
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(QByteArray, expected);
    Rig rig;
    const QString path = rig.path(QStringLiteral("session.log"));
    if (exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    QVERIFY(rig.showsNoLog());

    // The answers are queued first because openLogFile() asks from within the call.
    rig.prompter.expectFile(path);
    if (exists)
        rig.prompter.expectMessage(Prompter::Answer(answer));
    rig.commands.openLogFile();
    VERIFY_PROMPTER(rig.prompter);

    // asked() records file dialogs and messages alike in order, so the first entry is the file
    // dialog; messages() holds the message boxes alone.
    const auto dialog = rig.prompter.asked().constFirst();
    QCOMPARE(dialog.text, QStringLiteral("Open Communications Log File"));
    QCOMPARE(dialog.title, QStringLiteral("Log Files (*.LOG)|*.log|All Files (*.*)|*.*"));
    QCOMPARE(dialog.flags, 0x80004);
    QCOMPARE(dialog.defaultText, QString());
    if (exists) {
        const auto question = rig.prompter.messages().constFirst();
        QCOMPARE(question.text, QStringLiteral("Replace existing file - ") + path + QLatin1Char('?'));
        QCOMPARE(question.buttons, Prompter::Buttons::YesNoCancel);
        QCOMPARE(question.icon, Prompter::Icon::Question);
        QCOMPARE(question.title, QStringLiteral("Kestrun Terminal"));
    }
    QVERIFY(rig.showsLogOpen(QStringLiteral("session.log")));

    rig.terminal.ShowTerminalText(QStringLiteral("ab\rc\n"));
    // Flushed at once: another reader sees it while the log is still open.
    QCOMPARE(Rig::contents(path), expected);

    rig.commands.closeLogFile();
    QVERIFY(rig.showsNoLog());
    // The terminal still takes text, but the file has to stay as it was when the log was closed.
    rig.terminal.ShowTerminalText(QStringLiteral("after"));
    QCOMPARE(Rig::contents(path), expected);

    // The same file can be chosen again.
    rig.prompter.expectFile(path);
    rig.prompter.expectMessage(Prompter::Answer::No);
    rig.commands.openLogFile();
    VERIFY_PROMPTER(rig.prompter);
    rig.terminal.ShowTerminalText(QStringLiteral("!"));
    // No appends, so the second session follows the first: the "new file" row ends as "ab\r\nc!",
    // without the "after" shown in between.
    QCOMPARE(Rig::contents(path), expected + "!");
}

// Cancel on the replace question leads back to the file dialog, and only cancelling that one ends
// the command. The existing file must come through unchanged.
void TestLog::replaceCancelAsksAgain()
{
    Rig rig;
    const QString path = rig.path(QStringLiteral("keep.log"));
    {
        // The end of the block closes the file, so "keep" is on disk before the command runs.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    rig.prompter.expectFile(path);
    rig.prompter.expectMessage(Prompter::Answer::Cancel);
    rig.prompter.expectFileCancel();
    rig.commands.openLogFile();
    VERIFY_PROMPTER(rig.prompter);

    const auto asked = rig.prompter.asked();
    // File dialog, question, file dialog: index 2 is the second dialog, which offers no name
    // although one was chosen before.
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.at(2).kind, ScriptedPrompter::Asked::File);
    QCOMPARE(asked.at(2).defaultText, QString());
    QVERIFY(rig.showsNoLog());
    QCOMPARE(Rig::contents(path), QByteArray("keep"));
}

// The missing folder leaves nothing to replace, so its row gets the warning alone. In the other
// two rows the path exists and the replace question comes first.
void TestLog::cannotOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<int>("answer");
    QTest::newRow("folder missing") << QStringLiteral("nowhere/x.log") << false << int(Prompter::Answer::Ok);
    QTest::newRow("a folder, No") << QStringLiteral("logs") << true << int(Prompter::Answer::No);
    QTest::newRow("a folder, Yes (cannot delete)") << QStringLiteral("logs") << true << int(Prompter::Answer::Yes);
}

void TestLog::cannotOpen()
{
    QFETCH(QString, name);
    QFETCH(bool, isFolder);
    QFETCH(int, answer);
    Rig rig;
    const QString path = rig.path(name);
    // The subfolder keeps "logs" from being empty, so even an attempt to remove it as a folder
    // would fail in the Yes row.
    if (isFolder)
        QVERIFY(QDir(rig.dir.path()).mkpath(name + QStringLiteral("/inside")));

    rig.prompter.expectFile(path);
    if (isFolder)
        rig.prompter.expectMessage(Prompter::Answer(answer));
    // The warning is the only message in the first row and the second one in the folder rows,
    // which is why it is fetched with constLast() below.
    rig.prompter.expectMessage(Prompter::Answer::Ok);
    rig.commands.openLogFile();
    VERIFY_PROMPTER(rig.prompter);

    const auto warning = rig.prompter.messages().constLast();
    QCOMPARE(warning.icon, Prompter::Icon::Warning);
    QCOMPARE(warning.buttons, Prompter::Buttons::Ok);
    QCOMPARE(warning.title, QStringLiteral("Kestrun Terminal"));
    QVERIFY(!warning.text.isEmpty());
    QVERIFY(rig.showsNoLog());
    // isFolder doubles as the expected end state: "logs" has to survive the answer Yes, and
    // "nowhere/x.log" must not have become a folder.
    QCOMPARE(QFileInfo(path).isDir(), isFolder);
}

void TestLog::writeFailureRetryThenCancel()
{
    // A device that is always full: opening succeeds, every write fails.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    Rig rig;
    rig.prompter.expectFile(QStringLiteral("/dev/full"));
    // The device node exists, so the replace question comes up here too. No appends and leaves the
    // node in place.
    rig.prompter.expectMessage(Prompter::Answer::No);
    rig.commands.openLogFile();
    VERIFY_PROMPTER(rig.prompter);
    QVERIFY(rig.showsLogOpen(QStringLiteral("full")));

    // Drops the opening's question from the record; the loop below expects every message to be a
    // Retry/Cancel one.
    rig.prompter.clear();
    // The first write fails and is retried, the second fails as well, and Cancel then closes the
    // log.
    rig.prompter.expectMessage(Prompter::Answer::Retry);
    rig.prompter.expectMessage(Prompter::Answer::Cancel);
    rig.terminal.ShowTerminalText(QStringLiteral("lost"));
    VERIFY_PROMPTER(rig.prompter);
    for (const auto &m : rig.prompter.messages()) {
        QCOMPARE(m.buttons, Prompter::Buttons::RetryCancel);
        QCOMPARE(m.icon, Prompter::Icon::Error);
        QCOMPARE(m.title, QStringLiteral("Kestrun Terminal"));
        QVERIFY2(m.text.contains(QStringLiteral("/dev/full")), qPrintable(m.text));   // the failure names the file
    }
    // The box has the text; the log is closed the way Close Log File closes it.
    QCOMPARE(rig.box.text(), QStringLiteral("lost"));
    QVERIFY(rig.showsNoLog());

    // With the log closed nothing is left to fail, so no answer is scripted for this text.
    rig.prompter.clear();
    rig.terminal.ShowTerminalText(QStringLiteral(" more"));
    VERIFY_PROMPTER(rig.prompter);
    QCOMPARE(rig.box.text(), QStringLiteral("lost more"));
}

void TestLog::retryWritesTheTextOnce()
{
    // A file size limit plays a disk that fills up and gets space again while the question is
    // on screen (it holds for root too). Retry must then write the text once, not twice.
    Rig rig;
    const QString path = rig.path(QStringLiteral("grow.log"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345678");
    }
    rig.prompter.expectFile(path);
    rig.prompter.expectMessage(Prompter::Answer::No);
    rig.commands.openLogFile();
    VERIFY_PROMPTER(rig.prompter);

    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with EFBIG and the code under test can react.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    // The file already holds 8 bytes, so the next write starts right at the limit and not one byte
    // of it gets in. Only the soft limit is lowered; the hard one stays, so the process may raise
    // it again without privileges.
    full.rlim_cur = 8;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &full) == 0);
    // Lifts the limit as the question appears: the first write fails, the hook makes room, and the
    // Retry succeeds.
    rig.prompter.onMessage = [&] { ::setrlimit(RLIMIT_FSIZE, &saved); };

    // This empties the script but not onMessage, which belongs to the derived class.
    rig.prompter.clear();
    rig.prompter.expectMessage(Prompter::Answer::Retry);
    rig.terminal.ShowTerminalText(QStringLiteral("text\r"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored ahead of the checks, because a failing check returns at once
    // and would leave them changed for the rest of the process.
    std::signal(SIGXFSZ, oldHandler);
    VERIFY_PROMPTER(rig.prompter);

    QVERIFY(rig.showsLogOpen(QStringLiteral("grow.log")));
    rig.terminal.ShowTerminalText(QStringLiteral("next"));
    // The 8 old bytes, the retried text once with its CR completed to CR LF, then the later text.
    // Writing it again on top of a kept copy would show "text\r\n" twice.
    QCOMPARE(Rig::contents(path), QByteArray("12345678text\r\nnext"));
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
