// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/electiondatabase.h"

#include "common/errors.h"
#include "database/logging.h"
#include "database/nativequery.h"
#include "database/sqliteconnection.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A text of Qt's SQLite driver, in the operator's language where Qt's catalogue has it: a failed
// read says what it always said, whichever interface read it. Passed as variables so that the
// texts are looked up in Qt's catalogue, not taken into ours.
const char qtSqliteContext[] = "QSQLiteResult";
const char qtFetchFailed[] = "Unable to fetch row";
const char qtPrepareFailed[] = "Unable to execute statement";
const char qtBindFailed[] = "Unable to bind parameters";

QString qtSqliteText(const char *text)
{
    return QCoreApplication::translate(qtSqliteContext, text);
}

// A cursor that holds no statement open between its moves: each move reads one row, the first
// or the one after the current rowid, and ends its statement at once. An open statement would
// keep a read snapshot of the file for as long as the list is loaded (the whole run), and no
// checkpoint could then copy the write-ahead log into the file.
// On SQLite's own connection the row is stepped through SQLite's interface (a Qt query rebuilds
// its record of the columns at every run); its values and error texts are those of Qt's driver.
class SqlRecordset final : public Recordset
{
public:
    SqlRecordset(std::shared_ptr<SqliteConnection> conn, const ElectionDatabase::TableSpec &tableDef)
        : m_conn(std::move(conn)), m_handle(NativeQuery::handleOf(m_conn->database())), m_first(m_conn->database()),
          m_next(m_conn->database()), m_columns(int(tableDef.columns.size())), m_table(tableDef.name)
    {
        // Each column named with its table: SQLite takes a lone quoted name that is no column
        // (one renamed or dropped since the checks) for a text, and would read that text as the
        // value of every record; a qualified name that is no column is an error.
        const QString table = SqliteConnection::quoted(m_table);
        QStringList cols{QStringLiteral("rowid")};
        for (const QString &c : tableDef.columns)
            cols << table + QLatin1Char('.') + SqliteConnection::quoted(c);
        const QString select = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1String(", ")), table);
        m_firstSql = select + QStringLiteral(" ORDER BY rowid LIMIT 1");
        m_nextSql = select + QStringLiteral(" WHERE rowid > ? ORDER BY rowid LIMIT 1");
        m_values.resize(m_columns);
        if (!m_handle) {
            for (QSqlQuery *q : {&m_first, &m_next})
                q->setForwardOnly(true);
            m_first.prepare(m_firstSql);
            m_next.prepare(m_nextSql);
        }
        moveFirst();
    }

    void moveFirst() override
    {
        m_current = false;
        if (m_handle) {
            QString error;
            if (prepared(m_nativeFirst, m_firstSql, &error))
                error = take(*m_nativeFirst);
            if (!error.isEmpty())
                qCWarning(lcDatabase) << "cannot read" << m_table << error;
            return;
        }
        if (!m_first.exec()) {
            qCWarning(lcDatabase) << "cannot read" << m_table << m_first.lastError().text();
            return;
        }
        take(m_first);
    }

    QVariant field(int ordinal) const override
    {
        if (!m_current)
            throw NoCurrentRecordError();
        if (ordinal < 0 || ordinal >= m_columns)
            throw OperationError(
                QCoreApplication::translate("ElectionDatabase", "%1: no column at ordinal %2 in table %3")
                    .arg(m_conn->fileLabel(), QString::number(ordinal), m_table));
        return m_values.at(ordinal);
    }

    void moveNext() override
    {
        // Past the end the cursor stays past the end.
        if (!m_current)
            return;
        if (m_handle) {
            QString error;
            if (prepared(m_nativeNext, m_nextSql, &error)) {
                if (m_nativeNext->bindInteger(1, m_rowid))
                    error = take(*m_nativeNext);
                else
                    error = m_nativeNext->error() + QLatin1Char(' ') + qtSqliteText(qtBindFailed);
            }
            if (!error.isEmpty()) {
                m_current = false;
                throw unreadable(error);
            }
            return;
        }
        m_next.addBindValue(m_rowid);
        if (!m_next.exec()) {
            m_current = false;
            throw unreadable(m_next.lastError().text());
        }
        take(m_next);
    }

    bool eof() const override { return !m_current; }

private:
    OperationError unreadable(const QString &error) const
    {
        return OperationError(QCoreApplication::translate("ElectionDatabase", "%1: table %2 cannot be read: %3")
                                  .arg(m_conn->fileLabel(), m_table, error));
    }

    // The statement, prepared now if it is not yet (a table changed or dropped since the last
    // try may be back); false with *error set as Qt's driver words a failed prepare.
    bool prepared(std::unique_ptr<NativeQuery> &q, const QString &sql, QString *error)
    {
        if (!q || !q->prepared())
            q = std::make_unique<NativeQuery>(m_handle, sql);
        if (q->prepared())
            return true;
        *error = q->error() + QLatin1Char(' ') + qtSqliteText(qtPrepareFailed);
        return false;
    }

    // Reads the row the statement finds, if any, and ends the statement; returns the error of
    // the read (Qt's driver's wording), empty when there is none.
    QString take(NativeQuery &q)
    {
        m_current = q.next();
        QString error;
        if (m_current) {
            m_rowid = q.integer(0);
            for (int i = 0; i < m_columns; ++i)
                m_values[i] = q.value(i + 1);
        } else if (!q.error().isEmpty()) {
            error = q.error() + QLatin1Char(' ') + qtSqliteText(qtFetchFailed);
        }
        // The statement ends here: its read snapshot goes with it.
        q.reset();
        return error;
    }

    void take(QSqlQuery &q)
    {
        m_current = q.next();
        const QSqlError err = q.lastError();
        if (m_current) {
            m_rowid = q.value(0).toLongLong();
            for (int i = 0; i < m_columns; ++i)
                m_values[i] = q.value(i + 1);
        }
        // The statement ends here: its read snapshot goes with it.
        q.finish();
        if (!m_current && err.isValid())
            throw unreadable(err.text());
    }

    // Declared first so that the statements are finalised before the connection can go.
    std::shared_ptr<SqliteConnection> m_conn;
    sqlite3 *m_handle;   // SQLite's connection under m_conn; null when it is not SQLite's
    std::unique_ptr<NativeQuery> m_nativeFirst;
    std::unique_ptr<NativeQuery> m_nativeNext;
    QSqlQuery m_first;
    QSqlQuery m_next;
    int m_columns;
    QString m_table;
    QString m_firstSql;
    QString m_nextSql;
    bool m_current = false;
    qint64 m_rowid = 0;
    QVariantList m_values;
};

