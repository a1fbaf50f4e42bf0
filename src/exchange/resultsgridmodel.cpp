// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/resultsgridmodel.h"

#include "database/resultsreader.h"
#include "database/resultsworker.h"

#include <algorithm>
#include <utility>

// Shows stored vote counts as a Qt table, one row per booth and one column per candidate number,
// with marks taken from the audit trail. A reload reads the stored rows and then the audit records
// inside a model reset; after that, single rows and audit records arrive through the worker's
// signals and change only what they touch. Rows stay sorted by booth, and m_rowOfBooth maps each
// booth's text to its place, so it has to be rebuilt whenever rows move. When a notify callback is
// set, repaints are gathered as row and column places until showPending emits them, which is why
// pending places are shown before an insertion and dropped before a reset.
ResultsGridModel::ResultsGridModel(QObject *parent)
    : QAbstractTableModel(parent), m_reader(std::make_unique<ResultsReader>())
{}

// Defined here because the unique_ptr needs the complete ResultsReader type to delete it.
ResultsGridModel::~ResultsGridModel() = default;

// Returns false when the file cannot be opened or its rows cannot be read; lastError is taken from
// the reader in both cases.
bool ResultsGridModel::setDatabaseFile(const QString &path)
{
    if (!m_reader->open(path)) {
        // The grid stays empty (the file is never created).
        m_lastError = m_reader->lastError();
        // Pending places refer to the rows about to be cleared. The reset makes the views read
        // everything again, so these repaints are not needed.
        m_pendingCells.clear();
        m_pendingRows.clear();
        beginResetModel();
        m_rows.clear();
        m_rowOfBooth.clear();
        m_beyond.clear();
        m_trail = AuditTrail::LastCollections();
        endResetModel();
        return false;
    }
    return reload();
}

// Rebuilds rows, columns and trail from the database within one reset. If the rows cannot be read
// the grid ends up empty, but the reset is still closed with endResetModel and the result is
// false.
bool ResultsGridModel::reload()
{
    m_pendingCells.clear();
    m_pendingRows.clear();
    beginResetModel();
    m_rows.clear();
    m_rowOfBooth.clear();
    m_beyond.clear();
    m_trail = AuditTrail::LastCollections();
    const auto rows = m_reader->readAll();
    if (!rows)
        m_lastError = m_reader->lastError();
    for (const ResultsStore::Row &stored : rows ? *rows : std::vector<ResultsStore::Row>()) {
        // A row without a booth number has no grid row to go to.
        if (stored.boothNo.isNull())
            continue;
        const QString key = stored.boothNo.toString();
        // The booth gets its row even when place() then rejects the candidate number, so such a
        // booth appears with empty cells.
        if (!m_rowOfBooth.contains(key)) {
            BoothRow r;
            r.boothNo = stored.boothNo;
            m_rowOfBooth.insert(key, int(m_rows.size()));
            m_rows.append(r);
        }
        // Not announced: insert signals must not be sent inside a model reset.
        place(stored, false);
    }
    // Sorting after placing is possible because each BoothRow carries its own cells. The sort
    // makes the places in m_rowOfBooth stale, so reindex has to run before rowForTrailBooth uses
    // them below.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const BoothRow &a, const BoothRow &b) { return boothLess(a.boothNo, b.boothNo); });
    reindex(0);
    const auto trail = m_reader->readAudit();
    for (const AuditRecord &r : trail ? *trail : std::vector<AuditRecord>())
        m_trail.apply(r);
    for (auto it = m_trail.byBooth().cbegin(); it != m_trail.byBooth().cend(); ++it) {
        const int row = rowForTrailBooth(it.key());
        if (row >= 0)
            m_rows[row].trailBooth = it.key();
    }
    endResetModel();
    return rows.has_value();
}

// Rows before "from" keep their places, so an insertion only needs to renumber from the new row
// on.
void ResultsGridModel::reindex(int from)
{
    for (int i = from; i < m_rows.size(); ++i)
        m_rowOfBooth[m_rows[i].boothNo.toString()] = i;
}

