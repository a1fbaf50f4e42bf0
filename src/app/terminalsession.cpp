// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/terminalsession.h"

#include "app/logging.h"
#include "app/portconnection.h"
#include "app/resultsoffice.h"
#include "central/centralforwarder.h"
#include "central/centralsettings.h"
#include "common/background.h"
#include "common/clock.h"
#include "common/displaytext.h"
#include "common/errors.h"
#include "common/forwardingprompter.h"
#include "common/notices.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "config/linecontrol.h"
#include "config/monitorsettings.h"
#include "config/portproperties.h"
#include "config/settingsstore.h"
#include "database/audittrail.h"
#include "database/databasebackup.h"
#include "database/electiondatabase.h"
#include "database/resultsreader.h"
#include "database/resultsstore.h"
#include "database/resultsworker.h"
#include "dataio/accessconversion.h"
#include "dataio/accessdatabase.h"
#include "dataio/dataiocommands.h"
#include "exchange/exchangeengine.h"
#include "exchange/exchangeprofile.h"
#include "exchange/lineport.h"
#include "exchange/loadprogress.h"
#include "exchange/recordgridmodel.h"
#include "exchange/resultscollection.h"
#include "exchange/resultsgridmodel.h"
#include "exchange/viewupdates.h"
#include "modem/cancelwindow.h"
#include "modem/dialer.h"
#include "modem/texttransmitter.h"
#include "modem/transmitstate.h"
#include "serial/commeventhandler.h"
#include "serial/linestatus.h"
#include "serial/portreconnector.h"
#include "serial/serialport.h"
#include "signing/trailsigner.h"
#include "terminal/commlog.h"
#include "terminal/logcommands.h"
#include "terminal/monitorview.h"
#include "terminal/terminaltext.h"
#include "terminal/textbox.h"
#include "terminal/trafficcommands.h"
#include "terminal/trafficrecorder.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {

// Notices where no window shows them: they go to the log.
class LoggedNotices : public Notices
{
public:
    void showNotice(Topic, const QString &text) override { qCWarning(lcApp) << "notice:" << text; }
    void clearNotice(Topic) override {}
};

const QString kStatusBlank = QStringLiteral("Status: ");
constexpr qint64 ShutdownGraceMs = 10000;
constexpr int ShutdownLookMs = 100;

}   // namespace

struct TerminalSession::Impl
{
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<PortReconnector> reconnector;
    std::unique_ptr<CommEventHandler> handler;
    std::unique_ptr<PortConnection> connection;
    CommLog log;
    std::unique_ptr<TerminalText> terminal;
    std::unique_ptr<ElectionDatabase> database;
    std::unique_ptr<LogCommands> logCommands;
    std::unique_ptr<Recordset> voterRecords;
    std::unique_ptr<Recordset> candidateRecords;
    std::unique_ptr<SerialLinePort> linePort;
    std::unique_ptr<RecordGridModel> votersGrid;
    std::unique_ptr<RecordGridModel> candidatesGrid;
    std::unique_ptr<ResultsGridModel> resultsGrid;
    LoggedNotices loggedNotices;
    Notices *notices = nullptr;
    // File > Save a Copy of the Election Database: the copy being written, on a thread of its own.
    std::unique_ptr<QThread> copyThread;
    std::unique_ptr<ResultsWorker> resultsWorker;
    std::shared_ptr<TrailSigner> signer;
    std::unique_ptr<ExchangeEngine> voters;
    std::unique_ptr<ExchangeEngine> candidates;
    std::unique_ptr<ResultsCollection> results;

    TransmitState transmit;   // cancelTransmit
    NoCancelWindow noCancelWindow;
    std::unique_ptr<Dialer> dialer;
    std::unique_ptr<TextTransmitter> transmitter;
    std::unique_ptr<LineControl> lineControl;
    std::unique_ptr<PortPropertiesCommand> properties;
    PortPropertiesCommand::Editor *propertiesEditor = nullptr;
    std::function<std::unique_ptr<ImportDialogInterface>()> importDialog;
    // The import in hand: its dialog and its command, until the dialog has closed.
    std::unique_ptr<ImportDialogInterface> importView;
    std::unique_ptr<ImportCommand> import;
    std::function<std::unique_ptr<ReportViewerInterface>(const QString &)> reportViewer;
    std::function<bool(SettingsStore &)> centralDialog;
    std::function<void(Command)> windowCommand;

    // Why a command that writes the election tables cannot run now; empty when it can. Certified
    // results are not changed behind the certification either.
    QString dataBusy() const
    {
        if (converting)
            return QCoreApplication::translate(
                "TerminalSession", "The Access election database is being converted; wait until it is done.");
        if (office && office->certified())
            return QCoreApplication::translate(
                "TerminalSession",
                "The results are certified: undo the certification first (Database > Undo Results "
                "Certification...).");
        return dataCommandBusyReason(port->portOpen(), results->running());
    }
    bool converting = false;   // the start-up conversion of an Access election1.mdb runs
    std::unique_ptr<CentralForwarder> central;

    TrafficRecorder traffic;
    std::unique_ptr<TrafficCommands> trafficCommands;
    std::unique_ptr<LineStatus> lineStatus;
    PlainMonitorView noMonitorView;
    MonitorView *monitorView = nullptr;

    std::unique_ptr<ViewUpdates> updates;
    std::unique_ptr<LoadProgress> voterProgress;
    std::unique_ptr<LoadProgress> candidateProgress;
    // Status texts that stay until they stop being true: the result a command left in the
    // "Status" panel (replaced when the next command starts) and the loss of the port (until it
    // is open again).
    QString commandResult;
    QString disconnected;
    bool emptyBoxesDue = false;              // a voter load started: the seats and candidates boxes are checked
    std::unique_ptr<ResultsOffice> office;   // the booth board, the returning officer's step

