#pragma once

#include "terminal/trafficformat.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QTimer>
#include <deque>
#include <vector>

class QIODevice;

// The traffic view's entries: every chunk received and sent, and the program's notes, in a ring of
// the last `capacity` entries. Appending costs a copy of the bytes and nothing else: entries wait
// until the next commit (at most about 30 a second), which inserts them as rows in one step and
// drops the oldest rows past the capacity in another, so a view repaints per commit, not per entry.
// A chunk longer than MaxEntryBytes becomes several entries (the view shows one line per entry).
class TrafficModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int DefaultCapacity = 100000;
    static constexpr int MaxEntryBytes = 256;
    static constexpr int CommitIntervalMs = 33;

    enum Column { TimeColumn, DirectionColumn, BytesColumn, ColumnCount };
    // data() with this role gives the entry's direction (TrafficFormat::Direction as int).
    static constexpr int DirectionRole = Qt::UserRole + 1;

    struct Entry
    {
        qint64 time = 0;   // milliseconds since the epoch
        TrafficFormat::Direction direction = TrafficFormat::Direction::Note;
        QByteArray bytes;  // a note: its text in UTF-8
    };

    explicit TrafficModel(int capacity = DefaultCapacity, QObject *parent = nullptr);

    void append(qint64 time, TrafficFormat::Direction direction, const QByteArray &bytes);
    // Makes the waiting entries rows now (the commit timer does it by itself).
    void commit();
    // Drops every entry, rows and waiting ones.
    void clear();

    bool hex() const { return m_hex; }
    void setHex(bool on);

    int capacity() const { return m_capacity; }
    const Entry &entry(int row) const { return m_rows[size_t(row)]; }
    // An entry as one line of text, in the current form.
    QString lineOf(const Entry &entry) const;
    // Writes every entry, waiting ones included, one line each in the current form.
    bool write(QIODevice &out, QString *error) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int m_capacity;
    bool m_hex = false;
    std::deque<Entry> m_rows;
    std::vector<Entry> m_pending;
    QTimer m_commitTimer;
};
