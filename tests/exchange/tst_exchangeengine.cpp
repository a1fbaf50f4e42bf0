// SPDX-License-Identifier: GPL-3.0-or-later
// The voter and candidate exchanges on one engine: framing, verification, record ends, markers,
// the missing record, the line's code page and the short yield before a reply.
#include "exchange/valuetext.h"
#include "exchangerig.h"

#include <QDate>
#include <QRegularExpression>
#include <QtTest>

// Lets a LineOutcome travel in a QVariant, which the addColumn and QFETCH calls on outcome columns
// need. It has to stand at global scope and before those uses.
Q_DECLARE_METATYPE(LineOutcome)

namespace {

// These strings also fill the profile column of the data tables, and the rig compares against the
// same "voters" text when it picks an engine, table or grid.
const QString V = QStringLiteral("voters");
const QString C = QStringLiteral("candidates");

// Sizes a row so that every ordinal used in the tables exists: 0 to 11 for voters, 0 to 10 for
// candidates.
int columnsOf(const QString &profile)
{
    return profile == V ? 12 : 11;
}

// One record whose columns all hold the letter, for scripts that only follow the record.
QVariantList letterRow(const QString &profile, QChar letter)
{
    return QVariantList(columnsOf(profile), QString(letter));
}

// Record 0 holds "A", record 1 holds "B" and so on, so a reply shows which record was current: the
// first "$0A" gives "$A\r".
QList<QVariantList> letterRows(const QString &profile, int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows << letterRow(profile, QChar(u'A' + i));
    return rows;
}

// The caller owns the result; the tests put it in a unique_ptr. It is made on the heap because a
// rig cannot be copied or moved. The other exchange gets an empty table.
ExchangeRig *rigFor(const QString &profile, QList<QVariantList> rows)
{
    return profile == V ? new ExchangeRig(std::move(rows), {}) : new ExchangeRig({}, std::move(rows));
}

// A count of zero or less gives an empty string, which textForms() relies on for values longer
// than the column: an 18-character number asks for 15 - 18 = -3 spaces and gets none.
QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

}   // namespace

// Qt Test runs a slot once per row of the _data slot that shares its name, and the others once.
// Each run builds its own rig, so no echo, pending record end or table position carries over from
// one row to the next. Most tests send whole lines through the rig and then compare the port's
// writes with the shared EchoState.
class TestExchangeEngine : public QObject
{
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void display_data();
    void display();
    void textForms_data();
    void textForms();
    void script_data();
    void script();
    void terminalTexts_data();
    void terminalTexts();
    void noCurrentRecord_data();
    void noCurrentRecord();
    void requestsAfterTheLastRecordAnswerNothing();
    void switchingExchangeKeepsEchoAndRecordEnd();
    void valueOutsideCodePageVerifiesAsSent();
    void yieldWaitsBeforeTheReply();
    void portFailures_data();
    void portFailures();
    void replyThatLooksLikeARequestIsEchoed_data();
    void replyThatLooksLikeARequestIsEchoed();
};