    // Output that cannot leave, told until it leaves again.
    QString outputStalled;

    // The shutdown's wait for pending output: a look every ShutdownLookMs until it has left, the
    // port closed, or the deadline passed.
    QTimer shutdownLook;
    qint64 shutdownDeadline = 0;
};

namespace {

TrafficFormat::Direction directionOf(SerialPort::Direction direction)
{
    return direction == SerialPort::Received ? TrafficFormat::Direction::Received : TrafficFormat::Direction::Sent;
}

}   // namespace

TerminalSession::TerminalSession(std::unique_ptr<SerialDevice> device, WindowControls &window, TextBox &box,
                                 Prompter &prompter, Clock &clock, SettingsStore &settings, const Options &options,
                                 QObject *parent)
    : QObject(parent), m_window(window), m_prompter(prompter), m_clock(clock), m_settings(settings),
      d(std::make_unique<Impl>())
{
    d->port = std::make_unique<SerialPort>(
        std::move(device), [this](int n) { return m_settings.portDevice(n); }, this);
    d->shutdownLook.setInterval(ShutdownLookMs);
    connect(&d->shutdownLook, &QTimer::timeout, this, &TerminalSession::shutdownWait);
    // Built before anything else listens to the port, so that it knows of a loss first.
    d->reconnector = std::make_unique<PortReconnector>(*d->port, [this] { return m_settings.reconnect(); });
    d->handler = std::make_unique<CommEventHandler>(*d->port, m_exchangeMode, window, prompter, this);
    d->connection = std::make_unique<PortConnection>(*d->port, window, prompter, clock);
    d->terminal = std::make_unique<TerminalText>(box, d->log, prompter);
    d->logCommands = std::make_unique<LogCommands>(d->log, window, prompter);
    d->terminal->setCloseLogCommand([this] { d->logCommands->closeLogFile(); });
    const QString dbPath = options.databasePath.isEmpty() ? ElectionDatabase::defaultFileName() : options.databasePath;
    d->database = std::make_unique<ElectionDatabase>(dbPath);

    d->linePort = std::make_unique<SerialLinePort>(*d->port);
    d->votersGrid = std::make_unique<RecordGridModel>(ExchangeProfile::votersHeaders());
    d->candidatesGrid = std::make_unique<RecordGridModel>(ExchangeProfile::candidatesHeaders());
    // The layout titles two columns "Address": their tool tips say which is which.
    for (RecordGridModel *grid : {d->votersGrid.get(), d->candidatesGrid.get()}) {
        QStringList tips(grid->columnCount());
        tips[7] = QCoreApplication::translate("TerminalSession", "Address 1 (Address1, the first line)");
        tips[8] = QCoreApplication::translate("TerminalSession", "Address 2 (Address2, the second line)");
        grid->setHeaderToolTips(tips);
    }
    // The grids and the load progress show what changed at the screen's update tick.
    d->updates = std::make_unique<ViewUpdates>(clock, [this] { return d->handler->lineInHand(); });
    d->updates->setInputWaiting([this] { return d->port->inputWaiting(); });
    d->voterProgress = std::make_unique<LoadProgress>(LoadProgress::List::Voters, window, clock);
    d->candidateProgress = std::make_unique<LoadProgress>(LoadProgress::List::Candidates, window, clock);
    for (RecordGridModel *grid : {d->votersGrid.get(), d->candidatesGrid.get()}) {
        grid->setPendingNotifier([this] { d->updates->changed(); });
        d->updates->addSource({[grid] { return grid->hasPending(); }, [grid] { grid->showPending(); }});
    }
    connect(d->handler.get(), &CommEventHandler::lineHandled, d->updates.get(), &ViewUpdates::lineDone);
    // A voter load that starts with No.of Seats or No.of Cand empty sends the unit empty values
    // for $11 and $12, as the layout has it: said in the status bar and on the boxes, at the
    // screen's next update, while the load goes on.
    d->voterProgress->setStartNotifier([this] {
        d->emptyBoxesDue = true;
        d->updates->changed();
    });
    d->updates->addSource({[this] { return d->emptyBoxesDue; },
                           [this] {
                               d->emptyBoxesDue = false;
                               sayEmptyBoxes();
                           }});
    for (LoadProgress *progress : {d->voterProgress.get(), d->candidateProgress.get()}) {
        progress->setPendingNotifier([this] { d->updates->changed(); });
        d->updates->addSource({[progress] { return progress->hasPending(); }, [progress] { progress->showPending(); }});
    }
    d->resultsGrid = std::make_unique<ResultsGridModel>();
    // The results collection's database work runs on a thread of its own: the window never
    // waits on the database, and a store that fails is retried while the unit waits.
    d->resultsWorker = std::make_unique<ResultsWorker>(dbPath, ResultsWorker::Threading::OwnThread);
    d->resultsWorker->setAuditTrail(options.resultsAuditTrail);
    // Every audit row is signed with this host's key, kept apart from the database and settings.
    d->signer =
        std::make_shared<TrailSigner>(options.keyFolder.isEmpty() ? KeyFolder::defaultPath() : options.keyFolder);
    d->resultsWorker->setSigner(d->signer);
    Notices &notices = options.notices ? *options.notices : d->loggedNotices;
    d->notices = &notices;
    d->results = std::make_unique<ResultsCollection>(ResultsCollection::Services{
        d->handler->lines(), [this] { d->handler->linesAgain(); }, *d->linePort, *d->resultsWorker, window, prompter,
        notices, *d->terminal, clock, [this] { return d->port->deviceName(); }});
    // The grid shows each count as the worker read it back in the commit's transaction, also a
    // count stored after its collection ended (the port was lost while it waited), and marks
    // what the audit trail says must be collected again or checked.
    d->resultsGrid->followStore(*d->resultsWorker);
    // Its cells repaint at the screen's update tick, not between the unit's text and its answer.
    d->resultsGrid->setPendingNotifier([this] { d->updates->changed(); });
    d->updates->addSource({[grid = d->resultsGrid.get()] { return grid->hasPending(); },
                           [grid = d->resultsGrid.get()] { grid->showPending(); }});
    // The open file deleted, renamed or replaced: said at once, whatever runs.
    connect(d->resultsWorker.get(), &ResultsWorker::fileProblem, this, [this](const QString &text) {
        if (text.isEmpty()) {
            d->notices->clearNotice(Notices::Topic::DatabaseFile);
            return;
        }
        d->notices->showNotice(
            Notices::Topic::DatabaseFile,
            QCoreApplication::translate(
                "TerminalSession",
                "The election database went away: %1. No count is stored or acknowledged until it is "
                "back where it was; if it cannot be put back, close the program and start it again.")
                .arg(text));
    });
    // The booth board and the returning officer's step.
    d->office = std::make_unique<ResultsOffice>(ResultsOffice::Services{
        window, prompter, settings, *d->results, *d->resultsWorker, *d->updates, [this] { return d->database->path(); },
        [this] { return d->central.get(); }, options.boothBoardDisplay, d->signer});

    CancelWindow &cancelWindow = options.cancelWindow ? *options.cancelWindow : d->noCancelWindow;
    cancelWindow.attach(d->transmit);
    d->dialer = std::make_unique<Dialer>(*d->port, window, prompter, *d->connection, settings);
    d->transmitter = std::make_unique<TextTransmitter>(*d->port, window, prompter, cancelWindow, d->transmit, clock);
    // The transmission's result, set when it ends (after its command returned), is the command's.
    connect(d->transmitter.get(), &TextTransmitter::finished, this, [this] {
        const QString status = m_window.panelText(Panel::Status);
        if (status != kStatusBlank && status != d->disconnected && status != d->outputStalled)
            d->commandResult = status;
    });
    d->lineControl = std::make_unique<LineControl>(*d->port, prompter, window);
    d->properties = std::make_unique<PortPropertiesCommand>(*d->port, settings, prompter, window, m_echoOn);
    d->propertiesEditor = options.propertiesEditor;
    d->importDialog = options.importDialog;
    d->windowCommand = options.windowCommand;
    d->reportViewer = options.reportViewer;
    d->centralDialog = options.centralDialog;

    // The monitor: every chunk of the line into the traffic view (and its file), with notes of the
    // port's openings, losses and returns; the line's state for the status bar.
    d->trafficCommands = std::make_unique<TrafficCommands>(d->traffic, window, prompter);
    d->lineStatus = std::make_unique<LineStatus>(*d->port);
    d->monitorView = options.monitorView ? options.monitorView : &d->noMonitorView;
    // The traffic view's new rows come with the screen's update tick, never while a line is in hand.
    TrafficModel &trafficRows = d->traffic.model();
    trafficRows.setCommitScheduler([this] { d->updates->changed(); });
    d->updates->addSource(
        {[&trafficRows] { return trafficRows.hasPending(); }, [&trafficRows] { trafficRows.commit(); }});
    connect(d->port.get(), &SerialPort::traffic, this,
            [this](SerialPort::Direction direction, qint64 time, const QByteArray &bytes) {
                d->traffic.record(time, directionOf(direction), bytes);
            });
    connect(d->port.get(), &SerialPort::portOpenChanged, this, [this](bool open) {
        d->traffic.note(open ? QStringLiteral("%1 opened, %2").arg(d->port->deviceName(), d->port->settings())
                             : QStringLiteral("closed"));
    });

    connect(d->port.get(), &SerialPort::onComm, d->handler.get(), &CommEventHandler::OnComm);
    connect(d->port.get(), &SerialPort::portLost, this, [this](const QString &message) {
        // The device went away: the port closed itself. The exchange state stays as it was, so
        // reopening continues with the record in hand. A results collection cannot go on; a
        // count the unit has acknowledged is still stored (nobody could be asked to give it up).
        d->results->interrupt(QStringLiteral("the port was lost: ") + message, ResultsCollection::WaitingCount::Keep);
        d->connection->applyPortState(false);
        d->voterProgress->portClosed(true);
        d->candidateProgress->portClosed(true);
        if (d->reconnector->waiting()) {
            // The line comes back by itself: said in the status bar, no box to dismiss.
            const QString text = QStringLiteral("%1; waiting for it to come back").arg(message);
            d->traffic.note(text);
            d->disconnected = QStringLiteral("Status: ") + text;
            m_window.setPanelText(Panel::Status, d->disconnected);
            return;
        }
        d->traffic.note(message);
        d->disconnected = QStringLiteral("Status: ") + message;
        m_window.setPanelText(Panel::Status, d->disconnected);
        m_prompter.warn(message);
    });
    // Output that cannot leave is told in the status bar and in the traffic view; the line goes
    // on when it leaves again.
    connect(d->port.get(), &SerialPort::outputStalled, this, [this](const QString &text) {
        d->traffic.note(text);
        d->outputStalled = kStatusBlank + text;
        m_window.setPanelText(Panel::Status, d->outputStalled);
    });
    connect(d->port.get(), &SerialPort::outputResumed, this, [this] {
        if (d->outputStalled.isEmpty())
            return;
        if (d->port->portOpen())
            d->traffic.note(QStringLiteral("output leaves again"));
        if (m_window.panelText(Panel::Status) == d->outputStalled)
            m_window.setPanelText(Panel::Status, kStatusBlank);
        d->outputStalled.clear();
    });
    connect(
        d->port.get(), &SerialPort::allSent, this,
        [this] {
            if (shuttingDown())
                shutdownWait();
        },
        Qt::QueuedConnection);
    connect(d->reconnector.get(), &PortReconnector::reconnected, this, [this](const QString &reopened) {
        d->connection->applyPortState(true);
        d->traffic.note(QStringLiteral("Reconnected ") + reopened);
        m_window.setPanelText(Panel::Status, QStringLiteral("Status: Reconnected ") + reopened);
    });
    connect(d->port.get(), &SerialPort::portOpenChanged, this, [this](bool open) {
        if (open) {
            if (!d->disconnected.isEmpty()) {
                // The port is there again: the loss is no longer true.
                if (m_window.panelText(Panel::Status) == d->disconnected)
                    m_window.setPanelText(Panel::Status, kStatusBlank);
                d->disconnected.clear();
            }
        } else {
            // The counts already stored stay stored; nothing is echoed until the operator starts
            // a new collection.
            d->results->interrupt(QStringLiteral("the port was closed"));
            d->voterProgress->portClosed(false);
            d->candidateProgress->portClosed(false);
        }
    });
}

