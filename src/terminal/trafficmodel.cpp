#include "terminal/trafficmodel.h"

#include <QIODevice>

TrafficModel::TrafficModel(int capacity, QObject *parent)
    : QAbstractTableModel(parent), m_capacity(qMax(1, capacity))
{
    m_commitTimer.setSingleShot(true);
    m_commitTimer.setInterval(CommitIntervalMs);
    connect(&m_commitTimer, &QTimer::timeout, this, &TrafficModel::commit);
}

void TrafficModel::append(qint64 time, TrafficFormat::Direction direction, const QByteArray &bytes)
{
    // Each entry gets a copy of its own bytes: sharing the chunk would keep the whole buffer it
    // came in alive (a read reserves far more than it fills), and a ring of those gigabytes.
    const qsizetype step = direction == TrafficFormat::Direction::Note ? bytes.size() : MaxEntryBytes;
    if (bytes.size() <= step) {
        m_pending.push_back({time, direction, QByteArray(bytes.constData(), bytes.size())});
    } else {
        for (qsizetype at = 0; at < bytes.size(); at += step)
            m_pending.push_back({time, direction, QByteArray(bytes.constData() + at, qMin(step, bytes.size() - at))});
    }
    // More waiting than the ring holds: the oldest would only be dropped at the commit.
    if (m_pending.size() > size_t(m_capacity))
        m_pending.erase(m_pending.begin(), m_pending.end() - m_capacity);
    if (!m_commitTimer.isActive())
        m_commitTimer.start();
}

void TrafficModel::commit()
{
    m_commitTimer.stop();
    if (m_pending.empty())
        return;
    const int adding = int(m_pending.size());
    const int overflow = int(m_rows.size()) + adding - m_capacity;
    if (overflow > 0) {
        const int dropping = qMin(overflow, int(m_rows.size()));
        beginRemoveRows({}, 0, dropping - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + dropping);
        endRemoveRows();
    }
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + adding - 1);
    for (Entry &e : m_pending)
        m_rows.push_back(std::move(e));
    endInsertRows();
    m_pending.clear();
}

void TrafficModel::clear()
{
    m_commitTimer.stop();
    m_pending.clear();
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TrafficModel::setHex(bool on)
{
    if (on == m_hex)
        return;
    m_hex = on;
    if (!m_rows.empty())
        emit dataChanged(index(0, BytesColumn), index(int(m_rows.size()) - 1, BytesColumn), {Qt::DisplayRole});
}

QString TrafficModel::lineOf(const Entry &e) const
{
    return TrafficFormat::line(e.time, e.direction, e.bytes, m_hex);
}

bool TrafficModel::write(QIODevice &out, QString *error) const
{
    auto writeAll = [&](const auto &entries) {
        for (const Entry &e : entries) {
            const QByteArray line = lineOf(e).toUtf8() + '\n';
            if (out.write(line) != line.size()) {
                if (error)
                    *error = out.errorString();
                return false;
            }
        }
        return true;
    };
    return writeAll(m_rows) && writeAll(m_pending);
}

int TrafficModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TrafficModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrafficModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Entry &e = entry(index.row());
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
