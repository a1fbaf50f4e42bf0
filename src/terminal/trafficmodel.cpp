// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/trafficmodel.h"

#include <QIODevice>

#include <cstring>

namespace {

// Blocks of a sixteenth of the bound, between the longest entry and 64 KiB (offsets are 16-bit).
int blockSizeFor(qint64 limit)
{
    return int(qBound(qint64(TrafficModel::MaxNoteBytes), limit / 16, qint64(65536)));
}

}   // namespace

TrafficModel::TrafficModel(qint64 memoryLimit, QObject *parent)
    : QAbstractTableModel(parent), m_limit(qMax(MinimumMemoryLimit, memoryLimit)), m_blockSize(blockSizeFor(m_limit))
{
    m_used = m_blockSize;
    m_commitTimer.setSingleShot(true);
    m_commitTimer.setInterval(CommitIntervalMs);
    connect(&m_commitTimer, &QTimer::timeout, this, &TrafficModel::commit);
}

void TrafficModel::append(qint64 time, TrafficFormat::Direction direction, const QByteArray &bytes)
{
    // Each entry gets a copy of its own bytes: sharing the chunk would keep the whole buffer it
    // came in alive (a read reserves far more than it fills), and a ring of those gigabytes.
    const qsizetype step = direction == TrafficFormat::Direction::Note ? MaxNoteBytes : MaxEntryBytes;
    if (bytes.isEmpty())
        pack(time, direction, bytes.constData(), 0);
    for (qsizetype at = 0; at < bytes.size(); at += step)
        pack(time, direction, bytes.constData() + at, int(qMin(step, bytes.size() - at)));
    if (m_scheduler)
        m_scheduler();
    else if (!m_commitTimer.isActive())
        m_commitTimer.start();
}

void TrafficModel::pack(qint64 time, TrafficFormat::Direction direction, const char *bytes, int length)
{
    const bool newBlock = m_blocks.empty() || m_used + length > m_blockSize;
    // The entry's record, and a block when it does not fit the last one: room for them is made
    // first, so the ring never takes more than its bound (commits that do not come soon enough,
    // none at all or a transmission's megabytes between two screen updates, change nothing).
    const qint64 extra = EntryCost + (newBlock ? m_blockSize : 0);
    if (memoryUsed() + extra > m_limit)
        dropOldest(m_limit - m_limit / RoomFraction, extra);
    if (newBlock) {
        m_blocks.push_back(std::make_unique<char[]>(size_t(m_blockSize)));
        m_used = 0;
    }
    Packed p;
    p.time = time;
    p.block = m_firstBlock + quint32(m_blocks.size() - 1);
    p.offset = quint16(m_used);
    p.length = quint16(length);
    p.direction = quint16(direction);
    if (length > 0)
        std::memcpy(m_blocks.back().get() + m_used, bytes, size_t(length));
    m_used += length;
    m_entries.push_back(p);
}

TrafficModel::Entry TrafficModel::unpack(const Packed &p) const
{
    Entry e;
    e.time = p.time;
    e.direction = TrafficFormat::Direction(p.direction);
    if (p.length > 0)
        e.bytes = QByteArray(m_blocks[size_t(p.block - m_firstBlock)].get() + p.offset, p.length);
    return e;
}

void TrafficModel::dropBlocksBefore(quint32 block)
{
    // The last block stays: the next entries go into it.
    while (m_blocks.size() > 1 && m_firstBlock < block) {
        m_blocks.pop_front();
        ++m_firstBlock;
    }
}

qint64 TrafficModel::memoryUsed() const
{
    return memoryAfter(0, 0);
}

qint64 TrafficModel::memoryAfter(int drop, qint64 extra) const
{
    // Dropping entries from the front frees their records at once and a block when its last
    // entry goes; the last block always stays.
    qint64 blocks = qint64(m_blocks.size());
    if (drop > 0 && blocks > 1) {
        const quint32 last = m_firstBlock + quint32(blocks - 1);
        const quint32 first = drop < int(m_entries.size()) ? m_entries[size_t(drop)].block : last;
        blocks = qint64(last - first) + 1;
    }
    return blocks * m_blockSize + (qint64(m_entries.size()) - drop) * EntryCost + extra;
}