TerminalSession::~TerminalSession()
{
    stopCentral();
    if (d->copyThread)
        d->copyThread->wait();
    d->office.reset();
    // The last audit rows (an abandonment at the end) are written before the worker stops,
    // unless the database keeps failing.
    d->resultsWorker->finish(2000);
    // The exchanges and recordsets go before the database connection they read from.
    d->handler->setReceivers(nullptr, nullptr, nullptr);
    d->voters.reset();
    d->candidates.reset();
    d->voterRecords.reset();
    d->candidateRecords.reset();
}

void TerminalSession::startUp()
{
    // A settings file that cannot be read is set aside and said so once, before the port's
    // defaults (which name another device) are taken.
    const QString unreadable = m_settings.setAsideIfUnreadable();
    if (!unreadable.isEmpty())
        m_prompter.warn(unreadable);
    StepTrap trap;
    trap.attempt([&] { restorePortConfiguration(*d->port, m_settings, m_prompter, m_echoOn); });
    // The check mark of DTREnable shows what the port holds (DTR is on from the start).
    m_window.setCommandChecked(Command::DTREnable, d->port->dtrEnable());
    QString ignored;
    d->results->setStallSeconds(m_settings.resultsStallSeconds(&ignored));
    if (!ignored.isEmpty())
        m_prompter.warn(ignored);
    ignored.clear();
    d->traffic.model().setMemoryLimit(m_settings.trafficMemoryBytes(&ignored));
    if (!ignored.isEmpty())
        m_prompter.warn(ignored);

    // The monitor pane as the user left it: shown unless hidden, at its height.
    const MonitorSettings monitor = MonitorSettings::load(m_settings);
    if (monitor.height > 0)
        d->monitorView->setPaneHeight(monitor.height);
    d->monitorView->setPaneVisible(monitor.visible);
    m_window.setCommandChecked(Command::MonitorPane, monitor.visible);

    // An election1.mdb of the previous system (Access) is offered for conversion before it is
    // opened. The Access file is read on a thread of its own (a damaged one may take until the
    // reader's limits): the window is up and running meanwhile, and its questions come to it.
    const QString path = d->database->path();
    if (QFileInfo(path).isFile() && AccessDatabase::looksLikeAccess(path)) {
        d->converting = true;
        const QString status = QCoreApplication::translate("TerminalSession", "Status: Reading the Access file %1...")
                                   .arg(QDir::toNativeSeparators(path));
        m_window.setPanelText(Panel::Status, status);
        auto prompter = std::make_shared<ForwardingPrompter>(m_prompter, this);
        runInBackground<int>(
            this, [path, prompter] { return int(AccessConversion::offer(path, *prompter)); },
            [this, status](int) {
                d->converting = false;
                if (m_window.panelText(Panel::Status) == status)
                    m_window.setPanelText(Panel::Status, kStatusBlank);
                openDatabase();
                startCentral();
                emit startedUp();
            });
        return;
    }
    openDatabase();
    startCentral();
    emit startedUp();
}

