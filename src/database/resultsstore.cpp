#include "database/resultsstore.h"

#include "common/errors.h"
#include "database/sqliteconnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The column equals the text as a value: SQLite compares it with an INTEGER column as a number
// and with a TEXT column as text. A column without a type compares stored integers only with
// numbers, so a text in plain decimal form ("12", not "012" or " 12") also matches the integer.
// Nothing looser: two booths that differ only in their spelling never share a row.
QString matchClause(const QString &column)
{
    const QString c = SqliteConnection::quoted(column);
    return QStringLiteral("(%1 = ? OR %1 = ?)").arg(c);
}

void bindKey(QSqlQuery &q, const QString &received)
{
    // The unit's line end is not part of the key.
    QString text = received;
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber);
    const bool plainDecimal = isNumber && QString::number(number) == text;
    q.addBindValue(text);
    // A null never equals anything, so a text that is not in plain decimal form adds no match.
    q.addBindValue(plainDecimal ? QVariant(number) : QVariant(QMetaType::fromType<qlonglong>()));
}

} // namespace

ResultsStore::ResultsStore(const QString &path)
    : m_path(path)
{
}

ResultsStore::~ResultsStore() = default;

void ResultsStore::open()
{
    m_conn.reset();
    auto conn = SqliteConnection::open(m_path, QStringLiteral("results"));
    const auto &tableDef = ElectionDatabase::results();
    const QString problem = conn->checkTable(tableDef.name, tableDef.columns);
    if (!problem.isEmpty())
        throw OperationError(problem);
    m_conn = std::move(conn);
}

void ResultsStore::close()
{
    m_conn.reset();
}

bool ResultsStore::isOpen() const
{
    return bool(m_conn);
}

QString ResultsStore::path() const
{
    return m_path;
}

void ResultsStore::requireOpen() const
{
    if (!m_conn)
        throw OperationError(QStringLiteral("%1: the results table is not open").arg(SqliteConnection::labelFor(m_path)));
}

std::optional<qint64> ResultsStore::findBooth(const QString &boothText) const
{
    requireOpen();
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid FROM ResultsList WHERE %1 ORDER BY rowid LIMIT 1")
                  .arg(matchClause(QStringLiteral("Booth_No"))));
    bindKey(q, boothText);
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: ResultsList cannot be read: %2").arg(m_conn->fileLabel(), q.lastError().text()));
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

std::optional<ResultsStore::Row> ResultsStore::findCandidate(const QString &boothText,
                                                             const QString &candidateText) const
{
    requireOpen();
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid, Cand_No FROM ResultsList WHERE %1 AND %2 ORDER BY rowid LIMIT 1")
                  .arg(matchClause(QStringLiteral("Booth_No")), matchClause(QStringLiteral("Cand_No"))));
    bindKey(q, boothText);
    bindKey(q, candidateText);
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: ResultsList cannot be read: %2").arg(m_conn->fileLabel(), q.lastError().text()));
    if (!q.next())
        return std::nullopt;
    return Row{q.value(0).toLongLong(), q.value(1)};
}

void ResultsStore::storeVotes(qint64 rowid, qint16 votes)
{
    requireOpen();
    const QString label = m_conn->fileLabel();
    QSqlQuery q(m_conn->database());
    auto fail = [&](const QString &what, const QString &detail) {
        QSqlQuery rollback(m_conn->database());
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw OperationError(QStringLiteral("%1: the count could not be stored (%2): %3").arg(label, what, detail));
    };

    // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so the update
    // never has to upgrade a read lock half way.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw OperationError(QStringLiteral("%1: the count could not be stored (begin): %2").arg(label, q.lastError().text()));
    q.prepare(QStringLiteral("UPDATE ResultsList SET Votes = ? WHERE rowid = ?"));
    q.addBindValue(int(votes));
    q.addBindValue(rowid);
    if (!q.exec())
        fail(QStringLiteral("update"), q.lastError().text());
    if (q.numRowsAffected() != 1)
        fail(QStringLiteral("update"), QStringLiteral("no row %1 in ResultsList").arg(rowid));
    q.finish();
    // synchronous=FULL: the commit returns once the WAL is on disk.
    if (!q.exec(QStringLiteral("COMMIT")))
        fail(QStringLiteral("commit"), q.lastError().text());
}
