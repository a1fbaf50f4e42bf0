// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/trafficmodel.h"

#include <QIODevice>

#include <cstring>

TrafficModel::TrafficModel(int capacity, QObject *parent) : QAbstractTableModel(parent), m_capacity(qMax(1, capacity))
{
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
    // More waiting than the ring holds: the oldest would only be dropped at the commit.
    const qsizetype waiting = qsizetype(m_entries.size()) - m_shown;
    if (waiting > m_capacity)
        m_entries.erase(m_entries.begin() + m_shown, m_entries.begin() + m_shown + (waiting - m_capacity));
    if (m_scheduler)
        m_scheduler();
    else if (!m_commitTimer.isActive())
        m_commitTimer.start();
}

void TrafficModel::pack(qint64 time, TrafficFormat::Direction direction, const char *bytes, int length)
{
    if (m_blocks.empty() || m_used + length > BlockSize) {
        m_blocks.push_back(std::make_unique<char[]>(BlockSize));
        m_used = 0;
    }
    Packed p;
    p.time = time;
    p.block = m_firstBlock + quint32(m_blocks.size() - 1);
    p.offset = quint16(m_used);
    p.length = quint16(length);
    p.direction = quint8(direction);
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

void TrafficModel::commit()
{
    m_commitTimer.stop();
    const int adding = int(m_entries.size()) - m_shown;
    if (adding <= 0)
        return;
    const int overflow = int(m_entries.size()) - m_capacity;
    if (overflow > 0) {
        const int dropping = qMin(overflow, m_shown);
        beginRemoveRows({}, 0, dropping - 1);
        m_entries.erase(m_entries.begin(), m_entries.begin() + dropping);
        m_shown -= dropping;
        endRemoveRows();
    }
    dropBlocksBefore(m_entries.front().block);
    beginInsertRows({}, m_shown, m_shown + adding - 1);
    m_shown += adding;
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
    m_used = BlockSize;
    endResetModel();
}

void TrafficModel::setHex(bool on)
{
    if (on == m_hex)
        return;
    m_hex = on;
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
    case BytesColumn: return QStringLiteral("Bytes");
    default: return {};
    }
}
