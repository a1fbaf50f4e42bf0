#include "app/terminalsession.h"

#include "app/portconnection.h"
#include "central/centralforwarder.h"
#include "central/centralsettings.h"
#include "common/clock.h"
#include "common/eventwait.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "config/settingsstore.h"
#include "config/startuprestore.h"
#include "database/electiondatabase.h"
#include "database/resultsstore.h"
#include "exchange/exchangeengine.h"
#include "exchange/exchangeprofile.h"
#include "exchange/lineport.h"
#include "exchange/recordgridmodel.h"
#include "exchange/resultscollection.h"
#include "exchange/resultsgridmodel.h"
#include "serial/commeventhandler.h"
#include "serial/serialport.h"
#include "terminal/commlog.h"
#include "terminal/logcommands.h"
#include "terminal/terminaltext.h"
#include "terminal/textbox.h"

#include <QAbstractItemModel>

struct TerminalSession::Parts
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
    std::unique_ptr<CentralForwarder> central;
    QString databasePath;
};

TerminalSession::TerminalSession(std::unique_ptr<SerialDevice> device, WindowControls &window, TextBox &box,
                                 Prompter &prompter, Clock &clock, SettingsStore &settings,
                                 const Options &options, QObject *parent)
    : QObject(parent), m_window(window), m_prompter(prompter), m_clock(clock), m_settings(settings),
      p(std::make_unique<Parts>())
{
    p->port = std::make_unique<SerialPort>(std::move(device),
                                           [this](int n) { return m_settings.portDevice(n); }, this);
    p->handler = std::make_unique<CommEventHandler>(*p->port, m_state, m_exchangeMode, window, prompter, this);
    p->connection = std::make_unique<PortConnection>(*p->port, window, prompter, clock);
    p->terminal = std::make_unique<TerminalText>(box, p->log, prompter, m_state);
    p->logCommands = std::make_unique<LogCommands>(p->log, window, prompter);
    p->terminal->setCloseLogCommand([this] { p->logCommands->closeLogFile(); });
    const QString dbPath =
        options.databasePath.isEmpty() ? ElectionDatabase::defaultFileName() : options.databasePath;
    p->database = std::make_unique<ElectionDatabase>(dbPath);
    p->databasePath = dbPath;

    p->linePort = std::make_unique<SerialLinePort>(*p->port);
    p->votersGrid = std::make_unique<RecordGridModel>(ExchangeProfile::votersHeaders());
    p->candidatesGrid = std::make_unique<RecordGridModel>(ExchangeProfile::candidatesHeaders());
    p->resultsGrid = std::make_unique<ResultsGridModel>();
    p->resultsStore = std::make_unique<ResultsStore>(dbPath);
    p->results = std::make_unique<ResultsCollection>(m_state, *p->linePort, *p->resultsStore, window, prompter);
    connect(p->results.get(), &ResultsCollection::stored, p->resultsGrid.get(), &ResultsGridModel::countStored);

    connect(p->port.get(), &SerialPort::onComm, p->handler.get(), &CommEventHandler::OnComm);
    connect(p->port.get(), &SerialPort::portLost, this, [this](const QString &message) {
        // The device went away: the port closed itself. The exchange state stays as it was, so
        // reopening continues with the record in hand (portOpenChanged abandons a collection).
        p->connection->applyPortState(false);
        m_window.setPanelText(QStringLiteral("Status"), QStringLiteral("Status: ") + message);
        m_prompter.warn(message);
    });
    connect(p->port.get(), &SerialPort::portOpenChanged, this, [this](bool open) {
        if (!open)
            p->results->abandon();   // the counts already acknowledged stay stored
    });
}

TerminalSession::~TerminalSession()
{
    stopCentral();
    // The exchanges and recordsets go before the database connection they read from.
    p->handler->setReceivers(nullptr, nullptr, nullptr);
    p->voters.reset();
    p->candidates.reset();
    p->voterRecords.reset();
    p->candidateRecords.reset();
}

