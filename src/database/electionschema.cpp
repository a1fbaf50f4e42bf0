// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/electionschema.h"

#include "common/errors.h"
#include "database/sqliteconnection.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Builds new election databases and checks existing ones against table definitions held in code.
// columnsOf() adds a type to each column name of a definition, and createStatement() turns the
// result into SQL for createDatabase(). requireTables() and rowCount() work on databases that
// already exist: the first throws at the first problem found, the second answers -1 for any
// failure. The counter is the only state that changes between calls; it gives each creation its
// own Qt connection name.
QAtomicInteger<quint64> schemaCounter;

// The name must be one columnsOf() knows: an unknown one yields an empty column list, which SQLite
// rejects. No keys or constraints are declared, so the rows keep SQLite's implicit rowid.
QString createStatement(const ElectionDatabase::TableSpec &table)
{
    QStringList cols;
    for (const ElectionSchema::Column &c : ElectionSchema::columnsOf(table.name)) {
        cols << QStringLiteral("%1 %2").arg(SqliteConnection::quoted(c.name),
                                            c.type == ElectionSchema::ColumnType::Integer ? QStringLiteral("INTEGER")
                                                                                          : QStringLiteral("TEXT"));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(SqliteConnection::quoted(table.name), cols.join(QLatin1String(", ")));
}

}   // namespace

namespace ElectionSchema {

QList<Column> columnsOf(const QString &table)
{
    using T = ColumnType;
    // The type follows from the column name alone, whatever the table. A new whole-number column
    // must be added here or it is created as TEXT.
    static const QStringList integers{QStringLiteral("WardNo"), QStringLiteral("BoothNo"),  QStringLiteral("SlNo"),
                                      QStringLiteral("Age"),    QStringLiteral("Booth_No"), QStringLiteral("Cand_No"),
                                      QStringLiteral("Votes")};
    QList<const ElectionDatabase::TableSpec *> all = tables();
    // The optional tables are looked up too, because createStatement() needs their columns. For
    // BoothUnits, Booth_No comes out as Integer and the other three as Text.
    all << &electionInfo() << &boothUnits();
    for (const ElectionDatabase::TableSpec *def : all) {
        if (def->name != table)
            continue;
        QList<Column> out;
        for (const QString &name : def->columns)
            out.append(Column{name, integers.contains(name) ? T::Integer : T::Text});
        return out;
    }
    return {};
}

QList<const ElectionDatabase::TableSpec *> tables()
{
    return {&ElectionDatabase::voters(), &ElectionDatabase::candidates(), &ElectionDatabase::results()};
}

const ElectionDatabase::TableSpec &electionInfo()
{
    static const ElectionDatabase::TableSpec table{QStringLiteral("ElectionInfo"),
                                                   {QStringLiteral("Name"), QStringLiteral("Value")}};
    return table;
}

const ElectionDatabase::TableSpec &boothUnits()
{
    static const ElectionDatabase::TableSpec table{QStringLiteral("BoothUnits"),
                                                   {QStringLiteral("Booth_No"), QStringLiteral("SerialNumber"),
                                                    QStringLiteral("Manufacturer"), QStringLiteral("Model")}};
    return table;
}

// Checks only the three required tables; a database without the optional ones passes.
void requireTables(const SqliteConnection &connection)
{
    for (const ElectionDatabase::TableSpec *def : tables()) {
        const QString problem = connection.checkTable(def->name, def->columns);
        if (!problem.isEmpty())
            throw OperationError(problem);
    }
}

qint64 rowCount(const QString &path, const QString &table)
{
    bool known = false;
    for (const ElectionDatabase::TableSpec *def : tables())
        known = known || def->name == table;
    // The table name goes into the SQL text, so only the three known names get that far;
    // ElectionInfo, for one, gives -1.
    if (!known || !QFileInfo::exists(path))
        return -1;
    try {
        SqliteConnection::Options options;
        options.readOnly = true;
        const auto conn = SqliteConnection::open(path, QStringLiteral("count"), options);
        QSqlQuery q(conn->database());
        q.setForwardOnly(true);
        // COUNT(*) yields one row even for an empty table, which gives 0; having no row therefore
        // means a failure.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqliteConnection::quoted(table))) || !q.next())
            return -1;
        return q.value(0).toLongLong();
    } catch (const OperationError &) {
        return -1;
    }
}

void createDatabase(const QString &path, bool withOptionalTables)
{
    const QString label = SqliteConnection::labelFor(path);
    if (QFileInfo::exists(path))
        throw OperationError(QCoreApplication::translate("ElectionSchema", "%1: already exists").arg(label));
    // The first call gets "kt-schema-1", the second "kt-schema-2". A shared name would make
    // addDatabase() replace a connection still in use.
    const QString name = QStringLiteral("kt-schema-%1").arg(++schemaCounter);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // The journal mode is set before BEGIN because SQLite cannot switch to WAL inside a
            // transaction. The tables then come in one transaction, all or none.
            QStringList statements{QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("BEGIN")};
            for (const ElectionDatabase::TableSpec *def : tables())
                statements << createStatement(*def);
            if (withOptionalTables)
                statements << createStatement(electionInfo()) << createStatement(boothUnits());
            statements << QStringLiteral("COMMIT");
            for (const QString &sql : statements) {
                if (!q.exec(sql)) {
                    failure = q.lastError().text();
                    // Stopping here leaves the transaction uncommitted, and closing the connection
                    // rolls it back.
                    break;
                }
            }
            q.finish();
            db.close();
        }
    }
    // The block above has ended, so no QSqlDatabase or QSqlQuery still refers to the connection,
    // as removeDatabase() requires.
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw OperationError(
            QCoreApplication::translate("ElectionSchema", "%1: cannot be created: %2").arg(label, failure));
}

}   // namespace ElectionSchema
