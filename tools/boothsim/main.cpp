// SPDX-License-Identifier: GPL-3.0-or-later
// kt-boothsim: plays the booth unit's side of the serial line, for tests and field checks.
//
//   kt-boothsim --device PATH | --pty-link PATH  [--mode voters|candidates|results] [options]
//   kt-boothsim --help | --version
//
// The unit drives the exchange: in voters and candidates mode it asks for every field of each
// record, echoes every reply and checks every acknowledgement byte by byte; in results mode it sends
// a booth, candidate and count texts. It exits 0 when the host answered exactly as it must,
// 1 on a byte that differs (stderr names the expected and the received bytes), 3 when an answer
// did not come in time, 4 when the device failed, 2 on a usage error.
#include "boothunit.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// The defaults quoted in this text repeat the initialisers in UnitOptions and the locals in
// main(), such as 10 seconds for timeoutMs = 10000, so a change in one place needs the same change
// in the other. --help prints the text to standard output, usage() to standard error after its
// reason.
const char *kUsage =
    "usage: kt-boothsim (--device PATH | --pty-link PATH) [--mode voters|candidates|results] [options]\n"
    "       kt-boothsim --help | --version\n"
    "  --device PATH        serial device to use (\"-\": standard input and output)\n"
    "  --pty-link PATH      create a pseudo-terminal and point the symbolic link PATH at it\n"
    "  --baud N             line speed (default 9600; no meaning on a pseudo-terminal)\n"
    "  --pace N             time every byte as a line at N baud carries it (10 bits a byte): each\n"
    "                       byte written at the end of its slot, the host's bytes taken one slot apart\n"
    "  --timeout SEC        time allowed for each answer of the host (default 10)\n"
    "  --out FILE           what was received: CSV with a header row, JSON when FILE ends .json\n"
    "  --linger-ms N        quiet time checked after the last acknowledgement (default 300)\n"
    "voters and candidates:\n"
    "  --records N          stop after N records (default: until the end marker of the last)\n"
    "  --wrong-echo         one wrong echo per record first (host must answer \"$NOK\\r\")\n"
    "  --drop-last-space    once per record, an echo without its last space first (\"$NOK\\r\")\n"
    "  --split-bytes        every byte written on its own, with a pause (--split-pause-us N, 300)\n"
    "  --crlf               lines end with CR LF\n"
    "  --backspaces         a stray backspace and an erased wrong character in every line\n"
    "  --repeat-04          ask for \"$04\" twice per record\n"
    "  --0c-after-0b        voters: \"$0B\", then \"$0C\" with its echo (bare \"$OK\\r\"), then \"$0B\" again\n"
    "  --end-on-other       the closing request, then \"$04\" whose echo ends the record\n"
    "  --stall-after N      after N records, ask three codes of the next and wait until killed\n"
    "  --demo               wait for the host, retry a record on silence, print progress, wait for Enter\n"
    "results (64 cycles: candidates 1 to 64, each with its count):\n"
    "  --booth TEXT[,TEXT]  booth text (required); several: one collection after another\n"
    "  --booth-gap-ms N     between the last \"$OK\" of a booth and the next start line (default 0)\n"
    "  --counts LIST        candidate=count pairs, e.g. 1=120,2=99,3=-5 (candidates 1 to 64; counts\n"
    "                       not given are 0)\n"
    "  --start-line TEXT    line that starts the collection (default \"$R\")\n"
    "  --start-pause-ms N   pause between the start line and the booth text (default 300)\n"
    "  --wrong-ack          answer every item wrongly once first (\"$NOK\\r\", \"$ok\\r\")\n"
    "  --stop-after N       send only N cycles (fewer than 64)\n"
    "  --count-text TEXT    first send this count text for candidate 1, print the host's answer, refuse it\n"
    "  --crlf               texts and answers end with CR LF; their echoes must too\n"
    "when an echo has not come (or something else came instead), the unit by default fails; it may:\n"
    "  --continue-after-silence MS\n"
    "                       go on with the next text after MS, as a unit that has lost track of the host\n"
    "  --resend-every MS    send the same text again every MS until its echo comes\n"
    "  --restart-after-silence MS\n"
    "                       start the transmission afresh (start line, booth, candidate 1) after MS\n"
    "  --pause-at N --pause-ms MS\n"
    "                       after the echo of cycle N's count, pause MS before answering it\n"
    "  --drop-line-at N     with --pty-link: after the echo of candidate N the line vanishes and a new\n"
    "                       pseudo-terminal is linked at the same path; the sequence goes on there\n"
    "  --start-on-stdin     wait for a line on standard input before the start line\n";

