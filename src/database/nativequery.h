// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// A SELECT stepped through SQLite's own interface on a Qt connection, for readings of a million
// rows: no QVariant is made for a plain value and no text goes through UTF-16. Every value reads
// back exactly as QSqlQuery::value() gives it from Qt's SQLite driver (and the conversions made
// from there), whatever the file stores: a text, integer, real, blob or null in any column.
// The statement runs inside whatever transaction the connection has open.
class NativeQuery
{
public:
    // SQLite's connection under a Qt one; null when the connection is not SQLite's (the caller
    // then reads with QSqlQuery).
    static sqlite3 *handleOf(const QSqlDatabase &db);

    // Prepares the statement; error() says why it could not be.
    NativeQuery(sqlite3 *db, const QString &sql);
    ~NativeQuery();
    NativeQuery(const NativeQuery &) = delete;
    NativeQuery &operator=(const NativeQuery &) = delete;

    bool prepared() const { return m_stmt != nullptr; }
    // Binds a whole number to the parameter at index (the first is 1) for every run until it is
    // bound again; false when it cannot be (error() says why).
    bool bindInteger(int index, qint64 value);
    // The next row: true while there is one; false at the end or on an error (error() is then
    // not empty). After reset(), the first row of a new run.
    bool next();
    // Ends the run: the statement then holds no read snapshot and no lock, its row's values are
    // gone, and error() is cleared (a prepare's error stays). The bound values stay bound.
    void reset();
    QString error() const { return m_error; }

    // The last few values of a column, kept so that a value repeated from row to row (the same
    // booth, collection, device, kinds taking turns) is shared, not made again.
    struct Repeated
    {
        struct Value
        {
            QByteArray bytes;
            QString text;
        };
        Value values[4];
        int used = 0;
        int next = 0;   // the one replaced next
    };

    // value(column) as QSqlQuery::value() gives it.
    QVariant value(int column) const;
    // value(column).toLongLong()
    qint64 integer(int column) const;
    // value(column).toString()
    QString text(int column, Repeated *repeated = nullptr) const;
    // value(column).toString().toLatin1(); same: a value the row may repeat (shared when equal).
    QByteArray latin1(int column, const QByteArray *same = nullptr) const;
    // value(column), or an invalid QVariant for a null
    QVariant nullable(int column, Repeated *repeated = nullptr) const;
    // An invalid QVariant for a null, else value(column).toLongLong()
    QVariant wholeNumber(int column) const;

    // The audit row in 13 consecutive columns from the first (with withSignature, the two after
    // them), as AuditReader::recordAt() reads it from a QSqlQuery; previous: the row read just
    // before it, whose repeated values are shared.
    struct AuditColumns
    {
        Repeated collectionId, kind, booth, ward, device, reason, keyId;
        QByteArray previousHash;
    };
    AuditRecord auditRecord(int first, bool withSignature, AuditColumns *repeated) const;

private:
    // The bytes of a text value when every one is ASCII (then Latin-1, UTF-8 and UTF-16 agree).
    bool asciiText(int column, const char **data, int *size) const;

    sqlite3_stmt *m_stmt = nullptr;
    QString m_error;
};
