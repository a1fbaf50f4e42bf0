// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/recordgridmodel.h"

#include <algorithm>
#include <cstring>

namespace {

// Stores the rows of a table model as packed bytes and lets views see them in batches. Writes go
// to the last row, held in m_open; appendRow() has sealOpenRow() pack it before a new one opens,
// and cellText() reads the last row from m_open and earlier ones through m_rowRefs. m_rows counts
// the rows added and m_shown those announced; rowCount() gives m_shown, which catches up in
// showPending(). sealOpenRow() and cellText() must agree on the byte layout.
constexpr quint32 kBlockBytes = 64 * 1024;

// A sealed row's form byte.
constexpr quint8 kWideChars = 0x01;   // the characters are UTF-16, else Latin-1
constexpr int kLengthShift = 1;       // bits 1-2: each cell's length takes 1, 2 or 4 bytes (0, 1, 2)

int lengthBytes(quint8 form)
{
    // Form 0x03 is wide with length code 1: 0x03 >> 1 = 1, and 1 << 1 gives 2 bytes per length.
    return 1 << ((form >> kLengthShift) & 0x3);
}

quint32 readLength(const quint8 *lengths, int width, int column)
{
    const quint8 *at = lengths + size_t(column) * size_t(width);
    if (width == 1)
        return *at;
    if (width == 2) {
        quint16 v;
        // Copied bytewise because the lengths follow the single form byte, so they may lie at an
        // address not aligned for a direct read.
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    quint32 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void writeLength(quint8 *lengths, int width, int column, quint32 value)
{
    quint8 *at = lengths + size_t(column) * size_t(width);
    if (width == 1) {
        *at = quint8(value);
    } else if (width == 2) {
        const quint16 v = quint16(value);
        std::memcpy(at, &v, sizeof v);
    } else {
        std::memcpy(at, &value, sizeof value);
    }
}

bool fitsLatin1(const QString &text)
{
    // A character beyond U+FFFF is held as two surrogates, both above 0xFF, so it makes the row
    // wide too.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

}   // namespace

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
        // One row number is enough: a newer row cannot count as shown before showPending() runs,
        // and that resets this one.
        m_changedShownRow = m_rows - 1;
        // Shifting a 64-bit value by 64 or more is undefined, so a column without a bit of its own
        // marks them all.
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
    // The row must be sealed while m_open still holds it; the assignment below empties its cells.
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
        // Raised between begin and end, where the model must change its rowCount(). With 10 rows
        // shown and 13 added, rows 10 to 12 are announced.
        m_shown = m_rows;
        endInsertRows();
    }
    // Copied and reset before the signals go out, so that a cell written by a connected slot is
    // kept for the next call.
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
    quint32 chars = 0;
    qsizetype longest = 0;
    bool wide = false;
    for (const QString &cell : m_open) {
        chars += quint32(cell.size());
        longest = std::max(longest, cell.size());
        wide = wide || !fitsLatin1(cell);
    }
    // One width serves the whole row, chosen by its longest cell: 300 characters need 2 bytes,
    // which makes the form 0x02 in Latin-1 and 0x03 in UTF-16.
    const int width = longest < 0x100 ? 1 : longest < 0x10000 ? 2 : 4;
    const quint8 form = quint8((wide ? kWideChars : 0) | ((width == 1 ? 0 : width == 2 ? 1 : 2) << kLengthShift));
    // Five columns with 120 Latin-1 characters in all and one-byte lengths take 1 + 5 + 120 = 126
    // bytes.
    const quint32 size = 1 + quint32(width) * quint32(m_columns) + chars * (wide ? 2 : 1);

    // Only the last block is filled; what is left of an earlier one stays unused.
    const bool fits = !m_blocks.empty() && m_blockSize.back() - m_blockUsed >= size;
    if (!fits) {
        // A row longer than a block gets a block of its own size.
        const quint32 blockSize = std::max(kBlockBytes, size);
        m_blocks.emplace_back(new quint8[blockSize]);
        m_blockSize.push_back(blockSize);
        m_blockUsed = 0;
    }
    quint8 *out = m_blocks.back().get() + m_blockUsed;
    m_rowRefs.push_back({quint32(m_blocks.size() - 1), m_blockUsed});
    m_blockUsed += size;

    *out++ = form;
    for (int c = 0; c < m_columns; ++c)
        writeLength(out, width, c, quint32(m_open[size_t(c)].size()));
    out += size_t(width) * size_t(m_columns);
    for (const QString &cell : m_open) {
        if (wide) {
            std::memcpy(out, cell.utf16(), size_t(cell.size()) * sizeof(char16_t));
            out += size_t(cell.size()) * sizeof(char16_t);
        } else {
            for (const QChar c : cell)
                *out++ = quint8(c.unicode());
        }
    }
}

QString RecordGridModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return QString();
    // The last row has no entry in m_rowRefs yet, so it must be answered before the lookup below.
    if (row == m_rows - 1)
        return m_open[size_t(column)];
    const RowRef ref = m_rowRefs[size_t(row)];
    const quint8 *record = m_blocks[ref.block].get() + ref.offset;
    const quint8 form = record[0];
    const int width = lengthBytes(form);
    const quint8 *lengths = record + 1;
    quint32 begin = 0;
    // Counts characters, not bytes. With lengths 3, 5 and 4, column 2 begins at character 8: byte
    // 8 in Latin-1, byte 16 in UTF-16.
    for (int c = 0; c < column; ++c)
        begin += readLength(lengths, width, c);
    const quint32 length = readLength(lengths, width, column);
    if (length == 0)
        return QString();
    const quint8 *chars = lengths + size_t(width) * size_t(m_columns);
    if (!(form & kWideChars))
        return QString::fromLatin1(reinterpret_cast<const char *>(chars + begin), qsizetype(length));
    QString text(qsizetype(length), Qt::Uninitialized);
    std::memcpy(text.data(), chars + size_t(begin) * sizeof(char16_t), size_t(length) * sizeof(char16_t));
    return text;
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
    // Without this reset, rows added after a clear that came before showPending() would not be
    // notified.
    m_announcedPending = false;
    m_currentColumn = 0;
    m_blocks.clear();
    m_blockSize.clear();
    m_blockUsed = 0;
    m_rowRefs.clear();
    m_open.clear();
    endResetModel();
}