// Expected bytes for each code. A fixed-width value is filled with spaces on the right and never
// cut when too long; dates and the candidate "$0D" get no filling. The two header boxes follow
// another rule: as many spaces as the text has characters, so "40" gets two, "123" gets three and
// an empty box gets none.
void TestExchangeEngine::framing_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("ordinal");   // -1: the value is the header box text
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("reply");

    // Exactly 15 characters, the width of "$05", so it goes out without a space. The next row adds
    // an "x" to reach 16 and expects all of them to be sent.
    const QString name15 = QStringLiteral("Alexandrapetros");
    QTest::newRow("v $01 ward 7, width 2") << V << "$01" << 0 << QVariant(7) << QByteArray("$7 \r");
    QTest::newRow("v $02 width 2, full") << V << "$02" << 1 << QVariant(34) << QByteArray("$34\r");
    QTest::newRow("v $03 width 15") << V << "$03" << 2 << QVariant("Pune") << QByteArray("$Pune           \r");
    QTest::newRow("v $04 width 4") << V << "$04" << 3 << QVariant(1) << QByteArray("$1   \r");
    QTest::newRow("v $05 exactly 15") << V << "$05" << 4 << QVariant(name15) << ("$" + name15.toLatin1() + "\r");
    QTest::newRow("v $05 16 sent whole") << V << "$05" << 4 << QVariant(name15 + "x")
                                         << ("$" + name15.toLatin1() + "x\r");
    QTest::newRow("v $06 width 15") << V << "$06" << 5 << QVariant("K") << QByteArray("$K              \r");
    QTest::newRow("v $07 width 15") << V << "$07" << 6 << QVariant("Rao") << QByteArray("$Rao            \r");
    QTest::newRow("v $08 empty, width 1") << V << "$08" << 7 << QVariant(QString()) << QByteArray("$ \r");
    QTest::newRow("v $08 null, width 1") << V << "$08" << 7 << QVariant() << QByteArray("$ \r");
    QTest::newRow("v $09 width 3") << V << "$09" << 8 << QVariant(42) << QByteArray("$42 \r");
    QTest::newRow("v $0A no padding") << V << "$0A" << 9 << QVariant("1990-01-31") << QByteArray("$1990-01-31\r");
    QTest::newRow("v $0B width 27") << V << "$0B" << 10 << QVariant("12 Main Road")
                                    << QByteArray("$12 Main Road               \r");
    QTest::newRow("v $0C width 27") << V << "$0C" << 11 << QVariant("Ward 3")
                                    << QByteArray("$Ward 3                     \r");
    QTest::newRow("v $11 40 gets two spaces") << V << "$11" << -1 << QVariant("40") << QByteArray("$40  \r");
    QTest::newRow("v $11 empty box") << V << "$11" << -1 << QVariant("") << QByteArray("$\r");
    QTest::newRow("v $12 length rule") << V << "$12" << -1 << QVariant("123") << QByteArray("$123   \r");

    // The same code can read another column here: "$04" is ordinal 1 for candidates but 3 for
    // voters, and "$05" is 2 instead of 4.
    QTest::newRow("c $01 width 2") << C << "$01" << 0 << QVariant(3) << QByteArray("$3 \r");
    QTest::newRow("c $04 width 4") << C << "$04" << 1 << QVariant(12) << QByteArray("$12  \r");
    QTest::newRow("c $05 width 15") << C << "$05" << 2 << QVariant("Meera") << QByteArray("$Meera          \r");
    QTest::newRow("c $08 width 1, full") << C << "$08" << 5 << QVariant("F") << QByteArray("$F\r");
    QTest::newRow("c $09 over-long") << C << "$09" << 6 << QVariant(12345) << QByteArray("$12345\r");
    QTest::newRow("c $0A no padding") << C << "$0A" << 7 << QVariant("1970-05-01") << QByteArray("$1970-05-01\r");
    // The candidate width is 29 against 27 for voters, so the 12 characters of this value are
    // followed by 17 spaces instead of 15.
    QTest::newRow("c $0B width 29") << C << "$0B" << 8 << QVariant("12 Main Road")
                                    << QByteArray("$12 Main Road                 \r");
    QTest::newRow("c $0C width 29") << C << "$0C" << 9 << QVariant("") << ("$" + QByteArray(29, ' ') + "\r");
    QTest::newRow("c $0D no padding") << C << "$0D" << 10 << QVariant("X7") << QByteArray("$X7\r");
    QTest::newRow("c $0D empty") << C << "$0D" << 10 << QVariant("") << QByteArray("$\r");
}

void TestExchangeEngine::framing()
{
    QFETCH(QString, profile);
    QFETCH(QString, code);
    QFETCH(int, ordinal);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, reply);

    // The columns not under test stay null, so a reply built from the wrong ordinal would come out
    // without the expected text.
    QVariantList row(columnsOf(profile));
    if (ordinal >= 0)
        row[ordinal] = value;
    std::unique_ptr<ExchangeRig> rig(rigFor(profile, {row}));
    if (ordinal < 0)
        rig->window.boxes[code == "$11" ? "txtseats" : "txtnoofcands"] = value.toString();

    rig->send(profile, code);
    QCOMPARE(rig->port.writes, QByteArrayList{reply});
    const QString sent = QString::fromLatin1(reply);
    // The expected echo is the reply without its CR, padding included: "$7 \r" leaves "$7 ".
    QCOMPARE(rig->state.expectedEcho, sent.chopped(1));

    // The echo of exactly what went out verifies (the closing codes end the record with it);
    // with one trailing character less it does not.
    rig->send(profile, rig->state.expectedEcho);
    // Only the start is compared, because the echo of the voters' "$0B" or the candidates' "$0D"
    // adds a marker after the CR.
    QVERIFY2(rig->port.writes.last().startsWith("$OK\r"), rig->port.writes.last().constData());
    // chopped(2) removes the CR and one more character, so "$7 \r" becomes "$7" and "$\r" becomes
    // an empty line. This also needs the expected echo to outlive the successful check just before
    // it.
    rig->send(profile, sent.chopped(2));
    QCOMPARE(rig->port.writes.last(), QByteArray("$NOK\r"));
}

