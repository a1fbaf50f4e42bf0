// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recordwriter.h"
#include "serialline.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// What the unit does and which faults it injects.
struct UnitOptions
{
    std::string mode = "voters";   // voters, candidates or results
    long records = -1;             // stop after this many records; -1: until the last marker
    int timeoutMs = 10000;         // for every answer of the host
    int lingerMs = 300;            // quiet time checked after the last answer
    bool splitBytes = false;
    int splitPauseUs = 300;
    bool crlf = false;
    bool backspaces = false;
    bool wrongEcho = false;
    bool dropLastSpace = false;
    bool repeat04 = false;
    bool zeroCAfterZeroB = false;   // voters: "$0B", then "$0C" with its echo, then "$0B" again
    bool endOnOther = false;        // closing request, then "$04" whose echo ends the record
    bool demo = false;
    long stallAfter = -1;   // after this many records, ask a few codes and then wait forever

    // Results collection: for each booth a start line, the booth text, then 64 cycles (candidate
    // 1 to 64, each with its count; counts not given are 0).
    std::string startLine = "$R";
    int startPauseMs = 300;
    std::vector<std::string> booths;   // one collection each, one after another
    int boothGapMs = 0;                // between the last "$OK" of a booth and the next start line
    std::vector<std::string> counts = std::vector<std::string>(64, "0");   // count text of candidate 1..64
    bool wrongAck = false;
    long stopAfter = -1;   // only this many cycles
    bool hasCountText = false;
    std::string countText;
    // What the unit does when an echo does not come (or something else comes): by default it
    // fails; it may go on with its next text, send the same text again every so often, or start
    // its whole transmission afresh.
    int continueAfterSilenceMs = -1;   // go on with the next text after this wait
    int resendEveryMs = -1;            // send the same text again at this interval until its echo comes
    int restartAfterSilenceMs = -1;    // start afresh (start line, booth ...) after this wait
    long dropLineAt = -1;              // after the echo of this candidate the line vanishes and comes back
    long pauseAt = -1;                 // after the echo of this cycle's count the unit pauses ...
    int pauseMs = 0;                   // ... this long before it answers
    bool startOnStdin = false;         // wait for a line on standard input before the start line

    std::FILE *progress = stdout;   // demo progress and notes (stderr when stdout is the line)
};

// The booth unit loading a voter or candidate list: asks every code of the profile once per record,
// checks every reply's framing, echoes it and checks every acknowledgement and end marker byte by
// byte, mirroring the host's rule for when a record ends. Returns the number of records loaded.
long runListExchange(SerialLine &line, const UnitOptions &options, const std::string &outPath);

// The booth unit sending its results: a start line, the booth text, then candidate and count texts,
// checking each echo and acknowledging it (with CR LF line ends when asked), for each booth in
// turn. When an echo does not come, a unit told so goes on with its next text, resends the text,
// or starts afresh, as units that have lost track of the host do. Returns the number of counts
// acknowledged.
long runResults(SerialLine &line, const UnitOptions &options, const std::string &outPath);
