// SPDX-License-Identifier: GPL-3.0-or-later
// The voter exchange engine under load, host side only:
//  1. resident memory of the voter grid after 10,000 and 100,000 rows (bytes per row);
//  2. host time per handled line (a request with its database read, an echo with its
//     verification, the record end included) over a VotersList of 1,000,000 rows, as a unit
//     would drive it: every code once per record, "$0B" last, each reply echoed back.
//
// Environment: KT_BENCH_VOTERS (rows in the table, default 1000000), KT_BENCH_RECORDS (records
// driven through the exchange, default 100000), KT_BENCH_DB (reuse or keep this database file).
#include "common/windowcontrols.h"
#include "database/electiondatabase.h"
#include "exchange/echostate.h"
#include "exchange/exchangeengine.h"
#include "exchange/lineport.h"
#include "exchange/recordgridmodel.h"
#include "sampledb/sampledata.h"
#include "terminal/terminaloutput.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// ---- stand-ins for the window, the terminal and the port --------------------------------------

class NullWindow : public WindowControls
{
public:
    void setCommandEnabled(Command, bool) override {}
    // The getters here answer with constants rather than with what the setters received, so the
    // engine sees the same enabled, connected window at each line, and no state builds up between
    // records.
    bool commandEnabled(Command) const override { return true; }
    void setCommandChecked(Command, bool) override {}
    bool commandChecked(Command) const override { return false; }
    void setPanelText(Panel, const QString &) override {}
    QString panelText(Panel) const override { return {}; }
    void setProgressBar(int, int) override {}
    int progressValue() const override { return 0; }
    int progressMaximum() const override { return 0; }
    void showConnected(bool) override {}
    bool connectedShown() const override { return true; }
    void setCaption(const QString &) override {}
    QString caption() const override { return {}; }
    void setBoxText(HeaderBox box, const QString &text) override
    {
        if (box == HeaderBox::WardNo)
            ward = text;
    }
    // Seats reads 40 and every other box reads 12, whatever setBoxText was given, so the header
    // values stay the same for the whole run.
    QString boxText(HeaderBox box) const override
    {
        return box == HeaderBox::Seats ? QStringLiteral("40") : QStringLiteral("12");
    }
    void setGridVisible(Grid, bool) override {}
    bool gridVisible(Grid) const override { return true; }
    void setDataControlText(DataControl, const QString &) override {}
    QString dataControlText(DataControl) const override { return {}; }
    void setTimerInterval(WindowTimer, int) override {}
    int timerInterval(WindowTimer) const override { return 0; }
    void setTimerEnabled(WindowTimer, bool) override {}
    bool timerEnabled(WindowTimer) const override { return false; }
    QString ward;
};

class NullTerminal : public TerminalOutput
{
public:
    // Adds up the length and drops the text, so terminal output costs next to nothing in the
    // timings and holds no memory.
    void ShowTerminalText(const QString &text) override { chars += text.size(); }
    qint64 chars = 0;
};

class CountingPort : public LinePort
{
public:
    // Keeps a running total and the latest payload; main prints both at the end, the payload as
    // hex.
    void output(const QByteArray &data) override
    {
        bytes += data.size();
        last = data;
    }
    qint64 bytes = 0;
    QByteArray last;
};

// ---- memory of the grid -----------------------------------------------------------------------

