#include "database/resultsreader.h"

#include "common/errors.h"
#include "database/sqliteconnection.h"

#include <QSqlError>
#include <QSqlQuery>

ResultsReader::ResultsReader() = default;
ResultsReader::~ResultsReader() = default;

bool ResultsReader::open(const QString &path)
{
    m_conn.reset();
    try {
        m_conn = SqliteConnection::open(path, QStringLiteral("resultsgrid"));
    } catch (const OperationError &e) {
        m_lastError = e.message();
        return false;
    }
    return true;
}

bool ResultsReader::isOpen() const
{
    return bool(m_conn);
}

std::optional<std::vector<ResultsReader::Row>> ResultsReader::readAll()
{
    if (!m_conn)
        return std::nullopt;
    QSqlQuery query(m_conn->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT rowid, Booth_No, Cand_No, Votes FROM ResultsList ORDER BY rowid"))) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    std::vector<Row> rows;
    while (query.next())
        rows.push_back({query.value(0).toLongLong(), query.value(1), query.value(2), query.value(3)});
    return rows;
}

std::optional<ResultsReader::Row> ResultsReader::readRow(qint64 rowid)
{
    if (!m_conn)
        return std::nullopt;
    QSqlQuery query(m_conn->database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT Booth_No, Cand_No, Votes FROM ResultsList WHERE rowid = ?"));
    query.addBindValue(rowid);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return Row{rowid, query.value(0), query.value(1), query.value(2)};
}
