// SPDX-License-Identifier: GPL-3.0-or-later
// Reading delimited text: the RFC 4180 cases, line numbers, encodings, the delimiter, and the
// import's answers to files that are empty, header-only or malformed.
#include "common/ansicodec.h"
#include "dataio/csvreader.h"
#include "dataio/textencoding.h"

#include <QBuffer>
#include <QTest>

namespace {

struct Read
{
    QList<QStringList> rows;
    QList<qint64> lines;
    QString error;
};

Read readAll(const QByteArray &bytes, CsvReader::Format format = {})
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, format);
    CsvRecord record;
    Read out;
    while (reader.next(record)) {
        out.rows << record.texts();
        out.lines << record.line();
    }
    out.error = reader.error();
    return out;
}

}   // namespace

class TstCsvReader : public QObject
{
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void malformed_data();
    void malformed();
    void largeFileInSmallBlocks();
    void encodingDetection_data();
    void encodingDetection();
    void windows1252Text();
    void delimiterDetection_data();
    void delimiterDetection();
    void writerRoundTrip();
};

void TstCsvReader::records_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<qint64>>("lines");

    QTest::newRow("plain, LF") << QByteArray("a,b\n1,2\n") << ',' << QList<QStringList>{{"a", "b"}, {"1", "2"}}
                               << QList<qint64>{1, 2};
    QTest::newRow("CR LF, no final line end")
        << QByteArray("a,b\r\n1,2") << ',' << QList<QStringList>{{"a", "b"}, {"1", "2"}} << QList<qint64>{1, 2};
    QTest::newRow("quoted delimiter, quote and line break")
        << QByteArray("n,t\r\n1,\"x, \"\"y\"\"\r\nz\"\r\n2,w\r\n") << ','
        << QList<QStringList>{{"n", "t"}, {"1", "x, \"y\"\r\nz"}, {"2", "w"}} << QList<qint64>{1, 2, 4};
    QTest::newRow("a record starting with a multi-line field")
        << QByteArray("a\n\"one\ntwo\",b\nc\n") << ',' << QList<QStringList>{{"a"}, {"one\ntwo", "b"}, {"c"}}
        << QList<qint64>{1, 2, 4};
    QTest::newRow("empty fields") << QByteArray("a,b,c\n,,\n") << ','
                                  << QList<QStringList>{{"a", "b", "c"}, {"", "", ""}} << QList<qint64>{1, 2};
    QTest::newRow("blank lines are no records")
        << QByteArray("a\n\n\nb\n") << ',' << QList<QStringList>{{"a"}, {"b"}} << QList<qint64>{1, 4};
    QTest::newRow("spaces around unquoted fields dropped, quoted kept")
        << QByteArray(" a , \" b \" \n") << ',' << QList<QStringList>{{"a", " b "}} << QList<qint64>{1};
    QTest::newRow("UTF-8 byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBFWardNo,x\n") << ',' << QList<QStringList>{{"WardNo", "x"}} << QList<qint64>{1};
    QTest::newRow("semicolon") << QByteArray("a;b,c\n") << ';' << QList<QStringList>{{"a", "b,c"}} << QList<qint64>{1};
    QTest::newRow("tab, empty middle field")
        << QByteArray("a\t\tc\n") << '\t' << QList<QStringList>{{"a", "", "c"}} << QList<qint64>{1};
}

void TstCsvReader::records()
{
    QFETCH(QByteArray, bytes);
    QFETCH(char, delimiter);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<qint64>, lines);
    const Read got = readAll(bytes, {delimiter, TextEncoding::Utf8});
    QCOMPARE(got.error, QString());
    QCOMPARE(got.rows, rows);
    QCOMPARE(got.lines, lines);
}

void TstCsvReader::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("recordsBefore");
    QTest::addColumn<QString>("error");
    QTest::newRow("unterminated quote") << QByteArray("a,b\n1,\"open\n2,3\n") << 1
                                        << QString("line 2: a quoted field is not closed before the end of the file");
    QTest::newRow("quote inside an unquoted field")
        << QByteArray("a,b\nx,5'10\"\n") << 1 << QString("line 2: a quote in the wrong place");
    QTest::newRow("text after a closing quote")
        << QByteArray("a\n\"x\"y\n") << 1 << QString("line 2: a quote in the wrong place");
}

