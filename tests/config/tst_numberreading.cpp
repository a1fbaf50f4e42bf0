// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "config/numberreading.h"

#include <QtTest>

// Feeds readNumber16 one typed answer per row and compares either the 16-bit value or the
// "Overflow" error. The rows fix the order of the steps: blanks, tabs and line feeds are skipped,
// the number at the start is taken, it is rounded with halves going to the even neighbour, and the
// range is checked last.
class TestNumberReading : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
};

void TestNumberReading::read_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "42" << false << 42;
    QTest::newRow("default text of a positive value") << " 5" << false << 5;
    QTest::newRow("negative") << "-5" << false << -5;
    QTest::newRow("plus sign") << "+7" << false << 7;
    QTest::newRow("blanks between digits") << "1 2 3" << false << 123;
    QTest::newRow("tabs and line feeds") << "\t1\n0\t" << false << 10;
    QTest::newRow("blank after the sign") << "- 12" << false << -12;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("only blanks") << "   " << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("trailing letters") << "12abc" << false << 12;
    QTest::newRow("second number ignored") << "12-3" << false << 12;
    QTest::newRow("comma ends the number") << "1,500" << false << 1;
    // A carriage return ends the number, although a tab or a line feed is skipped.
    QTest::newRow("carriage return ends it") << "1\r2" << false << 1;
    QTest::newRow("fraction down") << "2.4" << false << 2;
    QTest::newRow("fraction up") << "2.6" << false << 3;
    QTest::newRow("half to even, down") << "2.5" << false << 2;
    QTest::newRow("half to even, up") << "3.5" << false << 4;
    QTest::newRow("negative half") << "-2.5" << false << -2;
    QTest::newRow("negative half up") << "-3.5" << false << -4;
    QTest::newRow("half of zero") << "0.5" << false << 0;
    QTest::newRow("leading point") << ".7" << false << 1;
    QTest::newRow("point alone") << "." << false << 0;
    QTest::newRow("exponent") << "1.5e3" << false << 1500;
    QTest::newRow("upper-case exponent") << "2E2" << false << 200;
    // The exponent is applied before rounding: 25e-1 is 2.5, which goes to the even 2.
    QTest::newRow("negative exponent") << "25e-1" << false << 2;
    QTest::newRow("blank inside the exponent") << "1 e 2" << false << 100;
    // An e counts only with digits after it; without them the 7 before it is the whole number.
    QTest::newRow("exponent without digits") << "7e" << false << 7;
    QTest::newRow("exponent sign without digits") << "7e+x" << false << 7;
    QTest::newRow("tiny") << "1e-400" << false << 0;
    QTest::newRow("largest") << "32767" << false << 32767;
    QTest::newRow("smallest") << "-32768" << false << -32768;
    QTest::newRow("rounds down into range") << "32767.4" << false << 32767;
    // Below the smallest value, yet it rounds to the even -32768 and fits, while 32767.5 rounds to
    // 32768 and overflows.
    QTest::newRow("smallest half rounds to even inside") << "-32768.5" << false << -32768;
    QTest::newRow("one too many") << "32768" << true << 0;
    QTest::newRow("half rounds out of range") << "32767.5" << true << 0;
    QTest::newRow("one too few") << "-32769" << true << 0;
    QTest::newRow("blanks make it large") << "99 999" << true << 0;
    QTest::newRow("exponent makes it large") << "1e5" << true << 0;
    // Too large even for a double, and still reported as "Overflow"; the opposite case, 1e-400,
    // simply becomes 0.
    QTest::newRow("beyond double") << "1e400" << true << 0;
}

void TestNumberReading::read()
{
    QFETCH(QString, answer);
    QFETCH(bool, overflow);
    QFETCH(int, value);

    try {
        const qint16 got = readNumber16(answer);
        // An overflow row must leave through the exception, so the 0 in its value column is never
        // compared.
        QVERIFY2(!overflow, qPrintable(QStringLiteral("read %1 instead of overflowing").arg(got)));
        QCOMPARE(int(got), value);
    } catch (const OperationError &e) {
        // An error in a row that expects a number fails here and shows its own text.
        QVERIFY2(overflow, qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("Overflow"));
    }
}

QTEST_GUILESS_MAIN(TestNumberReading)
#include "tst_numberreading.moc"
