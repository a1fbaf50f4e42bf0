// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/exchangeprofile.h"
#include "serial/commeventhandler.h"

#include <QString>
#include <functional>

class LinePort;
class LoadProgress;
class Recordset;
class RecordGridModel;
class TerminalOutput;
class WindowControls;
struct ExchangeState;

// Sends the framed value of a given text with the request's padding, and sets expectedEcho.
// Sets padCount and padIndex as the padding loop leaves them. Returns the reply ended by CR.
//
// expectedEcho is the reply as it really goes out on the line: a character that the line's code
// page cannot carry goes out as '?', and '?' is what the unit can echo back. It never holds a CR.
QString FrameReply(ExchangeState &state, const QString &value, ExchangeProfile::Padding padding, int width);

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
// Nested lines: the yield before some replies, and ShowTerminalText, may let further lines be
// handled inside this call (by this engine or the other one). The engine keeps nothing of a line
// outside the call itself, and by the yield expectedEcho already holds the reply about to go out.
class ExchangeEngine : public LineReceiver
{
public:
    ExchangeEngine(const ExchangeProfile &profile, ExchangeState &state, LinePort &port, Recordset &records,
                   RecordGridModel &grid, WindowControls &window, TerminalOutput &terminal,
                   std::function<void()> yield = {});

    // LineReceiver: handles ExchangeState::receivedLine.
    LineOutcome handleLine() override;

    // Checks an echo against expectedEcho, shows the outcome, acknowledges, ends the record when due.
    void VerifyEcho(const QString &line);

    const ExchangeProfile &profile() const { return m_profile; }

    // Where the load stands is reported here (none: not reported).
    void setProgress(LoadProgress *progress) { m_progress = progress; }

    // Loading the next unit: the recordset goes back to its first record, and a record end that
    // was pending is dropped (the record in hand is not ended by the unit's next echo). Throws
    // the recordset's OperationError when the table cannot be read again.
    void backToFirstRecord();

    // The short yield of the voter exchange over the window: Timer3 on, let pending events run
    // once, Timer3 off, let them run once more.
    static std::function<void()> windowYield(WindowControls &window);

private:
    LineOutcome answerRequest(const ExchangeProfile::Request &request);
    void show(const ExchangeProfile::Request &request, const QString &value);

    const ExchangeProfile &m_profile;
    ExchangeState &m_state;
    LinePort &m_port;
    Recordset &m_records;
    RecordGridModel &m_grid;
    WindowControls &m_window;
    TerminalOutput &m_terminal;
    std::function<void()> m_yield;
    LoadProgress *m_progress = nullptr;
};