void TstCsvReader::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, recordsBefore);
    QFETCH(QString, error);
    const Read got = readAll(bytes);
    QCOMPARE(got.rows.size(), recordsBefore);
    QVERIFY2(got.error.startsWith(error), qPrintable(got.error));
}

void TstCsvReader::largeFileInSmallBlocks()
{
    // Records cross the reader's block boundaries; line numbers and fields stay right.
    QByteArray bytes("n,text\n");
    for (int i = 1; i <= 20000; ++i)
        bytes += QByteArray::number(i) + ",\"line\nbreak " + QByteArray::number(i) + "\"\n";
    const Read got = readAll(bytes);
    QCOMPARE(got.error, QString());
    QCOMPARE(got.rows.size(), 20001);
    QCOMPARE(got.rows.last(), (QStringList{"20000", "line\nbreak 20000"}));
    QCOMPARE(got.lines.last(), qint64(1 + 2 * 19999 + 1));
}

void TstCsvReader::encodingDetection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::newRow("ASCII") << QByteArray("a,b\n") << TextEncoding::Utf8;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFJos\xC3\xA9\n") << TextEncoding::Utf8;
    QTest::newRow("Windows-1252 e acute") << QByteArray("Jos\xE9\n") << TextEncoding::Windows1252;
    QTest::newRow("UTF-8 cut at the end") << QByteArray("Jos\xC3") << TextEncoding::Windows1252;
    // A two-byte character exactly across the detector's 1 MiB block boundary.
    QByteArray across((1 << 20) - 1, 'a');
    across += "\xC3\xA9\n";
    QTest::newRow("UTF-8 across a block boundary") << across << TextEncoding::Utf8;
    QByteArray late((1 << 20) + 10, 'a');
    late += "\x93quoted\x94\n";
    QTest::newRow("Windows-1252 only after the first block") << late << TextEncoding::Windows1252;
}

void TstCsvReader::encodingDetection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(TextEncodings::detect(buffer), encoding);
    QCOMPARE(buffer.pos(), qint64(0));
}

void TstCsvReader::windows1252Text()
{
    const QByteArray bytes("FName,City\n\x93Jos\xE9\x94,K\xF6ping\n");
    const Read got = readAll(bytes, {',', TextEncoding::Windows1252});
    QCOMPARE(got.rows.value(1), (QStringList{QString::fromUtf8("\u201CJosé\u201D"), QString::fromUtf8("Köping")}));
    // The same bytes read as UTF-8 are kept as they are; the import refuses them (tst_import).
    QCOMPARE(readAll(bytes).rows.size(), 2);
}

void TstCsvReader::delimiterDetection_data()
{
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<char>("delimiter");
    QTest::newRow("comma") << QByteArray("a,b,c\n1,2,3\n") << ',';
    QTest::newRow("semicolon with decimal commas") << QByteArray("a;b;c\n1,5;2,5;3\n4;5;6\n") << ';';
    QTest::newRow("tab") << QByteArray("a\tb\n1\t2\n") << '\t';
    QTest::newRow("delimiters in quotes ignored") << QByteArray("\"a;b;c\",d\n\"1;2;3\",4\n") << ',';
    QTest::newRow("one column") << QByteArray("a\nb\n") << ',';
}

void TstCsvReader::delimiterDetection()
{
    QFETCH(QByteArray, sample);
    QFETCH(char, delimiter);
    QCOMPARE(CsvReader::detectDelimiter(sample), delimiter);
}

void TstCsvReader::writerRoundTrip()
{
    const QList<QStringList> rows{
        {"Line", "Reason"}, {"7", "WardNo: not a whole number (\"7a\")"}, {"8", "two\nlines, and a comma"}, {" 9", ""}};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    for (const QStringList &r : rows)
        QVERIFY(writer.writeRow(r));
    QCOMPARE(readAll(buffer.data()).rows, rows);
}

QTEST_GUILESS_MAIN(TstCsvReader)
#include "tst_csvreader.moc"