void TerminalSession::openDatabase(bool clearGrids)
{
    // The exchanges read the recordsets: they go first, and come back over the new ones.
    d->handler->setReceivers(nullptr, nullptr, d->results.get());
    d->voters.reset();
    d->candidates.reset();
    d->voterRecords.reset();
    d->candidateRecords.reset();
    if (clearGrids) {
        d->votersGrid->clear();
        d->candidatesGrid->clear();
    }

    if (!d->database->open()) {
        qCWarning(lcApp) << "election database:" << d->database->problems();
        const QString path = QDir::toNativeSeparators(QFileInfo(d->database->path()).absoluteFilePath());
        const QString problems = d->database->problems().join(QLatin1Char('\n'));
        const bool tables = d->database->tableUsable(ElectionDatabase::voters().name)
            && d->database->tableUsable(ElectionDatabase::candidates().name)
            && d->database->tableUsable(ElectionDatabase::results().name);
        if (tables && !d->database->writable()) {
            // Read-only: what works and what does not.
            m_prompter.warn(QCoreApplication::translate(
                                "TerminalSession",
                                "The election database %1 can be read but not written:\n%2\n\nThe voter and "
                                "candidate lists load as usual. A results collection cannot store its "
                                "counts: it waits at the first count and says why. To collect results, "
                                "let the file and its folder be written and start Kestrun Terminal "
                                "again.")
                                .arg(path, problems));
        } else if (tables) {
            m_prompter.warn(
                QCoreApplication::translate("TerminalSession",
                                            "The election database %1 is used with a limit:\n%2\n\nThe lists load and "
                                            "the counts are stored; storing a count can wait while a list is read.")
                    .arg(path, problems));
        } else {
            // A missing file can be made by importing the lists; a file that is there but unusable
            // is left alone (an import would write into it).
            const QString remedy = QFileInfo::exists(d->database->path())
                ? QCoreApplication::translate(
                      "TerminalSession",
                      "Put a usable election database there (kt-make-sample-db --database \"%1\" writes "
                      "a sample one) and start Kestrun Terminal again.")
                      .arg(path)
                : QCoreApplication::translate(
                      "TerminalSession",
                      "Create one with kt-make-sample-db (kt-make-sample-db --database \"%1\") and start "
                      "Kestrun Terminal again, or import your lists with File > Import..., which "
                      "creates it.")
                      .arg(path);
            m_prompter.warn(
                QCoreApplication::translate("TerminalSession",
                                            "The election database %1 cannot be used:\n%2\n\n%3 Until then the "
                                            "terminal works; the voter and candidate loads get no answer from the "
                                            "tables that cannot be read.")
                    .arg(path, problems, remedy));
        }
    }
    d->voterRecords = d->database->openRecordset(ElectionDatabase::voters().name);
    d->candidateRecords = d->database->openRecordset(ElectionDatabase::candidates().name);
    d->resultsGrid->setDatabaseFile(d->database->path());
    // The wards of the booths and the names of the candidates, for the results grid's headers: a
    // scan of VotersList, in the background.
    const QString path = d->database->path();
    runInBackground<BoothDirectory>(
        d->resultsGrid.get(), [path] { return BoothDirectory::read(path); },
        [this](const BoothDirectory &directory) { d->resultsGrid->setDirectory(directory); });
    // A program that ended during its last collection cannot know what the unit does now.
    if (const AuditTrail::Collection *last = d->resultsGrid->trail().latest(); last && !last->completed)
        d->results->holdAfterRestart(*last);
    // The results store opens (and builds its lookup index where it is missing) in the background.
    d->resultsWorker->submit(ResultsWorker::Request());

    d->voters =
        std::make_unique<ExchangeEngine>(ExchangeProfile::voters(), m_echo, *d->linePort, *d->voterRecords,
                                         *d->votersGrid, m_window, *d->terminal, ExchangeEngine::windowYield(m_window));
    d->candidates = std::make_unique<ExchangeEngine>(ExchangeProfile::candidates(), m_echo, *d->linePort,
                                                     *d->candidateRecords, *d->candidatesGrid, m_window, *d->terminal);
    d->voters->setProgress(d->voterProgress.get());
    d->candidates->setProgress(d->candidateProgress.get());
    d->handler->setReceivers(d->voters.get(), d->candidates.get(), d->results.get());

    // The data controls show where each recordset stands; a table is counted when its list is
    // chosen (counting a million rows takes a noticeable moment, start-up does not wait for it).
    d->voterProgress->setRecordCount(-1);
    d->candidateProgress->setRecordCount(-1);
    m_window.setDataControlText(DataControl::Results, tr("Results"));
    d->office->databaseOpened();
}

