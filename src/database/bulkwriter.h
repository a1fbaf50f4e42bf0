// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class SqliteConnection;

// One value handed to BulkWriter::insert. Text is UTF-8 and is only borrowed: it must stay valid
// until insert() returns.
struct BulkValue
{
    enum Kind : unsigned char {
        Null,
        Integer,
        Real,
        Text
    };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    const char *text = nullptr;
    int size = 0;

    static BulkValue null() { return {}; }
    static BulkValue fromInteger(qint64 v)
    {
        BulkValue b;
        b.kind = Integer;
        b.integer = v;
        return b;
    }
    static BulkValue fromReal(double v)
    {
        BulkValue b;
        b.kind = Real;
        b.real = v;
        return b;
    }
    static BulkValue fromUtf8(const char *data, int size)
    {
        BulkValue b;
        b.kind = Text;
        b.text = data;
        b.size = size;
        return b;
    }
};

// Writes many rows into the tables of an election database in one transaction: all of them or
// none. The rows go through one prepared INSERT per table, stepped through SQLite's own interface
// on the connection's handle (binding through QSqlQuery costs more than the insert itself).
//
//   BulkWriter w(path);
//   w.begin();
//   w.startTable("VotersList", BulkWriter::Mode::Replace);
//   w.insert(values);   // one value per column of the table, in ordinal order
//   w.commit();
//
// Until commit() returns, nothing is visible to other connections; a writer destroyed or failing
// before it rolls back, so the file is as it was. Every failure throws OperationError with a text
// naming the file (a full disk reads "database or disk is full").
class BulkWriter
{
public:
    enum class Mode {
        Append,
        Replace
    };
    struct Options
    {
        // false for a file that is being built under a temporary name and is synced and renamed
        // into place afterwards: no sync on each commit.
        bool durable = true;
    };

    explicit BulkWriter(const QString &path);
    BulkWriter(const QString &path, Options options);
    ~BulkWriter();
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;

    // Takes the write lock (BEGIN IMMEDIATE): fails at once, after the busy timeout, when another
    // connection is writing.
    void begin();
    // Makes the table the one insert() writes to; Replace first removes its rows. The table must be
    // one of the election tables, with its columns.
    void startTable(const QString &table, Mode mode);
    int columnCount() const;
    void insert(const BulkValue *values);
    // Integers (int, qlonglong, bool), reals, texts and nulls; for callers that hold QVariants.
    void insertVariants(const QVariantList &values);
    qint64 rowsInserted() const { return m_rows; }
    void commit();
    void rollback() noexcept;
    QString fileLabel() const;

private:
    void exec(const char *sql);
    [[noreturn]] void fail(const QString &what) const;
    void finalize() noexcept;

    std::shared_ptr<SqliteConnection> m_conn;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    QString m_table;
    int m_columns = 0;
    qint64 m_rows = 0;
    bool m_inTransaction = false;
    QList<QByteArray> m_scratch;
};
