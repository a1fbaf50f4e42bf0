#include "app/terminalsession.h"

#include "app/logging.h"
#include "app/portconnection.h"
#include "common/clock.h"
#include "common/displaytext.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "config/linecontrol.h"
#include "config/portproperties.h"
#include "config/settingsstore.h"
#include "database/electiondatabase.h"
#include "database/resultsstore.h"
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
#include "serial/serialport.h"
#include "terminal/commlog.h"
#include "terminal/logcommands.h"
#include "terminal/terminaltext.h"
#include "terminal/textbox.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>

namespace {

// The transmission's window where there is none to show (a session without widgets).
class NoCancelWindow : public CancelWindow
{
public:
    void setLabelText(const QString &) override {}
    void setProgress(qint64, qint64) override {}
    void showWindow() override {}
    void hideWindow() override {}
};

const QString kStatusBlank = QStringLiteral("Status: ");

} // namespace

struct TerminalSession::Impl
{
    std::unique_ptr<SerialPort> port;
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
    std::unique_ptr<ResultsStore> resultsStore;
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

    std::unique_ptr<ViewUpdates> updates;
    std::unique_ptr<LoadProgress> voterProgress;
    std::unique_ptr<LoadProgress> candidateProgress;
    // Status texts that stay until they stop being true: the result a command left in the
    // "Status" panel (replaced when the next command starts) and the loss of the port (until it
    // is open again).
    QString commandResult;
    QString disconnected;
};

TerminalSession::TerminalSession(std::unique_ptr<SerialDevice> device, WindowControls &window, TextBox &box,
                                 Prompter &prompter, Clock &clock, SettingsStore &settings,
                                 const Options &options, QObject *parent)
    : QObject(parent), m_window(window), m_prompter(prompter), m_clock(clock), m_settings(settings),
      d(std::make_unique<Impl>())
{
    d->port = std::make_unique<SerialPort>(std::move(device),
                                           [this](int n) { return m_settings.portDevice(n); }, this);
    d->handler = std::make_unique<CommEventHandler>(*d->port, m_state, m_exchangeMode, window, prompter, this);
    d->connection = std::make_unique<PortConnection>(*d->port, window, prompter, clock);
    d->terminal = std::make_unique<TerminalText>(box, d->log, prompter, m_state);
    d->logCommands = std::make_unique<LogCommands>(d->log, window, prompter);
    d->terminal->setCloseLogCommand([this] { d->logCommands->closeLogFile(); });
    const QString dbPath =
        options.databasePath.isEmpty() ? ElectionDatabase::defaultFileName() : options.databasePath;
    d->database = std::make_unique<ElectionDatabase>(dbPath);

    d->linePort = std::make_unique<SerialLinePort>(*d->port);
    d->votersGrid = std::make_unique<RecordGridModel>(ExchangeProfile::votersHeaders());
    d->candidatesGrid = std::make_unique<RecordGridModel>(ExchangeProfile::candidatesHeaders());
    // The grids and the load progress show what changed at the screen's update tick.
    d->updates = std::make_unique<ViewUpdates>(clock, [this] { return d->handler->lineInHand(); });
    d->voterProgress = std::make_unique<LoadProgress>(LoadProgress::List::Voters, window, clock);
    d->candidateProgress = std::make_unique<LoadProgress>(LoadProgress::List::Candidates, window, clock);
    for (RecordGridModel *grid : {d->votersGrid.get(), d->candidatesGrid.get()}) {
        grid->setPendingNotifier([this] { d->updates->changed(); });
        d->updates->addSource({[grid] { return grid->hasPending(); }, [grid] { grid->showPending(); }});
    }
    connect(d->handler.get(), &CommEventHandler::lineHandled, d->updates.get(), &ViewUpdates::lineDone);
    for (LoadProgress *progress : {d->voterProgress.get(), d->candidateProgress.get()}) {
        progress->setPendingNotifier([this] { d->updates->changed(); });
        d->updates->addSource({[progress] { return progress->hasPending(); }, [progress] { progress->showPending(); }});
    }
    d->resultsGrid = std::make_unique<ResultsGridModel>();
    d->resultsStore = std::make_unique<ResultsStore>(dbPath);
    d->results = std::make_unique<ResultsCollection>(m_state, *d->linePort, *d->resultsStore, window, prompter);
    connect(d->results.get(), &ResultsCollection::stored, d->resultsGrid.get(), &ResultsGridModel::countStored);

    CancelWindow &cancelWindow = options.cancelWindow ? *options.cancelWindow : d->noCancelWindow;
    cancelWindow.attach(d->transmit);
    d->dialer = std::make_unique<Dialer>(*d->port, window, prompter, *d->connection, settings, m_state);
    d->transmitter = std::make_unique<TextTransmitter>(*d->port, window, prompter, cancelWindow, d->transmit, clock);
    d->lineControl = std::make_unique<LineControl>(*d->port, prompter, window);
    d->properties = std::make_unique<PortPropertiesCommand>(*d->port, settings, prompter, window, m_echoOn);
    d->propertiesEditor = options.propertiesEditor;

    connect(d->port.get(), &SerialPort::onComm, d->handler.get(), &CommEventHandler::OnComm);
    connect(d->port.get(), &SerialPort::portLost, this, [this](const QString &message) {
        // The device went away: the port closed itself. The exchange state stays as it was, so
        // reopening continues with the record in hand (portOpenChanged abandons a collection).
        d->connection->applyPortState(false);
        d->voterProgress->portClosed(true);
        d->candidateProgress->portClosed(true);
        d->disconnected = QStringLiteral("Status: ") + message;
        m_window.setPanelText(Panel::Status, d->disconnected);
        m_prompter.warn(message);
    });
    connect(d->port.get(), &SerialPort::portOpenChanged, this, [this](bool open) {
        if (!open) {
            d->results->abandon();   // the counts already acknowledged stay stored
            d->voterProgress->portClosed(false);
            d->candidateProgress->portClosed(false);
        } else if (!d->disconnected.isEmpty()) {
            // The port is there again: the loss is no longer true.
            if (m_window.panelText(Panel::Status) == d->disconnected)
                m_window.setPanelText(Panel::Status, kStatusBlank);
            d->disconnected.clear();
        }
    });
}

