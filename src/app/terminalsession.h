#pragma once

#include "common/exchangestate.h"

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
class Recordset;
class WindowControls;
class TextBox;
class Prompter;
class Clock;
class SettingsStore;
class QAbstractItemModel;
class LineReceiver;
class LogCommands;
class ResultsCollection;
class CentralForwarder;

// The program without its widgets: the serial port, the receive path, the exchanges, the database,
// the terminal text and the port connection, wired together. The main window creates one and puts
// its widgets in front of it; end-to-end tests run one on a pseudo-terminal without a window.
class TerminalSession : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString databasePath;    // empty: "election1.mdb" in the working directory
    };

    TerminalSession(std::unique_ptr<SerialDevice> device, WindowControls &window, TextBox &box,
                    Prompter &prompter, Clock &clock, SettingsStore &settings,
                    const Options &options, QObject *parent = nullptr);
    ~TerminalSession() override;

    // The start-up steps that are not widget layout: grid headers, the restore of the stored port
    // configuration, and opening the database (its problems are shown to the operator once).
    void startUp();

    // Forwarding of the results audit trail to the central server, when [Central] Host is set:
    // startUp() starts it; call again after the [Central] settings changed. Stopped by shutDown()
    // and the destructor. centralStatusChanged() carries the status bar's text.
    void startCentral();
    void stopCentral();
    CentralForwarder *central();

    // A Database menu command: "b" voters, "a" candidates, "c" results.
    void chooseExchange(const QString &mode);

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
    SettingsStore &settings() { return m_settings; }
    Prompter &prompter() { return m_prompter; }
    WindowControls &window() { return m_window; }
    Clock &clock() { return m_clock; }

    // The grid models of flxVoters, flxCand and flxRes.
    QAbstractItemModel *votersGrid();
    QAbstractItemModel *candidatesGrid();
    QAbstractItemModel *resultsGrid();

signals:
    void centralStatusChanged(const QString &text);

private:
    struct Parts;
    WindowControls &m_window;
    Prompter &m_prompter;
    Clock &m_clock;
    SettingsStore &m_settings;
    ExchangeState m_state;
    QString m_exchangeMode;
    bool m_echoOn = false;
    std::unique_ptr<Parts> p;
};