// Ends the process with std::exit(), so callers need no return and can rely on the checked
// condition afterwards. std::exit() does not destroy local objects; main() therefore makes all its
// calls before the SerialLine exists, and no link stays behind.
[[noreturn]] void usage(const std::string &why)
{
    std::cerr << "kt-boothsim: " << why << "\n" << kUsage;
    std::exit(2);
}

// Accepts a text only if strtol() consumes all of it: "12ms" fails because end stops at the m, an
// empty text because end has not moved. Negative numbers are refused because -1 in UnitOptions
// stands for an option that was not given.
long number(const std::string &option, const char *text)
{
    char *end = nullptr;
    // strtol() sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || !end || *end != '\0' || end == text || v < 0)
        usage(option + " needs a number, not \"" + text + "\"");
    return v;
}

// The limit of nine digits keeps the std::stol() calls in parseCounts() in range even where long
// has 32 bits. Signs and spaces, which stol() alone would accept, are refused, and so is an empty
// text, which is how "1=" fails as a count.
bool allDigits(const std::string &s)
{
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Keeps empty pieces and leaves it to the callers to refuse them: "A,,B" gives three texts, the
// second empty, while an empty list gives none.
std::vector<std::string> split(const std::string &list)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    // With <= a comma at the very end still yields its empty last piece: for "A," the second pass
    // starts at pos 2, equal to the size, and adds "", then pos becomes 3 and the loop ends.
    while (pos <= list.size() && !list.empty()) {
        std::size_t comma = list.find(',', pos);
        if (comma == std::string::npos)
            comma = list.size();
        out.push_back(list.substr(pos, comma - pos));
        pos = comma + 1;
    }
    return out;
}

// The count texts of candidates 1 to 64: those given, 0 for the others.
std::vector<std::string> parseCounts(const std::string &list)
{
    std::vector<std::string> counts(64, "0");
    for (const std::string &pair : split(list)) {
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0)
            usage("--counts: \"" + pair + "\" is not candidate=count");
        const std::string candidate = pair.substr(0, eq);
        // allDigits() has to come first: std::stol() throws on a text without digits, and nothing
        // here catches that.
        if (!allDigits(candidate) || std::stol(candidate) < 1 || std::stol(candidate) > 64)
            usage("--counts: candidate \"" + candidate + "\" is not one of 1 to 64");
        const std::string count = pair.substr(eq + 1);
        const bool negative = !count.empty() && count[0] == '-';
        const std::string digits = negative ? count.substr(1) : count;
        // The sign was taken off before the digits were checked, so the two ends of the 16-bit
        // range need separate limits: "-32768" leaves 32768, which passes only as a negative
        // count.
        if (!allDigits(digits) || std::stol(digits) > (negative ? 32768 : 32767))
            usage("--counts: \"" + count + "\" is not a count from -32768 to 32767 (use --count-text for others)");
        // Candidate 1 is at index 0. The text is stored as typed, so "007" keeps its zeros, and a
        // candidate named twice keeps the later count.
        counts[std::size_t(std::stol(candidate) - 1)] = count;
    }
    return counts;
}

}   // namespace