TerminalSession::~TerminalSession()
{
    // The exchanges and recordsets go before the database connection they read from.
    d->handler->setReceivers(nullptr, nullptr, nullptr);
    d->voters.reset();
    d->candidates.reset();
    d->voterRecords.reset();
    d->candidateRecords.reset();
}

void TerminalSession::startUp()
{
    StepTrap trap;
    trap.attempt([&] { restorePortConfiguration(*d->port, m_settings, m_prompter, m_echoOn); });
    // The check mark of DTREnable shows what the port holds (DTR is on from the start).
    m_window.setCommandChecked(Command::DTREnable, d->port->dtrEnable());

    if (!d->database->open()) {
        qCWarning(lcApp) << "election database:" << d->database->problems();
        const QString path = QDir::toNativeSeparators(QFileInfo(d->database->path()).absoluteFilePath());
        m_prompter.warn(QStringLiteral("The election database %1 cannot be used:\n%2\n\n"
                                       "Create one with kt-make-sample-db (kt-make-sample-db --out \"%1\"), "
                                       "then start Kestrun Terminal again. Until then the terminal works, "
                                       "but the lists that need the database get no answer.")
                            .arg(path, d->database->problems().join(QLatin1Char('\n'))));
    }
    d->voterRecords = d->database->openRecordset(ElectionDatabase::voters().name);
    d->candidateRecords = d->database->openRecordset(ElectionDatabase::candidates().name);
    d->resultsGrid->setDatabaseFile(d->database->path());

    d->voters = std::make_unique<ExchangeEngine>(ExchangeProfile::voters(), m_state, *d->linePort,
                                                 *d->voterRecords, *d->votersGrid, m_window, *d->terminal,
                                                 ExchangeEngine::windowYield(m_window));
    d->candidates = std::make_unique<ExchangeEngine>(ExchangeProfile::candidates(), m_state, *d->linePort,
                                                     *d->candidateRecords, *d->candidatesGrid, m_window,
                                                     *d->terminal);
    d->voters->setProgress(d->voterProgress.get());
    d->candidates->setProgress(d->candidateProgress.get());
    d->handler->setReceivers(d->voters.get(), d->candidates.get(), d->results.get());

    // The data controls show where each recordset stands; a table is counted when its list is
    // chosen (counting a million rows takes a noticeable moment, start-up does not wait for it).
    d->voterProgress->setRecordCount(-1);
    d->candidateProgress->setRecordCount(-1);
    m_window.setDataControlText(DataControl::Results, QStringLiteral("Results"));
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
    if (after != statusBefore && after != kStatusBlank && after != d->disconnected)
        d->commandResult = after;
}

