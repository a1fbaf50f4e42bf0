// SPDX-License-Identifier: GPL-3.0-or-later
#include "boothunit.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

namespace {

const char CR = '\r';
// The list exchange expects this with a bare CR even when the unit itself ends its lines with CR
// and LF.
const std::string kOk = "$OK\r";
const std::string kNok = "$NOK\r";

// Width means padded with spaces up to a minimum width, a longer value going whole. Length means
// the value is followed by as many spaces as it has characters, so the body is twice the value.
// None sets no padding rule.
enum class Pad {
    Width,
    Length,
    None
};

struct CodeFraming
{
    std::string code;
    Pad pad;
    // Read for Pad::Width alone; the tables put 0 here for the other rules.
    int width;
};

// A list exchange as the unit knows it: the codes with their framing (in column order), the order
// in which the unit asks for them, which requests set the pending record end, the closing code
// and the two end markers.
struct Profile
{
    std::string name;
    // This order fixes the output columns and may differ from the order of asking: the voter table
    // lists "$0B" before "$0C" but asks for it last.
    std::vector<CodeFraming> codes;
    std::vector<std::string> order;
    // A request for one of these overwrites the pending end; a request for another code leaves it
    // as it was. The closing code must be among them, or no echo would close the record.
    std::vector<std::string> endSetters;
    std::string closing;
    // Must be as long as lastMarker, because runRecord reads this many bytes before it knows which
    // of the two has come. Both profiles keep to that (three bytes each, one byte each).
    std::string moreMarker;
    std::string lastMarker;

    // Returns a pointer into codes, or null for an unknown code. runRecord dereferences it
    // unchecked, so each code that steps() can request needs an entry in codes, including the
    // "$04" and "$0C" it inserts itself.
    const CodeFraming *framing(const std::string &code) const
    {
        for (const auto &c : codes)
            if (c.code == code)
                return &c;
        return nullptr;
    }
};

const Profile &votersProfile()
{
    // Built once on first use and kept until the program ends, so the references held by
    // ListExchange stay valid.
    static const Profile p{
        "voter",
        {{"$01", Pad::Width, 2},
         {"$02", Pad::Width, 2},
         {"$03", Pad::Width, 15},
         {"$04", Pad::Width, 4},
         {"$05", Pad::Width, 15},
         {"$06", Pad::Width, 15},
         {"$07", Pad::Width, 15},
         {"$08", Pad::Width, 1},
         {"$09", Pad::Width, 3},
         {"$0A", Pad::None, 0},
         {"$0B", Pad::Width, 27},
         {"$0C", Pad::Width, 27},
         {"$11", Pad::Length, 0},
         {"$12", Pad::Length, 0}},
        {"$01", "$02", "$03", "$04", "$05", "$06", "$07", "$08", "$09", "$0A", "$0C", "$11", "$12", "$0B"},
        {"$0B", "$0C"},
        "$0B",
        "$$$",
        "###"};
    return p;
}

const Profile &candidatesProfile()
{
    // "$0D" is the one code here that touches the pending end; "$0B" and "$0C" are ordinary
    // requests in this list, unlike in the voter list.
    static const Profile p{"candidate",
                           {{"$01", Pad::Width, 2},
                            {"$04", Pad::Width, 4},
                            {"$05", Pad::Width, 15},
                            {"$06", Pad::Width, 15},
                            {"$07", Pad::Width, 15},
                            {"$08", Pad::Width, 1},
                            {"$09", Pad::Width, 3},
                            {"$0A", Pad::None, 0},
                            {"$0B", Pad::Width, 29},
                            {"$0C", Pad::Width, 29},
                            {"$0D", Pad::None, 0}},
                           {"$01", "$04", "$05", "$06", "$07", "$08", "$09", "$0A", "$0B", "$0C", "$0D"},
                           {"$0D"},
                           "$0D",
                           "#",
                           "$"};
    return p;
}

// What the unit does next within a record.
struct Step
{
    enum Kind {
        Request,
        Echo,
        WrongEcho
    } kind;
    std::string code;   // Request only
};

// Turns a text into the pieces handed to the serial line. It keeps references, so the line and the
// options must outlive it.
class LineWriter
{
public:
    LineWriter(SerialLine &line, const UnitOptions &o) : m_line(line), m_o(o) {}

