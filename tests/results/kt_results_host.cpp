// A host for the end-to-end tests and the benchmark: the serial port, the comm event handling and
// the results collection on a given device and database, without a window. It runs as its own
// process so that a test can kill it in the middle of a collection.
//
//   kt_results_host --device PATH --db PATH [--collections N]
//
// Standard output, one line each, flushed at once:
//   ready                              the port is open
//   started                            a completed line started a collection
//   stored ROWID BOOTH CAND VOTES NS   a count was committed; NS: CLOCK_MONOTONIC nanoseconds
//   finished                           a collection ended after its last cycle
//   message TEXT                       a message box (answered OK)
// It ends after N finished collections (never, without --collections) or when the port is lost.
#include "commeventhandler.h"
#include "errors.h"
#include "exchangestate.h"
#include "fakewindowcontrols.h"
#include "lineport.h"
#include "prompter.h"
#include "qserialportdevice.h"
#include "resultscollection.h"
#include "resultsstore.h"
#include "serialport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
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
    parser.process(app);
    const QString device = parser.value(QStringLiteral("device"));
    const int collections = parser.value(QStringLiteral("collections")).toInt();

    ExchangeState state;
    const QString mode = QStringLiteral("c");
    FakeWindowControls window;
    AnsweringPrompter prompter;
    SerialPort port(std::make_unique<QSerialPortDevice>(), [&](int) { return device; });
    CommEventHandler handler(port, state, mode, window, prompter);
    SerialLinePort linePort(port);
    ResultsStore store(parser.value(QStringLiteral("db")));
    ResultsCollection collection(state, linePort, store, window, prompter);
    handler.setReceivers(nullptr, nullptr, &collection);
    QObject::connect(&port, &SerialPort::onComm, &handler, &CommEventHandler::OnComm);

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
    QObject::connect(&port, &SerialPort::portLost, [&](const QString &message) {
        collection.abandon();
        say(QStringLiteral("lost ") + message);
        QCoreApplication::exit(2);
    });

    try {
        store.open();
        port.setPortOpen(true);
    } catch (const OperationError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    say(QStringLiteral("ready"));
    return app.exec();
}
