// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
    // A receiver that reads the port's input itself while it runs (the results collection):
    // then the received text goes to takeRawInput() and no line assembly sees it. What the
    // receiver leaves (text behind the point where it finished) is returned and goes on to the
    // line assembly.
    virtual bool takesRawInput() const { return false; }
    virtual QString takeRawInput(const QString &text) { return text; }
};

// The handler of the port's notifications: classifies the event, assembles received text into
// lines, hands each completed line to the exchange that the mode selects, waits for the output
// to drain and reports the event or error.
class CommEventHandler : public QObject
{
    Q_OBJECT
public:
    CommEventHandler(SerialPort &port, ExchangeState &state, const QString &exchangeMode, WindowControls &window,
                     Prompter &prompter, QObject *parent = nullptr);

    // "b" voters, "a" candidates, anything else results.
    void setReceivers(LineReceiver *voters, LineReceiver *candidates, LineReceiver *results);

    bool lineIncomplete() const { return m_lineIncomplete; }
    // True while an exchange handles a completed line: between reading a request and writing its
    // reply, or an echo and its acknowledgement (nested lines included). The screen waits then.
    bool lineInHand() const { return m_linesInHand > 0; }

    // The most text kept for a line that has not ended yet. Beyond it the line is dropped (and
    // what follows up to its CR), so a unit or a line fault that sends no CR cannot grow the
    // program without bound.
    static constexpr int MaxPendingText = 65536;
    static QString lineTooLongText() { return QStringLiteral("line longer than 65,536 characters discarded"); }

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
    bool receivePath();   // false when the exchange ended the notification
    void ReportCommStatus(const Classification &texts);

    SerialPort &m_port;
    ExchangeState &m_state;
    const QString &m_exchangeMode;
    WindowControls &m_window;
    Prompter &m_prompter;
    LineReceiver *m_voters = nullptr;
    LineReceiver *m_candidates = nullptr;
    LineReceiver *m_results = nullptr;
    bool m_lineIncomplete = false;
    bool m_discardingLine = false;   // a line beyond the cap is being dropped up to its CR
    int m_linesInHand = 0;
};