qint64 statusKiB(const char *key)
{
    // Returns a figure in KiB from the kernel's table for this process, or -1 when the file cannot
    // be opened or holds no such key.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the match cover the whole field name, so a longer name that starts with the
    // same letters is not taken for it.
    const QByteArray k = QByteArray(key) + ':';
    // From "VmRSS:   5120 kB" the key is cut off, trimming leaves "5120 kB", and the part before
    // the space gives 5120.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Builds a capitalised word of min to max letters, both ends included. A min of 0 can give an
// empty string, as an empty middle cell of a voter row.
QString letters(QRandomGenerator &rng, int min, int max)
{
    // The upper bound of bounded() is exclusive, hence max + 1: letters(rng, 4, 12) draws from 4
    // up to 12.
    const int n = int(rng.bounded(min, max + 1));
    QString s(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        s[i] = QChar(i == 0 ? u'A' + rng.bounded(26) : u'a' + rng.bounded(26));
    return s;
}

void measureGridMemory()
{
    // The fixed seed gives the same sequence of cell values in each run, so memory figures can be
    // compared between builds.
    QRandomGenerator rng(7);
    // Both baselines are read before the grid exists, so the later differences include its headers
    // and its rows.
    const qint64 rss0 = statusKiB("VmRSS");
    const qint64 hwm0 = statusKiB("VmHWM");
    RecordGridModel grid(ExchangeProfile::votersHeaders());
    int rows = 0;
    qint64 chars = 0;
    std::printf("Voter grid memory (values shaped like voter records):\n");
    // The targets are cumulative: rows is not reset, so the second pass adds 90,000 rows to the
    // first 10,000 and reports on 100,000.
    for (int target : {10000, 100000}) {
        for (; rows < target; ++rows) {
            const QString cells[9] = {
                QString::number(rows + 1),
                letters(rng, 4, 12),
                letters(rng, 0, 10),
                letters(rng, 4, 14),
                rng.bounded(2) ? QStringLiteral("M") : QStringLiteral("F"),
                QString::number(rng.bounded(18, 100)),
                QStringLiteral("19%1-%2-%3")
                    .arg(rng.bounded(30, 99))
                    .arg(rng.bounded(1, 13), 2, 10, QLatin1Char('0'))
                    .arg(rng.bounded(1, 29), 2, 10, QLatin1Char('0')),
                QString::number(rng.bounded(1, 999)) + QLatin1Char(' ') + letters(rng, 5, 12) + QStringLiteral(" Road"),
                QStringLiteral("Ward ") + QString::number(rng.bounded(1, 40)) + QLatin1Char(' ') + letters(rng, 4, 10)};
            // The row has to be added before its other cells: writeField gets a column and a text
            // but no row number. Cell 0 goes in with the row, and columns 1 to 8 follow.
            grid.addRecordRow(cells[0]);
            for (int c = 1; c < 9; ++c)
                grid.writeField(c, cells[c]);
            for (const QString &s : cells)
                chars += s.size();
        }
        // Read while the grid is still alive. VmRSS is what is resident now, VmHWM the highest
        // level so far, which also catches short-lived growth. With 40,000 KiB more over 100,000
        // rows, 1024 * 40,000 / 100,000 prints as 410 bytes per row.
        const qint64 rss = statusKiB("VmRSS");
        const qint64 hwm = statusKiB("VmHWM");
        std::printf("  %6d rows: VmRSS +%lld KiB, VmHWM +%lld KiB  ->  %.0f bytes/row resident, %.0f bytes/row peak"
                    "  (%.1f characters/row)\n",
                    rows, (long long)(rss - rss0), (long long)(hwm - hwm0), 1024.0 * double(rss - rss0) / rows,
                    1024.0 * double(hwm - hwm0) / rows, double(chars) / rows);
    }
}

// ---- time per handled line --------------------------------------------------------------------

struct Rig
{
    // The engine is built on references to the members above it, and the recordset comes from db.
    // Members are destroyed in reverse order, so keep engine last and records after db.
    EchoState state;
    NullWindow window;
    NullTerminal terminal;
    CountingPort port;
    std::unique_ptr<ElectionDatabase> db;
    std::unique_ptr<Recordset> records;
    RecordGridModel grid{ExchangeProfile::votersHeaders()};
    std::unique_ptr<ExchangeEngine> engine;
    QStringList codes;   // the order a unit asks: every code once, "$0B" last
    // Index into codes of the code in progress; it stays put between a request and its echo.
    int next = 0;
    // False when the next line is a request, true when it is the echo of the reply just given.
    bool echoNext = false;
    qint64 recordsDone = 0;
};

// A benchmark function receives nothing but its State, so the rig reaches it through this pointer,
// which main must set before the benchmarks run.
Rig *g_rig = nullptr;
std::vector<double> g_requestNs, g_echoNs;
qint64 g_recordLimit = 100000;

// Plays the unit's side of the exchange, one line per iteration, alternating request and echo. The
// position lives in the rig, not in locals, so a further call carries on where the last one
// stopped.
void BM_VoterLine(benchmark::State &st)
{
    Rig &r = *g_rig;
    for (auto _ : st) {
        const bool echo = r.echoNext;
        // The line is a copy made before the clock starts. The engine may therefore change
        // expectedEcho while it handles the line, and the copying stays out of the measured time.
        const QString line = echo ? r.state.expectedEcho : r.codes.at(r.next);
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(r.engine->handleLine(line));
        const auto t1 = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
        // Manual timing expects seconds: 2,500 ns is reported as 0.0000025. Storing the samples
        // and stepping the rig happen after t1 and are not counted.
        st.SetIterationTime(ns * 1e-9);
        // The position moves on after the echo alone, so each code takes two lines. With fourteen
        // codes, "$0B" sits at index 13: its echo completes the record, and (13 + 1) % 14 returns
        // to the first code.
        if (echo) {
            g_echoNs.push_back(ns);
            if (r.codes.at(r.next) == QLatin1String("$0B"))
                ++r.recordsDone;
            r.next = (r.next + 1) % int(r.codes.size());
        } else {
            g_requestNs.push_back(ns);
        }
        r.echoNext = !echo;
    }
    st.counters["records"] = double(r.recordsDone);
}

// Takes the samples by value because it sorts them; the caller's vector keeps its order. An empty
// vector prints nothing.
void printPercentiles(const char *what, std::vector<double> v)
{
    if (v.empty())
        return;
    std::sort(v.begin(), v.end());
    // Picks the sample at the truncated position p * n and turns nanoseconds into microseconds: of
    // 1,000 samples the median is index 500. The min keeps the index inside the vector even for p
    // = 1.
    auto at = [&](double p) { return v[std::min(v.size() - 1, size_t(p * double(v.size())))] / 1000.0; };
    double sum = 0;
    for (double x : v)
        sum += x;
    std::printf(
        "  %-8s n=%-9zu median %.2f us   p90 %.2f us   p99 %.2f us   p99.9 %.2f us   max %.1f us   mean %.2f us\n",
        what, v.size(), at(0.5), at(0.9), at(0.99), at(0.999), v.back() / 1000.0, sum / double(v.size()) / 1000.0);
}

// An unset or empty variable gives the fallback.
int envInt(const char *name, int fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : v.toInt();
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own --benchmark flags out of argv.
    benchmark::Initialize(&argc, argv);

    // Runs before the database and the rig are created, so their allocations do not blur the
    // grid's figures.
    measureGridMemory();

    const int voters = envInt("KT_BENCH_VOTERS", 1000000);
    g_recordLimit = envInt("KT_BENCH_RECORDS", 100000);
    QTemporaryDir dir;
    QString path = QString::fromLocal8Bit(qgetenv("KT_BENCH_DB"));
    if (path.isEmpty())
        path = dir.filePath(QStringLiteral("election1.mdb"));
    // A file that is already there is used as it stands; the sample is written when the path does
    // not exist yet. The default path lies in the temporary folder, which goes when main returns.
    if (!QFile::exists(path)) {
        SampleOptions opts;
        opts.voters = voters;
        QElapsedTimer t;
        t.start();
        QString error;
        if (writeSampleDatabase(path, opts, &error) != SampleResult::Written) {
            std::fprintf(stderr, "cannot write the sample database: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("Sample database of %d voters written in %.1f s\n", voters, t.elapsed() / 1000.0);
    }

    Rig rig;
    rig.db = std::make_unique<ElectionDatabase>(path);
    if (!rig.db->open()) {
        std::fprintf(stderr, "%s\n", qPrintable(rig.db->problems().join(QLatin1Char('\n'))));
        return 1;
    }
    rig.records = rig.db->openRecordset(ElectionDatabase::voters().name);
    // The last argument runs the resume step at once, inside handleLine, so its time is part of
    // the line that caused it. No event loop runs in this program, so a step posted to one would
    // not be reached.
    rig.engine = std::make_unique<ExchangeEngine>(ExchangeProfile::voters(), rig.state, rig.port, *rig.records,
                                                  rig.grid, rig.window, rig.terminal,
                                                  [](QObject *, std::function<void()> resume) { resume(); });
    // Takes the codes in profile order but holds "$0B" back, to be appended after the loop:
    // BM_VoterLine counts a record as finished at that code, so the others must come before it.
    for (const ExchangeProfile::Request &req : ExchangeProfile::voters().requests)
        if (req.code != QLatin1String("$0B"))
            rig.codes << req.code;
    rig.codes << QStringLiteral("$0B");
    g_rig = &rig;

    // One iteration is one handled line; two lines per code, fourteen codes per record.
    const auto lines = benchmark::IterationCount(g_recordLimit * 2 * rig.codes.size());
    // The fixed iteration count stops the library from choosing its own, so the run ends on a
    // whole record: 100,000 records * 2 * 14 codes = 2,800,000 lines.
    benchmark::RegisterBenchmark("VoterExchange/handledLine", BM_VoterLine)
        ->UseManualTime()
        ->Iterations(lines)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nHost time per handled line, VotersList of %d rows, %lld records driven (grid rows %d):\n", voters,
                (long long)rig.recordsDone, rig.grid.recordRows());
    printPercentiles("request", g_requestNs);
    printPercentiles("echo", g_echoNs);
    // Requests and echoes are joined into one set for the overall percentiles; the order does not
    // matter, since printPercentiles sorts.
    std::vector<double> all = g_requestNs;
    all.insert(all.end(), g_echoNs.begin(), g_echoNs.end());
    printPercentiles("all", all);
    std::printf("  last ack %s, bytes out %lld\n", rig.port.last.toHex().constData(), (long long)rig.port.bytes);
    // The statement ends before the connection goes.
    rig.engine.reset();
    rig.records.reset();
    return 0;
}