// The one ordering for rows, used both by the sort in reload and by the binary search in
// insertBoothRow; the two must agree or new rows land in the wrong place. Numbers compare by
// value, so 9 comes before 10 although "10" is the smaller text, and "A1" comes after both.
bool ResultsGridModel::boothLess(const QVariant &a, const QVariant &b)
{
    bool aNum = false, bNum = false;
    const double av = a.toDouble(&aNum);
    const double bv = b.toDouble(&bNum);
    if (aNum && bNum)
        return av < bv;
    if (aNum != bNum)
        return aNum;   // numbers before texts
    return a.toString() < b.toString();
}

// Adds an empty row at its sorted place and returns that place. It emits insert signals itself, so
// it is not for use during a reset.
int ResultsGridModel::insertBoothRow(const QVariant &boothNo)
{
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), boothNo,
                                     [](const BoothRow &r, const QVariant &v) { return boothLess(r.boothNo, v); });
    const int row = int(at - m_rows.begin());
    // What is pending names rows by their places before the new one.
    showPending();
    beginInsertRows(QModelIndex(), row, row);
    BoothRow r;
    r.boothNo = boothNo;
    m_rows.insert(row, r);
    reindex(row);
    endInsertRows();
    // A collection recorded before the booth had a row applies to it now.
    for (auto it = m_trail.byBooth().cbegin(); it != m_trail.byBooth().cend(); ++it)
        if (rowForTrailBooth(it.key()) == row)
            m_rows[row].trailBooth = it.key();
    return row;
}

// Column 0 is candidate 1. Columns from CandidateColumns on take their number from the sorted
// m_beyond list; a column past its end gives 0, which is no candidate.
qlonglong ResultsGridModel::candidateOfColumn(int column) const
{
    if (column < CandidateColumns)
        return column + 1;
    return m_beyond.value(column - CandidateColumns, 0);
}

// The inverse of candidateOfColumn. The second number in m_beyond, for example, is at column
// CandidateColumns + 1. Returns -1 for a number that has no column, which includes zero and
// negative ones.
int ResultsGridModel::columnOfCandidate(qlonglong candNo) const
{
    if (candNo >= 1 && candNo <= CandidateColumns)
        return int(candNo - 1);
    const auto at = std::lower_bound(m_beyond.cbegin(), m_beyond.cend(), candNo);
    if (at == m_beyond.cend() || *at != candNo)
        return -1;
    return CandidateColumns + int(at - m_beyond.cbegin());
}

// Keeps m_beyond sorted and free of duplicates, as the binary searches need. A new number may
// shift later columns, but counts stay with their candidates because BoothRow::beyond is keyed by
// candidate number and not by column.
void ResultsGridModel::addColumnFor(qlonglong candNo, bool announce)
{
    const auto at = std::lower_bound(m_beyond.begin(), m_beyond.end(), candNo);
    if (at != m_beyond.end() && *at == candNo)
        return;
    const int column = CandidateColumns + int(at - m_beyond.begin());
    if (announce) {
        showPending();   // pending cells name columns by their places before the new one
        beginInsertColumns(QModelIndex(), column, column);
    }
    m_beyond.insert(at, candNo);
    if (announce) {
        endInsertColumns();
    }
}

// The cell to write to; for a number beyond the fixed columns it is created on first use. Null
// only for numbers below 1, which place() rejects before it calls this.
ResultsGridModel::Cell *ResultsGridModel::cellFor(BoothRow &row, qlonglong candNo)
{
    if (candNo >= 1 && candNo <= CandidateColumns)
        return &row.cells[size_t(candNo - 1)];
    if (candNo > CandidateColumns)
        return &row.beyond[candNo];
    return nullptr;
}

// Read-only lookup that creates nothing: null means the place is outside the grid, or that the
// booth has no entry for this candidate beyond the fixed columns.
const ResultsGridModel::Cell *ResultsGridModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    const BoothRow &r = m_rows[row];
    if (column >= 0 && column < CandidateColumns)
        return &r.cells[size_t(column)];
    const auto it = r.beyond.constFind(candidateOfColumn(column));
    return it == r.beyond.cend() ? nullptr : &*it;
}

