// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/csvreader.h"

#include "common/ansicodec.h"
#include "common/csvtext.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <csv.h>

namespace {
// Reads delimited text through libcsv and hands it out one record at a time, and writes rows back.
// next() takes from a queue; when that is empty, fill() reads blocks from the device and feeds
// them to the parser line by line, and the parser's callbacks build the current record and move it
// to the queue. The line counter shared by these steps gives records and errors their line
// numbers. The first error stops further reading, but records completed before it are still
// delivered.
constexpr qint64 BlockSize = 1 << 16;
}

// ---- CsvRecord ----

void CsvRecord::clear()
{
    m_line = 0;
    m_data.clear();
    m_ends.clear();
}

QByteArrayView CsvRecord::field(int i) const
{
    // An index out of range gives an empty view, the same as an empty field, so callers that must
    // tell them apart check count().
    if (i < 0 || i >= count())
        return {};
    // The fields lie end to end and m_ends holds where each one stops: "ab", "" and "c" are stored
    // as "abc" with ends 2, 2, 3, so field 1 runs from 2 to 2.
    const int begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
    return QByteArrayView(m_data.constData() + begin, m_ends[size_t(i)] - begin);
}

QString CsvRecord::text(int i) const
{
    return QString::fromUtf8(field(i));
}

QStringList CsvRecord::texts() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out << text(i);
    return out;
}

// ---- CsvReader ----

struct CsvReader::Parser
{
    csv_parser parser;
    CsvReader *reader = nullptr;

    // libcsv calls plain C functions, so the reader is reached through the pointer passed along as
    // self.
    static void onField(void *data, size_t size, void *self)
    {
        static_cast<CsvReader::Parser *>(self)->reader->addField(static_cast<const char *>(data), size);
    }
    static void onRecord(int, void *self) { static_cast<CsvReader::Parser *>(self)->reader->endRecord(); }
};

