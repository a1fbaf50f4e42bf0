// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/accessdatabase.h"

#include "common/errors.h"
#include "dataio/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// mdbtools.h opens an extern "C" block before it includes glib.h, whose C++ parts then fail to
// compile; glib (and iconv) included first are not included again inside it.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

namespace {

constexpr size_t BindSize = 1 << 16;   // longest value read whole (memo fields)

QString label(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString typeName(int type)
{
    switch (type) {
    case MDB_BOOL: return QStringLiteral("Yes/No");
    case MDB_BYTE: return QStringLiteral("Byte");
    case MDB_INT: return QStringLiteral("Integer");
    case MDB_LONGINT: return QStringLiteral("Long Integer");
    case MDB_MONEY: return QStringLiteral("Currency");
    case MDB_FLOAT: return QStringLiteral("Single");
    case MDB_DOUBLE: return QStringLiteral("Double");
    case MDB_DATETIME: return QStringLiteral("Date/Time");
    case MDB_BINARY: return QStringLiteral("Binary");
    case MDB_TEXT: return QStringLiteral("Text");
    case MDB_OLE: return QStringLiteral("OLE Object");
    case MDB_MEMO: return QStringLiteral("Memo");
    case MDB_REPID: return QStringLiteral("Replication ID");
    case MDB_NUMERIC: return QStringLiteral("Decimal");
    default: return QStringLiteral("type %1").arg(type);
    }
}

}   // namespace

struct AccessDatabase::Handle
{
    MdbHandle *mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

struct AccessTable::Impl
{
    MdbHandle *mdb = nullptr;   // a clone of the database's handle, for this table alone
    MdbTableDef *table = nullptr;
    std::vector<int> types;
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<int> lengths;
    ~Impl()
    {
        if (table)
            mdb_free_tabledef(table);
        if (mdb)
            mdb_close(mdb);
    }
};

bool AccessDatabase::looksLikeAccess(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

AccessDatabase::AccessDatabase(const QString &path) : m_path(path), m_handle(std::make_unique<Handle>())
{
    const QFileInfo info(path);
    if (!info.exists())
        throw OperationError(QStringLiteral("%1: the file does not exist").arg(label(path)));
    if (!info.isFile())
        throw OperationError(QStringLiteral("%1: is not a file").arg(label(path)));
    if (info.size() == 0)
        throw OperationError(QStringLiteral("%1: the file is empty (0 bytes)").arg(label(path)));
    if (!looksLikeAccess(path))
        throw OperationError(QStringLiteral("%1: is not an Access database").arg(label(path)));

    const QByteArray native = QFile::encodeName(path);
    m_handle->mdb = mdb_open(native.constData(), MDB_NOFLAGS);
    if (!m_handle->mdb)
        throw OperationError(
            QStringLiteral("%1: cannot be read as an Access database (damaged or truncated?)").arg(label(path)));
    mdb_set_date_fmt(m_handle->mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(m_handle->mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(m_handle->mdb);
    mdb_set_bind_size(m_handle->mdb, BindSize);
    if (!mdb_read_catalog(m_handle->mdb, MDB_TABLE))
        throw OperationError(
            QStringLiteral("%1: its list of tables cannot be read (damaged or truncated?)").arg(label(path)));
    for (unsigned i = 0; i < m_handle->mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_handle->mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            m_tables << QString::fromUtf8(entry->object_name);
    }
    qCDebug(lcDataIo) << "Access database" << path << "holds the tables" << m_tables;
}

AccessDatabase::~AccessDatabase() = default;

QString AccessDatabase::formatName() const
{
    switch (m_handle->mdb->f->jet_version) {
    case MDB_VER_JET3: return QStringLiteral("Jet 3 (Access 97)");
    case MDB_VER_JET4: return QStringLiteral("Jet 4 (Access 2000-2003)");
    default: return QStringLiteral("ACE (Access 2007 or later)");
    }
}

QStringList AccessDatabase::tableNames() const
{
    return m_tables;
}

std::unique_ptr<AccessTable> AccessDatabase::openTable(const QString &name) const
{
    if (!m_tables.contains(name))
        throw OperationError(QStringLiteral("%1: has no table %2").arg(label(m_path), name));
    auto impl = std::make_unique<AccessTable::Impl>();
    impl->mdb = mdb_clone_handle(m_handle->mdb);
    if (!impl->mdb)
        throw OperationError(QStringLiteral("%1: table %2 cannot be read").arg(label(m_path), name));
    QByteArray utf8 = name.toUtf8();
    impl->table = mdb_read_table_by_name(impl->mdb, utf8.data(), MDB_TABLE);
    if (!impl->table || !mdb_read_columns(impl->table) || mdb_rewind_table(impl->table) != 0)
        throw OperationError(
            QStringLiteral("%1: table %2 cannot be read (damaged or truncated?)").arg(label(m_path), name));
    return std::unique_ptr<AccessTable>(new AccessTable(m_path, name, std::move(impl)));
}

AccessTable::AccessTable(QString path, QString name, std::unique_ptr<Impl> impl)
    : m_path(std::move(path)), m_name(std::move(name)), d(std::move(impl))
{
    const unsigned n = d->table->num_cols;
    d->types.resize(n);
    d->lengths.resize(n);
    for (unsigned c = 0; c < n; ++c) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(d->table->columns, c));
        m_columns.append(Column{QString::fromUtf8(col->name), typeName(col->col_type)});
        d->types[c] = col->col_type;
        d->buffers.push_back(std::make_unique<char[]>(BindSize));
        mdb_bind_column(d->table, int(c + 1), d->buffers.back().get(), &d->lengths[c]);
    }
}

AccessTable::~AccessTable() = default;

qint64 AccessTable::rowCount() const
{
    return d->table->num_rows;
}

bool AccessTable::next(QVariantList &row)
{
    if (!mdb_fetch_row(d->table)) {
        if (m_read < rowCount()) {
            throw OperationError(QStringLiteral("%1: table %2 ends after %3 of its %4 rows (damaged or truncated?)")
                                     .arg(label(m_path), m_name)
                                     .arg(m_read)
                                     .arg(rowCount()));
        }
        return false;
    }
    ++m_read;
    row.resize(d->types.size());
    for (size_t c = 0; c < d->types.size(); ++c) {
        const int len = d->lengths[c];
        const QByteArray text = QByteArray(d->buffers[c].get(), qMax(0, len));
        QVariant &v = row[qsizetype(c)];
        switch (d->types[c]) {
        case MDB_TEXT:
        case MDB_MEMO: v = QString::fromUtf8(text); break;
        case MDB_BOOL: v = text == "1"; break;
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT: v = len > 0 ? QVariant(text.toLongLong()) : QVariant(); break;
        case MDB_MONEY:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_NUMERIC: v = len > 0 ? QVariant(text.toDouble()) : QVariant(); break;
        case MDB_DATETIME: {
            // A calendar value without a zone: read as UTC so that no local clock change moves it.
            const QDate day = QDate::fromString(QString::fromLatin1(text.left(10)), QStringLiteral("yyyy-MM-dd"));
            const QTime time = QTime::fromString(QString::fromLatin1(text.mid(11, 8)), QStringLiteral("HH:mm:ss"));
            v = day.isValid() && time.isValid() ? QVariant(QDateTime(day, time, Qt::UTC)) : QVariant();
            break;
        }
        default: v = len > 0 ? QVariant(QString::fromUtf8(text)) : QVariant(); break;
        }
    }
    return true;
}
