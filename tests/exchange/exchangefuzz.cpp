// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchangefuzz.h"

#include "common/ansicodec.h"
#include "database/recordset.h"
#include "exchange/echostate.h"
#include "exchange/exchangeengine.h"
#include "exchange/lineport.h"
#include "exchange/recordgridmodel.h"
#include "serial/lineassembler.h"
#include "support/fakewindowcontrols.h"
#include "terminal/terminaloutput.h"

#include <QByteArrayList>
#include <QLoggingCategory>
#include <cstdio>

namespace {

// Feeds arbitrary input bytes, as received line traffic, to the voters and candidates engines and
// reports whether what they sent kept its framing. Up to three leading bytes shape the two record
// tables; the rest are tokens that build chunks. Each chunk goes through the line assembler, and a
// finished line goes to the engine the current mode picks. Both engines share one echo state, port
// and window, so a mode switch meets whatever the other engine left. A reply's yield can pull in
// the next chunk early, which is handled after the reply resumes.
const char *const kCodes[] = {"$01", "$02", "$03", "$04", "$05", "$06", "$07", "$08",
                              "$09", "$0A", "$0B", "$0C", "$0D", "$11", "$12"};
// Bytes 0 to 14 pick a code. The count must stay at or below 0x20, or codes would hide the tokens
// that start there.
constexpr int kCodeCount = int(sizeof(kCodes) / sizeof(kCodes[0]));

// Keeps one entry per output call, so check() can judge each write by itself.
class CheckingPort : public LinePort
{
public:
    void output(const QByteArray &data) override { writes << data; }
    QByteArrayList writes;
};

class NullTerminal : public TerminalOutput
{
public:
    void ShowTerminalText(const QString &) override {}
};

// The seed shifts which kind of value lands in which cell: with seed 0, row 1, column 2 gives 3, a
// text with a CR inside. Row 0 of the default case is an empty string, distinct from the null of
// case 0.
QList<QVariantList> table(int rows, int columns, uint8_t seed)
{
    QList<QVariantList> out;
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        for (int c = 0; c < columns; ++c) {
            switch ((seed + r + c) % 6) {
            case 0: row << QVariant(); break;
            case 1: row << r * 7 + c; break;
            case 2: row << 2.5 * r; break;
            case 3: row << QStringLiteral("N\r%1\b\n").arg(r); break;    // line breaks inside a value
            case 4: row << QStringLiteral("Zbysław %1").arg(c); break;   // outside the code page
            default: row << QString(r % 40, QLatin1Char('x')); break;
            }
        }
        out << row;
    }
    return out;
}

struct Harness
{
    // A first byte of 14 gives 14 % 4 = 2 voter rows and (14 >> 2) % 4 = 3 candidate rows; zero
    // rows are possible too. Missing bytes fall back to one row and seed 0.
    Harness(const uint8_t *d, size_t n)
        : data(d), size(n), voterRecords(table(n > 0 ? d[0] % 4 : 1, 12, n > 1 ? d[1] : 0)),
          candRecords(table(n > 0 ? (d[0] >> 2) % 4 : 1, 11, n > 2 ? d[2] : 0))
    {
        pos = std::min<size_t>(3, n);
        window.boxes[QStringLiteral("txtseats")] = QStringLiteral("40");
        window.boxes[QStringLiteral("txtnoofcands")] = QStringLiteral("\r7");
    }

    // Reads tokens up to the next chunk boundary; false at the end of the input.
    bool nextChunk(QByteArray &chunk)
    {
        if (pos >= size)
            return false;
        while (pos < size) {
            const uint8_t b = data[pos++];
            if (b < kCodeCount) {
                chunk += kCodes[b];
            } else if (b == 0x20) {
                chunk += '\r';
            } else if (b == 0x21) {
                chunk += '\n';
            } else if (b == 0x22) {
                chunk += '\b';
            } else if (b == 0x23) {
                // The echo expected at decoding time, before this chunk is delivered, so it can
                // answer only a reply already made.
                chunk += AnsiCodec::toBytes(state.expectedEcho);
            } else if (b == 0x24) {
                // An echo one byte short. An empty one is left alone, since chopped(1) needs at
                // least one byte.
                chunk += AnsiCodec::toBytes(state.expectedEcho).chopped(state.expectedEcho.isEmpty() ? 0 : 1);
            } else if (b == 0x25) {
                // Takes effect for the whole chunk, including bytes decoded before it, because
                // receive() reads the mode afterwards.
                mode = mode == 'b' ? 'a' : 'b';
            } else if (b == 0x26) {
                nestNext = true;
            } else if (b == 0x27 || b == 0xFF) {
                return true;
            } else {
                chunk += char(b);
            }
        }
        return true;
    }

