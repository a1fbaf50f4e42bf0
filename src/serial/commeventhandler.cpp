// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/commeventhandler.h"

#include "common/ansicodec.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "serial/logging.h"
#include "serial/serialport.h"

#include <QCoreApplication>

namespace {
constexpr Panel kStatusPanel = Panel::Status;
constexpr WindowTimer kStatusTimer = WindowTimer::StatusReset;
}   // namespace

CommEventHandler::CommEventHandler(SerialPort &port, const ExchangeMode &exchangeMode, WindowControls &window,
                                   Prompter &prompter, QObject *parent)
    : QObject(parent), m_port(port), m_exchangeMode(exchangeMode), m_window(window), m_prompter(prompter)
{
    m_lines.setDiscardNotifier([this](const QString &why) {
        m_window.setPanelText(kStatusPanel, QStringLiteral("Status: ") + why);
        qCWarning(lcSerial) << "received text:" << why;
    });
    // The wait for the output goes on in a pass of its own, not inside the port's write
    // notification.
    connect(
        &m_port, &SerialPort::allSent, this,
        [this] {
            if (!m_draining)
                return;
            // Looked at afresh: this may be the end of output written before the wait began.
            m_draining = false;
            DrainOutput();
        },
        Qt::QueuedConnection);
}

void CommEventHandler::setReceivers(LineReceiver *voters, LineReceiver *candidates, LineReceiver *results)
{
    if (m_awaitingAnswer && !m_insideReceiver) {
        // The receiver that was to answer goes away (the database is opened again): its answer
        // will not come, and the notification goes on without it.
        m_awaitingAnswer = false;
        m_lineInHand = false;
        lineAnswered(LineOutcome::Normal);
    }
    m_voters = voters;
    m_candidates = candidates;
    m_results = results;
    for (LineReceiver *receiver : {voters, candidates, results})
        if (receiver)
            receiver->setLineFinished([this](LineOutcome outcome) {
                if (!m_awaitingAnswer)
                    return;
                m_awaitingAnswer = false;
                if (m_insideReceiver) {
                    m_finishedInline = outcome;   // answered before handleLine() returned
                    return;
                }
                m_lineInHand = false;
                lineAnswered(outcome);
            });
}

CommEventHandler::Classification CommEventHandler::classify(int code)
{
    Classification c;
    switch (code) {
    case 1:
    case 2: break;
    case 3: c.eventMessage = QCoreApplication::translate("CommEventHandler", "Change in CTS Detected"); break;
    case 4: c.eventMessage = QCoreApplication::translate("CommEventHandler", "Change in DSR Detected"); break;
    case 5: c.eventMessage = QCoreApplication::translate("CommEventHandler", "Change in CD Detected"); break;
    case 6: c.eventMessage = QCoreApplication::translate("CommEventHandler", "The Phone is Ringing"); break;
    case 7: c.eventMessage = QCoreApplication::translate("CommEventHandler", "End of File Detected"); break;
    case 1001: c.errorMessage = QCoreApplication::translate("CommEventHandler", "Break Received"); break;
    case 1002: c.errorMessage = QCoreApplication::translate("CommEventHandler", "CTS Timeout"); break;
    case 1003: c.errorMessage = QCoreApplication::translate("CommEventHandler", "DSR Timeout"); break;
    case 1004: c.errorMessage = QCoreApplication::translate("CommEventHandler", "Framing Error"); break;
    case 1006: c.errorMessage = QCoreApplication::translate("CommEventHandler", "Overrun Error"); break;
    case 1007: c.errorMessage = QCoreApplication::translate("CommEventHandler", "Carrier Detect Timeout"); break;
    case 1008: c.errorMessage = QCoreApplication::translate("CommEventHandler", "Receive Buffer Overflow"); break;
    case 1009: c.errorMessage = QCoreApplication::translate("CommEventHandler", "Parity Error"); break;
    case 1010: c.errorMessage = QCoreApplication::translate("CommEventHandler", "Transmit Buffer Full"); break;
    case 1011: c.errorMessage = QCoreApplication::translate("CommEventHandler", "Error retrieving DCB"); break;
    default: c.errorMessage = QCoreApplication::translate("CommEventHandler", "Unknown error or event"); break;
    }
    return c;
}

void CommEventHandler::OnComm(int event)
{
    handleEvent(event);
}

void CommEventHandler::handleEvent(int code)
{
    if (m_busy) {
        m_waiting.push_back(code);   // handled once the notification in hand has ended
        return;
    }
    m_busy = true;
    // Each notification has its own pair of texts.
    m_texts = classify(code);
    m_lineHandedOver = false;
    if (code == SerialPort::EvReceive) {
        receivePath();   // ends the pass itself, now or once the answer has left
        return;
    }
    ReportCommStatus(m_texts);
    endPass();
}

