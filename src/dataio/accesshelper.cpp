// SPDX-License-Identifier: GPL-3.0-or-later
// kt-access-reader: reads one Microsoft Access database (.mdb of Jet 3 or Jet 4, .accdb of ACE)
// through mdbtools' libmdb and writes what it read to its standard output as a stream of
// QDataStream messages (accessprotocol.h). The program and its tools never call libmdb
// themselves: they start this helper, so a damaged file that makes libmdb loop or allocate
// without end costs a child process that hits its limits, not the window.
//
//   kt-access-reader [--memory-mb N] [--cpu-seconds N] [--] FILE          the format and the tables
//   kt-access-reader [--memory-mb N] [--cpu-seconds N] [--] FILE TABLE    the columns, then every row
//
// Everything after "--" (or after the first name that is not an option) is a name, never an
// option: a file or table name that begins with "-" stays a name.
//
// The limits are set here, in the child, before libmdb opens the file: the address space
// (RLIMIT_AS), the processor time (RLIMIT_CPU) and no core file. The exit code is 0 when the
// answer is complete, 1 after an error message, 2 on a usage error.
#include "dataio/accessprotocol.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// mdbtools.h opens an extern "C" block before it includes glib.h, whose C++ parts then fail to
// compile; glib (and iconv) included first are not included again inside it.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

#if defined(__SANITIZE_ADDRESS__)
#define KT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KT_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef KT_ADDRESS_SANITIZER
// An address space limit stops AddressSanitizer's shadow memory from being mapped at all: in a
// sanitizer build the sanitizer's own resident-memory limit bounds the reader instead.
extern "C" const char *__asan_default_options()
{
    return "hard_rss_limit_mb=768:detect_leaks=0";
}
#endif

namespace {

constexpr size_t BindSize = 1 << 16;   // longest value read whole (memo fields)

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
    default: return QStringLiteral("type ") + QString::number(type);
    }
}

void limit(int resource, rlim_t value)
{
    const rlimit r{value, value};
    setrlimit(resource, &r);
}

class Output
{
public:
    explicit Output(int fd)
    {
        m_file.open(fd, QIODevice::WriteOnly);
        m_stream.setDevice(&m_file);
        m_stream.setVersion(AccessProtocol::StreamVersion);
        m_sinceFlush.start();
    }
    QDataStream &stream() { return m_stream; }
    // Rows go out in batches; the reader hears from us at least every 100 ms while rows come.
    void maybeFlush()
    {
        if (m_sinceFlush.elapsed() >= 100) {
            m_file.flush();
            m_sinceFlush.restart();
        }
    }
    void flush() { m_file.flush(); }

private:
    QFile m_file;
    QDataStream m_stream;
    QElapsedTimer m_sinceFlush;
};

int fail(Output &out, const QString &message)
{
    out.stream() << quint8(AccessProtocol::Error) << message;
    out.flush();
    return 1;
}

