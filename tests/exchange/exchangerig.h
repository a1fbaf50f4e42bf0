// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"
#include "database/recordset.h"
#include "exchange/echostate.h"
#include "exchange/exchangeengine.h"
#include "exchange/lineport.h"
#include "exchange/recordgridmodel.h"
#include "support/fakewindowcontrols.h"
#include "terminal/terminaloutput.h"

#include <QByteArrayList>
#include <QStringList>
#include <memory>

// A port that keeps every write; it can be made to fail like a closed port.
class RecordingPort : public LinePort
{
public:
    void output(const QByteArray &data) override
    {
        // The throw comes before the append, so a failed write leaves writes unchanged.
        if (failing)
            throw OperationError(QStringLiteral("Operation valid only when the port is open"));
        writes << data;
    }
    // Each output() call is one entry, so tests can check what went out together: the
    // acknowledgement that ends a voter record is the single entry "$OK\r$$$", not two.
    QByteArrayList writes;
    bool failing = false;
};

class RecordingTerminal : public TerminalOutput
{
public:
    void ShowTerminalText(const QString &text) override { texts << text; }
    QStringList texts;
};

// A memory recordset that counts how often it moved.
class CountingRecordset : public Recordset
{
public:
    explicit CountingRecordset(QList<QVariantList> rows) : m_rows(std::move(rows)) {}
    QVariant field(int ordinal) const override { return m_rows.field(ordinal); }
    void moveNext() override
    {
        // Counted on every call, and moveFirst() does not reset it. Ending the one record of a
        // one-row table therefore counts as one move, even though no record follows.
        ++moves;
        m_rows.moveNext();
    }
    bool eof() const override { return m_rows.eof(); }
    void moveFirst() override { m_rows.moveFirst(); }
    int moves = 0;

private:
    MemoryRecordset m_rows;
};

// Both exchanges on one EchoState, as the session wires them. The short yield resumes the engine
// at once, after yield() ran, unless the test holds the resumption (heldYield) to run it later.
struct ExchangeRig
{
    explicit ExchangeRig(QList<QVariantList> voterRows = {}, QList<QVariantList> candRows = {})
        : voterRecords(std::move(voterRows)), candRecords(std::move(candRows))
    {}

    // Any name other than "voters" selects the candidates, here and in records() and grid(), so
    // the three stay in step for one profile string.
    ExchangeEngine &engine(const QString &profile) { return profile == QLatin1String("voters") ? voters : candidates; }
    CountingRecordset &records(const QString &profile)
    {
        return profile == QLatin1String("voters") ? voterRecords : candRecords;
    }
    RecordGridModel &grid(const QString &profile) { return profile == QLatin1String("voters") ? voterGrid : candGrid; }

    LineOutcome send(const QString &profile, const QString &line) { return engine(profile).handleLine(line); }

    QStringList writesAsText() const
    {
        QStringList out;
        for (const QByteArray &w : port.writes)
            out << QString::fromLatin1(w);
        return out;
    }

    // Members are built in declaration order and destroyed in reverse. The engines work on the
    // state, port, tables, grids, window and terminal above them, so those must stay declared
    // before the engines.
    EchoState state;
    RecordingPort port;
    RecordingTerminal terminal;
    FakeWindowControls window;
    CountingRecordset voterRecords;
    CountingRecordset candRecords;
    RecordGridModel voterGrid{ExchangeProfile::votersHeaders()};
    RecordGridModel candGrid{ExchangeProfile::candidatesHeaders()};
    std::function<void()> yield;
    bool holdYield = false;
    std::function<void()> heldYield;   // the resumption of a held yield
    // The yield function captures this, so the rig must stay at one address for as long as its
    // engine lives.
    ExchangeEngine voters{ExchangeProfile::voters(),
                          state,
                          port,
                          voterRecords,
                          voterGrid,
                          window,
                          terminal,
                          [this](QObject *, std::function<void()> resume) {
                              if (yield)
                                  yield();
                              // Read after the yield() hook has run, so the hook itself may still
                              // change it. heldYield has room for one resumption: a second held
                              // yield replaces the first.
                              if (holdYield)
                                  heldYield = std::move(resume);
                              else
                                  resume();
                          }};
    // Built without the rig's yield function, so yield, holdYield and heldYield act on voter lines
    // only.
    ExchangeEngine candidates{ExchangeProfile::candidates(), state, port, candRecords, candGrid, window, terminal};
};
