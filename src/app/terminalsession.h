// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/controls.h"
#include "config/portproperties.h"
#include "exchange/echostate.h"
#include "serial/commeventhandler.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class SerialDevice;
class SerialPort;
class PortReconnector;
class TrafficRecorder;
class LineStatus;
class MonitorView;
class CommEventHandler;
class PortConnection;
class TerminalText;
class CommLog;
class ElectionDatabase;
class WindowControls;
class TextBox;
class Prompter;
class Clock;
class SettingsStore;
class QAbstractItemModel;
class LogCommands;
class ResultsCollection;
class CancelWindow;
class ImportDialogInterface;
class ReportViewerInterface;
class Dialer;
class TextTransmitter;
class LineControl;
class Notices;
class ResultsWorker;
class LoadProgress;
class ViewUpdates;
struct TransmitState;
class CentralForwarder;
class BoothBoardModel;
class BoothBoardDisplay;

// The program without its widgets: the serial port, the receive path, the exchanges, the database,
// the terminal text, the port connection and every command of the menus, assembled in one place.
// The main window creates one, puts its widgets in front of it and hands it the operator's commands;
// end-to-end tests and the results host run one on a pseudo-terminal without a window.
class TerminalSession : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString databasePath;   // empty: "election1.mdb" in the working directory
        // The transmission's cancel window; none: the transmission runs without one.
        CancelWindow *cancelWindow = nullptr;
        // The properties dialog; none: the Properties command does nothing.
        PortPropertiesCommand::Editor *propertiesEditor = nullptr;
        // The import dialog and the report's viewer, made for each run; none: the command does nothing.
        std::function<std::unique_ptr<ImportDialogInterface>()> importDialog;
        std::function<std::unique_ptr<ReportViewerInterface>(const QString &databasePath)> reportViewer;
        // The Central Results dialog over the settings store: true when the operator saved a change.
        std::function<bool(SettingsStore &store)> centralDialog;
        // The monitor pane; none: the View menu's pane command only keeps the state.
        MonitorView *monitorView = nullptr;
        // Where non-modal notices go; none: they are logged only.
        Notices *notices = nullptr;
        // The commands that only the window shows (the keyboard reference, About); none: nothing.
        std::function<void(Command command)> windowCommand;
        // Where View > Booths shows the booth board; none: the command only keeps the state.
        BoothBoardDisplay *boothBoardDisplay = nullptr;
        // Without the audit trail the results collection writes no ResultsAudit rows (only for
        // measuring what the trail costs).
        bool resultsAuditTrail = true;
        // The folder of the key that signs the audit trail; empty: the user's data folder.
        QString keyFolder;
    };

    TerminalSession(std::unique_ptr<SerialDevice> device, WindowControls &window, TextBox &box, Prompter &prompter,
                    Clock &clock, SettingsStore &settings, const Options &options, QObject *parent = nullptr);
    ~TerminalSession() override;

    // The start-up steps that are not widget layout: the restore of the stored port configuration,
    // and opening the database (its problems are shown to the operator once). An Access
    // election1.mdb is offered for conversion first, read in the background: startedUp() says
    // when the database is open.
    void startUp();

    // A command of the menus (or of its tool bar button). File > Exit is the window's: the session
    // only announces it (exitRequested).
    void trigger(Command command);

    // Forwarding of the results audit trail to the central server, when [Central] Host is set:
    // startUp() starts it; call again after the [Central] settings changed. Stopped by shutDown()
    // and the destructor. centralStatusChanged() carries the status bar's text.
    void startCentral();
    void stopCentral();

    // A Database menu command: Voters, Candidates or Results. While a results collection runs,
    // Results leaves it as it is and the others ask first whether to abandon it.
    void chooseExchange(ExchangeMode mode);

    // Opens the election database (again) and starts the voter and candidate recordsets at their
    // first records; the grids start empty again when `clearGrids`. Problems are shown once.
    void openDatabase(bool clearGrids = false);
    // File > Import...: the dialog (it does not wait), then the import on a thread of its own.
    void startImport();
    bool importRunning() const;   // the import's dialog is open
    // Shows or hides the monitor pane (View > Monitor Pane) and remembers it for the next start.
    void showMonitor(bool visible);
    // Database > Send Again from the First Record: the chosen list's recordset back to its first
    // record, so that the next unit can be loaded. Asks first when a record is half sent.
    void sendAgainFromFirst();
    // File > Save a Copy of the Election Database: a consistent copy (while the collection goes
    // on), verified before it takes the chosen name; the outcome in the status panel.
    void saveDatabaseCopy();
    // View > Booths: shows or hides the booth board; it reads the database (in the background)
    // when it is first shown and follows the collections from then on.
    void showBooths(bool visible);
    // Whether the results are certified (collections are then refused).
    bool resultsCertified() const;

    // A tick of one of the window's timers.
    void timerTick(WindowTimer timer);

    // A key typed into the terminal box: returns the key to let into the box (0: none).
    int keyPress(int key);

    // The shutdown: the drain of pending output (up to 10 s at a time, then "Data cannot be sent"
    // with Abort, Retry, Ignore), the port and the log closed. True when it has completed; false
    // when the operator chose to keep the program running, or while the output drains: then
    // shutDownCompleted() follows once it has completed (nothing when Abort is chosen later).
    bool shutDown();
    bool shuttingDown() const;

    SerialPort &port();
    PortReconnector &reconnector();
    // The traffic view's entries and its file; the line's state for the status bar.
    TrafficRecorder &traffic();
    LineStatus &lineStatus();
    EchoState &echoState() { return m_echo; }
    ExchangeMode exchangeMode() const { return m_exchangeMode; }
    bool &echoOn() { return m_echoOn; }
    CommEventHandler &commHandler();
    PortConnection &connection();
    TerminalText &terminal();
    ResultsCollection &results();
    ResultsWorker &resultsWorker();
    ElectionDatabase &database();
    TransmitState &transmitState();
    LoadProgress &progress(Grid list);   // Grid::Voters or Grid::Candidates
    ViewUpdates &viewUpdates();
    BoothBoardModel &boothBoard();

    // The grid models of flxVoters, flxCand and flxRes.
    QAbstractItemModel *grid(Grid grid);
    QAbstractItemModel *votersGrid() { return grid(Grid::Voters); }
    QAbstractItemModel *candidatesGrid() { return grid(Grid::Candidates); }
    QAbstractItemModel *resultsGrid() { return grid(Grid::Results); }

signals:
    // The election database is open (at once, or after an Access file's conversion).
    void startedUp();
    // File > Exit was chosen.
    void exitRequested();
    // A shutdown that waited for pending output has completed: the program is to end.
    void shutDownCompleted();
    // The status of the forwarding to the central server, for the status bar ("Central: ...").
    void centralStatusChanged(const QString &text);

private:
    // Asks whether to abandon the collection in progress (when it must ask) and abandons it on
    // Yes. True when no collection runs any more.
    bool abandonResults(const QString &reason, bool alwaysAsk, const QString &question);
    void commandStarting();
    // A voter load has started: an empty No.of Seats or No.of Cand box is said and marked.
    void sayEmptyBoxes();
    void commandEnded(const QString &statusBefore);
    void shutdownWait();   // one look at the pending output while the shutdown waits
    void finishShutDown();

    struct Impl;
    WindowControls &m_window;
    Prompter &m_prompter;
    Clock &m_clock;
    SettingsStore &m_settings;
    EchoState m_echo;
    ExchangeMode m_exchangeMode = ExchangeMode::None;
    bool m_echoOn = false;
    std::unique_ptr<Impl> d;
};
