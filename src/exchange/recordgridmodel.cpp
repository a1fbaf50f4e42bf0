// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/recordgridmodel.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr quint32 kBlockChars = 32 * 1024;   // 64 KiB of characters per block
}

RecordGridModel::RecordGridModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent), m_headers(headers), m_columns(int(headers.size()))
{}

RecordGridModel::~RecordGridModel() = default;

void RecordGridModel::addRecordRow(const QString &value)
{
    appendRow();
    writeField(0, value);
}

void RecordGridModel::writeField(int column, const QString &value)
{
    if (column < 0 || column >= m_columns)
        return;
    if (m_rows == 0)
        appendRow();
    m_currentColumn = column;
    m_open[size_t(column)] = value;
    if (m_rows - 1 < m_shown) {
        m_changedShownRow = m_rows - 1;
        m_changedColumns |= column < 64 ? quint64(1) << column : ~quint64(0);
        notePending();
    }
}

void RecordGridModel::writeExtra(int column, const QString &value)
{
    const int current = m_currentColumn;
    writeField(column, value);
    m_currentColumn = current;
}

void RecordGridModel::appendRow()
{
    if (m_rows > 0)
        sealOpenRow();
    m_open.assign(size_t(m_columns), QString());
    ++m_rows;
    m_currentColumn = 0;
    notePending();
}

void RecordGridModel::notePending()
{
    // Only the first change after everything was shown needs to be told.
    if (m_announcedPending)
        return;
    m_announcedPending = true;
    if (m_notify)
        m_notify();
}

void RecordGridModel::showPending()
{
    m_announcedPending = false;
    // New rows first: a view that follows them scrolls now, and then repaints the changed cells
    // where they are after the scroll.
    if (m_shown < m_rows) {
        beginInsertRows(QModelIndex(), m_shown, m_rows - 1);
        m_shown = m_rows;
        endInsertRows();
    }
    const int changed = m_changedShownRow;
    const quint64 columns = m_changedColumns;
    m_changedShownRow = -1;
    m_changedColumns = 0;
    // One change per cell: a view repaints exactly those cells (a range may repaint all it shows).
    if (changed >= 0) {
        for (int c = 0; c < m_columns; ++c)
            if (c >= 64 || (columns >> c) & 1)
                emit dataChanged(index(changed, c), index(changed, c), {Qt::DisplayRole});
    }
}

void RecordGridModel::sealOpenRow()
{
    quint32 length = 0;
    for (const QString &cell : m_open)
        length += quint32(cell.size());

    const bool fits = !m_blocks.empty() && m_blockSize.back() - m_blockUsed >= length;
    if (!fits) {
        // A row longer than a block gets a block of its own size.
        const quint32 size = std::max(kBlockChars, length);
        m_blocks.emplace_back(new char16_t[size]);
        m_blockSize.push_back(size);
        m_blockUsed = 0;
    }
    char16_t *out = m_blocks.back().get() + m_blockUsed;
    m_rowRefs.push_back({quint32(m_blocks.size() - 1), m_blockUsed});
    quint32 end = 0;
    for (const QString &cell : m_open) {
        std::memcpy(out + end, cell.utf16(), size_t(cell.size()) * sizeof(char16_t));
        end += quint32(cell.size());
        m_cellEnds.push_back(end);
    }
    m_blockUsed += length;
}

QString RecordGridModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return QString();
    if (row == m_rows - 1)
        return m_open[size_t(column)];
    const RowRef ref = m_rowRefs[size_t(row)];
    const size_t first = size_t(row) * size_t(m_columns);
    const quint32 begin = column == 0 ? 0 : m_cellEnds[first + size_t(column) - 1];
    const quint32 end = m_cellEnds[first + size_t(column)];
    if (begin == end)
        return QString();
    return QString(reinterpret_cast<const QChar *>(m_blocks[ref.block].get() + ref.offset + begin),
                   qsizetype(end - begin));
}

int RecordGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int RecordGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant RecordGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cellText(index.row(), index.column());
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) {
        const QString tip = m_headerTips.value(section);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns ? QVariant(m_headers.at(section)) : QVariant();
    return section + 1;   // the grid row number of the record row
}

void RecordGridModel::clear()
{
    beginResetModel();
    m_rows = 0;
    m_shown = 0;
    m_changedShownRow = -1;
    m_changedColumns = 0;
    m_announcedPending = false;
    m_currentColumn = 0;
    m_blocks.clear();
    m_blockSize.clear();
    m_blockUsed = 0;
    m_rowRefs.clear();
    m_cellEnds.clear();
    m_open.clear();
    endResetModel();
}
