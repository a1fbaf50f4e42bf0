// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exchangeengine.h"

#include "common/ansicodec.h"
#include "common/errors.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "database/recordset.h"
#include "exchange/echostate.h"
#include "exchange/lineport.h"
#include "exchange/loadprogress.h"
#include "exchange/logging.h"
#include "exchange/recordgridmodel.h"
#include "exchange/valuetext.h"
#include "terminal/terminaloutput.h"

#include <QTimer>

#include <algorithm>
#include <memory>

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

QString FrameReply(EchoState &echo, const QString &value, ExchangeProfile::Padding padding, int width)
{
    QString reply;
    int spaces = 0;
    if (padding != ExchangeProfile::Padding::None) {
        // A width less the value's length, or the value's length itself; a value as long as its
        // width or longer gets none, and is never cut.
        const qsizetype length = value.size();
        const qsizetype count = padding == ExchangeProfile::Padding::Width ? width - length : length;
        spaces = int(std::clamp<qsizetype>(count, 0, 32767));
    }
    reply.reserve(1 + value.size() + spaces + 1);
    reply += QLatin1Char('$');
    reply += value;
    if (spaces > 0)
        reply += QString(spaces, QLatin1Char(' '));
    echo.expectedEcho = AnsiCodec::lineForm(reply);
    echo.echoAwaited = true;
    reply += kCR;
    return reply;
}

ExchangeEngine::ExchangeEngine(const ExchangeProfile &profile, EchoState &echo, LinePort &port, Recordset &records,
                               RecordGridModel &grid, WindowControls &window, TerminalOutput &terminal, Yield yield)
    : m_profile(profile), m_echo(echo), m_port(port), m_records(records), m_grid(grid), m_window(window),
      m_terminal(terminal), m_yield(std::move(yield))
{}

ExchangeEngine::Yield ExchangeEngine::windowYield(WindowControls &window)
{
    // One zero timer for every yield of the engine (it lives as long as the engine's yield):
    // its first timeout switches the yield timer off, its second resumes the engine.
    struct Passes
    {
        QTimer timer;
        int left = 0;
        std::function<void()> resume;
    };
    auto passes = std::make_shared<Passes>();
    passes->timer.setSingleShot(true);
    passes->timer.setInterval(0);
    Passes *p = passes.get();
    QObject::connect(&p->timer, &QTimer::timeout, [&window, p] {
        if (--p->left > 0) {
            StepTrap trap;   // the timer's failure does not keep the reply from going out
            trap.attempt([&] { window.setTimerEnabled(WindowTimer::ShortYield, false); });
            p->timer.start();
            return;
        }
        const std::function<void()> resume = std::move(p->resume);
        p->resume = nullptr;
        if (resume)
            resume();
    });
    return [&window, passes](QObject *, std::function<void()> resume) {
        window.setTimerEnabled(WindowTimer::ShortYield, true);
        passes->resume = std::move(resume);
        passes->left = 2;
        passes->timer.start();
    };
}

LineOutcome ExchangeEngine::handleLine(const QString &line)
{
    // A reply can itself look like a request code: ward or booth 11 goes out as "$11". While that
    // reply awaits its echo, a line equal to it is the echo, or the record could never close.
    const bool echoOfLastReply = m_echo.echoAwaited && line == m_echo.expectedEcho;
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
    const QByteArray bytes = AnsiCodec::toBytes(FrameReply(m_echo, value, request.padding, request.width));

    // 4. A short yield: the reply goes out when it resumes the engine, in a later pass.
    if (request.yields && m_yield) {
        // Whether the yield resumed before it returned (no yield at all), or returned first.
        enum class Yielding {
            Calling,
            ResumedAtOnce,
            Returned
        };
        const auto yielding = std::make_shared<Yielding>(Yielding::Calling);
        const ExchangeProfile::Request *answered = &request;
        const bool called = attemptStep(trap, "the short yield", [&] {
            m_yield(&m_yieldContext, [this, answered, bytes, outcome, yielding] {
                if (*yielding == Yielding::Calling) {
                    *yielding = Yielding::ResumedAtOnce;   // the reply goes out below
                    return;
                }
                StepTrap after;
                sendReply(*answered, bytes, after);
                finishLine(outcome);
            });
        });
        if (*yielding == Yielding::Calling)
            *yielding = Yielding::Returned;
        if (!called && !request.guarded)
            return outcome;
        if (called && *yielding == Yielding::Returned)
            return LineOutcome::Later;
    }

    // 5. One write, 6. the record end mark.
    sendReply(request, bytes, trap);
    return outcome;
}

void ExchangeEngine::sendReply(const ExchangeProfile::Request &request, const QByteArray &bytes, StepTrap &trap)
{
    // 5. One write.
    if (!attemptStep(trap, "writing the reply", [&] { m_port.output(bytes); }) && !request.guarded)
        return;

    // 6. A request that can close the record marks itself pending.
    if (request.setsRecordEnd)
        m_echo.recordEndCode = request.code;
    if (m_progress)
        m_progress->requestAnswered();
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
    if (line != m_echo.expectedEcho) {
        attemptStep(trap, "ShowTerminalText", [&] { m_terminal.ShowTerminalText(m_profile.failedPrefix + line); });
        const QByteArray bytes = AnsiCodec::toBytes(kNak);
        attemptStep(trap, "writing the acknowledgement", [&] { m_port.output(bytes); });
        return;
    }

    m_echo.echoAwaited = false;
    if (m_profile.showVerified)
        attemptStep(trap, "ShowTerminalText", [&] { m_terminal.ShowTerminalText(m_profile.verifiedPrefix + line); });

    QString reply = kAck;
    bool ended = false;
    bool exhausted = true;
    if (m_echo.recordEndCode == m_profile.closingCode) {
        ended = true;
        m_echo.recordEndCode.clear();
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
    if (m_echo.recordEndCode == m_profile.closingCode)
        m_echo.recordEndCode.clear();
    m_records.moveFirst();
    if (m_progress)
        m_progress->backToFirst();
}
