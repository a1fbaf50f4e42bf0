// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/nativequery.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <cstring>
#include <iterator>
#include <sqlite3.h>

// Runs a SELECT directly on the SQLite handle beneath a Qt connection and converts its columns to
// Qt values. handleOf() supplies the handle, the constructor prepares, bindInteger() sets
// parameters, and next() steps to a row whose values the readers then fetch. The readers need a
// current row, so they are called only after next() returned true. Plain ASCII text takes a short
// path through asciiText(); other content falls back to value(), which fixes the meaning of every
// conversion.
sqlite3 *NativeQuery::handleOf(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    // The driver wraps its handle in a QVariant whose type name tells the database kind;
    // constData() points at the stored pointer, hence the extra dereference below.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

NativeQuery::NativeQuery(sqlite3 *db, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(m_stmt);
        // A null statement is what prepared() reports and what makes bindInteger(), next() and
        // reset() return early, keeping the prepare error.
        m_stmt = nullptr;
    }
}

NativeQuery::~NativeQuery()
{
    sqlite3_finalize(m_stmt);
}

// SQLite refuses to bind while a run is under way, so after next() call reset() before binding a
// new value.
bool NativeQuery::bindInteger(int index, qint64 value)
{
    if (!m_stmt)
        return false;
    if (sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK)
        return true;
    m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    return false;
}

void NativeQuery::reset()
{
    if (!m_stmt)
        return;
    // Its result repeats the last step's error, which next() has already taken.
    sqlite3_reset(m_stmt);
    // next() returns false both at the end and on failure, so an old message left here would make
    // the next run's normal end look like an error.
    m_error.clear();
}

bool NativeQuery::next()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    return false;
}

// Qt's SQLite driver: a blob as bytes, an integer as qlonglong, a real as double, a null as a null
// QString, anything else as its text (SQLite's UTF-16 form of it).
QVariant NativeQuery::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_BLOB:
        // Copies the bytes, since SQLite's pointer lasts only until the next step, reset or
        // conversion of the column.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT: return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: {
        // ASCII text needs no conversion through UTF-16: Latin-1 gives the same characters.
        const char *data = nullptr;
        int size = 0;
        if (asciiText(column, &data, &size))
            return QString::fromLatin1(data, size);
        const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(m_stmt, column));
        // The size is in bytes and QString wants UTF-16 units: 6 bytes make 3.
        return QString(chars, sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(QChar)));
    }
    }
}

bool NativeQuery::asciiText(int column, const char **data, int *size) const
{
    // The type is tested before the text is fetched, because fetching a number as text would
    // convert it.
    if (sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
        return false;
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int n = sqlite3_column_bytes(m_stmt, column);
    if (!p)
        return false;
    int i = 0;
    // Tests the top bit of eight bytes at once; memcpy allows any alignment. With 11 bytes, one
    // word covers 0 to 7 and the loop below checks 8 to 10.
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    *data = p;
    *size = n;
    // The pointer handed out belongs to SQLite, so callers copy or compare the bytes before
    // stepping on.
    return true;
}

qint64 NativeQuery::integer(int column) const
{
    if (sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER)
        return sqlite3_column_int64(m_stmt, column);
    // Text "12" reads as 12, and a null as 0; use wholeNumber() where null must stay distinct.
    return value(column).toLongLong();
}

QString NativeQuery::text(int column, Repeated *repeated) const
{
    const char *data = nullptr;
    int size = 0;
    if (asciiText(column, &data, &size)) {
        if (!repeated)
            return QString::fromLatin1(data, size);
        for (int i = 0; i < repeated->used; ++i) {
            const Repeated::Value &v = repeated->values[i];
            // Returning the kept QString shares its data instead of allocating again.
            if (v.bytes.size() == size && std::memcmp(v.bytes.constData(), data, size_t(size)) == 0)
                return v.text;
        }
        Repeated::Value &v = repeated->values[repeated->next];
        repeated->next = (repeated->next + 1) % int(std::size(repeated->values));
        // Slots fill in turn: used goes 1, 2, 3, then 4 when next wraps to 0, and stays 4. A fifth
        // distinct value replaces slot 0.
        repeated->used = qMax(repeated->used, repeated->next == 0 ? int(std::size(repeated->values)) : repeated->next);
        v.bytes = QByteArray(data, size);
        v.text = QString::fromLatin1(data, size);
        return v.text;
    }
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
        return QString();
    return value(column).toString();
}

QByteArray NativeQuery::latin1(int column, const QByteArray *same) const
{
    const char *data = nullptr;
    int size = 0;
    if (asciiText(column, &data, &size)) {
        // A match returns the caller's array, sharing its buffer.
        if (same && same->size() == size && std::memcmp(same->constData(), data, size_t(size)) == 0)
            return *same;
        return QByteArray(data, size);
    }
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
        return QByteArray();
    return value(column).toString().toLatin1();
}

QVariant NativeQuery::nullable(int column, Repeated *repeated) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(m_stmt, column));
    case SQLITE_TEXT: return text(column, repeated);
    default: {
        const QVariant v = value(column);
        return v.isNull() ? QVariant() : v;
    }
    }
}

QVariant NativeQuery::wholeNumber(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(m_stmt, column));
    default: {
        const QVariant v = value(column);
        return v.isNull() ? QVariant() : QVariant(v.toLongLong());
    }
    }
}

// Needs a non-null repeated, kept by the caller from row to row; a default one serves the first
// row. With first = 0, the hash is column 12 and the signature fields are 13 and 14.
AuditRecord NativeQuery::auditRecord(int first, bool withSignature, AuditColumns *repeated) const
{
    AuditRecord r;
    r.seq = integer(first);
    r.timeUtc = text(first + 1);
    r.collectionId = text(first + 2, &repeated->collectionId);
    r.kind = text(first + 3, &repeated->kind);
    r.booth = text(first + 4, &repeated->booth);
    r.ward = nullable(first + 5, &repeated->ward);
    r.candNo = wholeNumber(first + 6);
    r.oldVotes = wholeNumber(first + 7);
    r.newVotes = wholeNumber(first + 8);
    r.device = text(first + 9, &repeated->device);
    r.reason = text(first + 10, &repeated->reason);
    r.prevHash = latin1(first + 11, &repeated->previousHash);
    r.hash = latin1(first + 12);
    // Set only after prevHash was read, so that the next row's prevHash is compared with this
    // row's hash and shares it when they are equal.
    repeated->previousHash = r.hash;
    if (withSignature) {
        r.keyId = text(first + 13, &repeated->keyId);
        r.signature = latin1(first + 14);
    }
    return r;
}