// Says where each value is shown. A row names either a window box or a grid column; display() does
// not look at the column when a box is given.
void TestExchangeEngine::display_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("box");   // empty: a grid column
    QTest::addColumn<int>("column");    // -1: not shown in the grid

    QTest::newRow("v $01") << V << "$01"
                           << "txtWardNO" << -1;
    QTest::newRow("v $02") << V << "$02"
                           << "txtBooth" << -1;
    QTest::newRow("v $03") << V << "$03"
                           << "txtCity" << -1;
    // The position in the array gives the grid column: "$05" at index 0 belongs in column 1.
    // Column 0 is left out because "$04" fills it when it starts the row. The candidate list below
    // works the same way and runs one code further.
    const char *voterCodes[] = {"$05", "$06", "$07", "$08", "$09", "$0A", "$0B", "$0C"};
    for (int i = 0; i < 8; ++i)
        QTest::addRow("v %s", voterCodes[i]) << V << voterCodes[i] << "" << i + 1;
    QTest::newRow("c $01") << C << "$01"
                           << "txtWardNO" << -1;
    const char *candCodes[] = {"$05", "$06", "$07", "$08", "$09", "$0A", "$0B", "$0C", "$0D"};
    for (int i = 0; i < 9; ++i)
        QTest::addRow("c %s", candCodes[i]) << C << candCodes[i] << "" << i + 1;
}

void TestExchangeEngine::display()
{
    QFETCH(QString, profile);
    QFETCH(QString, code);
    QFETCH(QString, box);
    QFETCH(int, column);

    // Every column holds its own ordinal, so the cell tells which column was read.
    QVariantList row;
    for (int i = 0; i < columnsOf(profile); ++i)
        row << QStringLiteral("o%1").arg(i);
    std::unique_ptr<ExchangeRig> rig(rigFor(profile, {row}));
    RecordGridModel &grid = rig->grid(profile);

    // "$04" has to come first, since it adds the grid row that the later codes write into. It
    // reads ordinal 3 for voters and 1 for candidates, hence "o3" and "o1".
    rig->send(profile, "$04");
    QCOMPARE(grid.recordRows(), 1);
    QCOMPARE(grid.cellText(0, 0), profile == V ? "o3" : "o1");
    rig->send(profile, code);

    // mid(1) drops the "$" and trimmed() the padding, which works because the "oN" values have no
    // outer spaces of their own. For voters "$05" leaves "o4", expected in column 1.
    const QString value = rig->state.expectedEcho.mid(1).trimmed();   // the plain value
    if (box.isEmpty()) {
        QCOMPARE(grid.cellText(0, column), value);
        QCOMPARE(grid.currentColumn(), column);
    } else {
        QCOMPARE(rig->window.boxes.value(box), value);
    }
    // Still one row: a field code fills the row that "$04" started and adds none.
    QCOMPARE(grid.recordRows(), 1);
}

