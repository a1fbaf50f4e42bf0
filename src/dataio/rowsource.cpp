// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/rowsource.h"

#include "common/errors.h"
#include "dataio/accessdatabase.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString label(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
}   // namespace

// The kind is decided by AccessDatabase's check, not by the file name's extension. An Access file
// without tables leaves accessTable empty, and the AccessRowSource constructor then throws.
SourceSpec SourceSpec::detect(const QString &path)
{
    SourceSpec origin;
    origin.path = path;
    if (AccessDatabase::looksLikeAccess(path)) {
        origin.kind = Kind::Access;
        const AccessDatabase db(path);
        if (!db.tableNames().isEmpty())
            origin.accessTable = db.tableNames().constFirst();
        return origin;
    }
    QFile file(path);
    // A file that cannot be opened keeps the default format; no error is raised until CsvRowSource
    // opens it.
    if (file.open(QIODevice::ReadOnly)) {
        origin.csv.encoding = TextEncodings::detect(file);
        // detect() has put the file back at its start, so this sample of up to 65536 bytes begins
        // with the header.
        origin.csv.delimiter = CsvReader::detectDelimiter(file.read(1 << 16));
    }
    return origin;
}

std::unique_ptr<RowSource> RowSource::open(const SourceSpec &origin)
{
    if (origin.kind == SourceSpec::Kind::Access)
        return std::make_unique<AccessRowSource>(origin.path, origin.accessTable);
    return std::make_unique<CsvRowSource>(origin.path, origin.csv);
}

// ---- CsvRowSource ----

CsvRowSource::CsvRowSource(const QString &path, CsvReader::Format format) : m_file(path)
{
    if (!QFileInfo(path).isFile())
        throw OperationError(QStringLiteral("%1: the file does not exist").arg(label(path)));
    if (!m_file.open(QIODevice::ReadOnly))
        throw OperationError(QStringLiteral("%1: cannot be opened: %2").arg(label(path), m_file.errorString()));
    m_size = m_file.size();
    m_reader = std::make_unique<CsvReader>(m_file, format);
    CsvRecord header;
    // Taking the header here means the first call of next() yields the first data record.
    if (!m_reader->next(header)) {
        if (m_reader->failed())
            throw OperationError(QStringLiteral("%1: %2").arg(label(path), m_reader->error()));
        throw OperationError(QStringLiteral("%1: the file is empty").arg(label(path)));
    }
    m_header = header.texts();
}

bool CsvRowSource::next()
{
    if (m_reader->next(m_record))
        return true;
    // The reader returns false both at the end and on failure; without this check a broken file
    // would pass for a complete one.
    if (m_reader->failed())
        throw OperationError(QStringLiteral("%1: %2").arg(label(m_file.fileName()), m_reader->error()));
    return false;
}

SourceValue CsvRowSource::value(int column) const
{
    return SourceValue::fromText(m_record.field(column));
}

double CsvRowSource::fraction() const
{
    // 50 bytes read of 200 give 0.25; a size of 0 gives 1.0 instead of a division by zero.
    return m_size > 0 ? double(m_reader->bytesRead()) / double(m_size) : 1.0;
}

// ---- AccessRowSource ----

AccessRowSource::AccessRowSource(const QString &path, const QString &table)
    : m_db(std::make_unique<AccessDatabase>(path))
{
    if (m_db->tableNames().isEmpty())
        throw OperationError(QStringLiteral("%1: holds no tables").arg(label(path)));
    m_table = m_db->openTable(table.isEmpty() ? m_db->tableNames().constFirst() : table);
    for (const AccessTable::Column &c : m_table->columns())
        m_columns << c.name;
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
AccessRowSource::~AccessRowSource() = default;

bool AccessRowSource::next()
{
    if (!m_table->next(m_values))
        return false;
    m_row = m_table->rowsRead();
    // One buffer per value of this row, so value() gives each column its own and its index stays
    // in range.
    m_storage.resize(size_t(m_values.size()));
    return true;
}

SourceValue AccessRowSource::value(int column) const
{
    // Before the first next() the row is empty, so every column ends here.
    if (column < 0 || column >= m_values.size())
        return SourceValue();
    return SourceValue::fromVariant(m_values[column], m_storage[size_t(column)]);
}

double AccessRowSource::fraction() const
{
    return m_table->rowCount() > 0 ? double(m_row) / double(m_table->rowCount()) : 1.0;
}
