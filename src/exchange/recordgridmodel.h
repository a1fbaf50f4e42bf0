#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

// The contents of a record grid (flxVoters, flxCand): one header row, given as the model's
// horizontal header, and one model row per record row that an exchange added (model row r is
// grid row r + 1). The grid keeps a current row and a current column as the exchanges use them.
//
// Only the last row is ever written, so rows before it are sealed into a compact store when the
// next row is added: their characters go into fixed-size shared blocks (no reallocation, no copy
// of earlier rows), with one 32-bit end offset per cell and one block reference per row. A voter
// row of about 100 characters then costs about 260 bytes. Appending a row is one
// beginInsertRows/endInsertRows of that row; nothing re-reads the model.
class RecordGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordGridModel(const QStringList &headers, QObject *parent = nullptr);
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

    int recordRows() const { return m_rows; }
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

    struct RowRef
    {
        quint32 block;
        quint32 offset;
    };

    QStringList m_headers;
    int m_columns;
    int m_rows = 0;
    int m_currentColumn = 0;

    // Sealed rows: 0 to m_rows - 2 (every row but the last).
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::vector<quint32> m_blockSize;
    quint32 m_blockUsed = 0;
    std::deque<RowRef> m_rowRefs;       // one per sealed row
    std::deque<quint32> m_cellEnds;     // m_columns per sealed row: end of each cell from the row start

    // The last row, still open for writes.
    std::vector<QString> m_open;
};