const ElectionDatabase::TableSpec *specFor(const QString &table)
{
    for (const auto *tableDef :
         {&ElectionDatabase::voters(), &ElectionDatabase::candidates(), &ElectionDatabase::results()}) {
        if (tableDef->name == table)
            return tableDef;
    }
    return nullptr;
}

}   // namespace

struct ElectionDatabase::Impl
{
    QString path;
    std::shared_ptr<SqliteConnection> conn;
    QStringList problems;
    QSet<QString> usable;
};

const ElectionDatabase::TableSpec &ElectionDatabase::voters()
{
    static const TableSpec tableDef{QStringLiteral("VotersList"),
                                    {QStringLiteral("WardNo"), QStringLiteral("BoothNo"), QStringLiteral("City"),
                                     QStringLiteral("SlNo"), QStringLiteral("FName"), QStringLiteral("MName"),
                                     QStringLiteral("LName"), QStringLiteral("Sex"), QStringLiteral("Age"),
                                     QStringLiteral("DOB"), QStringLiteral("Address1"), QStringLiteral("Address2")}};
    return tableDef;
}

const ElectionDatabase::TableSpec &ElectionDatabase::candidates()
{
    static const TableSpec tableDef{QStringLiteral("CandList"),
                                    {QStringLiteral("WardNo"), QStringLiteral("SlNo"), QStringLiteral("FName"),
                                     QStringLiteral("MName"), QStringLiteral("LName"), QStringLiteral("Sex"),
                                     QStringLiteral("Age"), QStringLiteral("DOB"), QStringLiteral("Address1"),
                                     QStringLiteral("Address2"), QStringLiteral("Code")}};
    return tableDef;
}

const ElectionDatabase::TableSpec &ElectionDatabase::results()
{
    static const TableSpec tableDef{QStringLiteral("ResultsList"),
                                    {QStringLiteral("Booth_No"), QStringLiteral("Cand_No"), QStringLiteral("Votes")}};
    return tableDef;
}

ElectionDatabase::ElectionDatabase(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
}

ElectionDatabase::~ElectionDatabase() = default;

bool ElectionDatabase::open()
{
    d->conn.reset();
    d->problems.clear();
    d->usable.clear();

    try {
        d->conn = SqliteConnection::open(d->path, QStringLiteral("election"));
    } catch (const OperationError &e) {
        d->problems << e.message();
        return false;
    }

    for (const auto *tableDef : {&voters(), &candidates(), &results()}) {
        const QString problem = d->conn->checkTable(tableDef->name, tableDef->columns);
        if (problem.isEmpty())
            d->usable.insert(tableDef->name);
        else
            d->problems << problem;
    }
    if (!d->conn->writable()) {
        // Opened read-only: the lists can be loaded, the counts cannot be stored.
        d->problems << QCoreApplication::translate("ElectionDatabase",
                                                   "%1: cannot be written (%2); the voter and candidate lists can be "
                                                   "loaded, but results cannot be stored")
                           .arg(d->conn->fileLabel(), d->conn->notWritableReason());
    } else if (!d->conn->walActive()) {
        d->problems << QCoreApplication::translate("ElectionDatabase",
                                                   "%1: cannot switch to write-ahead logging (the journal mode stays "
                                                   "\"%2\"), so an open list can hold up the storing of a count")
                           .arg(d->conn->fileLabel(), d->conn->journalMode());
    }
    return d->problems.isEmpty();
}

QStringList ElectionDatabase::problems() const
{
    return d->problems;
}

bool ElectionDatabase::writable() const
{
    return d->conn && d->conn->writable();
}

bool ElectionDatabase::tableUsable(const QString &table) const
{
    return d->usable.contains(table);
}

QString ElectionDatabase::path() const
{
    return d->path;
}

QString ElectionDatabase::connectionName() const
{
    return d->conn ? d->conn->name() : QString();
}

int ElectionDatabase::recordCount(const QString &table) const
{
    const TableSpec *tableDef = specFor(table);
    if (!tableDef || !d->conn || !tableUsable(table))
        return -1;
    QSqlQuery q(d->conn->database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqliteConnection::quoted(tableDef->name))) || !q.next()) {
        qCWarning(lcDatabase) << "cannot count" << table << q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

std::unique_ptr<Recordset> ElectionDatabase::openRecordset(const QString &table) const
{
    const TableSpec *tableDef = specFor(table);
    if (!tableDef || !d->conn || !tableUsable(table))
        return std::make_unique<MemoryRecordset>();
    try {
        return std::make_unique<SqlRecordset>(d->conn, *tableDef);
    } catch (const OperationError &e) {
        // Only a read error on the very first row comes here.
        qCWarning(lcDatabase) << e.message();
        return std::make_unique<MemoryRecordset>();
    }
}