void TerminalSession::sayEmptyBoxes()
{
    QStringList empty;
    for (const auto &[box, name] :
         {std::pair{HeaderBox::Seats, QCoreApplication::translate("MainWindow", "No.of Seats")},
          std::pair{HeaderBox::Candidates, QCoreApplication::translate("MainWindow", "No.of Cand")}}) {
        const bool isEmpty = m_window.boxText(box).isEmpty();
        m_window.setBoxWarning(
            box,
            isEmpty ? QCoreApplication::translate("TerminalSession", "%1 is empty: the unit receives an empty value")
                          .arg(name)
                    : QString());
        if (isEmpty)
            empty << name;
    }
    if (empty.size() == 1)
        m_window.setPanelText(
            Panel::Status,
            QCoreApplication::translate("TerminalSession", "Status: %1 is empty: the unit receives an empty value")
                .arg(empty.constFirst()));
    else if (empty.size() == 2)
        m_window.setPanelText(
            Panel::Status,
            QCoreApplication::translate("TerminalSession",
                                        "Status: No.of Seats and No.of Cand are empty: the unit receives empty "
                                        "values"));
}

void TerminalSession::commandStarting()
{
    // A result of the last command is no longer news once another command starts.
    if (!d->commandResult.isEmpty() && m_window.panelText(Panel::Status) == d->commandResult)
        m_window.setPanelText(Panel::Status, kStatusBlank);
    d->commandResult.clear();
    if (!d->voterProgress->running() && !d->candidateProgress->running()) {
        d->voterProgress->dropText();
        d->candidateProgress->dropText();
        m_window.setPanelText(Panel::Progress, QString());
    }
}

void TerminalSession::commandEnded(const QString &statusBefore)
{
    // What the command left in the "Status" panel is its result (the loss of the port excepted:
    // that stays until the port is open again).
    const QString after = m_window.panelText(Panel::Status);
    if (after != statusBefore && after != kStatusBlank && after != d->disconnected && after != d->outputStalled)
        d->commandResult = after;
}

