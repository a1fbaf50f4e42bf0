// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/lineassembler.h"

#include <QObject>
#include <QString>
#include <deque>
#include <functional>

class SerialPort;
class Prompter;
class WindowControls;

// The exchange the operator chose in the Database menu; completed lines go to it. None (no list
// chosen yet) and Results both go to the results collection.
enum class ExchangeMode {
    None,
    Voters,
    Candidates,
    Results,
};

// What happens to the rest of a notification after an exchange handled its line.
enum class LineOutcome {
    Normal,            // drain the output, report the status
    IgnoreErrors,      // drain and report, skipping any step that fails
    EndNotification,   // end the notification at once: no drain, no report
    Later,             // the answer goes out in a later pass: the receiver calls finishLine()
};

// An exchange that completed lines are handed to.
class LineReceiver
{
public:
    virtual ~LineReceiver() = default;
    // One completed line, without CR, LF or backspace. Returns what the rest of the notification
    // does; LineOutcome::Later when the answer goes out after the pass (after a short yield): the
    // receiver then calls finishLine() once with the outcome, and the notification goes on from
    // there. Until then no further notification is handled.
    virtual LineOutcome handleLine(const QString &line) = 0;

    // Set by the receive path that hands this receiver its lines.
    void setLineFinished(std::function<void(LineOutcome)> finished) { m_lineFinished = std::move(finished); }

protected:
    void finishLine(LineOutcome outcome)
    {
        if (m_lineFinished)
            m_lineFinished(outcome);
    }

private:
    std::function<void(LineOutcome)> m_lineFinished;
};

// The handler of the port's notifications: classifies the event, assembles received text into
// lines, hands each completed line to the exchange that the mode selects, waits for the output
// to drain and reports the event or error.
//
// While the results collection takes texts (lines() cut as texts), received text goes to it
// through the assembler instead, and no line is made.
//
// Each notification is handled in passes that return to the event loop: the wait for the
// exchange's answer (a short yield before it goes out) and the wait for the output to leave are
// states, continued by the exchange and by the port's allSent(). While a notification waits, the
// port holds the next ones; they are handled, in order, once it has ended.
class CommEventHandler : public QObject
{
    Q_OBJECT
public:
    CommEventHandler(SerialPort &port, const ExchangeMode &exchangeMode, WindowControls &window, Prompter &prompter,
                     QObject *parent = nullptr);

    // Voters, Candidates, and the results collection for the rest.
    void setReceivers(LineReceiver *voters, LineReceiver *candidates, LineReceiver *results);

    // The line assembly of the received text (the results collection takes its texts from it).
    LineAssembler &lines() { return m_lines; }
    // The results collection is done with its texts: what it did not take is assembled as a
    // chunk, and a line it completes is handed over, in a pass of its own (after the one in hand).
    void linesAgain();
    // True while an exchange handles a completed line: between reading a request and writing its
    // reply, or an echo and its acknowledgement. The screen waits then.
    bool lineInHand() const { return m_lineInHand; }
    // A notification has not ended yet: it waits for an exchange's answer or for its output.
    bool busy() const { return m_busy; }

    // The classification of an event code: the text recorded, and whether it is an error.
    struct Classification
    {
        QString eventMessage;
        QString errorMessage;
    };
    static Classification classify(int code);

    // One notification with the given event code. While another one has not ended, it waits
    // behind it.
    void handleEvent(int code);

signals:
    // A completed line was handed over and what the exchange wrote has left (after DrainOutput):
    // answerBytes were written for it.
    void lineHandled(qint64 answerBytes);

public slots:
    void OnComm(int event);
    void statusTimerTick();   // the status panel's one-shot timer

private:
    void receivePath();
    void handOver(const QString &line);
    void hold();   // the port holds further notifications until the pass ends
    void lineAnswered(LineOutcome outcome);
    // Waits for the transmit buffer to empty: at once when it is empty (or cannot be read, the
    // port was closed), otherwise until the port's allSent().
    void DrainOutput();
    void drained();
    void ReportCommStatus(const Classification &texts);
    void endPass();

    SerialPort &m_port;
    const ExchangeMode &m_exchangeMode;
    WindowControls &m_window;
    Prompter &m_prompter;
    LineReceiver *m_voters = nullptr;
    LineReceiver *m_candidates = nullptr;
    LineReceiver *m_results = nullptr;
    LineAssembler m_lines;
    QString m_chunk;                // the received chunk in hand, as text (kept from pass to pass)
    bool m_linesAgainDue = false;   // linesAgain() came while a notification was in hand

    // The notification in hand.
    bool m_busy = false;
    bool m_lineInHand = false;
    bool m_awaitingAnswer = false;   // the exchange answers in a later pass
    bool m_insideReceiver = false;   // handleLine() is running
    LineOutcome m_finishedInline = LineOutcome::Later;
    bool m_holding = false;
    bool m_draining = false;         // waiting for allSent()
    bool m_lineHandedOver = false;   // lineHandled() is due once the output has left
    Classification m_texts;
    qint64 m_outputBefore = 0;
    std::deque<int> m_waiting;   // events given to handleEvent() while one had not ended
};
