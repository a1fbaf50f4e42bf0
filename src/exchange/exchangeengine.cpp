// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exchangeengine.h"

#include "common/ansicodec.h"
#include "common/errors.h"
#include "common/eventwait.h"
#include "common/exchangestate.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "database/recordset.h"
#include "exchange/lineport.h"
#include "exchange/loadprogress.h"
#include "exchange/logging.h"
#include "exchange/recordgridmodel.h"
#include "exchange/valuetext.h"
#include "terminal/terminaloutput.h"

#include <algorithm>

namespace {

const QString kCR = QStringLiteral("\r");
const QString kAck = QStringLiteral("$OK\r");
const QString kNak = QStringLiteral("$NOK\r");

// Runs one step; a failure is logged and reported as false, never thrown on.
bool attemptStep(StepTrap &trap, const char *what, const std::function<void()> &step)
{
    if (trap.attempt(step))
        return true;
    qCWarning(lcExchange) << what << "failed:" << trap.lastMessage();
    return false;
}

}   // namespace

QString FrameReply(ExchangeState &state, const QString &value, ExchangeProfile::Padding padding, int width)
{
    QString reply;
    int spaces = 0;
    if (padding != ExchangeProfile::Padding::None) {
        const qsizetype length = value.size();
        const qsizetype count = padding == ExchangeProfile::Padding::Width ? width - length : length;
        state.padCount = qint16(std::clamp<qsizetype>(count, -32768, 32767));
        spaces = qMax<int>(0, state.padCount);
        state.padIndex = qint16(qMin(spaces + 1, 32767));   // where the padding loop stops
    }
    reply.reserve(1 + value.size() + spaces + 1);
    reply += QLatin1Char('$');
    reply += value;
    if (spaces > 0)
        reply += QString(spaces, QLatin1Char(' '));
    state.expectedEcho = AnsiCodec::lineForm(reply);
    state.echoAwaited = true;
    reply += kCR;
    return reply;
}

ExchangeEngine::ExchangeEngine(const ExchangeProfile &profile, ExchangeState &state, LinePort &port, Recordset &records,
                               RecordGridModel &grid, WindowControls &window, TerminalOutput &terminal,
                               std::function<void()> yield)
    : m_profile(profile), m_state(state), m_port(port), m_records(records), m_grid(grid), m_window(window),
      m_terminal(terminal), m_yield(std::move(yield))
{}

std::function<void()> ExchangeEngine::windowYield(WindowControls &window)
{
    return [&window] {
        window.setTimerEnabled(WindowTimer::Timer3, true);
        EventWait::processPending();
        window.setTimerEnabled(WindowTimer::Timer3, false);
        EventWait::processPending();
    };
}

LineOutcome ExchangeEngine::handleLine()
{
    // The line is taken now: a nested notification may replace receivedLine while this one runs.
    const QString line = m_state.receivedLine;
    // A reply can itself look like a request code: ward or booth 11 goes out as "$11". While that
    // reply awaits its echo, a line equal to it is the echo, or the record could never close.
    const bool echoOfLastReply = m_state.echoAwaited && line == m_state.expectedEcho;
    if (!echoOfLastReply)
        if (const ExchangeProfile::Request *request = m_profile.request(line))
            return answerRequest(*request);
    VerifyEcho(line);
    return LineOutcome::Normal;
}

