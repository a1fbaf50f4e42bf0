#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <array>
#include <memory>

class ResultsReader;

// The contents of the results grid flxRes: the counts stored in ResultsList, one row per booth
// (its Booth_No as the row header) and the columns "Candidate 1" to "Candidate 64" holding the
// Votes of Cand_No 1 to 64. Where a booth has several rows for one candidate, the first row (by
// rowid) is shown: it is the one the collection writes.
//
// The model is fed by a ResultsReader on the database file: reload() reads the whole table (at
// start); refreshRow() re-reads the one row that a stored count changed and updates that cell only.
class ResultsGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int CandidateColumns = 64;

    explicit ResultsGridModel(QObject *parent = nullptr);
    ~ResultsGridModel() override;

    // Opens a reader on the file and reads it. Returns false when the file or
    // the table cannot be read (lastError() says why); the grid is then empty.
    bool setDatabaseFile(const QString &path);
    QString lastError() const { return m_lastError; }

    // Reads the whole table again.
    bool reload();

public slots:
    // A count was stored in the row with this rowid: re-read it and update its cell.
    void refreshRow(qint64 rowid);
    // Same, with the arguments of ResultsCollection::stored().
    void countStored(qint64 rowid, const QString &booth, int candNo, qint16 votes);

public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row of a booth (its Booth_No as text), or -1.
    int rowOfBooth(const QString &booth) const;

private:
    struct BoothRow
    {
        QVariant boothNo;
        std::array<QVariant, CandidateColumns> votes;   // Votes of Cand_No 1..64
        std::array<qint64, CandidateColumns> shownRowid; // the ResultsList row each cell shows; 0 none
    };
    int insertBoothRow(const QVariant &boothNo);   // keeps rows ordered by booth number
    static bool boothLess(const QVariant &a, const QVariant &b);
    std::unique_ptr<ResultsReader> m_reader;
    QString m_lastError;
    QVector<BoothRow> m_rows;
    QHash<QString, int> m_rowOfBooth;
};
