// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the voter and the candidate exchange share on purpose: the last reply framed, whose echo
// is awaited, and the request that ends the record at the next verified echo. One instance for
// the whole run; choosing another exchange clears none of it, so the first echo in the new mode is
// checked against the last reply of the old one.
struct EchoState
{
    QString expectedEcho;       // last reply framed, without its CR; empty until the first reply
    bool echoAwaited = false;   // a reply went out and its echo has not been verified yet
    QString recordEndCode;      // code of the last request that can close a record; empty when none
};