// Puts a stored row into its booth's cell; the first row of a booth and candidate is the one shown.
bool ResultsGridModel::place(const ResultsStore::Row &stored, bool announce)
{
    bool numeric = false;
    const qlonglong cand = stored.candNo.toLongLong(&numeric);
    // Candidate numbers start at 1, so text, zero and negative numbers have no column.
    if (stored.boothNo.isNull() || !numeric || cand < 1)
        return false;
    if (cand > CandidateColumns)
        addColumnFor(cand, announce);
    int row = m_rowOfBooth.value(stored.boothNo.toString(), -1);
    if (row < 0) {
        // reload creates the booth's row before placing, so only an announced row may need an
        // insertion here.
        if (!announce)
            return false;
        row = insertBoothRow(stored.boothNo);
    }
    Cell *c = cellFor(m_rows[row], cand);
    // A rowid of 0 marks a cell not filled yet. Otherwise the lowest rowid wins whatever the order
    // of arrival: with rowid 5 shown, 9 is ignored and 3 replaces it, while 5 again refreshes the
    // votes.
    if (c->rowid != 0 && c->rowid < stored.rowid)
        return false;   // a later duplicate of a row already shown
    c->rowid = stored.rowid;
    c->votes = stored.votes;
    if (announce)
        cellChanged(row, columnOfCandidate(cand));
    return true;
}

// Asks for a showPending once per batch. Callers run this before they add their entry, since only
// then does the first change find nothing pending. The callback therefore has to arrange a later
// showPending: one called at once would miss that entry.
void ResultsGridModel::noteChange()
{
    const bool first = !hasPending();
    if (first && m_notify)
        m_notify();
}

void ResultsGridModel::cellChanged(int row, int column)
{
    if (!m_notify) {
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::ToolTipRole});
        return;
    }
    noteChange();
    // A set, so repeated changes to one cell before the next showPending cause one repaint.
    m_pendingCells.insert({row, column});
}

void ResultsGridModel::rowChanged(int row, bool wholeRow)
{
    if (!m_notify) {
        emit headerDataChanged(Qt::Vertical, row, row);
        if (wholeRow)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
        return;
    }
    noteChange();
    // A new entry starts as false, meaning header only. Combining with "or" keeps an earlier
    // whole-row request when a header-only change follows.
    bool &whole = m_pendingRows[row];
    whole = whole || wholeRow;
}

void ResultsGridModel::showPending()
{
    // Taken first: a slot connected to the signals may change the model again.
    const QSet<QPair<int, int>> cells = std::exchange(m_pendingCells, {});
    const QMap<int, bool> rows = std::exchange(m_pendingRows, {});
    for (const QPair<int, int> &c : cells) {
        // The places come from local copies. If a slot called by an earlier signal reloads the
        // model with fewer rows or columns, the remaining places may no longer exist.
        if (c.first >= rowCount() || c.second >= columnCount())
            continue;
        const QModelIndex at = index(c.first, c.second);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::ToolTipRole});
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const int row = it.key();
        if (row >= rowCount())
            continue;
        emit headerDataChanged(Qt::Vertical, row, row);
        if (it.value())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void ResultsGridModel::showRow(const ResultsStore::Row &row)
{
    place(row, true);
}

void ResultsGridModel::followStore(const ResultsWorker &worker)
{
    // Only answers to StoreCount that carry a row change a cell. Passing the model as context ends
    // the connection when the model is destroyed.
    connect(&worker, &ResultsWorker::answered, this, [this](const ResultsWorker::Reply &reply) {
        if (reply.kind == ResultsWorker::Request::Kind::StoreCount && reply.row)
            showRow(*reply.row);
    });
    connect(&worker, &ResultsWorker::auditRowCommitted, this, &ResultsGridModel::applyAudit);
}

