// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/commeventhandler.h"

#include "common/ansicodec.h"
#include "common/eventwait.h"
#include "common/exchangestate.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "serial/logging.h"
#include "serial/serialport.h"

namespace {
constexpr Panel kStatusPanel = Panel::Status;
constexpr WindowTimer kStatusTimer = WindowTimer::Timer2;
}   // namespace

CommEventHandler::CommEventHandler(SerialPort &port, ExchangeState &state, const QString &exchangeMode,
                                   WindowControls &window, Prompter &prompter, QObject *parent)
    : QObject(parent), m_port(port), m_state(state), m_exchangeMode(exchangeMode), m_window(window),
      m_prompter(prompter)
{
    m_lines.setDiscardNotifier([this](const QString &why) {
        m_window.setPanelText(kStatusPanel, QStringLiteral("Status: ") + why);
        qCWarning(lcSerial) << "received text:" << why;
    });
}

void CommEventHandler::setReceivers(LineReceiver *voters, LineReceiver *candidates, LineReceiver *results)
{
    m_voters = voters;
    m_candidates = candidates;
    m_results = results;
}

CommEventHandler::Classification CommEventHandler::classify(int code)
{
    Classification c;
    switch (code) {
    case 1:
    case 2: break;
    case 3: c.eventMessage = QStringLiteral("Change in CTS Detected"); break;
    case 4: c.eventMessage = QStringLiteral("Change in DSR Detected"); break;
    case 5: c.eventMessage = QStringLiteral("Change in CD Detected"); break;
    case 6: c.eventMessage = QStringLiteral("The Phone is Ringing"); break;
    case 7: c.eventMessage = QStringLiteral("End of File Detected"); break;
    case 1001: c.errorMessage = QStringLiteral("Break Received"); break;
    case 1002: c.errorMessage = QStringLiteral("CTS Timeout"); break;
    case 1003: c.errorMessage = QStringLiteral("DSR Timeout"); break;
    case 1004: c.errorMessage = QStringLiteral("Framing Error"); break;
    case 1006: c.errorMessage = QStringLiteral("Overrun Error"); break;
    case 1007: c.errorMessage = QStringLiteral("Carrier Detect Timeout"); break;
    case 1008: c.errorMessage = QStringLiteral("Receive Buffer Overflow"); break;
    case 1009: c.errorMessage = QStringLiteral("Parity Error"); break;
    case 1010: c.errorMessage = QStringLiteral("Transmit Buffer Full"); break;
    case 1011: c.errorMessage = QStringLiteral("Error retrieving DCB"); break;
    default: c.errorMessage = QStringLiteral("Unknown error or event"); break;
    }
    return c;
}

void CommEventHandler::OnComm()
{
    handleEvent(m_port.commEvent());
}

void CommEventHandler::handleEvent(int code)
{
    // Each notification has its own pair of texts; a nested notification cannot touch them.
    const Classification texts = classify(code);

    if (code == SerialPort::EvReceive) {
        if (!receivePath())
            return;   // the exchange ended the notification
    }
    ReportCommStatus(texts);
}

bool CommEventHandler::receivePath()
{
    StepTrap trap;
    trap.attempt([&] { m_state.rawInput = m_port.input(); });
    if (trap.failed())
        return true;
    const QString chunk = AnsiCodec::toText(m_state.rawInput);

    // While the results collection takes texts, they go to it; no line is assembled. What it
    // wrote for them drains as after a line.
    if (m_lines.cut() == LineAssembler::Cut::Texts) {
        m_lines.receive(chunk);
        DrainOutput();
        return true;
    }
    const std::optional<QString> line = m_lines.receive(chunk);
    if (!line)
        return true;
    return handOver(*line);
}

void CommEventHandler::linesAgain()
{
    if (const std::optional<QString> line = m_lines.takeLines())
        handOver(*line);
}

bool CommEventHandler::handOver(const QString &line)
{
    m_state.receivedLine = line;
    LineReceiver *receiver = m_results;
    if (m_exchangeMode == QLatin1String("b"))
        receiver = m_voters;
    else if (m_exchangeMode == QLatin1String("a"))
        receiver = m_candidates;

    LineOutcome outcome = LineOutcome::Normal;
    const qint64 outputBefore = m_port.bytesOutput();
    if (receiver) {
        ++m_linesInHand;
        outcome = receiver->handleLine();
        --m_linesInHand;
    }
    if (outcome == LineOutcome::EndNotification)
        return false;
    // The drain and the report skip any step that fails, for every outcome (IgnoreErrors
    // included): a failing status step must never end the program.
    DrainOutput();
    emit lineHandled(m_port.bytesOutput() - outputBefore);
    return true;
}

void CommEventHandler::DrainOutput()
{
    // The port may be closed by a handler that runs during the wait; then the count cannot be
    // read any more and the wait ends there.
    m_port.waitUntilSent();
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
            answer = m_prompter.message(texts.errorMessage, Prompter::Buttons::OkCancel, Prompter::Icon::None,
                                        QStringLiteral("Click Cancel to quit, OK to ignore."));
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
