// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/audittrail.h"
#include "database/resultsreader.h"
#include "database/resultsstore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <array>
#include <functional>
#include <memory>

class ResultsReader;
class ResultsWorker;

// The contents of the results grid flxRes: the counts stored in ResultsList, one row per booth
// (its Booth_No as the row header). The columns "Candidate 1" to "Candidate 64" hold the Votes of
// Cand_No 1 to 64, and a column "Candidate N" follows for every stored candidate number N above
// 64, in number order. Where a booth has several rows for one candidate, the first row (by rowid)
// is shown: it is the one the collection writes.
//
// With the booths' directory (setDirectory) a row header also names the booth's ward, "12 (ward
// 3)", a column header's tool tip names the candidate in each ward, and a cell's tool tip names
// its booth and candidate.
//
// From the audit trail the grid marks what must be collected again: a booth whose last collection
// did not complete its 64 cycles gets a mark in its row header and a tool tip naming where it
// stopped; a count echoed to the unit whose acknowledgement was never recorded gets a mark in its
// cell ("echoed, acknowledgement not recorded"). It marks what must be checked as well: a
// negative count (kept as the unit sent it), and a booth collected again after a completed
// collection ("collected again at 12:07; 3 counts differ from 11:52").
//
// The model is fed by a ResultsReader on the database file: reload() reads the table and the
// trail (at start); followStore() has it take what the results worker commits, each stored count
// as the worker read it back in the commit's transaction (also one stored after its collection
// ended) and each audit row.
//
// With a pending notifier (the window's update tick), what a stored count or an audit row changes
// in the cells and row headers is kept as pending and announced by showPending(): the view then
// repaints at the screen's tick, not between the unit's text and the host's answer. The model's
// data is current at once either way; rows and columns added are announced at once.
class ResultsGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int CandidateColumns = 64;
    static QString mark() { return QStringLiteral("\u26A0"); }   // the sign put beside a marked booth or count

    explicit ResultsGridModel(QObject *parent = nullptr);
    ~ResultsGridModel() override;

    // Opens a reader on the file and reads it. Returns false when the file or
    // the table cannot be read (lastError() says why); the grid is then empty.
    bool setDatabaseFile(const QString &path);
    QString lastError() const { return m_lastError; }

    // Reads the whole table and the audit trail again.
    bool reload();
    // Who the booths and candidates are (read in the background: it scans VotersList).
    void setDirectory(const BoothDirectory &directory);

    // From now on the grid shows what the worker stores: the one path of a count to the grid.
    void followStore(const ResultsWorker &worker);
    // The trail as read and followed: each booth's last collection.
    const AuditTrail::LastCollections &trail() const { return m_trail; }

    // Cell and row header changes wait for showPending() (none: announced at once).
    void setPendingNotifier(std::function<void()> notifier) { m_notify = std::move(notifier); }
    bool hasPending() const { return !m_pendingCells.isEmpty() || !m_pendingRows.isEmpty(); }
    void showPending();

    // The sign put beside a booth collected again.
    static QString collectedAgainMark() { return QStringLiteral("↻"); }

public slots:
    // A row as ResultsList now holds it (the results worker read it in the commit's transaction).
    void showRow(const ResultsStore::Row &row);
    // A row was appended to the audit trail: the marks of its booth follow it.
    void applyAudit(const AuditRecord &row);

public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row of a booth (its Booth_No as text), or -1.
    int rowOfBooth(const QString &booth) const;
    // The column of a candidate number, or -1.
    int columnOfCandidate(qlonglong candNo) const;

private:
    struct Cell
    {
        QVariant votes;
        qint64 rowid = 0;   // the ResultsList row shown; 0 none
    };
    struct BoothRow
    {
        QVariant boothNo;
        std::array<Cell, CandidateColumns> cells;   // Cand_No 1..64
        QHash<qlonglong, Cell> beyond;              // Cand_No above 64
        QString trailBooth;                         // the booth text of its collections in the trail
    };
    const Cell *cell(int row, int column) const;
    Cell *cellFor(BoothRow &row, qlonglong candNo);
    qlonglong candidateOfColumn(int column) const;
    void addColumnFor(qlonglong candNo, bool announce);
    int insertBoothRow(const QVariant &boothNo);   // keeps rows ordered by booth number
    int rowForTrailBooth(const QString &booth) const;
    const AuditTrail::Collection *collectionOf(int row) const;
    bool place(const ResultsStore::Row &row, bool announce);
    void reindex(int from);
    static bool boothLess(const QVariant &a, const QVariant &b);
    // A cell's text or marks changed; a row's header (and, whole, every cell's mark) changed.
    void cellChanged(int row, int column);
    void rowChanged(int row, bool wholeRow);
    void noteChange();

    std::unique_ptr<ResultsReader> m_reader;
    QString m_lastError;
    QVector<BoothRow> m_rows;
    QHash<QString, int> m_rowOfBooth;
    QVector<qlonglong> m_beyond;   // the candidate numbers above 64 that have a column, in order
    AuditTrail::LastCollections m_trail;
    BoothDirectory m_directory;
    std::function<void()> m_notify;
    QSet<QPair<int, int>> m_pendingCells;   // row, column
    QMap<int, bool> m_pendingRows;          // row -> its cells too
};