void TerminalSession::trigger(Command command)
{
    commandStarting();
    const QString statusBefore = m_window.panelText(Panel::Status);
    switch (command) {
    case Command::OpenLog: d->logCommands->openLogFile(); break;
    case Command::CloseLog: d->logCommands->closeLogFile(); break;
    case Command::Import: startImport(); break;
    case Command::SendText: d->transmitter->transmitTextFile(); break;
    case Command::FileExit: emit exitRequested(); break;
    case Command::PortOpen:
        // Closing the port ends a results collection; a count that would be lost is asked about.
        if (d->port->portOpen()
            && !abandonResults(QStringLiteral("the port was closed by the operator"), false,
                               QCoreApplication::translate("TerminalSession", "Close the port?")))
            break;
        d->connection->toggle();
        break;
    case Command::Properties:
        if (d->propertiesEditor) {
            const bool wasOpen = d->port->portOpen();
            d->properties->run(*d->propertiesEditor);
            // A port change that failed leaves the port closed: the window shows it closed. Settings
            // applied to the open port show at once.
            if (wasOpen && !d->port->portOpen())
                d->connection->applyPortState(false);
            else if (d->port->portOpen())
                d->connection->showSettings();
            d->lineStatus->refresh();
        }
        break;
    case Command::InputLen: d->lineControl->inputLen(); break;
    case Command::RThreshold: d->lineControl->rThreshold(); break;
    case Command::SThreshold: d->lineControl->sThreshold(); break;
    case Command::ParityReplace: d->lineControl->parityReplace(); break;
    case Command::DTREnable: d->lineControl->dtrEnable(); break;
    case Command::CDHolding: d->lineControl->cdHolding(); break;
    case Command::CTSHolding: d->lineControl->ctsHolding(); break;
    case Command::DSRHolding: d->lineControl->dsrHolding(); break;
    case Command::Dial: d->dialer->dial(); break;
    case Command::HangUp: d->dialer->hangUp(); break;
    case Command::Voters: chooseExchange(ExchangeMode::Voters); break;
    case Command::Candidates: chooseExchange(ExchangeMode::Candidates); break;
    case Command::Results: chooseExchange(ExchangeMode::Results); break;
    case Command::PrepareResults:
        if (prepareResultsRowsCommand(m_prompter, d->database->path(), [this] { return d->dataBusy(); }))
            d->resultsGrid->reload();
        break;
    case Command::ResultsReport:
        if (d->reportViewer)
            resultsReportCommand(m_prompter, *d->reportViewer(d->database->path()), d->database->path());
        break;
    case Command::Central:
        // A changed server (or forwarding turned off) takes effect at once.
        if (d->centralDialog && d->centralDialog(m_settings))
            startCentral();
        break;
    case Command::MonitorPane: showMonitor(!d->monitorView->paneVisible()); break;
    case Command::TrafficHex: d->trafficCommands->toggleHex(); break;
    case Command::TrafficClear: d->trafficCommands->clear(); break;
    case Command::TrafficSaveAs: d->trafficCommands->saveAs(); break;
    case Command::TrafficFile: d->trafficCommands->toggleFile(); break;
    case Command::AbandonResults:
        abandonResults(QStringLiteral("abandoned by the operator"), false,
                       QCoreApplication::translate("TerminalSession", "Abandon it?"));
        break;
    case Command::StartNewCollection: d->results->startNew(); break;
    case Command::SaveCopy: saveDatabaseCopy(); break;
    case Command::SendAgain: sendAgainFromFirst(); break;
    case Command::KeyboardHelp:
    case Command::About:
        if (d->windowCommand)
            d->windowCommand(command);
        break;
    case Command::CertifyResults: d->office->certify(true); break;
    case Command::UncertifyResults: d->office->certify(false); break;
    case Command::BoothBoard: d->office->showBooths(!d->office->boothsVisible()); break;
    }
    commandEnded(statusBefore);
}

void TerminalSession::startImport()
{
    if (!d->importDialog || d->import)
        return;   // the dialog of the import in hand is open
    d->importView = d->importDialog();
    d->import = std::make_unique<ImportCommand>(m_prompter, *d->importView, d->database->path(),
                                                [this] { return d->dataBusy(); });
    connect(d->import.get(), &ImportCommand::finished, this, [this](bool written) {
        // After an import the grids and recordsets start again at the first record.
        if (written)
            openDatabase(true);
        // The command and its dialog go once this notification has returned.
        QTimer::singleShot(0, this, [this] {
            d->import.reset();
            d->importView.reset();
        });
    });
    if (!d->import->start()) {
        d->import.reset();
        d->importView.reset();
    }
}

bool TerminalSession::importRunning() const
{
    return d->import != nullptr;
}

void TerminalSession::startCentral()
{
    stopCentral();
    // The checkpoints name this host by the id its rows have on the central server.
    d->signer->setHostId(CentralSettings::ensureHostId(m_settings));
    CentralSettings settings = CentralSettings::load(m_settings);
    if (!settings.enabled())
        return;
    settings.hostId = CentralSettings::ensureHostId(m_settings);
    d->central = std::make_unique<CentralForwarder>(d->database->path(), settings);
    connect(d->central.get(), &CentralForwarder::statusChanged, this, &TerminalSession::centralStatusChanged);
    // Each commit that appended an audit row wakes the forwarder.
    CentralForwarder *central = d->central.get();
    connect(d->resultsWorker.get(), &ResultsWorker::auditRowCommitted, central, &CentralForwarder::notifyAppended);
    central->start();
}

void TerminalSession::stopCentral()
{
    d->central.reset();   // stops its thread
}

void TerminalSession::showMonitor(bool visible)
{
    d->monitorView->setPaneVisible(visible);
    m_window.setCommandChecked(Command::MonitorPane, visible);
    MonitorSettings::saveVisible(m_settings, visible);
}

