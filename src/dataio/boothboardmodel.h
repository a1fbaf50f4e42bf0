// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/boothboard.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QThread;

// Where the window shows the board (View > Booths); the session shows and hides it.
class BoothBoardDisplay
{
public:
    virtual ~BoothBoardDisplay() = default;
    virtual void setBoardVisible(bool visible) = 0;
    virtual bool boardVisible() const = 0;
};

// The booth board as a table for the window (View > Booths): one row per booth, most attention
// first. It reads the database once, on a thread of its own (load()), and from then on follows
// what the results worker commits (apply()) and which collection runs (setLiveCollection()). Those
// changes are held until the screen's update tick (hasPending(), showPending()), when the rows
// concerned are worked out again and, where their place in the order changed, moved; nothing
// reads the database on the window's thread.
class BoothBoardModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        State,
        Ward,
        Booth,
        Collections,
        Started,
        Ended,
        Total,
        Registered,
        Notes,
        ColumnCount
    };

    explicit BoothBoardModel(QObject *parent = nullptr);
    ~BoothBoardModel() override;

    // Reads the election database in the background; the rows come when it is read. Rows given
    // to apply() meanwhile are applied behind it. Loading again starts afresh.
    void load(const QString &path);
    bool loading() const { return m_loading; }
    bool loaded() const { return m_board.loaded(); }
    QString loadError() const { return m_loadError; }

    // An audit row committed after the readout.
    void apply(const AuditRecord &row);
    // The collection the window runs now (empty: none). From the first call on the board knows
    // what runs: a collection with no end that is not this one stopped when the program ended.
    void setLiveCollection(const QString &collectionId);
    void setDistrict(const DistrictConflicts &district);

    // The screen's update tick.
    void setPendingNotifier(std::function<void()> notifier) { m_notify = std::move(notifier); }
    bool hasPending() const { return m_reorderAll || !m_changed.isEmpty(); }
    void showPending();

    const BoothBoard &board() const { return m_board; }
    BoothStatus statusAt(int row) const { return m_rows.value(row); }
    int rowOfBooth(const QString &key) const { return m_rowOf.value(key, -1); }
    // "12 booths: 5 complete, ...; district: ..." or what the loading says.
    QString summaryText() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A time of the trail as the board shows it: local time, the date only when it is not today.
    static QString shownTime(const QString &utc);

signals:
    void summaryChanged(const QString &text);
    void loadedChanged();

private:
    void finishLoad(const std::shared_ptr<ResultsReadout> &readout, const QString &error);
    void noteChanged(const QString &key);
    void placeRow(const QString &key);
    void reindex(int from);

    BoothBoard m_board;
    QList<BoothStatus> m_rows;
    QHash<QString, int> m_rowOf;
    QSet<QString> m_changed;
    bool m_reorderAll = false;
    QList<AuditRecord> m_early;   // rows that came while the readout was being read
    bool m_loading = false;
    QString m_loadError;
    QString m_liveCollection;
    bool m_liveKnown = false;
    std::function<void()> m_notify;
    std::unique_ptr<QThread> m_thread;
    quint64 m_generation = 0;
};
