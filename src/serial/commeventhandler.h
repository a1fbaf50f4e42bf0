// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/lineassembler.h"

#include <QObject>
#include <QString>

class SerialPort;
class Prompter;
class WindowControls;
struct ExchangeState;

// What happens to the rest of a notification after an exchange handled its line.
enum class LineOutcome {
    Normal,            // drain the output, report the status
    IgnoreErrors,      // drain and report, skipping any step that fails
    EndNotification,   // end the notification at once: no drain, no report
};

// An exchange that completed lines are handed to. The line is in ExchangeState::receivedLine.
class LineReceiver
{
public:
    virtual ~LineReceiver() = default;
    virtual LineOutcome handleLine() = 0;
};

// The handler of the port's notifications: classifies the event, assembles received text into
// lines, hands each completed line to the exchange that the mode selects, waits for the output
// to drain and reports the event or error. While the results collection takes texts (lines()
// cut as texts), received text goes to it through the assembler instead, and no line is made.
class CommEventHandler : public QObject
{
    Q_OBJECT
public:
    CommEventHandler(SerialPort &port, ExchangeState &state, const QString &exchangeMode, WindowControls &window,
                     Prompter &prompter, QObject *parent = nullptr);

    // "b" voters, "a" candidates, anything else results.
    void setReceivers(LineReceiver *voters, LineReceiver *candidates, LineReceiver *results);

    // The line assembly of the received text (the results collection takes its texts from it).
    LineAssembler &lines() { return m_lines; }
    bool lineIncomplete() const { return m_lines.lineIncomplete(); }
    // The results collection is done with its texts: what it did not take is assembled as a
    // chunk, and a line it completes is handed over.
    void linesAgain();
    // True while an exchange handles a completed line: between reading a request and writing its
    // reply, or an echo and its acknowledgement (nested lines included). The screen waits then.
    bool lineInHand() const { return m_linesInHand > 0; }

    // The classification of an event code: the text recorded, and whether it is an error.
    struct Classification
    {
        QString eventMessage;
        QString errorMessage;
    };
    static Classification classify(int code);

    // Waits, letting events run, until the port has sent everything. Returns when the count
    // cannot be read any more (the port was closed meanwhile).
    void DrainOutput();

    // One notification with the given event code (OnComm reads the code from the port).
    void handleEvent(int code);

signals:
    // A completed line was handed over and what the exchange wrote has left (after DrainOutput):
    // answerBytes were written for it.
    void lineHandled(qint64 answerBytes);

public slots:
    void OnComm();
    void statusTimerTick();   // Timer2

private:
    bool receivePath();                   // false when the exchange ended the notification
    bool handOver(const QString &line);   // likewise
    void ReportCommStatus(const Classification &texts);

    SerialPort &m_port;
    ExchangeState &m_state;
    const QString &m_exchangeMode;
    WindowControls &m_window;
    Prompter &m_prompter;
    LineReceiver *m_voters = nullptr;
    LineReceiver *m_candidates = nullptr;
    LineReceiver *m_results = nullptr;
    LineAssembler m_lines;
    int m_linesInHand = 0;
};
