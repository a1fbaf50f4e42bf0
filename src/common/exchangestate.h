// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The main window's record of exchange variables: one instance for the whole run, never reset.
struct ExchangeState
{
    QString phoneNumber;        // last number entered at the dial prompt
    QString receivedLine;       // filtered chunk; on a completed line, the whole line (no CR, LF or BS)
    QString expectedEcho;       // last reply framed, without its CR
    bool echoAwaited = false;   // a reply went out and its echo has not been verified yet
    qint16 padCount = 0;
    qint16 padIndex = 0;
    QString recordEndCode;   // code of the last request that can close a record; empty when none
    QByteArray rawInput;     // what was last read from the port, before conversion to text
    // One slot per request code: $01..$09, $0A, $0B, $0C, $11, $12, then $0D.
    std::array<QString, 15> replySlots;
    QString ackText;   // "$OK" CR
    QString nakText;   // "$NOK" CR
    // Terminal working values
    qint32 terminalLength = 0;
};
