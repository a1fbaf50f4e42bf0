#include "exchange/resultsgridmodel.h"

#include "database/resultsreader.h"

#include <algorithm>

ResultsGridModel::ResultsGridModel(QObject *parent)
    : QAbstractTableModel(parent), m_reader(std::make_unique<ResultsReader>())
{
}

ResultsGridModel::~ResultsGridModel() = default;

bool ResultsGridModel::setDatabaseFile(const QString &path)
{
    if (!m_reader->open(path)) {
        // The grid stays empty (the file is never created).
        m_lastError = m_reader->lastError();
        beginResetModel();
        m_rows.clear();
        m_rowOfBooth.clear();
        endResetModel();
        return false;
    }
    return reload();
}

bool ResultsGridModel::reload()
{
    beginResetModel();
    m_rows.clear();
    m_rowOfBooth.clear();
    const auto rows = m_reader->readAll();
    if (!rows)
        m_lastError = m_reader->lastError();
    for (const ResultsReader::Row &stored : rows ? *rows : std::vector<ResultsReader::Row>()) {
        const QVariant &booth = stored.booth;
        bool numeric = false;
        const int cand = stored.candNo.toInt(&numeric);
        if (booth.isNull() || !numeric || cand < 1 || cand > CandidateColumns)
            continue;
        const QString key = booth.toString();
        int row = m_rowOfBooth.value(key, -1);
        if (row < 0) {
            row = int(m_rows.size());
            BoothRow r;
            r.boothNo = booth;
            r.shownRowid.fill(0);
            m_rows.append(r);
            m_rowOfBooth.insert(key, row);
        }
        BoothRow &r = m_rows[row];
        if (r.shownRowid[cand - 1] == 0) {   // the first row of the pair is the one shown
            r.shownRowid[cand - 1] = stored.rowid;
            r.votes[cand - 1] = stored.votes;
        }
    }
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const BoothRow &a, const BoothRow &b) { return boothLess(a.boothNo, b.boothNo); });
    for (int i = 0; i < m_rows.size(); ++i)
        m_rowOfBooth[m_rows[i].boothNo.toString()] = i;
    endResetModel();
    return rows.has_value();
}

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

int ResultsGridModel::insertBoothRow(const QVariant &boothNo)
{
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), boothNo,
                                     [](const BoothRow &r, const QVariant &v) { return boothLess(r.boothNo, v); });
    const int row = int(at - m_rows.begin());
    beginInsertRows(QModelIndex(), row, row);
    BoothRow r;
    r.boothNo = boothNo;
    r.shownRowid.fill(0);
    m_rows.insert(row, r);
    for (int i = row; i < m_rows.size(); ++i)
        m_rowOfBooth[m_rows[i].boothNo.toString()] = i;
    endInsertRows();
    return row;
}

void ResultsGridModel::refreshRow(qint64 rowid)
{
    const auto stored = m_reader->readRow(rowid);
    if (!stored)
        return;
    const QVariant booth = stored->booth;
    bool numeric = false;
    const int cand = stored->candNo.toInt(&numeric);
    if (booth.isNull() || !numeric || cand < 1 || cand > CandidateColumns)
        return;
    const QVariant votes = stored->votes;

    int row = m_rowOfBooth.value(booth.toString(), -1);
    if (row < 0)
        row = insertBoothRow(booth);
    BoothRow &r = m_rows[row];
    qint64 &shown = r.shownRowid[cand - 1];
    if (shown != 0 && shown < rowid)
        return;   // a later duplicate of a row already shown
    shown = rowid;
    r.votes[cand - 1] = votes;
    const QModelIndex cell = index(row, cand - 1);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void ResultsGridModel::countStored(qint64 rowid, const QString &booth, int candNo, qint16 votes)
{
    Q_UNUSED(booth);
    Q_UNUSED(candNo);
    Q_UNUSED(votes);
    // The grid shows what the database holds, so the row is read back rather than copied.
    refreshRow(rowid);
}

int ResultsGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultsGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : CandidateColumns;
}

QVariant ResultsGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= CandidateColumns)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant &v = m_rows[index.row()].votes[index.column()];
        return v.isNull() ? QVariant() : v;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ResultsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= CandidateColumns)
            return {};
        return QStringLiteral("Candidate %1").arg(section + 1);
    }
    if (section < 0 || section >= m_rows.size())
        return {};
    return m_rows[section].boothNo.toString();
}

int ResultsGridModel::rowOfBooth(const QString &booth) const
{
    return m_rowOfBooth.value(booth, -1);
}
