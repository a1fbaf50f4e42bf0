// SPDX-License-Identifier: GPL-3.0-or-later
// CSV fields as every writer of the program makes them: a text a spreadsheet would run as a
// formula is written as text, numbers stay numbers, and RFC 4180 quoting still applies.
#include "common/csvtext.h"

#include <QTest>

// Runs csvField on one text per row and compares the whole written field, with its quotes and the
// apostrophe that marks a text. The first character decides about the apostrophe, unless the text
// reads as a number; quoting is decided separately, so a field can have both.
class TstCsvText : public QObject
{
    Q_OBJECT
private slots:
    void field_data();
    void field();
};

void TstCsvText::field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Dora"
                           << "Dora";
    QTest::newRow("empty") << ""
                           << "";
    // The apostrophe stands inside the quotes, and each quote of the text is doubled.
    QTest::newRow("formula") << "=HYPERLINK(\"http://evil.example/\",\"click\")"
                             << "\"'=HYPERLINK(\"\"http://evil.example/\"\",\"\"click\"\")\"";
    QTest::newRow("plus formula") << "+1+cmd|' /C calc'!A0"
                                  << "'+1+cmd|' /C calc'!A0";
    QTest::newRow("minus formula") << "-2+3"
                                   << "'-2+3";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("leading tab") << "\t=1"
                                 << "'\t=1";
    // A carriage return calls for the apostrophe and for quotes; the tab above needs only the
    // apostrophe.
    QTest::newRow("leading CR") << "\r=1"
                                << "\"'\r=1\"";
    // A sign alone is not a number, so it is marked, while -5, +12 and -1e-3 are written
    // unchanged.
    QTest::newRow("lone minus") << "-"
                                << "'-";
    QTest::newRow("negative number") << "-5"
                                     << "-5";
    QTest::newRow("signed number") << "+12"
                                   << "+12";
    QTest::newRow("decimal") << "-2.50"
                             << "-2.50";
    QTest::newRow("exponent") << "-1e-3"
                              << "-1e-3";
    QTest::newRow("equals inside") << "a=b"
                                   << "a=b";
    QTest::newRow("comma") << "Sharma, R"
                           << "\"Sharma, R\"";
    QTest::newRow("number in a text") << "12"
                                      << "12";
}

void TstCsvText::field()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(csvField(text), written);
}

QTEST_GUILESS_MAIN(TstCsvText)
#include "tst_csvtext.moc"