    // One receive notification, as the receive path runs it; a chunk that arrives while a reply
    // waits for its yield is handled after the reply went out, as the port holds it.
    void receive(const QByteArray &bytes)
    {
        const std::optional<QString> line = lines.receive(AnsiCodec::toText(bytes));
        if (!line)
            return;
        // Without a nested chunk the reply has already run inside handleLine() and resume is
        // empty; calling it then would throw.
        if ((mode == 'b' ? voters : candidates).handleLine(*line) == LineOutcome::Later && resume) {
            const auto later = std::move(resume);
            // Emptied before the call, as the continuation may yield again and store a new one.
            resume = nullptr;
            later();   // the next pass
        }
        check();
        if (!arrived.isEmpty()) {
            const QByteArray next = arrived;
            // Cleared first because the nested call may fill it again. The recursion ends with the
            // input: each chunk uses up at least one byte.
            arrived.clear();
            receive(next);
        }
    }

    // The yield: a chunk may arrive while it lasts; the reply then goes out in a later pass.
    void yield(std::function<void()> resumeLater)
    {
        if (!nestNext) {
            resumeLater();
            return;
        }
        // Reset before decoding, so a 0x26 inside the nested chunk arms the following yield.
        nestNext = false;
        QByteArray chunk;
        if (nextChunk(chunk))
            arrived = chunk;
        resume = std::move(resumeLater);
    }

    void check()
    {
        if (state.expectedEcho.contains(QLatin1Char('\r'))) {
            std::fprintf(stderr, "expectedEcho holds a CR\n");
            ok = false;
        }
        // Goes on from the last write judged, so each write is checked once.
        for (; checked < writes().size(); ++checked) {
            const QByteArray &w = writes().at(checked);
            const bool ack =
                w == "$NOK\r" || w == "$OK\r" || w == "$OK\r$$$" || w == "$OK\r###" || w == "$OK\r#" || w == "$OK\r$";
            // Exactly one CR, at the end: a record value that leaked its own, as in "$N\r1\r",
            // counts two and fails. The acknowledgements with bytes after the CR need the list
            // above.
            const bool reply = w.startsWith('$') && w.endsWith('\r') && w.count('\r') == 1;
            if (!ack && !reply) {
                std::fprintf(stderr, "unexpected write: %s\n", w.toHex().constData());
                ok = false;
            }
        }
    }

    const QByteArrayList &writes() const { return port.writes; }

    const uint8_t *data;
    size_t size;
    size_t pos = 0;
    char mode = 'b';
    bool nestNext = false;
    qsizetype checked = 0;
    bool ok = true;
    QByteArray arrived;             // received while a yield lasts
    std::function<void()> resume;   // of the yield in hand

    EchoState state;
    LineAssembler lines;
    CheckingPort port;
    NullTerminal terminal;
    FakeWindowControls window;
    MemoryRecordset voterRecords;
    MemoryRecordset candRecords;
    RecordGridModel voterGrid{ExchangeProfile::votersHeaders()};
    RecordGridModel candGrid{ExchangeProfile::candidatesHeaders()};
    // Declared after the objects passed to it, since members are built in order. The lambda holds
    // this, so a Harness must not be copied or moved.
    ExchangeEngine voters{ExchangeProfile::voters(),
                          state,
                          port,
                          voterRecords,
                          voterGrid,
                          window,
                          terminal,
                          [this](QObject *, std::function<void()> r) { yield(std::move(r)); }};
    ExchangeEngine candidates{ExchangeProfile::candidates(),
                              state,
                              port,
                              candRecords,
                              candGrid,
                              window,
                              terminal,
                              [this](QObject *, std::function<void()> r) { yield(std::move(r)); }};
};

}   // namespace

bool runExchangeFuzz(const uint8_t *data, size_t size)
{
    Harness h(data, size);
    QByteArray chunk;
    while (h.nextChunk(chunk)) {
        h.receive(chunk);
        // nextChunk() appends, so leftovers would be delivered twice.
        chunk.clear();
    }
    h.check();
    return h.ok;
}