CsvReader::CsvReader(QIODevice &device, Format format)
    : m_device(device), m_format(format), m_parser(std::make_unique<Parser>())
{
    // Without these two flags libcsv would accept misplaced quotes and a quoted field left open at
    // the end of the file.
    csv_init(&m_parser->parser, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_delim(&m_parser->parser, uchar(format.delimiter));
    m_parser->reader = this;
}

CsvReader::~CsvReader()
{
    // Frees the buffer libcsv allocated for itself; this has to happen before m_parser releases
    // the struct that points to it.
    csv_free(&m_parser->parser);
}

void CsvReader::addField(const char *data, size_t size)
{
    CsvRecord &r = m_current;
    if (!m_recordOpen) {
        // The record began as many lines back as the field holds line feeds.
        r.clear();
        r.m_line = m_line - qint64(std::count(data, data + size, '\n'));
        m_recordOpen = true;
    }
    bool ascii = true;
    for (size_t i = 0; i < size; ++i) {
        if (uchar(data[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII bytes are the same in Windows-1252 and UTF-8, so only fields with other bytes need
    // converting.
    if (ascii || m_format.encoding == TextEncoding::Utf8) {
        r.m_data.append(data, qsizetype(size));
    } else {
        r.m_data.append(AnsiCodec::toText(QByteArray::fromRawData(data, qsizetype(size))).toUtf8());
    }
    r.m_ends.push_back(int(r.m_data.size()));
}

void CsvReader::endRecord()
{
    // A record end with no field before it yields no record.
    if (!m_recordOpen)
        return;
    m_ready.push_back(std::move(m_current));
    // A moved-from record has no defined content, so a new one takes its place.
    m_current = CsvRecord();
    m_recordOpen = false;
}

void CsvReader::feed(const char *data, qsizetype size)
{
    // libcsv stops early on an error and returns how many bytes it took, so a smaller count is the
    // sign of failure. m_line still names the line being fed, as fill() advances it afterwards.
    const size_t done =
        csv_parse(&m_parser->parser, data, size_t(size), &Parser::onField, &Parser::onRecord, m_parser.get());
    if (done != size_t(size)) {
        const int code = csv_error(&m_parser->parser);
        m_error = code == CSV_EPARSE
            ? QStringLiteral("line %1: a quote in the wrong place (a field with quotes in it must be "
                             "in quotes itself, each of its quotes written twice)")
                  .arg(m_line)
            : QStringLiteral("line %1: %2").arg(m_line).arg(QString::fromLatin1(csv_strerror(code)));
    }
}

bool CsvReader::fill()
{
    // A record may span several blocks, so reading goes on until one is complete; libcsv keeps its
    // state between calls.
    while (m_ready.empty() && !m_finished && m_error.isEmpty()) {
        m_block = m_device.read(BlockSize);
        if (m_block.isEmpty()) {
            m_finished = true;
            // The open field began as many lines back as it holds line feeds.
            const csv_parser &cp = m_parser->parser;
            const qint64 opened = m_line - qint64(std::count(cp.entry_buf, cp.entry_buf + cp.entry_pos, '\n'));
            // This call also delivers the last record of a file that does not end in a line break.
            if (csv_fini(&m_parser->parser, &Parser::onField, &Parser::onRecord, m_parser.get()) != 0)
                m_error =
                    QStringLiteral("line %1: a quoted field is not closed before the end of the file").arg(opened);
            break;
        }
        m_bytesRead += m_block.size();
        const char *p = m_block.constData();
        const char *end = p + m_block.size();
        if (!m_started) {
            m_started = true;
            // Looked for only at the start of the first block; the three bytes still count in
            // m_bytesRead.
            if (TextEncodings::startsWithBom(QByteArrayView(p, end - p)))
                p += 3;
        }
        // Fed line by line, so that the line a record starts on is known.
        while (p < end && m_error.isEmpty()) {
            const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            const char *stop = lf ? lf + 1 : end;
            feed(p, stop - p);
            // A line cut off by the end of a block is not counted yet; its rest arrives with the
            // next block. Line feeds inside quotes do count, since these are lines of the file.
            if (lf)
                ++m_line;
            p = stop;
        }
    }
    return !m_ready.empty();
}

bool CsvReader::next(CsvRecord &record)
{
    if (m_ready.empty() && !fill())
        return false;
    record = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

char CsvReader::detectDelimiter(QByteArrayView sample)
{
    const char candidates[] = {',', ';', '\t'};
    char best = ',';
    int bestScore = 0;
    for (char d : candidates) {
        // Fields per line for the first lines, outside quotes.
        QList<int> counts;
        int fields = 1;
        bool quoted = false;
        for (qsizetype i = 0; i < sample.size() && counts.size() < 20; ++i) {
            const char c = sample[i];
            // A quote written twice flips the state twice and so leaves it unchanged.
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && c == d)
                ++fields;
            else if (!quoted && c == '\n') {
                counts << fields;
                fields = 1;
            }
        }
        // A sample without a complete line is judged by its one partial line.
        if (counts.isEmpty() && fields > 1)
            counts << fields;
        if (counts.isEmpty() || counts.first() < 2)
            continue;
        // Lines that agree with the first one, weighted by its field count.
        int agree = 0;
        for (int n : counts)
            agree += n == counts.first() ? 1 : 0;
        // Agreement outweighs the number of fields: 20 lines of 2 fields score 20002 and beat 18
        // agreeing lines of 3 fields with 18003. On equal scores the earlier candidate stays.
        const int score = agree * 1000 + counts.first();
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

QString CsvReader::delimiterName(char delimiter)
{
    switch (delimiter) {
    case ',': return QStringLiteral("comma");
    case ';': return QStringLiteral("semicolon");
    case '\t': return QStringLiteral("tab");
    default: return QString(QLatin1Char(delimiter));
    }
}

// ---- CsvWriter ----

CsvWriter::CsvWriter(QIODevice &device, char delimiter) : m_device(device), m_delimiter(delimiter) {}

bool CsvWriter::writeRow(const QStringList &fields)
{
    const QByteArray line = csvLine(fields, QLatin1Char(m_delimiter)).toUtf8() + '\n';
    // A write that takes only part of the line counts as a failure too.
    return m_device.write(line) == line.size();
}

QList<QStringList> readCsvRecords(const QString &path, CsvReader::Format format, QString *error)
{
    QList<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return rows;
    }
    CsvReader reader(file, format);
    CsvRecord record;
    while (reader.next(record))
        rows << record.texts();
    // Set after a complete read as well, then to an empty text, so an old message in the caller's
    // string does not remain.
    if (error)
        *error = reader.error();
    return rows;
}
