// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/bulkwriter.h"

#include "common/errors.h"
#include "database/electionschema.h"
#include "database/sqliteconnection.h"

#include <QCoreApplication>
#include <QSqlDriver>

#include <sqlite3.h>

// Loads rows in bulk through SQLite's C interface, on the handle beneath a Qt connection. begin()
// opens the transaction, startTable() prepares the INSERT, insert() binds and steps it once per
// row, and commit() or rollback() ends the work. begin() has to come first, since without a
// transaction SQLite commits each statement by itself. Changing table, committing or rolling back
// finalizes the one shared statement, so insert() then needs a new startTable().
BulkWriter::BulkWriter(const QString &path) : BulkWriter(path, Options()) {}

BulkWriter::BulkWriter(const QString &path, Options options)
    : m_conn(SqliteConnection::open(path, QStringLiteral("bulk")))
{
    const QVariant handle = m_conn->database().driver()->handle();
    // constData() points at the stored sqlite3 pointer, not at the database, hence the extra
    // dereference. The type name is compared first because another driver's handle would be read
    // as the wrong type.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_db)
        throw OperationError(
            QCoreApplication::translate("BulkWriter", "%1: not a SQLite connection").arg(m_conn->fileLabel()));
    // With this off SQLite does not wait for the disk, so a power loss can damage the file. It is
    // set here because SQLite refuses to change it inside a transaction.
    if (!options.durable)
        exec("PRAGMA synchronous=OFF");
}

BulkWriter::~BulkWriter()
{
    // Does nothing to the data after a successful commit(). The statement has to be finalized
    // before m_conn is released, as SQLite will not close a connection that still has one.
    rollback();
    finalize();
}

QString BulkWriter::fileLabel() const
{
    return m_conn->fileLabel();
}

void BulkWriter::fail(const QString &what) const
{
    // sqlite3_errmsg() describes the latest call on the connection, so fail() must run before
    // another SQLite call replaces the text.
    throw OperationError(
        QStringLiteral("%1: %2: %3").arg(m_conn->fileLabel(), what, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

void BulkWriter::exec(const char *sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromLatin1(sql));
}

void BulkWriter::finalize() noexcept
{
    sqlite3_finalize(m_insert);
    // A null m_insert makes a second finalize() harmless and makes insert() throw until
    // startTable() succeeds.
    m_insert = nullptr;
}

void BulkWriter::begin()
{
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QCoreApplication::translate("BulkWriter", "cannot start writing"));
    m_inTransaction = true;
    // The count covers the whole transaction; startTable() does not reset it.
    m_rows = 0;
}

void BulkWriter::startTable(const QString &table, Mode mode)
{
    const QList<ElectionSchema::Column> columns = ElectionSchema::columnsOf(table);
    if (columns.isEmpty())
        throw OperationError(QCoreApplication::translate("BulkWriter", "%1: %2 is not a table of the election database")
                                 .arg(m_conn->fileLabel(), table));
    QStringList names;
    for (const ElectionSchema::Column &c : columns)
        names << c.name;
    const QString problem = m_conn->checkTable(table, names);
    if (!problem.isEmpty())
        throw OperationError(problem);

    // The old statement is dropped only once the new table has passed its checks. If the DELETE or
    // the prepare below then fails, insert() throws instead of writing to the previous table.
    finalize();
    const QString quotedTable = SqliteConnection::quoted(table);
    if (mode == Mode::Replace) {
        const QByteArray sql = QStringLiteral("DELETE FROM %1").arg(quotedTable).toUtf8();
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QCoreApplication::translate("BulkWriter", "cannot remove the rows of %1").arg(table));
    }
    QStringList cols, marks;
    for (const QString &n : names) {
        cols << SqliteConnection::quoted(n);
        marks << QStringLiteral("?");
    }
    // Columns A and B give INSERT INTO T (A,B) VALUES (?,?), with the names quoted. The order of
    // the marks is the order in which insert() binds.
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quotedTable, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                               .toUtf8();
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_insert, nullptr) != SQLITE_OK)
        fail(QCoreApplication::translate("BulkWriter", "cannot write to %1").arg(table));
    m_table = table;
    m_columns = int(names.size());
}

int BulkWriter::columnCount() const
{
    return m_columns;
}

// values must point to at least columnCount() entries; the pointer carries no length to check.
void BulkWriter::insert(const BulkValue *values)
{
    if (!m_insert)
        throw OperationError(
            QCoreApplication::translate("BulkWriter", "%1: no table to write to").arg(m_conn->fileLabel()));
    for (int i = 0; i < m_columns; ++i) {
        const BulkValue &v = values[i];
        int rc = SQLITE_OK;
        switch (v.kind) {
        case BulkValue::Null: rc = sqlite3_bind_null(m_insert, i + 1); break;
        case BulkValue::Integer: rc = sqlite3_bind_int64(m_insert, i + 1, v.integer); break;
        case BulkValue::Real: rc = sqlite3_bind_double(m_insert, i + 1, v.real); break;
        case BulkValue::Text:
            // A null pointer would be bound as NULL, so "" stands in to keep an empty text a text.
            // SQLITE_STATIC makes no copy, which is why the bytes must outlive the step below.
            rc = sqlite3_bind_text(m_insert, i + 1, v.text ? v.text : "", v.size, SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK) {
            sqlite3_reset(m_insert);
            fail(QCoreApplication::translate("BulkWriter", "cannot write to %1").arg(m_table));
        }
    }
    const int rc = sqlite3_step(m_insert);
    // Reset whether or not the step worked, because SQLite refuses new bindings on a statement
    // that is still running. The step's error stays readable for fail().
    sqlite3_reset(m_insert);
    if (rc != SQLITE_DONE)
        fail(QCoreApplication::translate("BulkWriter", "cannot write to %1").arg(m_table));
    ++m_rows;
}

void BulkWriter::insertVariants(const QVariantList &values)
{
    // Entries start as Null, so with three columns two values leave the third NULL, and a fourth
    // value is ignored.
    QList<BulkValue> row(m_columns);
    m_scratch.resize(m_columns);
    for (int i = 0; i < m_columns && i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (!v.isValid() || v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short: row[i] = BulkValue::fromInteger(v.toLongLong()); break;
        case QMetaType::Double: row[i] = BulkValue::fromReal(v.toDouble()); break;
        default:
            // The row only borrows its text, so m_scratch holds the UTF-8 bytes until insert() has
            // returned. Types not listed above, such as dates, are stored as the text toString()
            // gives.
            m_scratch[i] = v.toString().toUtf8();
            row[i] = BulkValue::fromUtf8(m_scratch[i].constData(), int(m_scratch[i].size()));
            break;
        }
    }
    insert(row.constData());
}

void BulkWriter::commit()
{
    finalize();
    if (!m_inTransaction)
        return;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Copied before rollback(), whose own statement would replace the message. m_inTransaction
        // is still true here, so rollback() does end the transaction that the failed COMMIT may
        // have left open.
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        rollback();
        throw OperationError(QCoreApplication::translate("BulkWriter", "%1: the rows cannot be saved: %2")
                                 .arg(m_conn->fileLabel(), why));
    }
    m_inTransaction = false;
}

// Errors are dropped because the destructor calls this and must not throw. The flag is cleared
// either way, so a second call does nothing.
void BulkWriter::rollback() noexcept
{
    finalize();
    if (!m_inTransaction)
        return;
    // After some errors (a full disk) SQLite has already rolled back; a ROLLBACK then only fails
    // with "no transaction is active".
    if (sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inTransaction = false;
}
