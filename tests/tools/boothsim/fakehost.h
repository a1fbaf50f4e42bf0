// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small host for the booth-unit simulator's own tests and for the end-to-end benchmark's
// reference figure: it answers the voter and candidate exchanges from an in-memory table and takes
// a results collection, fed with the bytes as they arrive. It follows the line rules of the real
// host (chunk filter, request test, framing, echo check, record end, markers), in a few lines, and
// can be told to get single answers wrong so that a test sees the simulator notice.
#include <functional>
#include <string>
#include <vector>

class FakeListHost
{
public:
    enum class Kind {
        Voters,
        Candidates
    };
    struct Code
    {
        std::string code;
        int ordinal;   // column of the row; -1 and -2: seats and candidates text
        int width;     // > 0 width, 0 no padding, -1 the value's own length
    };

    FakeListHost(Kind kind, std::vector<std::vector<std::string>> rows) : m_kind(kind), m_rows(std::move(rows))
    {
        if (kind == Kind::Voters)
            m_codes = {{"$01", 0, 2},   {"$02", 1, 2},   {"$03", 2, 15},  {"$04", 3, 4},  {"$05", 4, 15},
                       {"$06", 5, 15},  {"$07", 6, 15},  {"$08", 7, 1},   {"$09", 8, 3},  {"$0A", 9, 0},
                       {"$0B", 10, 27}, {"$0C", 11, 27}, {"$11", -1, -1}, {"$12", -2, -1}};
        else
            m_codes = {{"$01", 0, 2}, {"$04", 1, 4}, {"$05", 2, 15}, {"$06", 3, 15}, {"$07", 4, 15}, {"$08", 5, 1},
                       {"$09", 6, 3}, {"$0A", 7, 0}, {"$0B", 8, 29}, {"$0C", 9, 29}, {"$0D", 10, 0}};
    }

    std::string seats, candidatesCount;
    // Faults: may change a reply (code, framed reply with CR) or an acknowledgement before it goes out.
    std::function<std::string(const std::string &code, const std::string &reply)> mutateReply;
    std::function<std::string(const std::string &ack)> mutateAck;

    int requests04 = 0;   // rows a grid would have
    std::size_t current() const { return m_current; }

    // One chunk in, the bytes to write back out.
    std::string feed(const std::string &chunk)
    {
        bool complete = false;
        const std::string text = filter(chunk, complete);
        if (!complete) {
            m_pending += text;
            return {};
        }
        const std::string line = m_pending + text;
        m_pending.clear();
        return handleLine(line);
    }

private:
    static std::string filter(std::string s, bool &complete)
    {
        complete = false;
        for (std::size_t p; (p = s.find('\b')) != std::string::npos;)
            s.erase(p == 0 ? 0 : p - 1, p == 0 ? 1 : 2);
        std::string out;
        for (char c : s) {
            if (c == '\r')
                complete = true;
            else if (c != '\n')
                out += c;
        }
        return out;
    }

    std::string handleLine(const std::string &line)
    {
        // A reply that looks like a request ("$11" for booth 11) is taken as its echo while the
        // echo is awaited, as the host does, or the record could never close.
        const bool echoOfLastReply = m_echoAwaited && line == m_expectedEcho;
        for (const Code &c : m_codes) {
            if (echoOfLastReply || c.code != line)
                continue;
            if (m_current >= m_rows.size())
                return {};   // no record left: no answer
            const std::string value = c.ordinal == -1 ? seats
                : c.ordinal == -2                     ? candidatesCount
                                                      : m_rows[m_current][std::size_t(c.ordinal)];
            std::string reply = "$" + value;
            const int pad = c.width > 0 ? c.width - int(value.size()) : c.width == -1 ? int(value.size()) : 0;
            reply.append(std::size_t(pad > 0 ? pad : 0), ' ');
            m_expectedEcho = reply;
            m_echoAwaited = true;
            reply += '\r';
            if (c.code == "$04")
                ++requests04;
            if (c.code == "$0B" || c.code == "$0C" || c.code == "$0D")
                if (m_kind == Kind::Voters ? c.code != "$0D" : c.code == "$0D")
                    m_recordEndCode = c.code;
            return mutateReply ? mutateReply(c.code, reply) : reply;
        }
        std::string ack = "$NOK\r";
        if (line == m_expectedEcho) {
            m_echoAwaited = false;
            ack = "$OK\r";
            if (m_recordEndCode == (m_kind == Kind::Voters ? "$0B" : "$0D")) {
                m_recordEndCode.clear();
                ++m_current;
                const bool eof = m_current >= m_rows.size();
                ack += m_kind == Kind::Voters ? (eof ? "###" : "$$$") : (eof ? "$" : "#");
            }
        }
        return mutateAck ? mutateAck(ack) : ack;
    }

    Kind m_kind;
    std::vector<std::vector<std::string>> m_rows;
    std::vector<Code> m_codes;
    std::size_t m_current = 0;
    std::string m_pending, m_expectedEcho, m_recordEndCode;
    bool m_echoAwaited = false;
};

// The host's side of a results collection: a completed line starts it; then texts cut at CR,
// each echoed (counts as their decimal value), each confirmed by "$OK\r" or taken again.
class FakeResultsHost
{
public:
    struct Stored
    {
        std::string candidate;
        int count;
    };
    std::string booth;
    std::vector<Stored> stored;
    std::function<std::string(const std::string &echo)> mutateEcho;

    std::string feed(const std::string &chunk)
    {
        std::string out;
        for (char c : chunk) {
            m_text += c;
            if (c == '\r') {
                out += take(m_text);
                m_text.clear();
            }
        }
        return out;
    }

private:
    enum State {
        Idle,
        Booth,
        BoothAnswer,
        Candidate,
        CandidateAnswer,
        Count,
        CountAnswer
    };

    std::string echo(const std::string &e) { return mutateEcho ? mutateEcho(e) : e; }

    std::string take(const std::string &t)
    {
        const std::string bare = t.substr(0, t.size() - 1);
        switch (m_state) {
        case Idle: m_state = Booth; return {};
        case Booth:
            booth = bare;
            m_state = BoothAnswer;
            return echo(t);
        case BoothAnswer: m_state = t == "$OK\r" ? Candidate : Booth; return {};
        case Candidate:
            m_candidate = bare;
            m_state = CandidateAnswer;
            return echo(t);
        case CandidateAnswer: m_state = t == "$OK\r" ? Count : Candidate; return {};
        case Count: {
            const std::string digits = !bare.empty() && bare[0] == '-' ? bare.substr(1) : bare;
            const bool number = !digits.empty() && digits.size() <= 5
                && digits.find_first_not_of("0123456789") == std::string::npos && std::stol(digits) <= 32767;
            m_understood = number;
            m_count = number ? int(std::stol(bare)) : 0;
            m_state = CountAnswer;
            return echo(number ? std::to_string(m_count) + "\r" : "?\r");
        }
        case CountAnswer:
            if (t == "$OK\r" && m_understood) {
                stored.push_back({m_candidate, m_count});
                m_state = stored.size() >= 64 ? Idle : Candidate;
            } else {
                m_state = Count;
            }
            return {};
        }
        return {};
    }

    State m_state = Idle;
    std::string m_text, m_candidate;
    int m_count = 0;
    bool m_understood = false;
};