QVariant valueOf(int type, const char *buffer, int len)
{
    const QByteArray text(buffer, qMax(0, len));
    switch (type) {
    case MDB_TEXT:
    case MDB_MEMO: return QString::fromUtf8(text);
    case MDB_BOOL: return text == "1";
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: return len > 0 ? QVariant(text.toLongLong()) : QVariant();
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: return len > 0 ? QVariant(text.toDouble()) : QVariant();
    case MDB_DATETIME: {
        // A calendar value without a zone: read as UTC so that no local clock change moves it.
        const QDate day = QDate::fromString(QString::fromLatin1(text.left(10)), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(QString::fromLatin1(text.mid(11, 8)), QStringLiteral("HH:mm:ss"));
        return day.isValid() && time.isValid() ? QVariant(QDateTime(day, time, Qt::UTC)) : QVariant();
    }
    default: return len > 0 ? QVariant(QString::fromUtf8(text)) : QVariant();
    }
}

int readTable(Output &out, MdbHandle *mdb, const QString &name)
{
    QByteArray utf8 = name.toUtf8();
    MdbTableDef *table = mdb_read_table_by_name(mdb, utf8.data(), MDB_TABLE);
    if (!table || !mdb_read_columns(table) || mdb_rewind_table(table) != 0)
        return fail(out, QStringLiteral("table %1 cannot be read").arg(name));
    const unsigned n = table->num_cols;
    std::vector<int> types(n);
    std::vector<int> lengths(n);
    std::vector<std::unique_ptr<char[]>> buffers;
    QStringList names, typeNames;
    for (unsigned c = 0; c < n; ++c) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
        names << QString::fromUtf8(col->name);
        typeNames << typeName(col->col_type);
        types[c] = col->col_type;
        buffers.push_back(std::make_unique<char[]>(BindSize));
        mdb_bind_column(table, int(c + 1), buffers.back().get(), &lengths[c]);
    }
    const qint64 rowCount = table->num_rows;
    out.stream() << quint8(AccessProtocol::Table) << names << typeNames << rowCount;
    out.flush();
    qint64 read = 0;
    QVariantList row;
    while (mdb_fetch_row(table)) {
        // A table that goes on past the rows its definition gives is damaged: no guessing which
        // of its rows are real.
        if (read == rowCount)
            return fail(out,
                        QStringLiteral("table %1 holds more rows than the %2 its definition gives")
                            .arg(name, QString::number(rowCount)));
        ++read;
        row.resize(qsizetype(n));
        for (unsigned c = 0; c < n; ++c)
            row[qsizetype(c)] = valueOf(types[c], buffers[c].get(), lengths[c]);
        out.stream() << quint8(AccessProtocol::Row) << row;
        out.maybeFlush();
    }
    if (read < rowCount)
        return fail(out,
                    QStringLiteral("table %1 ends after %2 of its %3 rows")
                        .arg(name, QString::number(read), QString::number(rowCount)));
    out.stream() << quint8(AccessProtocol::End) << read;
    out.flush();
    mdb_free_tabledef(table);
    return 0;
}

}   // namespace

int main(int argc, char *argv[])
{
    rlim_t memoryMb = AccessProtocol::DefaultMemoryMb;
    rlim_t cpuSeconds = AccessProtocol::DefaultCpuSeconds;
    std::vector<const char *> args;
    bool names = false;
    for (int i = 1; i < argc; ++i) {
        if (names)
            args.push_back(argv[i]);
        else if (std::strcmp(argv[i], "--") == 0)
            names = true;
        else if (std::strcmp(argv[i], "--memory-mb") == 0 && i + 1 < argc)
            memoryMb = rlim_t(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--cpu-seconds") == 0 && i + 1 < argc)
            cpuSeconds = rlim_t(std::strtoul(argv[++i], nullptr, 10));
        else {
            args.push_back(argv[i]);
            names = true;
        }
    }
    if (args.empty() || args.size() > 2 || memoryMb == 0 || cpuSeconds == 0) {
        std::fprintf(stderr, "usage: kt-access-reader [--memory-mb N] [--cpu-seconds N] [--] FILE [TABLE]\n");
        return 2;
    }
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_CPU, cpuSeconds);
#ifndef KT_ADDRESS_SANITIZER
    limit(RLIMIT_AS, memoryMb << 20);
#endif

    // libmdb prints its diagnostics on standard output: the messages get a descriptor of their
    // own, and standard output goes where standard error goes.
    const int protocolFd = dup(STDOUT_FILENO);
    if (protocolFd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    Output out(protocolFd);

    const QByteArray path = args[0];
    MdbHandle *mdb = mdb_open(path.constData(), MDB_NOFLAGS);
    if (!mdb)
        return fail(out, QStringLiteral("cannot be read as an Access database"));
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    mdb_set_bind_size(mdb, BindSize);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return fail(out, QStringLiteral("its list of tables cannot be read"));
    QStringList tables;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            tables << QString::fromUtf8(entry->object_name);
    }
    int code = 0;
    if (args.size() == 1) {
        QString format;
        switch (mdb->f->jet_version) {
        case MDB_VER_JET3: format = QStringLiteral("Jet 3 (Access 97)"); break;
        case MDB_VER_JET4: format = QStringLiteral("Jet 4 (Access 2000-2003)"); break;
        default: format = QStringLiteral("ACE (Access 2007 or later)"); break;
        }
        out.stream() << quint8(AccessProtocol::Database) << format << tables;
        out.flush();
    } else {
        const QString name = QString::fromUtf8(args[1]);
        code =
            tables.contains(name) ? readTable(out, mdb, name) : fail(out, QStringLiteral("has no table %1").arg(name));
    }
    mdb_close(mdb);
    return code;
}