void TrafficModel::dropOldest(qint64 target, qint64 extra)
{
    int drop = 0;
    const int count = int(m_entries.size());
    while (drop < count && memoryAfter(drop, extra) > target)
        ++drop;
    if (drop == 0)
        return;
    const int rows = qMin(drop, m_shown);
    if (rows > 0)
        beginRemoveRows({}, 0, rows - 1);
    // The oldest rows, and behind them the oldest waiting entries (no view has seen those).
    m_entries.erase(m_entries.begin(), m_entries.begin() + drop);
    m_shown -= rows;
    if (m_entries.empty())
        dropBlocksBefore(m_firstBlock + quint32(m_blocks.size() - 1));
    else
        dropBlocksBefore(m_entries.front().block);
    if (rows > 0)
        endRemoveRows();
}

void TrafficModel::commit()
{
    m_commitTimer.stop();
    const int adding = int(m_entries.size()) - m_shown;
    if (adding <= 0)
        return;
    // Near the bound the oldest rows go now, in one step with room for a while, rather than an
    // entry at a time as the next ones come.
    if (memoryUsed() > m_limit - m_limit / RoomFraction)
        dropOldest(m_limit - m_limit / RoomFraction, 0);
    const int waiting = int(m_entries.size()) - m_shown;
    if (waiting <= 0)
        return;
    beginInsertRows({}, m_shown, m_shown + waiting - 1);
    m_shown += waiting;
    endInsertRows();
}

void TrafficModel::clear()
{
    m_commitTimer.stop();
    beginResetModel();
    m_entries.clear();
    m_shown = 0;
    m_blocks.clear();
    m_firstBlock = 0;
    m_used = m_blockSize;
    endResetModel();
}

void TrafficModel::setMemoryLimit(qint64 bytes)
{
    clear();
    m_limit = qMax(MinimumMemoryLimit, bytes);
    m_blockSize = blockSizeFor(m_limit);
    m_used = m_blockSize;
}

void TrafficModel::setHex(bool on)
{
    if (on == m_hex)
        return;
    m_hex = on;
    emit headerDataChanged(Qt::Horizontal, BytesColumn, BytesColumn);
    if (m_shown > 0)
        emit dataChanged(index(0, BytesColumn), index(m_shown - 1, BytesColumn), {Qt::DisplayRole});
}

QString TrafficModel::lineOf(const Entry &e) const
{
    return TrafficFormat::line(e.time, e.direction, e.bytes, m_hex);
}

bool TrafficModel::write(QIODevice &out, QString *error) const
{
    // The rows, then the entries waiting for the commit.
    for (const Packed &p : m_entries) {
        const QByteArray line = lineOf(unpack(p)).toUtf8() + '\n';
        if (out.write(line) != line.size()) {
            if (error)
                *error = out.errorString();
            return false;
        }
    }
    return true;
}

int TrafficModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int TrafficModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrafficModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    const Entry e = entry(index.row());
    if (role == DirectionRole)
        return int(e.direction);
    if (role == Qt::ToolTipRole && index.column() == BytesColumn)
        return TrafficFormat::body(e.direction, e.bytes, m_hex);   // the whole of a line cut at the view's edge
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case TimeColumn: return TrafficFormat::time(e.time);
    case DirectionColumn: return TrafficFormat::direction(e.direction);
    case BytesColumn: return TrafficFormat::body(e.direction, e.bytes, m_hex);
    case TextColumn: return TrafficFormat::body(e.direction, e.bytes, false);
    default: return {};
    }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TimeColumn: return QStringLiteral("Time");
    case DirectionColumn: return QStringLiteral("Dir");
    case BytesColumn: return m_hex ? QStringLiteral("Hex") : QStringLiteral("Bytes");
    case TextColumn: return QStringLiteral("Text");
    default: return {};
    }
}
