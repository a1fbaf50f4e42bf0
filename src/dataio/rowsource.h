// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/cellconversion.h"
#include "dataio/csvreader.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

class AccessDatabase;
class AccessTable;

// Where the rows of an import come from.
struct SourceSpec
{
    enum class Kind {
        Csv,
        Access
    };
    Kind kind = Kind::Csv;
    QString path;
    CsvReader::Format csv;   // delimiter and encoding of a delimited text file
    QString accessTable;     // the table of an Access database

    // A delimited text file with its delimiter and encoding detected, or an Access database
    // (by its header) with its first table chosen. Throws OperationError when an Access file
    // cannot be read.
    static SourceSpec detect(const QString &path);
};

// The rows of one source, each with its place in it (the line of a text file, the row number of
// a table) and one value per source column.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual QStringList columnNames() const = 0;
    // False at the end; throws OperationError when the source cannot be read further.
    virtual bool next() = 0;
    virtual qint64 place() const = 0;
    virtual QString placeName() const = 0;   // "line", "row"
    virtual int valueCount() const = 0;      // values of the current row
    virtual SourceValue value(int column) const = 0;
    virtual double fraction() const = 0;   // how much has been read, 0 to 1

    // Opens the source: its header row (a text file's first record) or column list is read.
    // Throws OperationError naming the file: it cannot be opened, is empty, or is no source.
    static std::unique_ptr<RowSource> open(const SourceSpec &origin);
};

class CsvRowSource : public RowSource
{
public:
    explicit CsvRowSource(const QString &path, CsvReader::Format format);
    QStringList columnNames() const override { return m_header; }
    bool next() override;
    qint64 place() const override { return m_record.line(); }
    QString placeName() const override { return QStringLiteral("line"); }
    int valueCount() const override { return m_record.count(); }
    SourceValue value(int column) const override;
    double fraction() const override;

private:
    QFile m_file;
    std::unique_ptr<CsvReader> m_reader;
    QStringList m_header;
    CsvRecord m_record;
    qint64 m_size = 0;
};

class AccessRowSource : public RowSource
{
public:
    AccessRowSource(const QString &path, const QString &table);
    ~AccessRowSource() override;
    QStringList columnNames() const override { return m_columns; }
    bool next() override;
    qint64 place() const override { return m_row; }
    QString placeName() const override { return QStringLiteral("row"); }
    int valueCount() const override { return int(m_values.size()); }
    SourceValue value(int column) const override;
    double fraction() const override;

private:
    std::unique_ptr<AccessDatabase> m_db;
    std::unique_ptr<AccessTable> m_table;
    QStringList m_columns;
    QVariantList m_values;
    mutable std::vector<QByteArray> m_storage;
    qint64 m_row = 0;
};
