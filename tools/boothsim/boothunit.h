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

    // Results collection.
    std::string startLine = "$R";
    int startPauseMs = 300;
    std::string booth;
    std::vector<std::pair<std::string, std::string>> counts;   // candidate text, count text
    bool wrongAck = false;
    long stopAfter = -1;
    bool hasCountText = false;
    std::string countText;
    int continueAfterSilenceMs = -1;   // no echo within this time: go on with the next text
    long dropLineAt = -1;              // after the echo of this candidate the line vanishes and comes back
    bool startOnStdin = false;         // wait for a line on standard input before the start line

    std::FILE *progress = stdout;   // demo progress and notes (stderr when stdout is the line)
};

// The booth unit loading a voter or candidate list: asks every code of the profile once per record,
// checks every reply's framing, echoes it and checks every acknowledgement and end marker byte by
// byte, mirroring the host's rule for when a record ends. Returns the number of records loaded.
long runListExchange(SerialLine &line, const UnitOptions &options, const std::string &outPath);

// The booth unit sending its results: a start line, the booth text, then candidate and count texts,
// checking each echo and acknowledging it (with CR LF line ends when asked). A unit told to continue
// after silence goes on with its next text when an echo does not come, as a unit that has lost
// track of the host would. Returns the number of counts acknowledged.
long runResults(SerialLine &line, const UnitOptions &options, const std::string &outPath);