void CommEventHandler::receivePath()
{
    StepTrap trap;
    QByteArrayView input;
    trap.attempt([&] { input = m_port.inputView(); });
    if (trap.failed()) {
        ReportCommStatus(m_texts);
        endPass();
        return;
    }
    // Decoded into the string kept for it: a byte that arrives on its own allocates nothing.
    AnsiCodec::toText(input, m_chunk);
    const QString &chunk = m_chunk;
    m_outputBefore = m_port.bytesOutput();

    // While the results collection takes texts, they go to it; no line is assembled. What it
    // wrote for them drains as after a line.
    if (m_lines.cut() == LineAssembler::Cut::Texts) {
        m_lines.receive(chunk);
        DrainOutput();
        return;
    }
    const std::optional<QString> line = m_lines.receive(chunk);
    if (!line) {
        ReportCommStatus(m_texts);
        endPass();
        return;
    }
    handOver(*line);
}

void CommEventHandler::linesAgain()
{
    if (m_busy) {
        m_linesAgainDue = true;   // once the notification in hand has ended
        return;
    }
    const std::optional<QString> line = m_lines.takeLines();
    if (!line)
        return;
    m_busy = true;
    m_texts = Classification();
    m_outputBefore = m_port.bytesOutput();
    handOver(*line);
}

void CommEventHandler::handOver(const QString &line)
{
    LineReceiver *receiver = m_results;
    if (m_exchangeMode == ExchangeMode::Voters)
        receiver = m_voters;
    else if (m_exchangeMode == ExchangeMode::Candidates)
        receiver = m_candidates;

    m_lineHandedOver = true;
    LineOutcome outcome = LineOutcome::Normal;
    if (receiver) {
        m_lineInHand = true;
        m_awaitingAnswer = true;
        m_insideReceiver = true;
        m_finishedInline = LineOutcome::Later;
        outcome = receiver->handleLine(line);
        m_insideReceiver = false;
        if (outcome == LineOutcome::Later)
            outcome = m_finishedInline;
        if (outcome == LineOutcome::Later) {
            hold();   // the receiver's finishLine() goes on from here
            return;
        }
        m_awaitingAnswer = false;
        m_lineInHand = false;
    }
    lineAnswered(outcome);
}

void CommEventHandler::hold()
{
    if (!m_holding) {
        m_holding = true;
        m_port.holdNotifications();
    }
}

void CommEventHandler::lineAnswered(LineOutcome outcome)
{
    if (outcome == LineOutcome::EndNotification) {
        endPass();
        return;
    }
    // The drain and the report skip any step that fails, for every outcome (IgnoreErrors
    // included): a failing status step must never end the program.
    DrainOutput();
}

void CommEventHandler::DrainOutput()
{
    // The port may have been closed meanwhile; then the count cannot be read and the wait ends.
    int pending = 0;
    StepTrap trap;
    if (!trap.attempt([&] { pending = m_port.outBufferCount(); }) || pending == 0) {
        drained();
        return;
    }
    m_draining = true;
    hold();
}

void CommEventHandler::drained()
{
    if (m_lineHandedOver)
        emit lineHandled(m_port.bytesOutput() - m_outputBefore);
    ReportCommStatus(m_texts);
    endPass();
}

void CommEventHandler::endPass()
{
    m_busy = false;
    m_lineHandedOver = false;
    if (m_holding) {
        m_holding = false;
        m_port.releaseNotifications();
    }
    if (m_linesAgainDue) {
        m_linesAgainDue = false;
        linesAgain();
        if (m_busy)
            return;   // its own pass ends there, and takes the events waiting
    }
    if (!m_waiting.empty()) {
        const int next = m_waiting.front();
        m_waiting.pop_front();
        handleEvent(next);
    }
}

void CommEventHandler::ReportCommStatus(const Classification &texts)
{
    StepTrap trap;   // a step that fails is skipped; the report goes on
    if (!texts.eventMessage.isEmpty()) {
        trap.attempt([&] { m_window.setPanelText(kStatusPanel, QStringLiteral("Status: ") + texts.eventMessage); });
        trap.attempt([&] { m_window.setTimerEnabled(kStatusTimer, true); });
    } else if (!texts.errorMessage.isEmpty()) {
        trap.attempt([&] { m_window.setPanelText(kStatusPanel, QStringLiteral("Status: ") + texts.errorMessage); });
        trap.attempt([&] { m_prompter.beep(); });
        Prompter::Answer answer = Prompter::Answer::Ok;
        trap.attempt([&] {
            answer = m_prompter.message(
                texts.errorMessage, Prompter::Buttons::OkCancel, Prompter::Icon::None,
                QCoreApplication::translate("CommEventHandler", "Click Cancel to quit, OK to ignore."));
        });
        if (answer == Prompter::Answer::Cancel)
            trap.attempt([&] { m_port.setPortOpen(false); });
        trap.attempt([&] { m_window.setTimerEnabled(kStatusTimer, true); });
    }
}

void CommEventHandler::statusTimerTick()
{
    m_window.setPanelText(kStatusPanel, QStringLiteral("Status: "));
    m_window.setTimerEnabled(kStatusTimer, false);
}