int ResultsGridModel::rowForTrailBooth(const QString &booth) const
{
    // The booth text as the unit sent it: the row whose Booth_No reads the same, or holds the
    // same whole number (an INTEGER column found "012" for 12).
    const int exact = m_rowOfBooth.value(booth, -1);
    if (exact >= 0)
        return exact;
    bool numeric = false;
    const qlonglong n = booth.toLongLong(&numeric);
    if (!numeric)
        return -1;
    // Reached by "012" when the grid holds the integer 12: the texts differ but both read as 12.
    // Only integer values are compared, so a booth stored as the text "12" does not match "012".
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant &b = m_rows[i].boothNo;
        if (b.typeId() == QMetaType::LongLong && b.toLongLong() == n)
            return i;
    }
    return -1;
}

// The pointer leads into m_trail, so it must not be kept across a later apply or reload.
const AuditTrail::Collection *ResultsGridModel::collectionOf(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].trailBooth.isEmpty())
        return nullptr;
    const auto it = m_trail.byBooth().constFind(m_rows[row].trailBooth);
    return it == m_trail.byBooth().cend() ? nullptr : &*it;
}

void ResultsGridModel::applyAudit(const AuditRecord &record)
{
    // Applied even when the booth has no row yet; insertBoothRow picks the collection up once the
    // row exists.
    m_trail.apply(record);
    const int row = rowForTrailBooth(record.booth);
    if (row < 0)
        return;
    // Two booth texts can lead to the same row, such as "012" and "12" for the integer 12. The
    // latest start decides which one the row follows, and records of the other are not painted.
    if (record.kind == QLatin1String(AuditRecord::KindStart))
        m_rows[row].trailBooth = record.booth;
    if (m_rows[row].trailBooth != record.booth)
        return;
    // Only what the row changes repaints: an echo or a count marks or unmarks its own cell; the
    // start of a collection changes the booth's header and every cell's mark.
    const bool cellOnly =
        record.kind == QLatin1String(AuditRecord::KindEcho) || record.kind == QLatin1String(AuditRecord::KindCount);
    if (cellOnly) {
        bool numeric = false;
        const int column = columnOfCandidate(record.candNo.toLongLong(&numeric));
        if (numeric && column >= 0)
            cellChanged(row, column);
        // A count goes on to repaint the header too, because its marks depend on the state of the
        // collection.
        if (record.kind == QLatin1String(AuditRecord::KindEcho))
            return;
    }
    rowChanged(row, !cellOnly);
}

int ResultsGridModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child items, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultsGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : CandidateColumns + int(m_beyond.size());
}

QVariant ResultsGridModel::data(const QModelIndex &index, int role) const
{
    const Cell *c = index.isValid() ? cell(index.row(), index.column()) : nullptr;
    if (role == Qt::TextAlignmentRole)
        return index.isValid() ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    const AuditTrail::Collection *collection = collectionOf(index.row());
    const AuditRecord *pending = nullptr;
    if (collection && index.isValid()) {
        // Looked up by candidate number, so the mark stays right when columns are inserted.
        const auto it = collection->pending.constFind(candidateOfColumn(index.column()));
        if (it != collection->pending.cend())
            pending = &*it;
    }
    const QVariant v = c && !c->votes.isNull() ? c->votes : QVariant();
    bool numeric = false;
    // The conversion sets numeric before it is tested, so the order of these operands matters.
    // Text votes are not treated as negative.
    const bool negative = v.isValid() && v.toLongLong(&numeric) < 0 && numeric;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Only the displayed text gets the mark; the edit role returns the bare value. A stored -3
        // shows as "-3" and the mark, and an echoed candidate without votes shows the mark alone.
        if ((pending || negative) && role == Qt::DisplayRole)
            return v.isValid() ? QStringLiteral("%1 %2").arg(v.toString(), mark()) : mark();
        return v;
    }
    if (role == Qt::ToolTipRole && index.isValid() && index.row() < m_rows.size()) {
        QStringList tips;
        if (negative)
            tips << QStringLiteral("The unit sent a negative count (%1); it is stored as sent: check the unit")
                        .arg(v.toString());
        if (pending)
            tips << QStringLiteral("Echoed, acknowledgement not recorded (%1); collect this booth again")
                        .arg(AuditTrail::pendingText(*pending));
        // Whose count the cell is.
        const QString booth = m_rows[index.row()].boothNo.toString();
        const QString ward = m_directory.wardOfBooth.value(booth);
        const qlonglong candidate = candidateOfColumn(index.column());
        const QString name = ward.isEmpty() ? QString() : m_directory.namesByWard.value(ward).value(candidate);
        QString text = ward.isEmpty()
            ? QStringLiteral("Booth %1, candidate %2").arg(booth, QString::number(candidate))
            : QStringLiteral("Booth %1 (ward %2), candidate %3").arg(booth, ward, QString::number(candidate));
        if (!name.isEmpty())
            text += QStringLiteral(": ") + name;
        tips << text;
        return tips.join(QLatin1Char('\n'));
    }
    return {};
}

