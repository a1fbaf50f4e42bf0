// SPDX-License-Identifier: GPL-3.0-or-later
// A host for the end-to-end tests and the benchmarks: the program's session (serial port, receive
// path, exchanges, results collection with its store worker) on a given device and database,
// without a window. It runs as its own process so that a test can kill it in the middle of a
// collection.
//
//   kt_results_host --device PATH --db PATH [--collections N] [--settings INI] [--no-audit]
//                   [--stall-seconds S] [--keep-port-open] [--command-at N --command NAME]
//                   [--key-folder DIR]
//
// --settings: the settings store to use (its [Central] keys turn forwarding on); by default an
// empty one in a temporary folder. --key-folder: where the key that signs the audit trail is (made
// when absent); by default the user's data folder.
// Standard output, one line each, flushed at once:
//   ready                              the port is open (again)
//   started                            a completed line started a collection
//   stored ROWID BOOTH CAND VOTES NS   a count was committed; NS: steady clock nanoseconds
//   finished                           a collection ended after its last cycle
//   abandoned                          a collection was abandoned
//   held / released                    the collection holds after an interruption / the
//                                      operator started a new collection
//   hold TEXT                          the hold bar's text (again with each text ignored)
//   message TEXT                       a message box (answered OK)
//   central TEXT                       the forwarder's status text changed
//   question TEXT                      a Yes/No question (answered Yes)
//   notice TEXT                        a non-modal notice
//   lost TEXT                          the port was lost
//   exited                             File > Exit ended the program
// Standard input takes commands, one per line: "trigger NAME" (a menu item's name, e.g.
// mnuResults, mnuStartNewCollection), "exit" (File > Exit: the shutdown, its question answered
// Yes), "quit" (ends at once). The window's one-second timer ticks as in the program.
// With --command-at N the host runs the menu command NAME (mnuVoters, mnuOpen, mnuAbandon, ...)
// once candidate N of a collection has been echoed, as an operator would. It ends after N
// finished collections (never, without --collections), on "quit", or when the port is lost
// (unless --keep-port-open).
#include "app/portconnection.h"
#include "app/terminalsession.h"
#include "common/clock.h"
#include "common/controls.h"
#include "common/notices.h"
#include "common/prompter.h"
#include "config/settingsstore.h"
#include "database/resultsworker.h"
#include "exchange/resultscollection.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/fakewindowcontrols.h"
#include "terminal/textbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    QString one = line;
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fputs(qPrintable(one + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Answers every box with OK, every Yes/No question with Yes, and reports it.
class AnsweringPrompter : public Prompter
{
public:
    Answer message(const QString &text, Buttons buttons, Icon, const QString &) override
    {
        if (buttons == Buttons::YesNo) {
            say(QStringLiteral("question ") + text);
            return Answer::Yes;
        }
        say(QStringLiteral("message ") + text);
        return Answer::Ok;
    }
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    FileAnswer openFile(const FileRequest &) override { return {}; }
    void beep() override {}
};

class PrintedNotices : public Notices
{
public:
    void showNotice(Topic topic, const QString &text) override
    {
        say((topic == Topic::ResultsHold ? QStringLiteral("hold ") : QStringLiteral("notice ")) + text);
    }
    void clearNotice(Topic) override {}
};

}   // namespace

int main(int argc, char **argv)
{
    // A file size limit set on this process (a test playing a full disk) must fail the write, not
    // end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("device"), QStringLiteral("Serial device"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("db"), QStringLiteral("Election database"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("collections"), QStringLiteral("End after N collections"), QStringLiteral("n")});
    parser.addOption({QStringLiteral("settings"), QStringLiteral("Settings store"), QStringLiteral("ini")});
    parser.addOption({QStringLiteral("no-audit"), QStringLiteral("Write no audit trail (for measurements)")});
    parser.addOption({QStringLiteral("stall-seconds"), QStringLiteral("Results/StallSeconds"), QStringLiteral("s")});
    parser.addOption({QStringLiteral("keep-port-open"), QStringLiteral("Open the port again whenever it closes")});
    parser.addOption({QStringLiteral("command-at"), QStringLiteral("Run the command when candidate N is echoed"),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("command"), QStringLiteral("A menu item's name"), QStringLiteral("name")});
    parser.addOption({QStringLiteral("key-folder"), QStringLiteral("The signing key's folder"), QStringLiteral("dir")});
    parser.process(app);
    const int collections = parser.value(QStringLiteral("collections")).toInt();
    const bool keepOpen = parser.isSet(QStringLiteral("keep-port-open"));

    // The program's own composition, without its window: port 1 is the given device.
    QTemporaryDir settingsDir;
    const QString settingsPath = parser.isSet(QStringLiteral("settings"))
        ? parser.value(QStringLiteral("settings"))
        : settingsDir.filePath(QStringLiteral("settings.ini"));
    SettingsStore settings(settingsPath);
    settings.setValue(QStringLiteral("Ports"), QStringLiteral("Com1"), parser.value(QStringLiteral("device")));
    if (parser.isSet(QStringLiteral("stall-seconds")))
        settings.setValue(QStringLiteral("Results"), QStringLiteral("StallSeconds"),
                          parser.value(QStringLiteral("stall-seconds")));
    FakeWindowControls window;
    StringTextBox box;
    AnsweringPrompter prompter;
    PrintedNotices notices;
    SystemClock clock;
    TerminalSession::Options options;
    options.databasePath = parser.value(QStringLiteral("db"));
    options.notices = &notices;
    options.resultsAuditTrail = !parser.isSet(QStringLiteral("no-audit"));
    options.keyFolder = parser.value(QStringLiteral("key-folder"));
    TerminalSession session(std::make_unique<QSerialPortDevice>(), window, box, prompter, clock, settings, options);
    QObject::connect(&session, &TerminalSession::centralStatusChanged,
                     [](const QString &text) { say(QStringLiteral("central ") + text); });
    // File > Exit: the shutdown (its question answered Yes), then the end.
    QObject::connect(&session, &TerminalSession::exitRequested, [&session] {
        if (session.shutDown()) {
            say(QStringLiteral("exited"));
            QCoreApplication::exit(0);
        }
    });
    ResultsCollection &collection = session.results();

    QObject::connect(&session.resultsWorker(), &ResultsWorker::answered, [](const ResultsWorker::Reply &reply) {
        if (reply.kind == ResultsWorker::Request::Kind::StoreCount && reply.row)
            say(QStringLiteral("stored %1 %2 %3 %4 %5")
                    .arg(reply.row->rowid)
                    .arg(reply.row->boothNo.toString(), reply.row->candNo.toString(), reply.row->votes.toString())
                    .arg(reply.committedNs));
    });
    QObject::connect(&collection, &ResultsCollection::started, [] { say(QStringLiteral("started")); });
    QObject::connect(&collection, &ResultsCollection::abandoned, [] { say(QStringLiteral("abandoned")); });
    QObject::connect(&collection, &ResultsCollection::holdChanged,
                     [](bool held) { say(held ? QStringLiteral("held") : QStringLiteral("released")); });
    int done = 0;
    QObject::connect(&collection, &ResultsCollection::finished, [&] {
        say(QStringLiteral("finished"));
        if (collections > 0 && ++done >= collections)
            QCoreApplication::exit(0);
    });
    const int commandAt = parser.value(QStringLiteral("command-at")).toInt();
    const std::optional<Command> command = commandForName(parser.value(QStringLiteral("command")));
    bool commandDone = false;
    QObject::connect(&collection, &ResultsCollection::stageChanged, [&](ResultsCollection::Stage stage) {
        if (command && commandAt > 0 && !commandDone && stage == ResultsCollection::Stage::CandidateAnswer
            && collection.state().candidateIndex == commandAt) {
            commandDone = true;
            // After the text in hand, as an operator's command comes.
            QTimer::singleShot(0, &session, [&] { session.trigger(*command); });
        }
    });
    QObject::connect(&session.port(), &SerialPort::portLost, [&](const QString &message) {
        say(QStringLiteral("lost ") + message);
        if (!keepOpen)
            QCoreApplication::exit(2);
    });
    QObject::connect(&session.port(), &SerialPort::portOpenChanged, [](bool open) {
        if (open)
            say(QStringLiteral("ready"));
    });
    // A start after an unfinished collection holds at once: reported like any other hold.
    session.startUp();

    // The window's one-second timer; and with --keep-port-open, a port that closed opens again.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { session.timerTick(WindowTimer::ConnectClock); });
    tick.start(1000);
    QTimer reopen;
    QObject::connect(&reopen, &QTimer::timeout, [&] {
        if (!session.port().portOpen() && QFileInfo::exists(session.port().deviceName()))
            session.connection().toggle();
    });
    if (keepOpen)
        reopen.start(200);

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            commands.setEnabled(false);
            return;
        }
        pending.append(buf, int(n));
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            if (line == QLatin1String("quit")) {
                QCoreApplication::exit(0);
            } else if (line == QLatin1String("exit")) {
                session.trigger(Command::FileExit);
            } else if (line.startsWith(QLatin1String("trigger ")))
                if (const auto c = commandForName(line.mid(8)))
                    session.trigger(*c);
        }
    });

    // Database > Results: the mode, and the port opened by the toggle.
    session.chooseExchange(ExchangeMode::Results);
    if (!session.port().portOpen() && !keepOpen)
        return 1;   // the toggle has reported why (a "message" line)
    return app.exec();
}