LineOutcome ExchangeEngine::answerRequest(const ExchangeProfile::Request &request)
{
    const LineOutcome outcome = request.guarded ? LineOutcome::IgnoreErrors : LineOutcome::Normal;
    StepTrap trap;

    // 1. The value: the current record's column, or the operator's header box as it stands.
    QString value;
    if (request.ordinal >= 0) {
        try {
            value = ValueText::fromVariant(m_records.field(request.ordinal));
        } catch (const NoCurrentRecordError &) {
            // No record in hand (empty table, or the table is exhausted): nothing to answer.
            return request.noRecordEndsNotification ? LineOutcome::EndNotification : outcome;
        } catch (const std::exception &e) {
            qCWarning(lcExchange) << m_profile.name << request.code << "cannot read its column:" << e.what();
            return outcome;
        }
    } else if (!attemptStep(trap, "reading a header box",
                            [&] { value = ValueText::lineSafe(m_window.boxText(request.sourceBox)); })) {
        return outcome;
    }

    // 2. The plain value on the window.
    if (!attemptStep(trap, "showing a value", [&] { show(request, value); }) && !request.guarded)
        return outcome;

    // 3. The reply; expectedEcho is set from here on.
    QString &slot = m_state.replySlots[size_t(request.slot)];
    slot = FrameReply(m_state, value, request.padding, request.width);
    const QByteArray bytes = AnsiCodec::toBytes(slot);

    // 4. A short yield; further lines may be handled inside it.
    if (request.yields && m_yield && !attemptStep(trap, "the short yield", [&] { m_yield(); }) && !request.guarded)
        return outcome;

    // 5. One write.
    if (!attemptStep(trap, "writing the reply", [&] { m_port.output(bytes); }) && !request.guarded)
        return outcome;

    // 6. A request that can close the record marks itself pending.
    if (request.setsRecordEnd)
        m_state.recordEndCode = request.code;
    if (m_progress)
        m_progress->requestAnswered();
    return outcome;
}

void ExchangeEngine::show(const ExchangeProfile::Request &request, const QString &value)
{
    switch (request.display) {
    case ExchangeProfile::Display::Nothing: break;
    case ExchangeProfile::Display::TextBox: m_window.setBoxText(request.box, value); break;
    case ExchangeProfile::Display::NewRecordRow:
        m_grid.addRecordRow(value);
        for (const ExchangeProfile::RowExtra &extra : m_profile.rowExtras) {
            // Shown only: a value that cannot be read leaves its cell empty.
            try {
                m_grid.writeExtra(extra.gridColumn, ValueText::fromVariant(m_records.field(extra.ordinal)));
            } catch (const std::exception &) {
            }
        }
        break;
    case ExchangeProfile::Display::GridColumn: m_grid.writeField(request.gridColumn, value); break;
    }
}

void ExchangeEngine::VerifyEcho(const QString &line)
{
    // Every step is attempted: a failing one must not keep the acknowledgement from the unit.
    StepTrap trap;
    if (line != m_state.expectedEcho) {
        attemptStep(trap, "ShowTerminalText", [&] { m_terminal.ShowTerminalText(m_profile.failedPrefix + line); });
        m_state.nakText = kNak;
        const QByteArray bytes = AnsiCodec::toBytes(m_state.nakText);
        attemptStep(trap, "writing the acknowledgement", [&] { m_port.output(bytes); });
        return;
    }

    m_state.echoAwaited = false;
    if (m_profile.showVerified)
        attemptStep(trap, "ShowTerminalText", [&] { m_terminal.ShowTerminalText(m_profile.verifiedPrefix + line); });
    m_state.ackText = kAck;

    QString reply = m_state.ackText;
    bool ended = false;
    bool exhausted = true;
    if (m_state.recordEndCode == m_profile.closingCode) {
        ended = true;
        m_state.recordEndCode.clear();
        attemptStep(trap, "moving to the next record", [&] { m_records.moveNext(); });
        if (m_profile.recordEndTimerInterval > 0)
            attemptStep(trap, "setting the timer interval",
                        [&] { m_window.setTimerInterval(m_profile.recordEndTimer, m_profile.recordEndTimerInterval); });
        attemptStep(trap, "reading EOF", [&] { exhausted = m_records.eof(); });
        reply += exhausted ? m_profile.lastMarker : m_profile.moreMarker;
    }
    const QByteArray bytes = AnsiCodec::toBytes(reply);
    attemptStep(trap, "writing the acknowledgement", [&] { m_port.output(bytes); });
    if (ended && m_progress)
        m_progress->recordEnded(exhausted);
}

void ExchangeEngine::backToFirstRecord()
{
    if (m_state.recordEndCode == m_profile.closingCode)
        m_state.recordEndCode.clear();
    m_records.moveFirst();
    if (m_progress)
        m_progress->backToFirst();
}