// Reals use the shortest text that reads back as the same number, fixed for 123456789012.5 but
// with an exponent for 1e21 and 1.5e-7. Dates stored as text stay as they are, while a QDate
// becomes year-month-day.
void TestExchangeEngine::textForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("int") << QVariant(7) << "7";
    QTest::newRow("negative int64") << QVariant(qlonglong(-1234567890123)) << "-1234567890123";
    QTest::newRow("unsigned") << QVariant(quint64(18446744073709551615ull)) << "18446744073709551615";
    QTest::newRow("real") << QVariant(2.5) << "2.5";
    QTest::newRow("whole real") << QVariant(30.0) << "30";
    QTest::newRow("real 0.1 shortest") << QVariant(0.1) << "0.1";
    QTest::newRow("real 1/3 round-trips") << QVariant(1.0 / 3) << "0.3333333333333333";
    QTest::newRow("large real fixed") << QVariant(123456789012.5) << "123456789012.5";
    QTest::newRow("huge real exponent") << QVariant(1e21) << "1e+21";
    QTest::newRow("tiny real exponent") << QVariant(1.5e-7) << "1.5e-07";
    QTest::newRow("negative zero") << QVariant(-0.0) << "0";
    QTest::newRow("date text as stored") << QVariant("31/01/1990") << "31/01/1990";
    QTest::newRow("date value") << QVariant(QDate(1990, 1, 31)) << "1990-01-31";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString)) << "";
    QTest::newRow("true") << QVariant(true) << "1";
    QTest::newRow("false") << QVariant(false) << "0";
    QTest::newRow("text kept, spaces counted") << QVariant(" Ana  ") << " Ana  ";
    // A CR inside a value would end the reply early, so control characters become spaces, one for
    // one, and the length used for padding stays the same.
    QTest::newRow("CR LF BS become spaces") << QVariant(QString("a\rb\nc\bd")) << "a b c d";
    // Bytes are read as Windows-1252, where 0x80 is the euro sign; Latin-1 would give U+0080
    // instead.
    QTest::newRow("binary as code page") << QVariant(QByteArray("\x80x")) << QStringLiteral("\u20ACx");
}

void TestExchangeEngine::textForms()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(ValueText::fromVariant(value), text);

    // The reply carries the same text, and padding counts its characters.
    QVariantList row(12);
    // Ordinal 4 is what "$05" sends, with width 15. So "7" is followed by 14 spaces, and the
    // 20-digit unsigned number by none.
    row[4] = value;
    ExchangeRig rig({row});
    rig.send(V, "$05");
    QCOMPARE(rig.state.expectedEcho, "$" + text + spaces(15 - int(text.size())));
    QVERIFY(!rig.state.expectedEcho.contains(QLatin1Char('\r')));
}