// Reads the options, then refuses combinations that cannot work, then opens the line and runs one
// exchange. The combination checks wait until the loop is over, so the order of options does not
// matter, and they precede the opening, so a usage error leaves the device untouched.
int main(int argc, char *argv[])
{
    // Without this, writing to a pipe whose reader has gone would kill the process. Ignored, the
    // write fails with EPIPE and SerialLine reports it as a SimFailure, which gives a message and
    // an exit status.
    std::signal(SIGPIPE, SIG_IGN);
    UnitOptions o;
    std::string device, ptyLink, outPath;
    int baud = 9600;
    int pace = 0;
    bool haveTimeout = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own i, so call it exactly once per option. The next argument is
        // taken whatever it looks like: "--booth --crlf" makes "--crlf" the booth text.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--device")
            device = value();
        else if (a == "--pty-link")
            ptyLink = value();
        else if (a == "--mode")
            o.mode = value();
        else if (a == "--out")
            outPath = value();
        else if (a == "--records")
            o.records = number(a, value());
        else if (a == "--timeout") {
            o.timeoutMs = int(number(a, value()) * 1000);
            // Remembered separately because --demo may come before or after --timeout and must
            // shorten only the default, not a time the user chose.
            haveTimeout = true;
        } else if (a == "--baud")
            baud = int(number(a, value()));
        else if (a == "--pace")
            pace = int(number(a, value()));
        else if (a == "--linger-ms")
            o.lingerMs = int(number(a, value()));
        else if (a == "--wrong-echo")
            o.wrongEcho = true;
        else if (a == "--drop-last-space")
            o.dropLastSpace = true;
        else if (a == "--split-bytes")
            o.splitBytes = true;
        else if (a == "--split-pause-us")
            o.splitPauseUs = int(number(a, value()));
        else if (a == "--crlf")
            o.crlf = true;
        else if (a == "--backspaces")
            o.backspaces = true;
        else if (a == "--repeat-04")
            o.repeat04 = true;
        else if (a == "--0c-after-0b")
            o.zeroCAfterZeroB = true;
        else if (a == "--end-on-other")
            o.endOnOther = true;
        else if (a == "--stall-after")
            o.stallAfter = number(a, value());
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--booth")
            o.booths = split(value());
        else if (a == "--booth-gap-ms")
            o.boothGapMs = int(number(a, value()));
        else if (a == "--counts")
            o.counts = parseCounts(value());
        else if (a == "--start-line")
            o.startLine = value();
        else if (a == "--start-pause-ms")
            o.startPauseMs = int(number(a, value()));
        else if (a == "--wrong-ack")
            o.wrongAck = true;
        else if (a == "--stop-after")
            o.stopAfter = number(a, value());
        else if (a == "--count-text") {
            // The flag tells an empty count text given on purpose from no --count-text at all.
            o.countText = value();
            o.hasCountText = true;
        } else if (a == "--continue-after-silence")
            o.continueAfterSilenceMs = int(number(a, value()));
        else if (a == "--resend-every")
            o.resendEveryMs = int(number(a, value()));
        else if (a == "--restart-after-silence")
            o.restartAfterSilenceMs = int(number(a, value()));
        else if (a == "--pause-at")
            o.pauseAt = number(a, value());
        else if (a == "--pause-ms")
            o.pauseMs = int(number(a, value()));
        else if (a == "--drop-line-at")
            o.dropLineAt = number(a, value());
        else if (a == "--start-on-stdin")
            o.startOnStdin = true;
        else if (a == "--help" || a == "-h") {
            // Returns from inside the loop, so help and version work without a device and skip the
            // checks below.
            std::cout << kUsage;
            return 0;
        } else if (a == "--version" || a == "-v") {
            std::cout << "kt-boothsim " KT_VERSION "\n";
            return 0;
        } else
            usage("unknown option " + a);
    }
    // Equal means both were given or neither was; exactly one is needed.
    if (device.empty() == ptyLink.empty())
        usage("give one of --device and --pty-link");
    if (o.mode != "voters" && o.mode != "candidates" && o.mode != "results")
        usage("--mode is voters, candidates or results");
    if (o.zeroCAfterZeroB && o.mode != "voters")
        usage("--0c-after-0b is for the voter exchange");
    if (o.zeroCAfterZeroB && o.endOnOther)
        usage("--0c-after-0b and --end-on-other change the same end of the record");
    if (o.mode == "results") {
        // The first test catches a missing --booth and also an empty one, for which split()
        // returns nothing; the search catches gaps such as "A,,B".
        if (o.booths.empty() || std::find(o.booths.begin(), o.booths.end(), std::string()) != o.booths.end())
            usage("results mode needs --booth");
        if (o.backspaces)
            usage("--backspaces does not apply to results: the host echoes texts as received");
        // Each comparison adds 0 or 1, so a sum above 1 means two or more were chosen. A wait of 0
        // ms counts as chosen, since only -1 means not given.
        if ((o.continueAfterSilenceMs >= 0) + (o.resendEveryMs >= 0) + (o.restartAfterSilenceMs >= 0) > 1)
            usage("--continue-after-silence, --resend-every and --restart-after-silence exclude each other");
        // A limit of 0 leaves no cycle for candidate 1, whose count text this option replaces at
        // first; the default of -1 sets no limit.
        if (o.stopAfter == 0 && o.hasCountText)
            usage("--count-text needs at least one cycle");
    }
    // An option counts as given when its field has left its default. This works for the numbers
    // because number() never returns a negative value.
    if ((o.continueAfterSilenceMs >= 0 || o.resendEveryMs >= 0 || o.restartAfterSilenceMs >= 0 || o.dropLineAt >= 0
         || o.startOnStdin || !o.booths.empty())
        && o.mode != "results")
        usage("--booth, --continue-after-silence, --resend-every, --restart-after-silence, --drop-line-at and "
              "--start-on-stdin are for results mode");
    // SerialLine::replacePty() can only renew a pseudo-terminal that it linked itself, and throws
    // for any other line.
    if (o.dropLineAt >= 0 && ptyLink.empty())
        usage("--drop-line-at needs --pty-link (a line of the simulator's own)");
    // The start signal and the host's bytes would otherwise arrive on the same stream.
    if (o.startOnStdin && device == "-")
        usage("--start-on-stdin needs a line other than standard input");
    // Notes printed to standard output would reach the host as if the unit had sent them.
    if (device == "-")
        o.progress = stderr;   // standard output is the line
    if (o.demo && !haveTimeout)
        o.timeoutMs = 2000;   // retry soon while the host is not ready yet

    try {
        // The line lives inside the try block, so on a failure its descriptors are already closed
        // when the handler runs, and only the link is left to remove.
        SerialLine line = ptyLink.empty() ? SerialLine::openDevice(device, baud) : SerialLine::createPty(ptyLink);
        line.setSplitBytes(o.splitBytes, o.splitPauseUs);
        // Pacing works by timing the writes and reads, so unlike --baud it also has an effect on a
        // pseudo-terminal.
        line.setPace(pace);
        if (!ptyLink.empty()) {
            // The link already exists when this appears, so a script can wait for the message
            // before it starts the host.
            std::fprintf(stderr, "kt-boothsim: line ready at %s\n", ptyLink.c_str());
            std::fflush(stderr);
        }
        if (o.mode == "results")
            runResults(line, o, outPath);
        else
            runListExchange(line, o, outPath);
        // Reached only after an exchange that did not throw. The line stays open during the wait,
        // so the host does not see its device vanish until Enter is pressed.
        if (o.demo) {
            std::fprintf(o.progress, "Loading finished. Press Enter to exit.\n");
            std::fflush(o.progress);
            std::string dummy;
            std::getline(std::cin, dummy);
        }
        // The SerialLine destructor closes descriptors but leaves the link in place, so this path
        // and the handler below each remove it.
        if (!ptyLink.empty())
            ::unlink(ptyLink.c_str());
    } catch (const SimFailure &f) {
        std::cerr << "kt-boothsim: " << f.what() << "\n";
        if (!ptyLink.empty())
            ::unlink(ptyLink.c_str());
        // The enumerator's number is the exit status, so renumbering SimFailure's kinds changes
        // what scripts see.
        return int(f.kind);
    }
    return 0;
}
