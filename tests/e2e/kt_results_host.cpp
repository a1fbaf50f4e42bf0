// A host for the end-to-end tests and the benchmark: the program's session (serial port, receive
// path, exchanges, results collection) on a given device and database, without a window. It runs as its own
// process so that a test can kill it in the middle of a collection.
//
//   kt_results_host --device PATH --db PATH [--collections N] [--settings INI]
//
// --settings: the settings store to use (its [Central] keys turn forwarding on); by default an
// empty one in a temporary folder.
// Standard output, one line each, flushed at once:
//   ready                              the port is open
//   started                            a completed line started a collection
//   stored ROWID BOOTH CAND VOTES NS   a count was committed; NS: CLOCK_MONOTONIC nanoseconds
//   finished                           a collection ended after its last cycle
//   message TEXT                       a message box (answered OK)
//   central TEXT                       the forwarder's status text changed
// It ends after N finished collections (never, without --collections) or when the port is lost.
#include "app/terminalsession.h"
#include "common/clock.h"
#include "common/prompter.h"
#include "config/settingsstore.h"
#include "exchange/resultscollection.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/fakewindowcontrols.h"
#include "terminal/textbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <ctime>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Answers every box with OK (or Ok of the box shown) and reports it.
class AnsweringPrompter : public Prompter
{
public:
    Answer message(const QString &text, Buttons, Icon, const QString &) override
    {
        say(QStringLiteral("message ") + text);
        return Answer::Ok;
    }
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    FileAnswer openFile(const FileRequest &) override { return {}; }
    void beep() override {}
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("device"), QStringLiteral("Serial device"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("db"), QStringLiteral("Election database"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("collections"), QStringLiteral("End after N collections"), QStringLiteral("n")});
    parser.addOption({QStringLiteral("settings"), QStringLiteral("Settings store"), QStringLiteral("ini")});
    parser.process(app);
    const int collections = parser.value(QStringLiteral("collections")).toInt();

    // The program's own composition, without its window: port 1 is the given device.
    QTemporaryDir settingsDir;
    const QString settingsPath = parser.isSet(QStringLiteral("settings")) ? parser.value(QStringLiteral("settings"))
                                                                         : settingsDir.filePath(QStringLiteral("settings.ini"));
    SettingsStore settings(settingsPath);
    settings.setValue(QStringLiteral("Ports"), QStringLiteral("Com1"), parser.value(QStringLiteral("device")));
    FakeWindowControls window;
    StringTextBox box;
    AnsweringPrompter prompter;
    SystemClock clock;
    TerminalSession::Options options;
    options.databasePath = parser.value(QStringLiteral("db"));
    TerminalSession session(std::make_unique<QSerialPortDevice>(), window, box, prompter, clock, settings, options);
    QObject::connect(&session, &TerminalSession::centralStatusChanged,
                     [](const QString &text) { say(QStringLiteral("central ") + text); });
    session.startUp();
    ResultsCollection &collection = session.results();

    QObject::connect(&collection, &ResultsCollection::stored,
                     [](qint64 rowid, const QString &booth, int cand, qint16 votes) {
                         timespec now{};
                         clock_gettime(CLOCK_MONOTONIC, &now);
                         const qint64 ns = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
                         say(QStringLiteral("stored %1 %2 %3 %4 %5").arg(rowid).arg(booth).arg(cand).arg(votes).arg(ns));
                     });
    QObject::connect(&collection, &ResultsCollection::started, [] { say(QStringLiteral("started")); });
    int done = 0;
    QObject::connect(&collection, &ResultsCollection::finished, [&] {
        say(QStringLiteral("finished"));
        if (collections > 0 && ++done >= collections)
            QCoreApplication::exit(0);
    });
    QObject::connect(&session.port(), &SerialPort::portLost, [&](const QString &message) {
        say(QStringLiteral("lost ") + message);
        QCoreApplication::exit(2);
    });

    // Database > Results: the mode, and the port opened by the toggle.
    session.chooseExchange(QStringLiteral("c"));
    if (!session.port().portOpen())
        return 1;   // the toggle has reported why (a "message" line)
    say(QStringLiteral("ready"));
    return app.exec();
}
