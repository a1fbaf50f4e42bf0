// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/exchangeprofile.h"
#include "serial/commeventhandler.h"

#include <QObject>
#include <QString>
#include <functional>

class LinePort;
class LoadProgress;
class Recordset;
class RecordGridModel;
class StepTrap;
class TerminalOutput;
class WindowControls;
struct EchoState;

// Frames the reply for a value with the request's padding and sets expectedEcho. Returns the
// reply ended by CR.
//
// expectedEcho is the reply as it really goes out on the line: a character that the line's code
// page cannot carry goes out as '?', and '?' is what the unit can echo back. It never holds a CR.
QString FrameReply(EchoState &echo, const QString &value, ExchangeProfile::Padding padding, int width);

// One exchange that answers requests from the current record of a table and verifies the unit's
// echoes: the voter exchange with ExchangeProfile::voters(), the candidate exchange with
// ExchangeProfile::candidates(). Handed every completed line of its exchange mode by the receive
// path; it writes at most one reply per line.
//
// A request is answered from the current record (or header box), shown on the window, framed and
// written in one write. Every other line is an echo (VerifyEcho): verified, it is acknowledged
// "$OK" CR, and when the closing request is pending the record ends: the recordset moves on and
// the acknowledgement carries the profile's marker. A failed echo is answered "$NOK" CR.
//
// Where the record in hand cannot be read the exchange answers nothing: no reply, no grid
// change, no terminal text. For the voters' "$05" that also ends the notification at once
// (no drain, no status report); every other request returns as usual.
//
// The engine never throws: the port, the recordset or the window may fail at any step. In a
// guarded request (voters' "$04" and "$05") a failing step is skipped and the next one runs; in
// every other request the handling of the line ends at the failing step. A failure while an echo
// is acknowledged is skipped, so the acknowledgement still goes out; a recordset that cannot
// move on or tell its end counts as exhausted.
//
// The short yield before some replies is a state: handleLine() frames the reply (expectedEcho
// holds it from then on) and returns LineOutcome::Later; the reply goes out when the yield
// resumes the engine, which then finishes the line (finishLine()). No line is handled meanwhile.
class ExchangeEngine : public LineReceiver
{
public:
    // Lets the window run before a reply goes out, then calls resume from the event loop (and not
    // after context, the engine's, is gone). Calling resume before it returns is a yield of no
    // length.
    using Yield = std::function<void(QObject *context, std::function<void()> resume)>;

    ExchangeEngine(const ExchangeProfile &profile, EchoState &echo, LinePort &port, Recordset &records,
                   RecordGridModel &grid, WindowControls &window, TerminalOutput &terminal, Yield yield = {});

    // LineReceiver
    LineOutcome handleLine(const QString &line) override;

    // Checks an echo against expectedEcho, shows the outcome, acknowledges, ends the record when due.
    void VerifyEcho(const QString &line);

    const ExchangeProfile &profile() const { return m_profile; }

    // Where the load stands is reported here (none: not reported).
    void setProgress(LoadProgress *progress) { m_progress = progress; }

    // Loading the next unit: the recordset goes back to its first record, and a record end that
    // was pending is dropped (the record in hand is not ended by the unit's next echo). Throws
    // the recordset's OperationError when the table cannot be read again.
    void backToFirstRecord();

    // The short yield of the voter exchange over the window: the yield timer on, one pass of the
    // event loop, the timer off, one pass more.
    static Yield windowYield(WindowControls &window);

private:
    LineOutcome answerRequest(const ExchangeProfile::Request &request);
    // The steps after the yield: the write, the record end mark, the progress.
    void sendReply(const ExchangeProfile::Request &request, const QByteArray &bytes, StepTrap &trap);
    void show(const ExchangeProfile::Request &request, const QString &value);

    const ExchangeProfile &m_profile;
    EchoState &m_echo;
    LinePort &m_port;
    Recordset &m_records;
    RecordGridModel &m_grid;
    WindowControls &m_window;
    TerminalOutput &m_terminal;
    Yield m_yield;
    LoadProgress *m_progress = nullptr;
    QObject m_yieldContext;   // the yield's resumption dies with the engine
};