void TerminalSession::trigger(Command command)
{
    commandStarting();
    const QString statusBefore = m_window.panelText(Panel::Status);
    switch (command) {
    case Command::OpenLog: d->logCommands->openLogFile(); break;
    case Command::CloseLog: d->logCommands->closeLogFile(); break;
    case Command::Import:
        // Importing has no working command yet; the click only says so.
        m_window.setPanelText(Panel::Status, QStringLiteral("Status: Import is not available"));
        m_window.setTimerEnabled(WindowTimer::Timer2, true);
        break;
    case Command::SendText: d->transmitter->transmitTextFile(); break;
    case Command::FileExit: emit exitRequested(); break;
    case Command::PortOpen: d->connection->toggle(); break;
    case Command::Properties:
        if (d->propertiesEditor) {
            const bool wasOpen = d->port->portOpen();
            d->properties->run(*d->propertiesEditor);
            // A port change that failed leaves the port closed: the window shows it closed.
            if (wasOpen && !d->port->portOpen())
                d->connection->applyPortState(false);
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
    case Command::Voters: chooseExchange(QStringLiteral("b")); break;
    case Command::Candidates: chooseExchange(QStringLiteral("a")); break;
    case Command::Results: chooseExchange(QStringLiteral("c")); break;
    case Command::SendAgain: sendAgainFromFirst(); break;
    }
    commandEnded(statusBefore);
}

void TerminalSession::chooseExchange(const QString &mode)
{
    Grid shown = Grid::Results;
    if (mode == QLatin1String("b"))
        shown = Grid::Voters;
    else if (mode == QLatin1String("a"))
        shown = Grid::Candidates;

    // Another Database command abandons a results collection in progress.
    d->results->abandon();
    m_exchangeMode = mode;
    // The list's records are counted once, as it is chosen; only the two lists can start again.
    if (LoadProgress *progress = shown == Grid::Results ? nullptr : &this->progress(shown)) {
        const ElectionDatabase::TableSpec &table =
            shown == Grid::Voters ? ElectionDatabase::voters() : ElectionDatabase::candidates();
        progress->setRecordCount(d->database->recordCount(table.name));
    } else {
        const int rows = d->database->recordCount(ElectionDatabase::results().name);
        m_window.setDataControlText(DataControl::Results,
                                    rows < 0 ? QStringLiteral("Results: not available")
                                             : QStringLiteral("Results: %1 rows").arg(DisplayText::number(rows)));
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
    if (m_exchangeMode == QLatin1String("b"))
        engine = d->voters.get();
    else if (m_exchangeMode == QLatin1String("a"))
        engine = d->candidates.get();
    if (!engine)
        return;   // the results have no first record to go back to
    LoadProgress &progress = this->progress(engine == d->voters.get() ? Grid::Voters : Grid::Candidates);
    if (progress.inRecord()) {
        const QString question =
            QStringLiteral("%1 is being sent. Start the %2 again from the first record?\n\n"
                           "The unit gets the first record's values from its next request on.")
                .arg(progress.positionText(), progress.plural().toLower());
        if (m_prompter.message(question, Prompter::Buttons::OkCancel, Prompter::Icon::Question, applicationTitle())
            != Prompter::Answer::Ok)
            return;
    }
    StepTrap trap;
    trap.attempt([&] { engine->backToFirstRecord(); });
    if (trap.failed())
        m_prompter.warn(trap.lastMessage());
}

void TerminalSession::timerTick(WindowTimer timer)
{
    switch (timer) {
    case WindowTimer::Timer1: d->connection->clockTick(); break;
    case WindowTimer::Timer2: d->handler->statusTimerTick(); break;
    case WindowTimer::Timer3: break;   // only switched on and off around the short yields
    }
}

int TerminalSession::keyPress(int key)
{
    return d->terminal->keyPress(key, *d->port, m_echoOn);
}

bool TerminalSession::shutDown()
{
    if (d->port->portOpen()) {
        constexpr qint64 grace = 10000;
        qint64 deadline = m_clock.elapsedMs() + grace;
        // Drained, or the port was closed while we waited: go on. Past the deadline: ask.
        while (!d->port->waitUntilSent([&] { return m_clock.elapsedMs() > deadline; }, 100)) {
            const auto answer = m_prompter.message(QStringLiteral("Data cannot be sent"),
                                                   Prompter::Buttons::AbortRetryIgnore,
                                                   Prompter::Icon::Question, applicationTitle());
            if (answer == Prompter::Answer::Abort)
                return false;
            if (answer == Prompter::Answer::Ignore)
                break;
            deadline = m_clock.elapsedMs() + grace;
        }
        StepTrap trap;
        trap.attempt([&] { d->port->setPortOpen(false); });
    }
    if (d->log.isOpen())
        d->logCommands->closeLogFile();
    // A text transmission that was waiting when the program ends stops at its next test.
    d->transmit.cancelTransmit = true;
    return true;
}

SerialPort &TerminalSession::port() { return *d->port; }
CommEventHandler &TerminalSession::commHandler() { return *d->handler; }
PortConnection &TerminalSession::connection() { return *d->connection; }
TerminalText &TerminalSession::terminal() { return *d->terminal; }
CommLog &TerminalSession::log() { return d->log; }
ElectionDatabase &TerminalSession::database() { return *d->database; }
LogCommands &TerminalSession::logCommands() { return *d->logCommands; }
ResultsCollection &TerminalSession::results() { return *d->results; }
Dialer &TerminalSession::dialer() { return *d->dialer; }
TextTransmitter &TerminalSession::transmitter() { return *d->transmitter; }
TransmitState &TerminalSession::transmitState() { return d->transmit; }
LineControl &TerminalSession::lineControl() { return *d->lineControl; }
PortPropertiesCommand &TerminalSession::properties() { return *d->properties; }
LoadProgress &TerminalSession::progress(Grid list)
{
    return list == Grid::Candidates ? *d->candidateProgress : *d->voterProgress;
}
ViewUpdates &TerminalSession::viewUpdates() { return *d->updates; }

QAbstractItemModel *TerminalSession::grid(Grid grid)
{
    switch (grid) {
    case Grid::Voters: return d->votersGrid.get();
    case Grid::Candidates: return d->candidatesGrid.get();
    case Grid::Results: return d->resultsGrid.get();
    }
    return nullptr;
}