// "~" in lines stands for the echo of the last reply (the reply without its CR).
void TestExchangeEngine::script_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("acks");   // every write that is not a reply, in order
    QTest::addColumn<int>("moves");
    QTest::addColumn<int>("timer1");   // Timer1 interval afterwards; 0: never set

    // The expected echo starts out empty, so an empty line matches it. After a reply, as in the
    // next row, it no longer does.
    QTest::newRow("v empty line before any reply") << V << 2 << QStringList{""} << QStringList{"$OK\r"} << 0 << 0;
    QTest::newRow("v empty line after a reply") << V << 2 << QStringList{"$0A", ""} << QStringList{"$NOK\r"} << 0 << 0;
    // For voters "$$$" means another record follows and "###" that the last one has ended. Both
    // cases move once and set Timer1 to 2000.
    QTest::newRow("v $0B echo, another follows")
        << V << 2 << QStringList{"$0B", "~"} << QStringList{"$OK\r$$$"} << 1 << 2000;
    QTest::newRow("v $0B echo, last record")
        << V << 1 << QStringList{"$0B", "~"} << QStringList{"$OK\r###"} << 1 << 2000;
    // Asking for "$0C" after "$0B" cancels the record end, whereas "$04" two rows further on
    // leaves it pending, so the echo of the "$04" reply ends the record.
    QTest::newRow("v $0B then $0C: no record end")
        << V << 2 << QStringList{"$0B", "$0C", "~"} << QStringList{"$OK\r"} << 0 << 0;
    QTest::newRow("v $0B, $0C, $0B again ends")
        << V << 2 << QStringList{"$0B", "$0C", "~", "$0B", "~"} << QStringList{"$OK\r", "$OK\r$$$"} << 1 << 2000;
    QTest::newRow("v $0B then $04: its echo ends")
        << V << 2 << QStringList{"$0B", "$04", "~"} << QStringList{"$OK\r$$$"} << 1 << 2000;
    // "$B" does not match the reply built from record "A", so it is refused, but the end stays
    // pending until a matching echo comes.
    QTest::newRow("v failed echo keeps the pending end")
        << V << 2 << QStringList{"$0B", "$B", "~"} << QStringList{"$NOK\r", "$OK\r$$$"} << 1 << 2000;
    // The first echo uses up the pending end. The second still matches the expected text, but gets
    // a plain "$OK" and does not move the table again.
    QTest::newRow("v same echo twice") << V << 2 << QStringList{"$0B", "~", "~"} << QStringList{"$OK\r$$$", "$OK\r"}
                                       << 1 << 2000;
    QTest::newRow("v $0C alone closes nothing") << V << 1 << QStringList{"$0C", "~"} << QStringList{"$OK\r"} << 0 << 0;
    QTest::newRow("v two records to the end")
        << V << 2 << QStringList{"$0B", "~", "$0B", "~"} << QStringList{"$OK\r$$$", "$OK\r###"} << 2 << 2000;
    QTest::newRow("v lower case is an echo") << V << 1 << QStringList{"$0b"} << QStringList{"$NOK\r"} << 0 << 0;
    QTest::newRow("v $0D is an echo") << V << 1 << QStringList{"$0D"} << QStringList{"$NOK\r"} << 0 << 0;
    QTest::newRow("v code with a space is an echo") << V << 1 << QStringList{"$05 "} << QStringList{"$NOK\r"} << 0 << 0;
    QTest::newRow("v echo is case-sensitive") << V << 1 << QStringList{"$0A", "$a"} << QStringList{"$NOK\r"} << 0 << 0;

    // The candidate markers use the two characters the other way round: "#" means another record
    // follows and "$" that the last one has ended. Timer1 is not touched.
    QTest::newRow("c $0D echo, another follows")
        << C << 2 << QStringList{"$0D", "~"} << QStringList{"$OK\r#"} << 1 << 0;
    QTest::newRow("c $0D echo, last record") << C << 1 << QStringList{"$0D", "~"} << QStringList{"$OK\r$"} << 1 << 0;
    QTest::newRow("c $0B closes nothing") << C << 2 << QStringList{"$0B", "~"} << QStringList{"$OK\r"} << 0 << 0;
    QTest::newRow("c end at echo of a later reply")
        << C << 2 << QStringList{"$0D", "$05", "~"} << QStringList{"$OK\r#"} << 1 << 0;
    QTest::newRow("c two records to the end")
        << C << 2 << QStringList{"$0D", "~", "$0D", "~"} << QStringList{"$OK\r#", "$OK\r$"} << 2 << 0;
    // The reply to "$05" is "$A" followed by 14 spaces, and the echo must repeat them; the
    // comparison does not trim.
    QTest::newRow("c missing trailing space") << C << 1 << QStringList{"$05", "$A"} << QStringList{"$NOK\r"} << 0 << 0;
    QTest::newRow("c voter-only codes are echoes") << C << 1 << QStringList{"$02", "$03", "$11", "$12"}
                                                   << QStringList{"$NOK\r", "$NOK\r", "$NOK\r", "$NOK\r"} << 0 << 0;
    QTest::newRow("c empty line before any reply") << C << 1 << QStringList{""} << QStringList{"$OK\r"} << 0 << 0;
}

void TestExchangeEngine::script()
{
    QFETCH(QString, profile);
    QFETCH(int, records);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, acks);
    QFETCH(int, moves);
    QFETCH(int, timer1);

    std::unique_ptr<ExchangeRig> rig(rigFor(profile, letterRows(profile, records)));
    QStringList seenAcks;
    for (const QString &line : lines) {
        const qsizetype before = rig->port.writes.size();
        // "~" is resolved just before sending, because each reply replaces the expected echo;
        // filling in the whole script beforehand would send stale text.
        const QString sent = line == QLatin1String("~") ? rig->state.expectedEcho : line;
        // The profile decides which lines are requests, so their replies are left out of seenAcks
        // and the acks column lists only answers to echoes.
        const bool request = rig->engine(profile).profile().request(sent) != nullptr;
        QCOMPARE(rig->send(profile, sent) != LineOutcome::EndNotification, true);
        QCOMPARE(rig->port.writes.size(), before + 1);   // one write per line
        if (!request)
            seenAcks << QString::fromLatin1(rig->port.writes.last());
    }
    QCOMPARE(seenAcks, acks);
    QCOMPARE(rig->records(profile).moves, moves);
    // value() gives 0 for a timer that was never set, which is what 0 in the timer1 column stands
    // for.
    QCOMPARE(rig->window.intervals.value("Timer1"), timer1);
    QVERIFY(rig->state.recordEndCode.isEmpty() || rig->state.recordEndCode.startsWith("$0"));
}

