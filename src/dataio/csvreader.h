// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/textencoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

class QIODevice;

// One record of a delimited text file: its fields as UTF-8 text, and the line it starts on.
// A field of a file read as UTF-8 is kept as its bytes, valid UTF-8 or not; the import checks it.
class CsvRecord
{
public:
    qint64 line() const { return m_line; }
    int count() const { return int(m_ends.size()); }
    QByteArrayView field(int i) const;   // UTF-8 (converted from Windows-1252 when that is the encoding)
    QString text(int i) const;
    QStringList texts() const;

private:
    friend class CsvReader;
    void clear();

    qint64 m_line = 0;
    QByteArray m_data;
    std::vector<int> m_ends;
};

// Reads a delimited text file record by record, as RFC 4180 has it: fields separated by the
// delimiter, records by CR LF or LF; a field in double quotes may hold delimiters, line breaks and
// quotes (a quote written twice). Spaces and tabs around a field that is not quoted are not part
// of it. A leading UTF-8 byte-order mark is skipped. Memory stays flat however long the file is:
// the device is read in blocks and only the records not yet taken are held.
//
// The parsing is libcsv's, in strict mode: a quote inside a field that is not quoted, text after
// a closing quote, and a quoted field that the file does not close are errors, which end the
// reading (next() returns false and error() names the line).
class CsvReader
{
public:
    struct Format
    {
        char delimiter = ',';
        TextEncoding encoding = TextEncoding::Utf8;
    };

    CsvReader(QIODevice &device, Format format);
    ~CsvReader();
    CsvReader(const CsvReader &) = delete;
    CsvReader &operator=(const CsvReader &) = delete;

    // The next record; false at the end of the file or on an error.
    bool next(CsvRecord &record);
    QString error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }
    qint64 bytesRead() const { return m_bytesRead; }

    // The delimiter (comma, semicolon or tab) that splits the first lines of the sample into the
    // same number of fields most consistently, counting only outside quotes; comma when none does.
    static char detectDelimiter(QByteArrayView sample);
    static QString delimiterName(char delimiter);   // "comma", "semicolon", "tab"

private:
    struct Parser;
    bool fill();
    void feed(const char *data, qsizetype size);
    void addField(const char *data, size_t size);
    void endRecord();

    QIODevice &m_device;
    Format m_format;
    std::unique_ptr<Parser> m_parser;
    std::deque<CsvRecord> m_ready;
    CsvRecord m_current;
    QByteArray m_block;
    qint64 m_line = 1;
    qint64 m_bytesRead = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_recordOpen = false;
    QString m_error;
};

// Writes delimited text: a field is quoted when it holds the delimiter, a quote, CR or LF, or
// begins or ends with a space or tab (which the reader would otherwise drop); UTF-8, LF endings.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &device, char delimiter = ',');
    // False when the device refuses the bytes (a full disk).
    bool writeRow(const QStringList &fields);

private:
    QIODevice &m_device;
    char m_delimiter;
};

// Reads a whole delimited file into memory (small files: tests, the operator's lists of refused
// rows). An error leaves the records read so far and sets *error.
QList<QStringList> readCsvRecords(const QString &path, CsvReader::Format format, QString *error = nullptr);
