#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class SqliteConnection;

// Reads the stored counts of ResultsList for display, on a connection of its own (the same
// settings as every other connection: WAL, synchronous=FULL, a busy timeout), so its reads never
// share a cursor with the writer. The file is never created.
class ResultsReader
{
public:
    struct Row
    {
        qint64 rowid = 0;
        QVariant booth;    // Booth_No as stored
        QVariant candNo;   // Cand_No as stored
        QVariant votes;    // Votes as stored (null when never counted)
    };

    ResultsReader();
    ~ResultsReader();
    ResultsReader(const ResultsReader &) = delete;
    ResultsReader &operator=(const ResultsReader &) = delete;

    // Opens the file; false when it cannot be read (lastError() says why).
    bool open(const QString &path);
    bool isOpen() const;
    QString lastError() const { return m_lastError; }

    // Every row in rowid order; nullopt when the table cannot be read.
    std::optional<std::vector<Row>> readAll();
    // One row by its rowid; nullopt when it is not there or cannot be read.
    std::optional<Row> readRow(qint64 rowid);

private:
    std::shared_ptr<SqliteConnection> m_conn;
    QString m_lastError;
};