// The line is shown exactly as received after the prefix, spaces included, and the failure text
// begins with a space. Only the voter exchange reports a successful echo; both report a failed
// one.
void TestExchangeEngine::terminalTexts_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("v verified") << V << QStringList{"$0A", "$A"} << QStringList{"Verified $A"};
    QTest::newRow("v empty line first") << V << QStringList{""} << QStringList{"Verified "};
    QTest::newRow("v not verified") << V << QStringList{"$0A", "$a"} << QStringList{" Not Verified $a"};
    QTest::newRow("c verified shows nothing") << C << QStringList{"$0A", "$A"} << QStringList{};
    QTest::newRow("c not verified") << C << QStringList{"$0A", "x "} << QStringList{" Not Verified x "};
    QTest::newRow("requests show nothing") << V << QStringList{"$04", "$05", "$0B"} << QStringList{};
}

void TestExchangeEngine::terminalTexts()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, texts);

    std::unique_ptr<ExchangeRig> rig(rigFor(profile, letterRows(profile, 1)));
    for (const QString &line : lines)
        rig->send(profile, line);
    QCOMPARE(rig->terminal.texts, texts);
}

// With no record to read, the outcome depends on profile and code: the voters' "$05" ends the
// notification, their "$04" asks for errors to be ignored, and the other rows are Normal.
void TestExchangeEngine::noCurrentRecord_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("code");
    QTest::addColumn<LineOutcome>("outcome");

    QTest::newRow("v $05 ends the notification") << V << "$05" << LineOutcome::EndNotification;
    QTest::newRow("v $04 guarded") << V << "$04" << LineOutcome::IgnoreErrors;
    QTest::newRow("v $01") << V << "$01" << LineOutcome::Normal;
    QTest::newRow("v $0B") << V << "$0B" << LineOutcome::Normal;
    QTest::newRow("c $05") << C << "$05" << LineOutcome::Normal;
    QTest::newRow("c $04") << C << "$04" << LineOutcome::Normal;
    QTest::newRow("c $0D") << C << "$0D" << LineOutcome::Normal;
}

void TestExchangeEngine::noCurrentRecord()
{
    QFETCH(QString, profile);
    QFETCH(QString, code);
    QFETCH(LineOutcome, outcome);

    std::unique_ptr<ExchangeRig> rig(rigFor(profile, {}));   // an empty table
    // Set by hand to values that none of these requests would leave behind by chance, so the
    // checks at the end show that an unanswered request changes neither the echo nor the pending
    // end.
    rig->state.expectedEcho = QStringLiteral("$7 ");
    rig->state.recordEndCode = QStringLiteral("$0C");

    QCOMPARE(rig->send(profile, code), outcome);
    QVERIFY(rig->port.writes.isEmpty());
    QCOMPARE(rig->grid(profile).recordRows(), 0);
    QVERIFY(rig->terminal.texts.isEmpty());
    QVERIFY(rig->window.boxes.isEmpty());
    QCOMPARE(rig->state.expectedEcho, "$7 ");
    QCOMPARE(rig->state.recordEndCode, "$0C");
}

void TestExchangeEngine::requestsAfterTheLastRecordAnswerNothing()
{
    ExchangeRig rig(letterRows(V, 1));
    // Echoing "$0B" moves past the only record. From there the table behaves like the empty one in
    // noCurrentRecord(), with the same outcomes for "$05" and "$04", and the grid keeps its one
    // row.
    rig.send(V, "$04");
    rig.send(V, "$0B");
    rig.send(V, rig.state.expectedEcho);
    QCOMPARE(rig.port.writes.last(), QByteArray("$OK\r###"));
    const qsizetype writes = rig.port.writes.size();

    QCOMPARE(rig.send(V, "$05"), LineOutcome::EndNotification);
    QCOMPARE(rig.send(V, "$04"), LineOutcome::IgnoreErrors);
    QCOMPARE(rig.port.writes.size(), writes);
    QCOMPARE(rig.voterGrid.recordRows(), 1);
    // Echoes are still answered after the end.
    rig.send(V, "junk");
    QCOMPARE(rig.port.writes.last(), QByteArray("$NOK\r"));
}