bool TerminalSession::abandonResults(const QString &reason, bool alwaysAsk, const QString &question)
{
    ResultsCollection &results = *d->results;
    if (!results.running())
        return true;
    if (alwaysAsk || results.countWaiting()) {
        QString text = QCoreApplication::translate("TerminalSession", "A results collection is in progress: %1.")
                           .arg(results.progressText());
        if (results.countWaiting())
            text += QCoreApplication::translate("TerminalSession",
                                                " %1 is acknowledged by the unit but not stored yet; it would be lost.")
                        .arg(results.waitingCountText());
        text += QLatin1Char(' ') + question;
        if (!m_prompter.confirm(text))
            return false;
        // The box let the line run: the collection may have ended meanwhile.
        if (!results.running())
            return true;
    }
    results.interrupt(reason, ResultsCollection::WaitingCount::Drop);
    return true;
}

void TerminalSession::chooseExchange(ExchangeMode mode)
{
    Grid shown = Grid::Results;
    if (mode == ExchangeMode::Voters)
        shown = Grid::Voters;
    else if (mode == ExchangeMode::Candidates)
        shown = Grid::Candidates;

    // Results again leaves a collection in progress as it is; another exchange asks first and
    // keeps the collection and the mode on No.
    if (shown != Grid::Results) {
        const QString name = shown == Grid::Voters ? QStringLiteral("Voters") : QStringLiteral("Candidates");
        if (!abandonResults(QStringLiteral("the operator chose Database > ") + name, true,
                            QCoreApplication::translate("TerminalSession", "Abandon it?")))
            return;
    }
    m_exchangeMode = mode;
    d->results->setSelected(shown == Grid::Results);
    // The list's records are counted once, as it is chosen; only the two lists can start again.
    if (LoadProgress *progress = shown == Grid::Results ? nullptr : &this->progress(shown)) {
        const ElectionDatabase::TableSpec &table =
            shown == Grid::Voters ? ElectionDatabase::voters() : ElectionDatabase::candidates();
        progress->setRecordCount(d->database->recordCount(table.name));
    } else {
        const int rows = d->database->recordCount(ElectionDatabase::results().name);
        m_window.setDataControlText(
            DataControl::Results,
            rows < 0
                ? QCoreApplication::translate("TerminalSession", "Results: not available")
                : QCoreApplication::translate("TerminalSession", "Results: %1 rows").arg(DisplayText::number(rows)));
    }
    m_window.setCommandEnabled(Command::SendAgain, shown != Grid::Results);
    m_window.setGridVisible(shown, true);
    for (Grid g : {Grid::Voters, Grid::Candidates, Grid::Results})
        if (g != shown)
            m_window.setGridVisible(g, false);

    if (!d->port->portOpen())
        d->connection->toggle();
}

void TerminalSession::sendAgainFromFirst()
{
    ExchangeEngine *engine = nullptr;
    if (m_exchangeMode == ExchangeMode::Voters)
        engine = d->voters.get();
    else if (m_exchangeMode == ExchangeMode::Candidates)
        engine = d->candidates.get();
    if (!engine)
        return;   // the results have no first record to go back to
    LoadProgress &progress = this->progress(engine == d->voters.get() ? Grid::Voters : Grid::Candidates);
    if (progress.inRecord()) {
        const QString question =
            QCoreApplication::translate("TerminalSession",
                                        "%1 is being sent. Start the %2 again from the first record?\n\n"
                                        "The unit gets the first record's values from its next request on.")
                .arg(progress.positionText(), progress.plural().toLower());
        if (m_prompter.question(question, Prompter::Buttons::OkCancel, Prompter::Icon::Question, applicationTitle(),
                                Prompter::Answer::Cancel)
            != Prompter::Answer::Ok)
            return;
    }
    StepTrap trap;
    trap.attempt([&] { engine->backToFirstRecord(); });
    if (trap.failed())
        m_prompter.warn(trap.lastMessage());
}

void TerminalSession::saveDatabaseCopy()
{
    if (d->copyThread) {
        m_window.setPanelText(
            Panel::Status,
            QCoreApplication::translate("TerminalSession", "Status: a copy of the election database is being written"));
        return;
    }
    const QString source = d->database->path();
    if (!QFileInfo::exists(source)) {
        m_prompter.warn(
            QCoreApplication::translate("TerminalSession", "There is no election database to copy: %1 does not exist.")
                .arg(QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath())));
        return;
    }
    Prompter::FileRequest request;
    request.title = QCoreApplication::translate("TerminalSession", "Save a Copy of the Election Database");
    request.save = true;
    request.filter =
        QCoreApplication::translate("TerminalSession", "Election Databases (*.mdb)|*.mdb|All Files (*.*)|*.*");
    request.fileName = QFileInfo(source).dir().filePath(
        QStringLiteral("%1-copy-%2.mdb")
            .arg(QFileInfo(source).completeBaseName(), m_clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    request.defaultExt = QStringLiteral("MDB");
    const Prompter::FileAnswer answer = m_prompter.openFile(request);
    if (answer.cancelled || answer.fileName.isEmpty())
        return;
    const QString target = answer.fileName;
    const QString shownTarget = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        m_prompter.warn(QCoreApplication::translate(
                            "TerminalSession", "%1 is the election database itself; choose another name for the copy.")
                            .arg(shownTarget));
        return;
    }
    if (targetInfo.exists()
        && !m_prompter.confirm(
            QCoreApplication::translate("TerminalSession", "%1 already exists. Replace it?").arg(shownTarget)))
        return;
    m_window.setPanelText(
        Panel::Status,
        QCoreApplication::translate("TerminalSession", "Status: saving a copy of the election database as %1")
            .arg(shownTarget));
    // SQLite writes the copy from one snapshot while the collection goes on, and it is checked
    // before it takes the chosen name.
    auto failure = std::make_shared<QString>();
    d->copyThread.reset(QThread::create([source, target, failure] {
        try {
            DatabaseBackup::copyTo(source, target);
        } catch (const OperationError &e) {
            *failure = e.message();
        }
    }));
    connect(d->copyThread.get(), &QThread::finished, this, [this, failure, shownTarget] {
        d->copyThread->wait();
        d->copyThread.reset();
        if (!failure->isEmpty()) {
            m_window.setPanelText(Panel::Status, kStatusBlank);
            m_prompter.warn(*failure);
            return;
        }
        m_window.setPanelText(
            Panel::Status,
            QCoreApplication::translate("TerminalSession",
                                        "Status: a copy of the election database was saved as %1 and verified")
                .arg(shownTarget));
    });
    d->copyThread->start();
}

