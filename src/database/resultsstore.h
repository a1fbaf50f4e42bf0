#pragma once

#include "database/electiondatabase.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class SqliteConnection;

// The results collection's own connection to the election database: lookups in ResultsList and
// the durable write of a count. It runs beside the recordsets of ElectionDatabase (WAL mode), so
// their open cursors do not block its commits.
//
// Lookups compare the received text with the column as a value; the text is always bound, never
// made part of the SQL. A row matches when the column equals the text as received, the text
// without surrounding white space (the unit's line end), or, when that is a whole number, the
// number: "12", "12\r" and "012" all find booth 12, whether the column holds integers or text.
class ResultsStore
{
public:
    struct Row
    {
        qint64 rowid = 0;
        QVariant candNo;   // the value of Cand_No, as stored
    };

    explicit ResultsStore(const QString &path = ElectionDatabase::defaultFileName());
    ~ResultsStore();
    ResultsStore(const ResultsStore &) = delete;
    ResultsStore &operator=(const ResultsStore &) = delete;

    // Opens the file (never creates it) and checks ResultsList; throws OperationError naming the
    // file and what is wrong. Opening again replaces the earlier connection.
    void open();
    void close();
    bool isOpen() const;
    QString path() const;

    // The rowid of the first row, in rowid order, whose Booth_No equals the booth text.
    std::optional<qint64> findBooth(const QString &boothText) const;
    // The first row, in rowid order, of that booth whose Cand_No equals the candidate text.
    std::optional<Row> findCandidate(const QString &boothText, const QString &candidateText) const;
    // Writes the count into Votes of the row (replacing what was there) in a transaction of its
    // own, committed durably before it returns. Throws OperationError on failure.
    void storeVotes(qint64 rowid, qint16 votes);

private:
    void requireOpen() const;

    QString m_path;
    std::shared_ptr<SqliteConnection> m_conn;
};