void TestExchangeEngine::switchingExchangeKeepsEchoAndRecordEnd()
{
    ExchangeRig rig(letterRows(V, 2), letterRows(C, 2));
    rig.send(V, "$0B");
    // Kept as a copy so that the same line can be sent to both exchanges, whatever happens to the
    // shared state in between.
    const QString voterEcho = rig.state.expectedEcho;

    // The candidate exchange checks the first echo against the voters' last reply; "$0B" is not
    // its closing code, so its record stays.
    rig.send(C, voterEcho);
    QCOMPARE(rig.port.writes.last(), QByteArray("$OK\r"));
    QCOMPARE(rig.candRecords.moves, 0);
    // A successful echo clears the pending end only in the exchange it belongs to; clearing it
    // here would leave the voter table stuck on its first record.
    QCOMPARE(rig.state.recordEndCode, "$0B");

    // Back in the voter exchange, the pending "$0B" still ends the voter record.
    rig.send(V, voterEcho);
    QCOMPARE(rig.port.writes.last(), QByteArray("$OK\r$$$"));
    QCOMPARE(rig.voterRecords.moves, 1);
}

void TestExchangeEngine::valueOutsideCodePageVerifiesAsSent()
{
    QVariantList row(12);
    // Windows-1252 has no "ł", so it goes out as "?". The expected echo must hold that "?" as
    // well, since the unit can only repeat the bytes it was sent. Seven characters plus eight
    // spaces make the width of 15.
    row[4] = QStringLiteral("Zbysław");
    row[5] = QStringLiteral("Müller\u20AC");   // both in Windows-1252
    ExchangeRig rig({row});

    rig.send(V, "$05");
    QCOMPARE(rig.port.writes.last(), QByteArray("$Zbys?aw        \r"));
    QCOMPARE(rig.state.expectedEcho, "$Zbys?aw        ");
    rig.send(V, rig.state.expectedEcho);
    QCOMPARE(rig.port.writes.last(), QByteArray("$OK\r"));

    rig.send(V, "$06");
    QCOMPARE(rig.port.writes.last(), QByteArray("$M\xFCller\x80        \r"));
    // The expected echo holds characters, not bytes: 0xFC and 0x80 on the wire are "ü" and the
    // euro sign here.
    QCOMPARE(rig.state.expectedEcho, QStringLiteral("$Müller\u20AC        "));
}

void TestExchangeEngine::yieldWaitsBeforeTheReply()
{
    ExchangeRig rig(letterRows(V, 1));
    rig.window.boxes["txtseats"] = QStringLiteral("40");
    QStringList yieldedAt;
    // Starts at -1 so that a yield that never ran cannot pass for one that ran before the first
    // write.
    qsizetype writesAtYield = -1;
    rig.yield = [&] {
        yieldedAt << rig.state.expectedEcho;
        writesAtYield = rig.port.writes.size();
    };

    for (const char *code : {"$01", "$02", "$03", "$04", "$05", "$06", "$07", "$08", "$09", "$0A", "$0B", "$0C", "$12"})
        rig.send(V, code);
    // The expected echo already holds the new reply when the yield runs. "$12" gives a bare "$"
    // because only the seats box was filled.
    QCOMPARE(yieldedAt, (QStringList{"$A ", "$"}));   // "$01" then "$12" (empty box)
    // The last yield belongs to "$12": the twelve codes from "$01" to "$0C" have been answered by
    // then, and its own reply is the thirteenth write.
    QCOMPARE(writesAtYield, 12);                      // the reply goes out after the yield

    // A yield that resumes later: the line is answered then, and finished with its outcome.
    QList<LineOutcome> finished;
    rig.voters.setLineFinished([&](LineOutcome outcome) { finished << outcome; });
    rig.holdYield = true;
    // Later means that handleLine() returned before the reply was sent. The real outcome comes
    // through the setLineFinished() callback once the held resumption runs.
    QCOMPARE(rig.send(V, "$11"), LineOutcome::Later);
    QCOMPARE(rig.port.writes.size(), 13);
    QCOMPARE(rig.state.expectedEcho, "$40  ");   // framed before the yield
    QVERIFY(finished.isEmpty());
    rig.heldYield();
    QCOMPARE(rig.port.writes.size(), 14);
    QCOMPARE(rig.port.writes.last(), QByteArray("$40  \r"));
    QCOMPARE(finished, QList<LineOutcome>{LineOutcome::Normal});
    QVERIFY(!rig.state.expectedEcho.contains(QLatin1Char('\r')));

    // The window's yield: the yield timer runs while the reply waits, for passes of the event loop.
    RecordingPort port;
    // Built by hand because the rig's voter engine is tied to the rig's own yield function, while
    // this part needs windowYield().
    RecordingTerminal terminal;
    FakeWindowControls window;
    window.boxes["txtseats"] = QStringLiteral("40");
    EchoState echo;
    CountingRecordset records(letterRows(V, 1));
    RecordGridModel grid{ExchangeProfile::votersHeaders()};
    ExchangeEngine engine(ExchangeProfile::voters(), echo, port, records, grid, window, terminal,
                          ExchangeEngine::windowYield(window));
    bool done = false;
    engine.setLineFinished([&](LineOutcome) { done = true; });
    QCOMPARE(engine.handleLine(QStringLiteral("$11")), LineOutcome::Later);
    QVERIFY(window.timerEnabled(QStringLiteral("Timer3")));
    QVERIFY(port.writes.isEmpty());
    // Runs the event loop until the callback has fired, since the reply cannot go out while the
    // test blocks. Timer3 must be off again afterwards.
    QTRY_VERIFY(done);
    QCOMPARE(port.writes, QByteArrayList{"$40  \r"});
    QVERIFY(!window.timerEnabled(QStringLiteral("Timer3")));
}

