#pragma once

#include "common/controls.h"
#include "common/exchangestate.h"
#include "config/portproperties.h"

#include <QObject>
#include <QString>
#include <memory>

class SerialDevice;
class SerialPort;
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
class Dialer;
class TextTransmitter;
class LineControl;
class LoadProgress;
class ViewUpdates;
struct TransmitState;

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
        QString databasePath;    // empty: "election1.mdb" in the working directory
        // The transmission's cancel window; none: the transmission runs without one.
        CancelWindow *cancelWindow = nullptr;
        // The properties dialog; none: the Properties command does nothing.
        PortPropertiesCommand::Editor *propertiesEditor = nullptr;
    };

    TerminalSession(std::unique_ptr<SerialDevice> device, WindowControls &window, TextBox &box,
                    Prompter &prompter, Clock &clock, SettingsStore &settings,
                    const Options &options, QObject *parent = nullptr);
    ~TerminalSession() override;

    // The start-up steps that are not widget layout: the restore of the stored port configuration,
    // and opening the database (its problems are shown to the operator once).
    void startUp();

    // A command of the menus (or of its tool bar button). File > Exit is the window's: the session
    // only announces it (exitRequested).
    void trigger(Command command);

    // A Database menu command: "b" voters, "a" candidates, "c" results.
    void chooseExchange(const QString &mode);

    // Database > Send Again from the First Record: the chosen list's recordset back to its first
    // record, so that the next unit can be loaded. Asks first when a record is half sent.
    void sendAgainFromFirst();

    // A tick of one of the window's timers.
    void timerTick(WindowTimer timer);

    // A key typed into the terminal box: returns the key to let into the box (0: none).
    int keyPress(int key);

    // The shutdown's drain and close. Returns false when the operator chose Abort
    // (the program keeps running).
    bool shutDown();

    SerialPort &port();
    ExchangeState &state() { return m_state; }
    const QString &exchangeMode() const { return m_exchangeMode; }
    bool &echoOn() { return m_echoOn; }
    CommEventHandler &commHandler();
    PortConnection &connection();
    TerminalText &terminal();
    LogCommands &logCommands();
    ResultsCollection &results();
    CommLog &log();
    ElectionDatabase &database();
    Dialer &dialer();
    TextTransmitter &transmitter();
    TransmitState &transmitState();
    LineControl &lineControl();
    PortPropertiesCommand &properties();
    LoadProgress &progress(Grid list);   // Grid::Voters or Grid::Candidates
    ViewUpdates &viewUpdates();
    SettingsStore &settings() { return m_settings; }
    Prompter &prompter() { return m_prompter; }
    WindowControls &window() { return m_window; }
    Clock &clock() { return m_clock; }

    // The grid models of flxVoters, flxCand and flxRes.
    QAbstractItemModel *grid(Grid grid);
    QAbstractItemModel *votersGrid() { return grid(Grid::Voters); }
    QAbstractItemModel *candidatesGrid() { return grid(Grid::Candidates); }
    QAbstractItemModel *resultsGrid() { return grid(Grid::Results); }

signals:
    // File > Exit was chosen.
    void exitRequested();

private:
    void commandStarting();
    void commandEnded(const QString &statusBefore);

    struct Impl;
    WindowControls &m_window;
    Prompter &m_prompter;
    Clock &m_clock;
    SettingsStore &m_settings;
    ExchangeState m_state;
    QString m_exchangeMode;
    bool m_echoOn = false;
    std::unique_ptr<Impl> d;
};