void TerminalSession::startUp()
{
    StepTrap trap;
    trap.attempt([&] { restorePortConfiguration(*p->port, m_settings, m_prompter, m_echoOn); });

    if (!p->database->open())
        m_prompter.warn(p->database->problems().join(QLatin1Char('\n')));
    p->voterRecords = p->database->openRecordset(ElectionDatabase::voters().name);
    p->candidateRecords = p->database->openRecordset(ElectionDatabase::candidates().name);
    p->resultsGrid->setDatabaseFile(p->database->path());

    // The short yield before some voter replies: pending events run with Timer3 switched on.
    auto yield = [this] {
        m_window.setTimerEnabled(QStringLiteral("Timer3"), true);
        EventWait::processPending();
        m_window.setTimerEnabled(QStringLiteral("Timer3"), false);
        EventWait::processPending();
    };
    p->voters = std::make_unique<ExchangeEngine>(ExchangeProfile::voters(), m_state, *p->linePort,
                                                 *p->voterRecords, *p->votersGrid, m_window, *p->terminal, yield);
    p->candidates = std::make_unique<ExchangeEngine>(ExchangeProfile::candidates(), m_state, *p->linePort,
                                                     *p->candidateRecords, *p->candidatesGrid, m_window,
                                                     *p->terminal);
    p->handler->setReceivers(p->voters.get(), p->candidates.get(), p->results.get());
    startCentral();
}

void TerminalSession::startCentral()
{
    stopCentral();
    CentralSettings settings = CentralSettings::load(m_settings);
    if (!settings.enabled())
        return;
    settings.hostId = CentralSettings::ensureHostId(m_settings);
    p->central = std::make_unique<CentralForwarder>(p->databasePath, settings);
    connect(p->central.get(), &CentralForwarder::statusChanged, this, &TerminalSession::centralStatusChanged);
    // The collection commits its audit rows with these steps: each wakes the forwarder.
    CentralForwarder *central = p->central.get();
    connect(p->results.get(), &ResultsCollection::stored, central, &CentralForwarder::notifyAppended);
    connect(p->results.get(), &ResultsCollection::finished, central, &CentralForwarder::notifyAppended);
    connect(p->results.get(), &ResultsCollection::abandoned, central, &CentralForwarder::notifyAppended);
    central->start();
}

void TerminalSession::stopCentral()
{
    p->central.reset();   // stops its thread
}

CentralForwarder *TerminalSession::central()
{
    return p->central.get();
}

void TerminalSession::chooseExchange(const QString &mode)
{
    static const QString grids[3] = {QStringLiteral("flxVoters"), QStringLiteral("flxCand"),
                                     QStringLiteral("flxRes")};
    int shown = 2;
    if (mode == QLatin1String("b"))
        shown = 0;
    else if (mode == QLatin1String("a"))
        shown = 1;

    // Another Database command abandons a results collection in progress.
    p->results->abandon();
    m_exchangeMode = mode;
    m_window.setGridVisible(grids[shown], true);
    for (int i = 0; i < 3; ++i)
        if (i != shown)
            m_window.setGridVisible(grids[i], false);

    if (!p->port->portOpen())
        p->connection->toggle();
}

bool TerminalSession::shutDown()
{
    if (p->port->portOpen()) {
        constexpr qint64 grace = 10000;
        qint64 deadline = m_clock.elapsedMs() + grace;
        // Drained, or the port was closed while we waited: go on. Past the deadline: ask.
        while (!p->port->waitUntilSent([&] { return m_clock.elapsedMs() > deadline; }, 100)) {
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
        trap.attempt([&] { p->port->setPortOpen(false); });
    }
    if (p->log.isOpen())
        p->logCommands->closeLogFile();
    stopCentral();
    return true;
}

SerialPort &TerminalSession::port() { return *p->port; }
CommEventHandler &TerminalSession::commHandler() { return *p->handler; }
PortConnection &TerminalSession::connection() { return *p->connection; }
TerminalText &TerminalSession::terminal() { return *p->terminal; }
CommLog &TerminalSession::log() { return p->log; }
ElectionDatabase &TerminalSession::database() { return *p->database; }

LogCommands &TerminalSession::logCommands() { return *p->logCommands; }
ResultsCollection &TerminalSession::results() { return *p->results; }
QAbstractItemModel *TerminalSession::votersGrid() { return p->votersGrid.get(); }
QAbstractItemModel *TerminalSession::candidatesGrid() { return p->candidatesGrid.get(); }
QAbstractItemModel *TerminalSession::resultsGrid() { return p->resultsGrid.get(); }
