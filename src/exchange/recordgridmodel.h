// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The contents of a record grid (flxVoters, flxCand): one header row, given as the model's
// horizontal header, and one model row per record row that an exchange added (model row r is
// grid row r + 1). The grid keeps a current row and a current column as the exchanges use them.
//
// Only the last row is ever written, so rows before it are sealed into a compact store when the
// next row is added: each row becomes one record in fixed-size shared blocks (no reallocation, no
// copy of earlier rows): a byte of form, the length of each cell (one byte each while every cell
// is shorter than 256 characters, else two or four), and the characters of the cells one behind
// the other, one byte each while none is beyond U+00FF (Latin-1), else UTF-16. A cell is decoded
// when it is read. A voter row of about 120 characters then costs about 150 bytes.
//
// Views see the grid as it was last shown: rows added and cells written since then stay pending
// until showPending() announces them, all rows in one beginInsertRows/endInsertRows and the
// changed cells of rows already shown in one dataChanged. The exchanges can then add rows at the
// line's pace while the screen is updated a few dozen times a second (ViewUpdates); nothing
// re-reads the model.
class RecordGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordGridModel(const QStringList &headers, QObject *parent = nullptr);
    // Tool tips of the header texts, by column (the two columns titled "Address" say which is which).
    void setHeaderToolTips(const QStringList &tips) { m_headerTips = tips; }
    ~RecordGridModel() override;

    // Adds a record row: the row count grows by one, the current row becomes the new last row,
    // the current column 0, and the value is written there.
    void addRecordRow(const QString &value);

    // Writes the value into the given column of the current row, which becomes the current column.
    // Before any row was added there is no current row: a row is added first, so that the value
    // is shown and the header stays as it is.
    void writeField(int column, const QString &value);

    // Removes every record row: the grid holds its header row alone again.
    void clear();

    // Called once when the grid gets something to show after it was shown completely.
    void setPendingNotifier(std::function<void()> notifier) { m_notify = std::move(notifier); }
    bool hasPending() const { return m_shown < m_rows || m_changedShownRow >= 0; }
    // Announces the rows added and the cells written since the last call.
    void showPending();

    // Writes a value into another column of the current row without making it the current
    // column (what a row shows besides the fields the exchange writes).
    void writeExtra(int column, const QString &value);

    int recordRows() const { return m_rows; }       // every row added, shown or not
    int currentRow() const { return m_rows - 1; }   // model row; -1 while the grid holds its header only
    int currentColumn() const { return m_currentColumn; }
    QString cellText(int row, int column) const;
    QStringList headers() const { return m_headers; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void appendRow();
    void sealOpenRow();
    void notePending();

    struct RowRef
    {
        quint32 block;
        quint32 offset;
    };

    QStringList m_headers;
    int m_columns;
    int m_rows = 0;
    int m_shown = 0;                // rows announced to views
    int m_changedShownRow = -1;     // a row already shown whose cells changed since; -1: none
    quint64 m_changedColumns = 0;   // its changed columns (bit c; all when there are more than 64)
    int m_currentColumn = 0;
    bool m_announcedPending = false;
    std::function<void()> m_notify;

    // Sealed rows: 0 to m_rows - 2 (every row but the last), one record each (see above).
    std::vector<std::unique_ptr<quint8[]>> m_blocks;
    std::vector<quint32> m_blockSize;
    quint32 m_blockUsed = 0;
    std::deque<RowRef> m_rowRefs;   // one per sealed row: where its record starts

    // The last row, still open for writes.
    std::vector<QString> m_open;
    QStringList m_headerTips;
};