    // Sends text and the line end; with backspaces, a stray backspace leads the line and a wrong
    // character, erased by a backspace, stands behind the first character.
    void send(const std::string &text)
    {
        // Each element is passed on as one piece. With backspaces, "$01" becomes "\b", "$", "x\b",
        // "0", "1" and CR; without them it becomes "$", "0", "1" and CR.
        std::vector<std::string> atoms;
        if (m_o.backspaces) {
            atoms.push_back("\b");
            // An empty text has no first character to put the wrong one behind, so it gets just
            // the leading backspace and the line end.
            if (!text.empty()) {
                atoms.push_back(text.substr(0, 1));
                // The wrong character and the backspace that erases it form one piece.
                atoms.push_back("x\b");
                for (std::size_t i = 1; i < text.size(); ++i)
                    atoms.emplace_back(1, text[i]);
            }
        } else {
            for (char c : text)
                atoms.emplace_back(1, c);
        }
        atoms.emplace_back(1, CR);
        if (m_o.crlf)
            atoms.emplace_back(1, '\n');
        m_line.writeAtoms(atoms);
    }

private:
    SerialLine &m_line;
    const UnitOptions &m_o;
};

// Takes off trailing spaces alone, working on its own copy; a text of nothing but spaces becomes
// empty.
std::string rstripSpaces(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Reads exactly the expected bytes; on a difference shows what came instead (with what followed
// it shortly after).
void expectBytes(SerialLine &line, const std::string &expected, int timeoutMs, const std::string &what)
{
    // Byte by byte, so that a shorter or different answer fails at its first wrong byte instead
    // of waiting for bytes that will never come.
    std::string got;
    try {
        while (got.size() < expected.size()) {
            got += line.readByte(timeoutMs, what + ", expecting " + quoted(expected));
            // The byte just read sits at index got.size() - 1. With "$OK\r" expected and "$NOK\r"
            // coming, "$" matches and the "N" fails at once.
            if (got.back() != expected[got.size() - 1]) {
                got += line.drain(100);
                throw SimFailure(SimFailure::Mismatch,
                                 what + ": expected " + quoted(expected) + ", received " + quoted(got.substr(0, 200)));
            }
        }
    } catch (const SimFailure &f) {
        // A mismatch already quotes what was received. Other failures, such as a timeout, get the
        // bytes so far added but keep their kind, since callers decide by it.
        if (f.kind == SimFailure::Mismatch)
            throw;
        throw SimFailure(f.kind, std::string(f.what()) + "; received so far " + quoted(got));
    }
}

// Fails when pending() hands back bytes within waitMs. Used before requests and at the end of a
// run, where a surplus answer would otherwise be taken for the start of the next one.
void expectQuiet(SerialLine &line, int waitMs, const std::string &what)
{
    const std::string stray = line.pending(waitMs);
    if (!stray.empty())
        throw SimFailure(SimFailure::Mismatch, what + ": expected nothing, received " + quoted(stray.substr(0, 200)));
}

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    // The steady clock is used so that a change of the system time cannot distort the result.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Plays the unit's side of a list exchange. For each record, steps() lays out the requests and
// echoes, runRecord() carries them out and collects the replies, and run() turns these into a row.
// The line, options and profile are held by reference and must outlive the object.
class ListExchange
{
public:
    ListExchange(SerialLine &line, const UnitOptions &o, const Profile &p)
        : m_line(line), m_o(o), m_p(p), m_writer(line, o)
    {}

    // The order must match the rows built in run(): record number, then the values, then the raw
    // replies. The 14 voter codes thus give 29 columns.
    std::vector<std::string> columns() const
    {
        std::vector<std::string> cols{"record"};
        for (const auto &c : m_p.codes)
            cols.push_back(c.code);
        for (const auto &c : m_p.codes)
            cols.push_back("raw " + c.code);
        return cols;
    }

    // Returns the number of records completed. Without a writer (null) the exchange runs the same
    // but stores no rows.
    long run(RecordWriter *out)
    {
        const auto t0 = std::chrono::steady_clock::now();
        long done = 0;
        bool last = false;
        // A negative limit means going on until the host sends its last marker; that marker also
        // ends a run that has a limit.
        while (!last && (m_o.records < 0 || done < m_o.records)) {
            // stall() does not return. With stallAfter 0 it takes hold before the first record.
            if (m_o.stallAfter >= 0 && done == m_o.stallAfter)
                stall(done + 1);
            std::map<std::string, std::string> replies;
            for (int attempt = 1;; ++attempt) {
                try {
                    // Replies left from a broken attempt would be compared with the new ones as if
                    // the code had been asked again, and a host that now offers another record
                    // would fail that check.
                    replies.clear();
                    last = runRecord(done + 1, replies);
                    break;
                } catch (const SimFailure &f) {
                    // Outside demo mode the first failure ends the run. In demo mode the same
                    // record is tried again without limit, and done stays unchanged until it
                    // succeeds.
                    if (!m_o.demo)
                        throw;
                    std::fprintf(m_o.progress, "record %ld: waiting for the host (%s), asking again\n", done + 1,
                                 f.what());
                    std::fflush(m_o.progress);
                    // Late bytes of the broken attempt must be gone first, or the quiet check
                    // before the next request would fail on them.
                    m_line.discardUnread();
                    m_line.drain(300);
                    // The attempt may have broken off between the closing request and its echo. If
                    // this stayed set, the first echo of the new attempt would be treated as the
                    // end of the record.
                    m_pendingClose = false;
                }
            }
            ++done;
            std::vector<std::string> row{std::to_string(done)};
            // A code without a reply yields an empty string here, which valueOf() accepts.
            for (const auto &c : m_p.codes)
                row.push_back(valueOf(c, replies[c.code]));
            for (const auto &c : m_p.codes)
                row.push_back(replies[c.code]);
            if (out)
                out->addRow(row);
            if (m_o.demo) {
                std::fprintf(m_o.progress, "%s %ld: %s %s %s\n", m_p.name.c_str(), done, row[column("$05")].c_str(),
                             row[column("$06")].c_str(), row[column("$07")].c_str());
                std::fflush(m_o.progress);
            }
        }
        // Nothing may follow the last acknowledgement: no CR after a marker, no second answer.
        expectQuiet(m_line, m_o.lingerMs, "after the last acknowledgement");
        const double s = secondsSince(t0);
        std::vector<double> answers = m_line.answerTimes();
        std::sort(answers.begin(), answers.end());
        auto at = [&answers](double q) {
            // Picks by position in the sorted times, rounding down: with 5 answers the median is
            // index 2, and 0.99 * 4 = 3.96 gives index 3. Without answers it reports 0.
            return answers.empty() ? 0.0 : answers[std::size_t(q * double(answers.size() - 1))];
        };
        std::fprintf(stderr,
                     "kt-boothsim: %ld %s records in %.3f s (%.1f records/s)%s; host answered in median %.0f us, "
                     "p99 %.0f us\n",
                     done, m_p.name.c_str(), s, s > 0 ? done / s : 0.0, last ? ", end of list" : "", at(0.5), at(0.99));
        return done;
    }

private:
    // Index of a code's value in a record row (column 0 is the record number).
    std::size_t column(const std::string &code) const
    {
        for (std::size_t i = 0; i < m_p.codes.size(); ++i)
            if (m_p.codes[i].code == code)
                return i + 1;
        // An unknown code falls back to column 0, the record number, so the index stays within the
        // row.
        return 0;
    }

    // Built anew for each record, because the place of the wrong echo depends on the record
    // number, which must be 1 or more.
    std::vector<Step> steps(long record) const
    {
        std::vector<Step> s;
        for (const auto &code : m_p.order) {
            const bool closing = code == m_p.closing;
            // Tested before endOnOther, so this variant wins when both options are set.
            if (closing && m_o.zeroCAfterZeroB) {
                // The closing request, left without its echo; "$0C" replaces the pending end, so
                // its verified echo gets a bare "$OK"; the closing request again ends the record.
                s.push_back({Step::Request, code});
                s.push_back({Step::Request, "$0C"});
                s.push_back({Step::Echo, {}});
                s.push_back({Step::Request, code});
                s.push_back({Step::Echo, {}});
                continue;
            }
            if (closing && m_o.endOnOther) {
                // The record ends at the first verified echo after the closing request, whichever
                // reply it answers.
                s.push_back({Step::Request, code});
                // "$04" has already been asked in this record, so runRecord() also insists on the
                // same reply as before. It is not an end setter, so the pending end from the
                // closing request stays in force.
                s.push_back({Step::Request, "$04"});
                s.push_back({Step::Echo, {}});
                continue;
            }
            s.push_back({Step::Request, code});
            s.push_back({Step::Echo, {}});
            // The second request must bring the identical reply; runRecord() compares the two.
            if (code == "$04" && m_o.repeat04) {
                s.push_back({Step::Request, code});
                s.push_back({Step::Echo, {}});
            }
        }
        if (m_o.wrongEcho) {
            // One wrong echo per record, in front of a different correct echo in each record.
            std::vector<std::size_t> echoes;
            for (std::size_t i = 0; i < s.size(); ++i)
                if (s[i].kind == Step::Echo)
                    echoes.push_back(i);
            // With the 14 echoes of a plain voter record, record 1 gets the wrong echo before echo
            // 1, record 2 before echo 2, and record 15 starts over at echo 1.
            const std::size_t at = echoes[std::size_t(record - 1) % echoes.size()];
            s.insert(s.begin() + std::ptrdiff_t(at), Step{Step::WrongEcho, {}});
        }
        return s;
    }

    // Tells whether a text would read as a request. Needed by the shortened echo in runRecord(),
    // which must not look like one.
    bool isRequestCode(const std::string &text) const
    {
        return std::find(m_p.order.begin(), m_p.order.end(), text) != m_p.order.end() || m_p.framing(text);
    }

    // Checks the framing of a reply body ("$" and CR already taken off) for the code's padding rule.
    void checkFraming(const CodeFraming &c, const std::string &body, const std::string &where) const
    {
        // Checked first and for each padding rule, including Pad::None.
        if (body.find('\n') != std::string::npos || body.find('\b') != std::string::npos)
            throw SimFailure(SimFailure::Mismatch,
                             where + ": line feed or backspace inside the reply " + quoted("$" + body + "\r"));
        if (c.pad == Pad::Width) {
            const int n = int(body.size());
            // Sizes are counted in bytes. For width 15, a body of 14 fails here, one of 15 passes,
            // and one of 16 passes unless it ends in a space.
            if (n < c.width)
                throw SimFailure(SimFailure::Mismatch,
                                 where + ": expected a value padded with spaces to " + std::to_string(c.width)
                                     + " characters, received " + quoted("$" + body + "\r") + " (" + std::to_string(n)
                                     + ")");
            if (n > c.width && body.back() == ' ')
                throw SimFailure(SimFailure::Mismatch,
                                 where + ": a value longer than " + std::to_string(c.width)
                                     + " characters is sent whole without padding, received "
                                     + quoted("$" + body + "\r"));
        } else if (c.pad == Pad::Length) {
            // "AB  " has size 4 and half 2, and passes because nothing but spaces stands from
            // index 2 on. "AB " fails for its odd size; an empty body passes.
            const std::size_t half = body.size() / 2;
            if (body.size() % 2 != 0 || body.find_first_not_of(' ', half) != std::string::npos)
                throw SimFailure(SimFailure::Mismatch,
                                 where
                                     + ": expected the value followed by as many spaces as it has characters, received "
                                     + quoted("$" + body + "\r"));
        }
    }

    // Gets the bare value from a stored reply, relying on checkFraming() having accepted it.
    static std::string valueOf(const CodeFraming &c, const std::string &raw)
    {
        // Drops the leading "$"; an empty raw reply has none, and substr(1) on it would throw.
        const std::string body = raw.empty() ? raw : raw.substr(1);
        switch (c.pad) {
        // Only a body of exactly the width can carry padding. A longer one was sent whole and is
        // kept as it is.
        case Pad::Width: return int(body.size()) == c.width ? rstripSpaces(body) : body;
        case Pad::Length: return body.substr(0, body.size() / 2);
        case Pad::None: break;
        }
        return body;
    }

    // Runs one record; returns true when the host said it was the last.
    bool runRecord(long record, std::map<std::string, std::string> &replies)
    {
        const std::string rec = m_p.name + " record " + std::to_string(record);
        std::string lastReply;   // without its CR
        std::string lastCode;
        // The shortened echo is tried once per record, at the first reply that qualifies.
        bool dropDone = false;
        for (const Step &step : steps(record)) {
            if (step.kind == Step::Request) {
                const std::string where = rec + ", reply to " + quoted(step.code);
                // Bytes already waiting here would be read as the start of the reply to this
                // request.
                expectQuiet(m_line, 0, rec + ", before request " + quoted(step.code));
                m_writer.send(step.code);
                const std::string reply = m_line.readLine(m_o.timeoutMs, where);
                // The line comes with its CR, so an empty answer is a lone CR and fails here. What
                // passes has at least "$" and CR, which keeps the size - 2 below from wrapping
                // around.
                if (reply[0] != '$')
                    throw SimFailure(SimFailure::Mismatch, where + ": expected \"$\" first, received " + quoted(reply));
                const std::string body = reply.substr(1, reply.size() - 2);
                checkFraming(*m_p.framing(step.code), body, where);
                // Kept with its "$" but without CR: the echo must repeat it exactly, and the
                // writer adds the line end itself.
                lastReply = reply.substr(0, reply.size() - 1);
                lastCode = step.code;
                // A code asked twice in a record must get the same reply both times.
                auto it = replies.find(step.code);
                if (it != replies.end() && it->second != lastReply)
                    throw SimFailure(SimFailure::Mismatch,
                                     where + " (asked again): expected the same reply " + quoted(it->second + "\r")
                                         + ", received " + quoted(reply));
                replies[step.code] = lastReply;
                // In the voter list "$0C" clears the flag and "$0B" sets it, so whichever was
                // asked last decides what the next correct echo does.
                if (std::find(m_p.endSetters.begin(), m_p.endSetters.end(), step.code) != m_p.endSetters.end())
                    m_pendingClose = step.code == m_p.closing;
                continue;
            }
            const std::string where = rec + ", echo of " + quoted(lastCode);
            if (step.kind == Step::WrongEcho) {
                // The added "~" makes the echo differ from the reply. The refusal must leave the
                // host waiting for the same reply, since the correct echo follows as the next
                // step.
                m_writer.send(lastReply + "~");
                expectBytes(m_line, kNok, m_o.timeoutMs,
                            rec + ", wrong echo " + quoted(lastReply + "~") + " of " + quoted(lastCode));
                continue;
            }
            // If the reply were "$01 ", dropping its space would leave "$01", which the host could
            // take for a request instead of a wrong echo; such replies are skipped.
            if (m_o.dropLastSpace && !dropDone && !lastReply.empty() && lastReply.back() == ' '
                && !isRequestCode(lastReply.substr(0, lastReply.size() - 1))) {
                const std::string shorter = lastReply.substr(0, lastReply.size() - 1);
                m_writer.send(shorter);
                expectBytes(m_line, kNok, m_o.timeoutMs,
                            rec + ", echo without its last space " + quoted(shorter) + " of " + quoted(lastCode));
                // No continue here: after the refusal the full echo is sent at once in the same
                // step.
                dropDone = true;
            }
            m_writer.send(lastReply);
            if (!m_pendingClose) {
                expectBytes(m_line, kOk, m_o.timeoutMs, where);
                continue;
            }
            // Cleared before the answers are read, so that it does not carry over into the next
            // record.
            m_pendingClose = false;
            expectBytes(m_line, kOk, m_o.timeoutMs, where + " (closes the record)");
            const std::size_t n = m_p.moreMarker.size();
            // The marker comes without a CR, so it is read by its length and not as a line.
            const std::string marker = m_line.readExact(n, m_o.timeoutMs,
                                                        where + ", end marker " + quoted(m_p.moreMarker) + " or "
                                                            + quoted(m_p.lastMarker) + " after \"$OK\\r\"");
            if (marker != m_p.moreMarker && marker != m_p.lastMarker)
                throw SimFailure(SimFailure::Mismatch,
                                 where + ": expected the end marker " + quoted(m_p.moreMarker) + " or "
                                     + quoted(m_p.lastMarker) + ", received " + quoted(marker + m_line.drain(100)));
            // Leaves the loop at the closing echo. The caller takes true as the end of the list
            // and false as another record waiting.
            return marker == m_p.lastMarker;
        }
        // Reached when the steps run out without a correct echo having met a pending close.
        throw SimFailure(SimFailure::Mismatch, rec + ": the record did not end");
    }

    [[noreturn]] void stall(long record)
    {
        // Leaves the host with a record in hand: a few requests answered, then silence.
        const std::vector<std::string> firstCodes(m_p.order.begin(), m_p.order.begin() + 3);
        for (const auto &code : firstCodes) {
            m_writer.send(code);
            const std::string reply = m_line.readLine(m_o.timeoutMs, "stall, reply to " + quoted(code));
            // The CR is taken off because send() adds the line end again.
            m_writer.send(reply.substr(0, reply.size() - 1));
            expectBytes(m_line, kOk, m_o.timeoutMs, "stall, echo of " + quoted(code));
        }
        std::fprintf(stderr, "kt-boothsim: stalled in %s record %ld\n", m_p.name.c_str(), record);
        // Flushed before the endless wait, so the notice is out while the program sits still; it
        // has to be ended from outside.
        std::fflush(stderr);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(60));
    }

    SerialLine &m_line;
    const UnitOptions &m_o;
    const Profile &m_p;
    LineWriter m_writer;
    bool m_pendingClose = false;   // the host's pending record end is the closing code
};

}   // namespace

// Runs one list exchange and returns the number of records completed. An empty outPath means no
// record output; failures are passed on to the caller.
long runListExchange(SerialLine &line, const UnitOptions &options, const std::string &outPath)
{
    // A mode other than "candidates" selects the voter list.
    const Profile &profile = options.mode == "candidates" ? candidatesProfile() : votersProfile();
    ListExchange unit(line, options, profile);
    std::unique_ptr<RecordWriter> out;
    if (!outPath.empty())
        out = std::make_unique<RecordWriter>(outPath, unit.columns());
    try {
        const long n = unit.run(out.get());
        if (out)
            out->finish();
        return n;
    } catch (...) {
        // The writer is finished on the failing path too, with the rows of the records completed
        // before the failure.
        if (out)
            out->finish();
        throw;
    }
}

namespace {

// The transmission is to start afresh: an echo did not come in time.
struct StartAfresh
{};

}   // namespace

// Sends the results of each booth and returns the counts acknowledged. transmit() sends one booth
// through item(), which checks each echo and answers it; booth and the counters are shared with
// these lambdas by reference. A StartAfresh thrown in item() passes through transmit() to the
// booth loop, which repeats that booth.
long runResults(SerialLine &line, const UnitOptions &o, const std::string &outPath)
{
    std::unique_ptr<RecordWriter> out;
    if (!outPath.empty())
        out = std::make_unique<RecordWriter>(
            outPath, std::vector<std::string>{"booth", "item", "index", "sent", "echo", "answer"});
    const auto t0 = std::chrono::steady_clock::now();
    LineWriter writer(line, o);
    // Counts over the whole run, not per item, so the wrong answers alternate between "$NOK" and
    // "$ok" from one item to the next.
    int wrongAnswers = 0;
    long acknowledged = 0;
    long unanswered = 0, resent = 0, restarts = 0;
    // A unit that copes with a missing echo does not insist on a quiet line either.
    const bool lenient = o.continueAfterSilenceMs >= 0 || o.resendEveryMs >= 0 || o.restartAfterSilenceMs >= 0;

    const std::string lineEnd = o.crlf ? "\r\n" : "\r";
    std::string booth;
    // Reads the echo of a text, up to waitMs; empty when none came. Something else (another
    // exchange answering, an echo of an earlier text) counts as no echo for a lenient unit.
    auto readEcho = [&](const std::string &where, int waitMs) -> std::string {
        try {
            // readLine() stops at the CR, so with CR and LF in use the LF is fetched separately;
            // left unread, it would be found by the next quiet check.
            std::string echo = line.readLine(waitMs, "echo of " + where);
            if (o.crlf)
                echo += line.readByte(o.timeoutMs, "the LF of the echo of " + where);
            return echo;
        } catch (const SimFailure &f) {
            // Only a timeout of a lenient unit turns into an empty echo; other failures still end
            // the run.
            if (f.kind != SimFailure::Timeout || !lenient)
                throw;
            return std::string();
        }
    };
    // Sends one text, checks its echo byte for byte and acknowledges it (after one wrong answer
    // first with --wrong-ack, which makes the host take the same item again). Returns false when
    // the echo did not come and the unit goes on regardless (--continue-after-silence).
    auto item = [&](const std::string &kind, long index, const std::string &text, const std::string &echoed) {
        const std::string where = kind + (index > 0 ? " " + std::to_string(index) : "") + " " + quoted(text + lineEnd);
        const std::string expectedEcho = echoed + lineEnd;
        // Goes round a second time when the first answer was deliberately wrong.
        for (int attempt = 0;; ++attempt) {
            if (!lenient)
                expectQuiet(line, 0, "before " + where);
            writer.send(text);
            std::string echo;
            // If several of the silence options are set, resending comes first, then restarting,
            // then going on.
            if (o.resendEveryMs >= 0) {
                // The same text again and again until its echo comes.
                while ((echo = readEcho(where, o.resendEveryMs)) != expectedEcho) {
                    ++resent;
                    writer.send(text);
                }
            } else if (o.restartAfterSilenceMs >= 0) {
                echo = readEcho(where, o.restartAfterSilenceMs);
                if (echo != expectedEcho) {
                    std::fprintf(o.progress, "no echo of %s: starting afresh\n", where.c_str());
                    std::fflush(o.progress);
                    throw StartAfresh();
                }
            } else {
                echo = readEcho(where, o.continueAfterSilenceMs >= 0 ? o.continueAfterSilenceMs : o.timeoutMs);
                // Nothing is acknowledged in this case: the row is stored with an empty answer,
                // and false keeps the item out of the acknowledged counts.
                if (echo != expectedEcho && o.continueAfterSilenceMs >= 0) {
                    ++unanswered;
                    std::fprintf(o.progress, "%s instead of the echo of %s: going on\n",
                                 quoted(echo + line.drain(100)).c_str(), where.c_str());
                    std::fflush(o.progress);
                    if (out)
                        out->addRow({booth, kind, std::to_string(index), text, echo, ""});
                    return false;
                }
            }
            // Of the three silence modes none gets here with a wrong echo: they have looped,
            // thrown or returned by now. This is the strict unit's check.
            if (echo != expectedEcho)
                throw SimFailure(SimFailure::Mismatch,
                                 "echo of " + where + ": expected " + quoted(expectedEcho) + ", received "
                                     + quoted(echo + line.drain(100)));
            // Limited to the first attempt, so a repeat after a wrong answer does not pause again.
            if (kind == "count" && index == o.pauseAt && attempt == 0) {
                std::fprintf(o.progress, "pausing %d ms after the echo of %s\n", o.pauseMs, where.c_str());
                std::fflush(o.progress);
                std::this_thread::sleep_for(std::chrono::milliseconds(o.pauseMs));
            }
            if (kind == "candidate" && index == o.dropLineAt) {
                std::fprintf(o.progress, "the line vanishes after the echo of %s\n", where.c_str());
                std::fflush(o.progress);
                // The answer below is written after the replacement.
                line.replacePty();
            }
            std::string answer = "$OK";
            // The first item gets "$NOK" first, the second "$ok", and so on. The comparison at the
            // end of the loop minds the case, so neither ends it and the item is sent again.
            if (o.wrongAck && attempt == 0)
                answer = (wrongAnswers++ % 2 == 0) ? "$NOK" : "$ok";
            answer += lineEnd;
            // Written directly and not through the writer, so no backspaces get into the answer.
            line.write(answer);
            if (out)
                out->addRow({booth, kind, std::to_string(index), text, echo, answer});
            if (answer == kOk || answer == "$OK\r\n")
                return true;
        }
    };

    // One booth's transmission, from its start line to its last count.
    auto transmit = [&] {
        if (!lenient)
            expectQuiet(line, 0, "before the start line");
        writer.send(o.startLine);
        // The start line has no answer. The booth text must come in a later chunk than the start
        // line: the host takes everything in the chunk that completes a line as part of that line.
        std::this_thread::sleep_for(std::chrono::milliseconds(o.startPauseMs));
        item("booth", 0, booth, booth);
        // At most 64 pairs of candidate and count; stopAfter 0 sends the booth text alone.
        const long cycles = o.stopAfter >= 0 ? std::min<long>(o.stopAfter, 64) : 64;
        for (long index = 1; index <= cycles; ++index) {
            item("candidate", index, std::to_string(index), std::to_string(index));
            // Done once per transmission, between the first candidate and its real count.
            if (index == 1 && o.hasCountText) {
                // A count the host cannot take: note what it sends back and refuse it, so that
                // nothing is stored; the host then takes the count again.
                writer.send(o.countText);
                std::string back;
                try {
                    // Waits 3 seconds at most, even with a longer timeout, because the host may
                    // not answer such a text at all.
                    back = line.readLine(std::min(o.timeoutMs, 3000), "answer to the count text");
                    if (o.crlf)
                        back += line.readByte(o.timeoutMs, "the LF of the answer to the count text");
                } catch (const SimFailure &) {
                    // Whatever the failure was, the run goes on with the bytes that can still be
                    // collected.
                    back = line.drain(0);
                }
                std::fprintf(o.progress, "count text %s: host sent back %s\n", quoted(o.countText + lineEnd).c_str(),
                             quoted(back).c_str());
                std::fflush(o.progress);
                line.write("$NOK" + lineEnd);
                if (out)
                    out->addRow({booth, "count-text", std::to_string(index), o.countText, back, "$NOK" + lineEnd});
            }
            // counts needs an entry for each cycle, up to 64; the index is not checked here.
            const std::string &count = o.counts[std::size_t(index - 1)];
            // The echo is expected as a plain number: a count sent as "007" must come back as "7".
            // A text that is no number makes stol() throw, which ends the run through the outer
            // handler.
            if (item("count", index, count, std::to_string(std::stol(count))))
                ++acknowledged;
        }
    };

    try {
        if (o.startOnStdin) {
            std::string go;
            // Waits for a line on standard input. Its content does not matter, and the end of
            // input also lets the run begin.
            std::getline(std::cin, go);
        }
        for (std::size_t b = 0; b < o.booths.size(); ++b) {
            booth = o.booths[b];
            if (b > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(o.boothGapMs));
            // Remembered so that a restart takes back only this booth's counts. Rows already
            // written for the broken attempt stay in the output, followed by those of the new one.
            const long before = acknowledged;
            for (;;) {
                try {
                    // Returning normally means the booth is through; StartAfresh sends the same
                    // booth again from its start line, as often as needed.
                    transmit();
                    break;
                } catch (const StartAfresh &) {
                    ++restarts;
                    acknowledged = before;   // the host collects this booth again from its start
                }
            }
        }
        if (!lenient)
            expectQuiet(line, o.lingerMs, "after the last acknowledgement");
    } catch (...) {
        // Finishes the output for each kind of failure, not just SimFailure, before passing it on.
        if (out)
            out->finish();
        throw;
    }
    if (out)
        out->finish();
    const double s = secondsSince(t0);
    std::fprintf(stderr, "kt-boothsim: %ld counts acknowledged in %.3f s", acknowledged, s);
    if (unanswered > 0)
        std::fprintf(stderr, ", %ld texts not echoed (went on without them)", unanswered);
    if (resent > 0)
        std::fprintf(stderr, ", %ld texts sent again", resent);
    if (restarts > 0)
        std::fprintf(stderr, ", started afresh %ld times", restarts);
    std::fprintf(stderr, "\n");
    // Counts alone are included, not booth or candidate texts, nor counts whose echo was missing.
    return acknowledged;
}