// Cell texts do not use the directory, so only the headers are announced; tooltips are built from
// it when asked for.
void ResultsGridModel::setDirectory(const BoothDirectory &directory)
{
    m_directory = directory;
    // Without rows the last section would be -1, which is not a valid range.
    if (!m_rows.isEmpty())
        emit headerDataChanged(Qt::Vertical, 0, int(m_rows.size()) - 1);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant ResultsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return QAbstractTableModel::headerData(section, orientation, role);
        const qlonglong candidate = candidateOfColumn(section);
        if (role == Qt::DisplayRole)
            return QStringLiteral("Candidate %1").arg(candidate);
        if (role == Qt::ToolTipRole) {
            // The candidate of this number in each ward.
            constexpr int Listed = 12;
            QStringList names;
            int wards = 0;
            QStringList keys = m_directory.namesByWard.keys();
            // Ward names sort like booths, so ward 2 is listed before ward 10.
            std::sort(keys.begin(), keys.end(),
                      [](const QString &a, const QString &b) { return boothLess(QVariant(a), QVariant(b)); });
            for (const QString &ward : keys) {
                const QString name = m_directory.namesByWard.value(ward).value(candidate);
                if (name.isEmpty())
                    continue;
                // Counts every ward that has a name for this number but lists the first 12: with
                // 15 such wards, 12 names are followed by "3 more wards".
                if (++wards <= Listed)
                    names << QStringLiteral("%1 (ward %2)").arg(name, ward);
            }
            if (wards > Listed)
                names << QStringLiteral("%1 more wards").arg(wards - Listed);
            QString text = QStringLiteral("Candidate %1").arg(candidate);
            if (!names.isEmpty())
                text += QStringLiteral(": ") + names.join(QLatin1String(", "));
            return text;
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section < 0 || section >= m_rows.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const AuditTrail::Collection *collection = collectionOf(section);
    const bool incomplete = collection && !collection->completed;
    const QString again = collection ? collection->collectedAgainText() : QString();
    if (role == Qt::DisplayRole) {
        QString booth = m_rows[section].boothNo.toString();
        const QString ward = m_directory.wardOfBooth.value(booth);
        if (!ward.isEmpty())
            booth = QStringLiteral("%1 (ward %2)").arg(booth, ward);
        // The two marks are independent: a booth collected again whose latest collection is
        // incomplete carries both.
        if (incomplete)
            booth += QLatin1Char(' ') + mark();
        if (!again.isEmpty())
            booth += QLatin1Char(' ') + collectedAgainMark();
        return booth;
    }
    if (role == Qt::ToolTipRole && (incomplete || !again.isEmpty())) {
        QStringList tips;
        if (incomplete) {
            QString text = collection->stoppedText();
            text[0] = text[0].toUpper();
            tips << text + QStringLiteral(". Collect this booth again.");
        }
        if (!again.isEmpty()) {
            QString text = again;
            text[0] = text[0].toUpper();
            tips << text + QStringLiteral("; the trail keeps both collections.");
        }
        return tips.join(QLatin1Char('\n'));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Matches the booth's text exactly, without the whole-number match of rowForTrailBooth; -1 when
// there is no such row.
int ResultsGridModel::rowOfBooth(const QString &booth) const
{
    return m_rowOfBooth.value(booth, -1);
}
