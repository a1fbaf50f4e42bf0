// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "terminal/trafficformat.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

class QIODevice;

// The traffic view's entries: every chunk received and sent, and the program's notes, in a ring
// bounded by the memory it takes (DefaultMemoryLimit, the setting Monitor/TrafficMemoryMiB), so
// the program's memory stays flat whatever the line carries: a flood of long chunks keeps fewer
// entries than a voter load's short lines. The bound is a ceiling: an entry that would pass it
// first makes room by dropping the oldest, so memoryUsed() never exceeds it. Appending costs a
// copy of the bytes and nothing else: entries wait until the next commit (at most about 30 a
// second), which inserts them as rows in one step; the oldest rows go in one step too, down to
// RoomFraction of the bound below it, so a view sees one removal per commit (or, while megabytes
// pass between two commits, one per sixteenth of the bound), never one per entry. A chunk longer
// than MaxEntryBytes becomes several entries (the view shows one line each).
//
// The bytes of the entries are packed one behind the other in blocks (64 KiB for the default
// bound), and an entry keeps only its time, direction and place (16 bytes). A block goes when the
// oldest entry in it does. memoryUsed() counts the blocks and EntryCost per entry: its record and
// what the traffic view's row header keeps for each row (8 bytes, in a list that Qt grows ahead by
// as much again when rows come at its end as others go at its start), so that a ring of short
// entries, which are many, is bounded with its view.
class TrafficModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultMemoryLimit = qint64(2) << 20;
    static constexpr qint64 MinimumMemoryLimit = qint64(64) << 10;
    static constexpr int MaxEntryBytes = 256;
    static constexpr int MaxNoteBytes = 4096;   // a longer note goes on as further lines
    static constexpr int CommitIntervalMs = 33;
    // Making room drops down to the bound less this fraction of it (1/RoomFraction).
    static constexpr int RoomFraction = 16;

    // BytesColumn shows the bytes in the current form (text or hex); TextColumn always as text
    // (shown beside the hex).
    enum Column {
        TimeColumn,
        DirectionColumn,
        BytesColumn,
        TextColumn,
        ColumnCount
    };
    // data() with this role gives the entry's direction (TrafficFormat::Direction as int).
    static constexpr int DirectionRole = Qt::UserRole + 1;

    struct Entry
    {
        qint64 time = 0;   // milliseconds since the epoch
        TrafficFormat::Direction direction = TrafficFormat::Direction::Note;
        QByteArray bytes;   // a note: its text in UTF-8
    };

    explicit TrafficModel(qint64 memoryLimit = DefaultMemoryLimit, QObject *parent = nullptr);

    void append(qint64 time, TrafficFormat::Direction direction, const QByteArray &bytes);
    // Makes the waiting entries rows now (the commit timer does it by itself).
    void commit();
    // Entries wait for commit(), which the owner calls: `changed` is told of each new entry
    // (the window's screen tick, so the view is repainted with everything else). Without one the
    // model commits by its own timer.
    void setCommitScheduler(std::function<void()> changed) { m_scheduler = std::move(changed); }
    bool hasPending() const { return int(m_entries.size()) > m_shown; }
    // Drops every entry, rows and waiting ones.
    void clear();

    bool hex() const { return m_hex; }
    void setHex(bool on);

    qint64 memoryLimit() const { return m_limit; }
    // Every entry, the ones waiting for the commit included.
    int entryCount() const { return int(m_entries.size()); }
    // A new bound (at least MinimumMemoryLimit) empties the ring.
    void setMemoryLimit(qint64 bytes);
    // What the entries take: their blocks of bytes and their records.
    qint64 memoryUsed() const;
    Entry entry(int row) const { return unpack(m_entries[size_t(row)]); }
    // An entry as one line of text, in the current form.
    QString lineOf(const Entry &entry) const;
    // Writes every entry, waiting ones included, one line each in the current form.
    bool write(QIODevice &out, QString *error) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Packed
    {
        qint64 time = 0;
        quint32 block = 0;     // the block's number (counted since the ring began)
        quint16 offset = 0;    // where the bytes start in it
        quint16 length : 14;   // at most MaxNoteBytes
        quint16 direction : 2;
    };
    static_assert(sizeof(Packed) == 16, "an entry's record is 16 bytes");
    static constexpr qint64 ViewRowBytes = 16;   // a QHeaderView's record of one section, and its room
    static constexpr qint64 EntryCost = qint64(sizeof(Packed)) + ViewRowBytes;
    static_assert(MaxNoteBytes < (1 << 14), "an entry's length fits its field");

    void pack(qint64 time, TrafficFormat::Direction direction, const char *bytes, int length);
    Entry unpack(const Packed &p) const;
    void dropBlocksBefore(quint32 block);
    // What the ring takes when the `drop` oldest entries have gone and `extra` bytes are added.
    qint64 memoryAfter(int drop, qint64 extra) const;
    // Drops the oldest entries (rows in one step, then waiting ones) until what is left and
    // `extra` bytes more fit in `target`.
    void dropOldest(qint64 target, qint64 extra);

    qint64 m_limit;
    int m_blockSize;
    bool m_hex = false;
    // The rows a view sees (the first m_shown) and behind them the entries waiting for the commit.
    std::deque<Packed> m_entries;
    int m_shown = 0;
    std::deque<std::unique_ptr<char[]>> m_blocks;
    quint32 m_firstBlock = 0;   // the number of m_blocks.front()
    int m_used = 0;             // bytes used in the last block
    QTimer m_commitTimer;
    std::function<void()> m_scheduler;
};