void TestExchangeEngine::portFailures_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<LineOutcome>("outcome");
    QTest::addColumn<QString>("recordEnd");

    // The grid row is added before the write, so it remains when the port fails. "$0B" is the
    // opposite case: its record end becomes pending only once the reply has gone out.
    QTest::newRow("$04 guarded, row kept") << "$04" << LineOutcome::IgnoreErrors << "";
    QTest::newRow("$05 guarded") << "$05" << LineOutcome::IgnoreErrors << "";
    QTest::newRow("$0B not sent, not pending") << "$0B" << LineOutcome::Normal << "";
    QTest::newRow("echo") << "$X" << LineOutcome::Normal << "";
}

void TestExchangeEngine::portFailures()
{
    QFETCH(QString, code);
    QFETCH(LineOutcome, outcome);
    QFETCH(QString, recordEnd);

    ExchangeRig rig(letterRows(V, 1));
    rig.port.failing = true;
    // Has to be registered before the send. It also makes the warning compulsory: the test fails
    // if no message containing "failed" appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed"));
    QCOMPARE(rig.send(V, code), outcome);
    QCOMPARE(rig.state.recordEndCode, recordEnd);
    if (code == QLatin1String("$04"))
        QCOMPARE(rig.voterGrid.recordRows(), 1);
}

void TestExchangeEngine::replyThatLooksLikeARequestIsEchoed_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<QVariant>("value");
    // The ward column is two wide, so 11 fills it without padding and the reply "$11" is the same
    // text as the seats request.
    QTest::newRow("v ward 11 goes out as $11") << V << "$01" << 0 << QVariant(11);
    QTest::newRow("v booth 12 goes out as $12") << V << "$02" << 1 << QVariant(12);
    QTest::newRow("c ward text 0D goes out as $0D") << C << "$01" << 0 << QVariant("0D");
}

void TestExchangeEngine::replyThatLooksLikeARequestIsEchoed()
{
    QFETCH(QString, profile);
    QFETCH(QString, request);
    QFETCH(int, ordinal);
    QFETCH(QVariant, value);
    QVariantList row(columnsOf(profile));
    row[ordinal] = value;
    std::unique_ptr<ExchangeRig> rig(rigFor(profile, {row}));
    // Makes a wrong turn visible: if the echo "$11" were taken for a request, "$40  \r" would go
    // out instead of the acknowledgement.
    rig->window.boxes["txtseats"] = "40";
    rig->send(profile, request);
    const QString echo = rig->state.expectedEcho;
    QCOMPARE(echo, "$" + value.toString());
    rig->port.writes.clear();
    // The unit echoes the reply: acknowledged, not answered as the request it resembles.
    rig->send(profile, echo);
    QCOMPARE(rig->writesAsText(), QStringList{"$OK\r"});
    // Once the echo is verified, the same text is a request again.
    if (profile == V && echo == "$11") {
        // The echo was verified just before, so nothing is awaited any more and "$11" reads the
        // seats box again.
        rig->port.writes.clear();
        rig->send(profile, "$11");
        QCOMPARE(rig->writesAsText(), QStringList{"$40  \r"});
    }
}

// No GUI application is needed, as the window is a fake, but the core application it creates
// supplies the event loop that yieldWaitsBeforeTheReply() waits on.
QTEST_GUILESS_MAIN(TestExchangeEngine)
#include "tst_exchangeengine.moc"