void TerminalSession::timerTick(WindowTimer timer)
{
    switch (timer) {
    case WindowTimer::ConnectClock:
        d->connection->clockTick();
        d->results->tick();
        d->office->tick();
        break;
    case WindowTimer::StatusReset: d->handler->statusTimerTick(); break;
    case WindowTimer::ShortYield: break;   // only switched on and off around the short yields
    }
}

int TerminalSession::keyPress(int key)
{
    return d->terminal->keyPress(key, *d->port, m_echoOn);
}

bool TerminalSession::shutDown()
{
    if (shuttingDown())
        return false;   // the drain goes on; its end completes the shutdown
    // A collection in progress ends with the program (and a count the unit has acknowledged and
    // that is not stored yet would be lost): ask first.
    if (!abandonResults(QStringLiteral("the program was closed"), true,
                        QCoreApplication::translate("TerminalSession", "Close the program?")))
        return false;
    if (d->port->portOpen()) {
        int pending = 0;
        StepTrap count;
        if (count.attempt([&] { pending = d->port->outBufferCount(); }) && pending > 0) {
            // Drained, or the port closed while it waits: it goes on. Past the deadline: it asks.
            d->shutdownDeadline = m_clock.elapsedMs() + ShutdownGraceMs;
            d->shutdownLook.start();
            return false;
        }
    }
    finishShutDown();
    return true;
}

bool TerminalSession::shuttingDown() const
{
    return d->shutdownLook.isActive();
}

void TerminalSession::shutdownWait()
{
    int pending = 0;
    StepTrap count;
    if (d->port->portOpen() && count.attempt([&] { pending = d->port->outBufferCount(); }) && pending > 0) {
        if (m_clock.elapsedMs() <= d->shutdownDeadline)
            return;               // the next look follows
        d->shutdownLook.stop();   // no look while the operator is asked
        const auto answer =
            m_prompter.message(QCoreApplication::translate("TerminalSession", "Data cannot be sent"),
                               Prompter::Buttons::AbortRetryIgnore, Prompter::Icon::Question, applicationTitle());
        if (answer == Prompter::Answer::Abort)
            return;   // the program keeps running, the port open with its output
        if (answer == Prompter::Answer::Retry) {
            d->shutdownDeadline = m_clock.elapsedMs() + ShutdownGraceMs;
            d->shutdownLook.start();
            return;
        }
    }
    d->shutdownLook.stop();
    finishShutDown();
    emit shutDownCompleted();
}

void TerminalSession::finishShutDown()
{
    if (d->port->portOpen()) {
        d->results->interrupt(QStringLiteral("the program was closed"));
        StepTrap trap;
        trap.attempt([&] { d->port->setPortOpen(false); });
    }
    if (d->log.isOpen())
        d->logCommands->closeLogFile();
    d->traffic.stopFile();
    if (d->monitorView->paneVisible() && d->monitorView->paneHeight() > 0)
        MonitorSettings::saveHeight(m_settings, d->monitorView->paneHeight());
    // A text transmission that was waiting when the program ends stops at its next test.
    d->transmit.cancelTransmit = true;
    // An import in hand rolls back.
    if (d->import)
        d->import->cancelAndWait();
    stopCentral();
}

SerialPort &TerminalSession::port()
{
    return *d->port;
}
PortReconnector &TerminalSession::reconnector()
{
    return *d->reconnector;
}
TrafficRecorder &TerminalSession::traffic()
{
    return d->traffic;
}
LineStatus &TerminalSession::lineStatus()
{
    return *d->lineStatus;
}
CommEventHandler &TerminalSession::commHandler()
{
    return *d->handler;
}
PortConnection &TerminalSession::connection()
{
    return *d->connection;
}
TerminalText &TerminalSession::terminal()
{
    return *d->terminal;
}
ElectionDatabase &TerminalSession::database()
{
    return *d->database;
}
ResultsCollection &TerminalSession::results()
{
    return *d->results;
}
ResultsWorker &TerminalSession::resultsWorker()
{
    return *d->resultsWorker;
}
TransmitState &TerminalSession::transmitState()
{
    return d->transmit;
}
LoadProgress &TerminalSession::progress(Grid list)
{
    return list == Grid::Candidates ? *d->candidateProgress : *d->voterProgress;
}
ViewUpdates &TerminalSession::viewUpdates()
{
    return *d->updates;
}
BoothBoardModel &TerminalSession::boothBoard()
{
    return d->office->board();
}
void TerminalSession::showBooths(bool visible)
{
    d->office->showBooths(visible);
}
bool TerminalSession::resultsCertified() const
{
    return d->office->certified();
}

QAbstractItemModel *TerminalSession::grid(Grid grid)
{
    switch (grid) {
    case Grid::Voters: return d->votersGrid.get();
    case Grid::Candidates: return d->candidatesGrid.get();
    case Grid::Results: return d->resultsGrid.get();
    }
    return nullptr;
}
