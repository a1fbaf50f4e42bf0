// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/resultsreader.h"

#include "common/errors.h"
#include "database/sqliteconnection.h"

#include <QSqlQuery>

// Reads booth, candidate, result and audit data for display or checking, over read-only access.
// BoothDirectory::read() makes one pass over the voter and candidate lists and returns lookup
// maps, which stay empty if the file cannot be opened. ResultsReader keeps a ResultsStore between
// calls: open() must succeed first, and the read methods then turn the store's exceptions into an
// empty optional plus m_lastError.
BoothDirectory BoothDirectory::read(const QString &path)
{
    BoothDirectory out;
    try {
        SqliteConnection::Options options;
        options.readOnly = true;
        const auto conn = SqliteConnection::open(path, QStringLiteral("directory"), options);
        QSqlQuery q(conn->database());
        q.setForwardOnly(true);
        // Keeps only booths whose voters all share one ward, so MIN() just picks that value. A
        // booth listed under wards 3 and 4 is left out.
        if (q.exec(QStringLiteral("SELECT BoothNo, MIN(WardNo) FROM VotersList WHERE BoothNo IS NOT NULL AND WardNo "
                                  "IS NOT NULL GROUP BY BoothNo HAVING COUNT(DISTINCT WardNo) = 1"))) {
            while (q.next())
                out.wardOfBooth.insert(q.value(0).toString(), q.value(1).toString());
        }
        q.finish();
        if (q.exec(QStringLiteral("SELECT WardNo, SlNo, FName, MName, LName FROM CandList WHERE WardNo IS NOT NULL AND "
                                  "SlNo IS NOT NULL ORDER BY rowid"))) {
            while (q.next()) {
                QStringList parts;
                for (int i = 2; i <= 4; ++i) {
                    const QString part = q.value(i).toString().trimmed();
                    // Blank parts are dropped to avoid double spaces: "Ann", "", "Lee" gives "Ann
                    // Lee".
                    if (!part.isEmpty())
                        parts << part;
                }
                bool number = false;
                const qlonglong candidate = q.value(1).toLongLong(&number);
                QMap<qlonglong, QString> &names = out.namesByWard[q.value(0).toString()];
                // Rows come in rowid order, so the first name for a candidate number wins; a
                // serial number that is not numeric is skipped.
                if (number && !names.contains(candidate))
                    names.insert(candidate, parts.join(QLatin1Char(' ')));
            }
        }
    } catch (const OperationError &) {
    }
    return out;
}

ResultsReader::ResultsReader() = default;
ResultsReader::~ResultsReader() = default;

bool ResultsReader::open(const QString &path)
{
    m_store = std::make_unique<ResultsStore>(path, ResultsStore::Access::ReadOnly);
    // Set before opening, so the timeout is already in place when the store opens.
    m_store->setBusyTimeout(BusyTimeoutMs);
    try {
        m_store->open();
    } catch (const OperationError &e) {
        m_lastError = e.message();
        // Dropping the store makes isOpen() false, so later reads return nothing until another
        // open() succeeds.
        m_store.reset();
        return false;
    }
    return true;
}

bool ResultsReader::isOpen() const
{
    return m_store && m_store->isOpen();
}

// An empty vector means there are no rows; nullopt means they could not be read.
std::optional<std::vector<ResultsReader::Row>> ResultsReader::readAll()
{
    if (!isOpen())
        return std::nullopt;
    try {
        return m_store->readAllRows();
    } catch (const OperationError &e) {
        m_lastError = e.message();
        return std::nullopt;
    }
}

std::optional<ResultsReader::Row> ResultsReader::readRow(qint64 rowid)
{
    // Without an open store, m_lastError is left as it was, so the message from a failed open()
    // remains.
    if (!isOpen())
        return std::nullopt;
    try {
        return m_store->readRow(rowid);
    } catch (const OperationError &e) {
        m_lastError = e.message();
        return std::nullopt;
    }
}

std::optional<std::vector<AuditRecord>> ResultsReader::readAudit()
{
    if (!isOpen())
        return std::nullopt;
    try {
        return m_store->readAudit();
    } catch (const OperationError &e) {
        m_lastError = e.message();
        return std::nullopt;
    }
}
