// SPDX-License-Identifier: GPL-3.0-or-later
// The results collection as a state machine, driven by text as the receive path hands it over,
// against a real SQLite database in a temporary folder (its worker on the test's thread, so each
// answer comes at once).
#include "common/exchangestate.h"
#include "database/audittrail.h"
#include "database/resultsstore.h"
#include "database/resultsworker.h"
#include "exchange/lineport.h"
#include "exchange/resultscollection.h"
#include "exchange/resultsgridmodel.h"
#include "support/electiondbfixture.h"
#include "support/fakeclock.h"
#include "support/fakenotices.h"
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"
#include "support/sqlfixture.h"
#include "terminal/terminaloutput.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

class RecordingPort : public LinePort
{
public:
    void output(const QByteArray &data) override { written += data; }
    QByteArray take()
    {
        QByteArray w = written;
        written.clear();
        return w;
    }
    QByteArray written;
};

class RecordingTerminal : public TerminalOutput
{
public:
    void ShowTerminalText(const QString &text) override { texts << text; }
    QStringList texts;
};

// A scripted operator whose message box lets something happen while it is open, as a modal box
// lets further serial notifications (or a menu command) run.
class ModalPrompter : public ScriptedPrompter
{
public:
    Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) override
    {
        if (whileOpen) {
            auto f = std::move(whileOpen);
            whileOpen = nullptr;
            f();
        }
        return ScriptedPrompter::message(text, buttons, icon, title);
    }
    std::function<void()> whileOpen;
};

const QString ok = QStringLiteral("$OK\r");

// Booth 7 comes first in the table and has candidates 1 to 3, so a candidate lookup that is not
// limited to the booth would land on its rows. Booth 12 has candidates 1 to 64.
ElectionRows sampleRows()
{
    ElectionRows rows;
    rows.voters << QVariantList{3, 12, QStringLiteral("Pune"), 1, QStringLiteral("A")};   // booth 12 is in ward 3
    for (int c = 1; c <= 3; ++c)
        rows.results << QVariantList{7, c, 5};
    for (int c = 1; c <= 64; ++c)
        rows.results << QVariantList{12, c, QVariant()};
    return rows;
}

}   // namespace

class TestResultsCollection : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stateTable_data();
    void stateTable();
    void boothNotFoundAtEveryCycle();
    void candidateNotFound();
    void countText_data();
    void countText();
    void fullCollectionThenSecondReplaces();
    void textBehindTheLastAnswerGoesBack();
    void splitAtEveryByteOrOneChunk_data();
    void splitAtEveryByteOrOneChunk();
    void abandonKeepsStoredCounts();
    void textDuringMessageBoxIsProcessedInOrder();
    void abandonDuringMessageBox();

    void crLfLineEnds_data();
    void crLfLineEnds();
    void quietGapAfterAbandonment();
    void quietGapFollowsTheLineAndTheChoice();
    void statusSaysWhatIsAwaited();
    void silenceOffersAbandon();
    void auditTrailOfACollection();
    void countWaitsWhileTheStoreFails();
    void abandonWhileACountWaits_data();
    void abandonWhileACountWaits();
    void overlongTextIsDiscarded();

private:
    void feed(const QString &text) { collection->takeRawInput(text); }
    void startCollection(const QString &booth = QStringLiteral("12"));
    void cycle(int cand, const QString &count);
    QVariant votes(int booth, int cand) const;
    std::vector<AuditRecord> trail() const;

    std::unique_ptr<QTemporaryDir> dir;
    QString dbPath;
    ExchangeState state;
    RecordingPort port;
    FakeWindowControls window;
    std::unique_ptr<ModalPrompter> prompter;
    FakeNotices notices;
    RecordingTerminal terminal;
    FakeClock clock;
    std::unique_ptr<ResultsWorker> worker;
    std::unique_ptr<ResultsCollection> collection;
    WriteLock lock;   // another program holding the write lock
};

void TestResultsCollection::init()
{
    dir = std::make_unique<QTemporaryDir>();
    dbPath = dir->filePath(QStringLiteral("election1.mdb"));
    QString error;
    QVERIFY2(writeElectionDb(dbPath, sampleRows(), &error), qPrintable(error));
    state = ExchangeState();
    port.written.clear();
    window = FakeWindowControls();
    prompter = std::make_unique<ModalPrompter>();
    notices = FakeNotices();
    terminal.texts.clear();
    clock = FakeClock();
    worker = std::make_unique<ResultsWorker>(dbPath, ResultsWorker::Threading::CallerThread);
    worker->setBusyTimeout(20);
    worker->setRetryInterval(30);
    collection = std::make_unique<ResultsCollection>(
        ResultsCollection::Services{state, port, *worker, window, *prompter, notices, terminal, clock,
                                    [] { return QStringLiteral("/dev/ttyUSB0"); }});
}

void TestResultsCollection::cleanup()
{
    QString why;
    QVERIFY2(prompter->verify(&why), qPrintable(why));
    collection.reset();
    worker.reset();
    prompter.reset();
    dir.reset();
}

QVariant TestResultsCollection::votes(int booth, int cand) const
{
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(
                QStringLiteral("SELECT Votes FROM ResultsList WHERE Booth_No = ? AND Cand_No = ? ORDER BY rowid"));
            q.addBindValue(booth);
            q.addBindValue(cand);
            if (q.exec() && q.next() && !q.value(0).isNull())
                v = q.value(0).toInt();   // NULL (never stored) stays an invalid QVariant
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return v;
}

void TestResultsCollection::startCollection(const QString &booth)
{
    QCOMPARE(collection->handleLine(QStringLiteral("whatever the unit sent")), LineOutcome::Normal);
    QVERIFY(collection->takesRawInput());
    feed(booth + '\r');
    feed(ok);
}

void TestResultsCollection::cycle(int cand, const QString &count)
{
    feed(QString::number(cand) + '\r');
    feed(ok);
    feed(count + '\r');
    feed(ok);
}

// Each state with the acknowledgement and with answers that are not one. The answer is given in
// chunks; a chunk without a CR must never be acted on.
void TestResultsCollection::stateTable_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<bool>("acknowledged");

    const struct
    {
        const char *name;
        QStringList chunks;
        bool ack;
    } answers[] = {
        {"$OK CR", {"$OK\r"}, true},
        {"$OK CR in two chunks", {"$O", "K\r"}, true},
        {"$OK without CR (LF instead)", {"$OK", "\n\r"}, false},
        {"$ok CR", {"$ok\r"}, false},
        {"$NOK CR", {"$NOK\r"}, false},
        {"$OK with a trailing space", {"$OK \r"}, false},
    };
    for (const char *s : {"Booth", "Candidate", "Count"})
        for (const auto &a : answers)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(s, a.name))) << QString(s) << a.chunks << a.ack;
}

void TestResultsCollection::stateTable()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, answer);
    QFETCH(bool, acknowledged);
    using S = ResultsCollection::Stage;

    collection->handleLine(QString());
    feed(QStringLiteral("12\r"));
    QCOMPARE(port.take(), QByteArray("12\r"));
    if (stage != "Booth") {
        feed(ok);
        feed(QStringLiteral("3\r"));
        QCOMPARE(port.take(), QByteArray("3\r"));
    }
    if (stage == "Count") {
        feed(ok);
        feed(QStringLiteral("120\r"));
        QCOMPARE(port.take(), QByteArray("120\r"));
    }

    for (const QString &chunk : answer) {
        feed(chunk);
        if (!chunk.contains('\r'))
            QCOMPARE(port.written, QByteArray());
    }
    QCOMPARE(this->state.resultsAnswer, answer.join(QString()));
    const int match = stage == "Booth" ? this->state.boothAnswerMatch
        : stage == "Candidate"         ? this->state.candidateAnswerMatch
                                       : this->state.countAnswerMatch;
    QCOMPARE(match == 0, acknowledged);

    // Where each state goes: the next text is taken as what that state takes.
    S expected;
    if (stage == "Booth")
        expected = acknowledged ? S::CandidateText : S::BoothText;
    else if (stage == "Candidate")
        expected = acknowledged ? S::CountText : S::CandidateText;
    else
        expected = acknowledged ? S::CandidateText : S::CountText;
    QCOMPARE(collection->stage(), expected);
    QCOMPARE(this->state.candidateIndex, stage == "Count" && acknowledged ? 2 : 1);
    QCOMPARE(votes(12, 3), stage == "Count" && acknowledged ? QVariant(120) : QVariant());

    feed(QStringLiteral("45\r"));
    QCOMPARE(port.take(), QByteArray("45\r"));
    if (expected == S::BoothText)
        QCOMPARE(this->state.boothText, QStringLiteral("45\r"));
    else if (expected == S::CandidateText)
        QCOMPARE(this->state.candidateText, QStringLiteral("45\r"));
    else
        QCOMPARE(this->state.voteCount, qint16(45));
    QVERIFY(prompter->messages().isEmpty());
}

void TestResultsCollection::boothNotFoundAtEveryCycle()
{
    // One message per cycle, plus one for the booth lookup that a refused candidate echo repeats.
    for (int i = 0; i < 65; ++i)
        prompter->expectMessage(Prompter::Answer::Ok);
    QSignalSpy stored(collection.get(), &ResultsCollection::stored);

    startCollection(QStringLiteral("99"));
    QCOMPARE(prompter->messages().size(), 1);
    feed(QStringLiteral("1\r$NOK\r"));
    QCOMPARE(prompter->messages().size(), 2);
    feed(QStringLiteral("1\r$OK\r7\r$OK\r"));
    for (int c = 2; c <= 64; ++c)
        cycle(c, QStringLiteral("7"));

    QVERIFY(!collection->running());
    QCOMPARE(stored.size(), 0);
    const auto asked = prompter->messages();
    QCOMPARE(asked.size(), 65);
    for (const auto &m : asked) {
        QCOMPARE(m.text, QStringLiteral("No Booth Number With Matching ID Found!"));
        QCOMPARE(m.title, QStringLiteral("SORRY!"));
        QCOMPARE(m.buttons, Prompter::Buttons::Ok);
    }
    for (int c = 1; c <= 64; ++c)
        QCOMPARE(votes(12, c), QVariant());
}

void TestResultsCollection::candidateNotFound()
{
    prompter->expectMessage(Prompter::Answer::Ok);
    prompter->expectMessage(Prompter::Answer::Ok);
    startCollection(QStringLiteral("7"));

    // Candidate 4 exists for booth 12 only: not found for booth 7, and reported again when the
    // count is refused and taken again.
    feed(QStringLiteral("4\r$OK\r"));
    QCOMPARE(prompter->messages().size(), 1);
    QCOMPARE(prompter->messages().at(0).text, QStringLiteral("No Candidate Number With Matching ID Found!"));
    QCOMPARE(prompter->messages().at(0).title, QStringLiteral("SORRY!"));
    feed(QStringLiteral("50\r$NOK\r"));
    QCOMPARE(prompter->messages().size(), 2);
    feed(QStringLiteral("50\r$OK\r"));
    QCOMPARE(state.candidateIndex, 2);
    QCOMPARE(votes(12, 4), QVariant());

    // A candidate that the booth has is stored in the booth's own row.
    cycle(1, QStringLiteral("33"));
    QCOMPARE(votes(7, 1), QVariant(33));
    QCOMPARE(votes(12, 1), QVariant());
    QCOMPARE(collection->storedCount(), 1);
}

void TestResultsCollection::countText_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("zero") << "0" << QByteArray("0\r") << QVariant(0);
    QTest::newRow("largest") << "32767" << QByteArray("32767\r") << QVariant(32767);
    QTest::newRow("leading zeros") << "007" << QByteArray("7\r") << QVariant(7);
    QTest::newRow("zero-padded to six digits") << "000042" << QByteArray("42\r") << QVariant(42);
    QTest::newRow("one above the range") << "32768" << QByteArray("?\r") << QVariant();
    QTest::newRow("far above the range") << "4294967303" << QByteArray("?\r") << QVariant();
    QTest::newRow("negative") << "-1" << QByteArray("?\r") << QVariant();
    QTest::newRow("letters") << "abc" << QByteArray("?\r") << QVariant();
    QTest::newRow("empty") << "" << QByteArray("?\r") << QVariant();
    QTest::newRow("fraction") << "1.5" << QByteArray("?\r") << QVariant();
    QTest::newRow("space") << "12 " << QByteArray("?\r") << QVariant();
    QTest::newRow("a LF inside") << "1\n2" << QByteArray("?\r") << QVariant();
    // A LF right behind the acknowledgement's CR belongs to that line end, not to the count.
    QTest::newRow("a LF behind the CR before it") << "\n12" << QByteArray("12\r") << QVariant(12);
}

void TestResultsCollection::countText()
{
    QFETCH(QString, count);
    QFETCH(QByteArray, reply);
    QFETCH(QVariant, stored);

    startCollection();
    feed(QStringLiteral("5\r$OK\r"));
    port.take();
    feed(count + '\r');
    QCOMPARE(port.take(), reply);
    if (!stored.isValid()) {
        // The operator sees every refused count, in the status panel and in the terminal text.
        const QString refused =
            QStringLiteral("count \"%1\" for booth 12, candidate 5 refused (must be 0 to 32767)").arg(count);
        QCOMPARE(terminal.texts.constLast(), refused + QLatin1Char('\r'));
        QVERIFY2(window.panelText("Status").startsWith(QStringLiteral("Status: Results: ") + refused),
                 qPrintable(window.panelText("Status")));
    }
    // Even an acknowledgement of "?" does not let a count that was not understood through.
    feed(ok);
    QCOMPARE(votes(12, 5), stored);
    QCOMPARE(state.candidateIndex, stored.isValid() ? 2 : 1);
    QCOMPARE(collection->stage(),
             stored.isValid() ? ResultsCollection::Stage::CandidateText : ResultsCollection::Stage::CountText);
    if (!stored.isValid()) {
        feed(QStringLiteral("88\r$OK\r"));
        QCOMPARE(votes(12, 5), QVariant(88));
    }
}

void TestResultsCollection::fullCollectionThenSecondReplaces()
{
    ResultsGridModel grid;
    QVERIFY(grid.setDatabaseFile(dbPath));
    // The grid's one path, as the session wires it: the row the worker read back in the commit.
    connect(worker.get(), &ResultsWorker::answered, &grid, [&grid](const ResultsWorker::Reply &reply) {
        if (reply.kind == ResultsWorker::Request::Kind::StoreCount && reply.row)
            grid.showRow(*reply.row);
    });
    QSignalSpy finished(collection.get(), &ResultsCollection::finished);

    startCollection();
    for (int c = 1; c <= 64; ++c) {
        cycle(c, QString::number(100 + c));
        if (c < 64)
            QCOMPARE(window.panelText("Status"),
                     QStringLiteral("Status: Results: booth 12, candidate %1 of 64: waiting for the candidate number")
                         .arg(c + 1));
    }
    QCOMPARE(finished.size(), 1);
    QVERIFY(!collection->takesRawInput());
    QCOMPARE(collection->storedCount(), 64);
    QCOMPARE(window.panelText("Status"), QStringLiteral("Status: Results: booth 12 done, 64 counts stored"));
    const int row = grid.rowOfBooth(QStringLiteral("12"));
    QVERIFY(row >= 0);
    for (int c = 1; c <= 64; ++c) {
        QCOMPARE(votes(12, c), QVariant(100 + c));
        QCOMPARE(grid.index(row, c - 1).data().toInt(), 100 + c);
    }

    // The unit sending more after the 64th count starts nothing by itself; the next completed
    // line starts a new collection in Booth, and its counts replace the stored ones.
    port.take();
    feed(QStringLiteral("65\r"));
    QCOMPARE(port.take(), QByteArray());
    startCollection();
    QCOMPARE(state.candidateIndex, 1);
    for (int c = 1; c <= 64; ++c)
        cycle(c, QString::number(c));
    QCOMPARE(finished.size(), 2);
    for (int c = 1; c <= 64; ++c) {
        QCOMPARE(votes(12, c), QVariant(c));
        QCOMPARE(grid.index(row, c - 1).data().toInt(), c);
    }
    QCOMPARE(votes(7, 1), QVariant(5));
}

void TestResultsCollection::textBehindTheLastAnswerGoesBack()
{
    // The 64th acknowledgement and the unit's next line in one chunk: the collection ends at the
    // acknowledgement and hands the rest back for the line assembly, as if it had come apart.
    startCollection();
    for (int c = 1; c < 64; ++c)
        cycle(c, QStringLiteral("1"));
    feed(QStringLiteral("64\r"));
    feed(ok);
    feed(QStringLiteral("9\r"));
    QCOMPARE(collection->takeRawInput(ok + QStringLiteral("next\r")), QStringLiteral("next\r"));
    QVERIFY(!collection->takesRawInput());
    QCOMPARE(votes(12, 64), QVariant(9));
    // While a collection runs, nothing comes back.
    startCollection();
    QCOMPARE(collection->takeRawInput(QStringLiteral("1\r")), QString());
}

// The same exchange, refused answers included, gives the same replies and the same stored counts
// however it is cut into chunks.
void TestResultsCollection::splitAtEveryByteOrOneChunk_data()
{
    QTest::addColumn<bool>("byteByByte");
    QTest::newRow("one byte at a time") << true;
    QTest::newRow("all texts in one chunk") << false;
}

void TestResultsCollection::splitAtEveryByteOrOneChunk()
{
    QFETCH(bool, byteByByte);
    const QString stream = QStringLiteral("12\r$NOK\r12\r$OK\r"
                                          "1\r$OK\r10\r$OK\r"
                                          "2\r$ok\r2\r$OK\rx\r$OK\r20\r$OK\r"
                                          "3\r$OK\r30\r$OK");

    collection->handleLine(QString());
    if (byteByByte) {
        for (const QChar c : stream)
            feed(QString(c));
    } else {
        feed(stream);
    }
    QCOMPARE(port.take(), QByteArray("12\r12\r1\r10\r2\r2\r?\r20\r3\r30\r"));
    QCOMPARE(votes(12, 1), QVariant(10));
    QCOMPARE(votes(12, 2), QVariant(20));
    // The last "$OK" has no CR yet: the third count waits for it.
    QCOMPARE(votes(12, 3), QVariant());
    QCOMPARE(collection->stage(), ResultsCollection::Stage::CountAnswer);
    feed(QStringLiteral("\r"));
    QCOMPARE(votes(12, 3), QVariant(30));
}

void TestResultsCollection::abandonKeepsStoredCounts()
{
    QSignalSpy abandoned(collection.get(), &ResultsCollection::abandoned);
    startCollection();
    cycle(1, QStringLiteral("11"));
    cycle(2, QStringLiteral("22"));
    feed(QStringLiteral("3\r$OK\r33\r"));   // the third count is not acknowledged yet
    collection->abandon(QStringLiteral("the port was closed"));

    QCOMPARE(abandoned.size(), 1);
    QVERIFY(!collection->running());
    QCOMPARE(window.panelText("Status"),
             QStringLiteral("Status: Results: waiting for the unit to start again (line quiet for 2 s)"));
    QCOMPARE(
        terminal.texts.constLast(),
        QStringLiteral(
            "Results collection abandoned at booth 12, candidate 3 of 64, 2 counts stored: the port was closed\r"));
    port.take();
    feed(ok);
    QCOMPARE(port.written, QByteArray());
    QCOMPARE(votes(12, 1), QVariant(11));
    QCOMPARE(votes(12, 2), QVariant(22));
    QCOMPARE(votes(12, 3), QVariant());

    clock.advance(collection->quietGap());
    collection->tick();
    startCollection();
    QCOMPARE(state.candidateIndex, 1);
    QCOMPARE(collection->stage(), ResultsCollection::Stage::CandidateText);
    QCOMPARE(collection->storedCount(), 0);
}

// A message box lets further notifications run; what they hand over is processed after the box,
// in order, by the collection's own state.
void TestResultsCollection::textDuringMessageBoxIsProcessedInOrder()
{
    prompter->expectMessage(Prompter::Answer::Ok);
    collection->handleLine(QString());
    feed(QStringLiteral("7\r$OK\r"));
    port.take();
    feed(QStringLiteral("9\r"));   // booth 7 has no candidate 9
    QByteArray writtenWhileOpen;
    prompter->whileOpen = [&] {
        feed(QStringLiteral("44\r$OK\r1"));
        feed(QStringLiteral("\r$OK\r"));
        writtenWhileOpen = port.written;
    };
    feed(ok);
    QCOMPARE(writtenWhileOpen, QByteArray("9\r"));   // nothing was answered while the box was open
    QCOMPARE(port.take(), QByteArray("9\r44\r1\r"));
    QCOMPARE(state.candidateIndex, 2);
    QCOMPARE(collection->stage(), ResultsCollection::Stage::CountText);
    QCOMPARE(state.candidateNumber, qint16(1));
    feed(QStringLiteral("66\r$OK\r"));
    QCOMPARE(votes(7, 1), QVariant(66));
}

void TestResultsCollection::abandonDuringMessageBox()
{
    prompter->expectMessage(Prompter::Answer::Ok);
    collection->handleLine(QString());
    feed(QStringLiteral("99\r"));
    prompter->whileOpen = [&] {
        feed(QStringLiteral("1\r"));
        collection->abandon(QStringLiteral("the port was lost"));   // while the box was open
    };
    feed(ok);
    QVERIFY(!collection->running());
    QCOMPARE(port.take(), QByteArray("99\r"));

    // A new collection started by the next line does not inherit anything.
    clock.advance(collection->quietGap());
    collection->tick();
    collection->handleLine(QString());
    QCOMPARE(collection->stage(), ResultsCollection::Stage::BoothText);
    QCOMPARE(state.candidateIndex, 1);
}

std::vector<AuditRecord> TestResultsCollection::trail() const
{
    ResultsStore reader(dbPath, ResultsStore::Access::ReadOnly);
    reader.open();
    return reader.readAudit();
}

// A unit that ends its texts with CR LF: the LF belongs to the text's line end, whether it comes
// with the CR or in the next chunk; it is echoed with the text and "$OK" CR LF acknowledges.
void TestResultsCollection::crLfLineEnds_data()
{
    QTest::addColumn<int>("cut");   // 0: texts whole; 1: the LF in a chunk of its own; 2: byte by byte
    QTest::newRow("CR LF together") << 0;
    QTest::newRow("LF in the next chunk") << 1;
    QTest::newRow("byte by byte") << 2;
}

void TestResultsCollection::crLfLineEnds()
{
    QFETCH(int, cut);
    auto send = [&](const QString &text) {
        const QString line = text + QStringLiteral("\r\n");
        if (cut == 0) {
            feed(line);
        } else if (cut == 1) {
            feed(text + '\r');
            feed(QStringLiteral("\n"));
        } else {
            for (const QChar c : line)
                feed(QString(c));
        }
    };
    QSignalSpy finished(collection.get(), &ResultsCollection::finished);
    collection->handleLine(QString());
    send(QStringLiteral("12"));
    QCOMPARE(port.take(), QByteArray("12\r\n"));
    send(QStringLiteral("$OK"));
    for (int c = 1; c <= 64; ++c) {
        send(QString::number(c));
        QCOMPARE(port.take(), QByteArray::number(c) + "\r\n");
        send(QStringLiteral("$OK"));
        send(QStringLiteral("0%1").arg(c * 2));   // the count's echo is its value, with the unit's line end
        QCOMPARE(port.take(), QByteArray::number(c * 2) + "\r\n");
        send(QStringLiteral("$OK"));
    }
    QCOMPARE(finished.size(), 1);
    for (int c = 1; c <= 64; ++c)
        QCOMPARE(votes(12, c), QVariant(c * 2));
}

// After an abandonment the unit may go on where it was. Nothing it sends is echoed or taken for a
// booth until the line has been quiet for the gap; then the unit starting afresh is collected
// under the booth it names.
void TestResultsCollection::quietGapAfterAbandonment()
{
    startCollection();
    cycle(1, QStringLiteral("11"));
    feed(QStringLiteral("2\r"));
    feed(ok);   // candidate 2 echoed and acknowledged: the count comes next
    collection->abandon(QStringLiteral("the operator chose Database > Voters"));
    port.take();

    for (const char *text : {"5\r", "$OK\r", "3\r", "$OK\r", "7\r", "$OK\r", "4", "\r"}) {
        clock.advance(collection->quietGap() / 2);
        collection->tick();
        QCOMPARE(collection->takeRawInput(QString::fromLatin1(text)), QString());
    }
    QCOMPARE(port.written, QByteArray());
    QCOMPARE(collection->stage(), ResultsCollection::Stage::Resync);

    clock.advance(collection->quietGap());
    QCOMPARE(collection->takeRawInput(QStringLiteral("$R\r")), QStringLiteral("$R\r"));   // for the line assembly
    QCOMPARE(collection->stage(), ResultsCollection::Stage::Idle);
    startCollection(QStringLiteral("12"));
    cycle(1, QStringLiteral("21"));
    cycle(2, QStringLiteral("22"));
    QCOMPARE(votes(12, 1), QVariant(21));
    QCOMPARE(votes(12, 2), QVariant(22));
    for (int c = 1; c <= 3; ++c)
        QCOMPARE(votes(7, c), QVariant(5));

    const auto rows = trail();
    QStringList kinds;
    for (const AuditRecord &r : rows)
        kinds << r.kind;
    QCOMPARE(kinds, QStringList({"start", "echo", "count", "abandon", "start", "echo", "count", "echo", "count"}));
    QCOMPARE(rows[3].reason, QStringLiteral("the operator chose Database > Voters"));
    for (const AuditRecord &r : rows)
        QCOMPARE(r.booth, QStringLiteral("12"));
}

void TestResultsCollection::quietGapFollowsTheLineAndTheChoice()
{
    startCollection();
    collection->abandon(QStringLiteral("the port was lost"));
    // Another exchange chosen: its lines go to it, not into the gap.
    collection->setSelected(false);
    QVERIFY(!collection->takesRawInput());
    clock.advance(10 * collection->quietGap());
    collection->tick();
    QCOMPARE(collection->stage(), ResultsCollection::Stage::Resync);   // nothing was listened to

    // Results chosen again: the gap starts there; it does not pass while the port is closed,
    // and the port opened again starts it afresh.
    collection->setSelected(true);
    QVERIFY(collection->takesRawInput());
    collection->lineClosed();
    clock.advance(10 * collection->quietGap());
    collection->tick();
    QCOMPARE(collection->stage(), ResultsCollection::Stage::Resync);
    collection->lineOpened();
    clock.advance(collection->quietGap() - 1);
    QCOMPARE(collection->takeRawInput(QStringLiteral("9\r")), QString());
    clock.advance(collection->quietGap());
    collection->tick();
    QCOMPARE(collection->stage(), ResultsCollection::Stage::Idle);
    QCOMPARE(window.panelText("Status"),
             QStringLiteral("Status: Results: the line is quiet; the unit's next text starts a collection"));
    QCOMPARE(collection->takeRawInput(QStringLiteral("$R\r")), QStringLiteral("$R\r"));
}

void TestResultsCollection::statusSaysWhatIsAwaited()
{
    const QString prefix = QStringLiteral("Status: Results: ");
    collection->handleLine(QString());
    QCOMPARE(window.panelText("Status"), prefix + "waiting for the booth number");
    feed(QStringLiteral("12\r"));
    QCOMPARE(window.panelText("Status"), prefix + "booth 12 echoed, waiting for the unit's acknowledgement");
    feed(ok);
    QCOMPARE(window.panelText("Status"), prefix + "booth 12, candidate 1 of 64: waiting for the candidate number");
    feed(QStringLiteral("7\r"));
    QCOMPARE(window.panelText("Status"),
             prefix + "booth 12, candidate 7 (1 of 64): echoed, waiting for the unit's acknowledgement");
    feed(ok);
    QCOMPARE(window.panelText("Status"), prefix + "booth 12, candidate 7 (1 of 64): waiting for the count");
    feed(QStringLiteral("120\r"));
    const QString awaited =
        prefix + "booth 12, candidate 7 (1 of 64): count 120 echoed, waiting for the unit's acknowledgement";
    QCOMPARE(window.panelText("Status"), awaited);
    // While it waits, for how long.
    clock.advance(12000);
    collection->tick();
    QCOMPARE(window.panelText("Status"), awaited + QStringLiteral(" (12 s)"));

    // A received text is shown with its first 40 characters only.
    collection->abandon(QStringLiteral("the port was closed"));
    clock.advance(collection->quietGap());
    collection->tick();
    const QString longBooth(100, QLatin1Char('8'));
    prompter->expectMessage(Prompter::Answer::Ok);   // no such booth
    startCollection(longBooth);
    QCOMPARE(window.panelText("Status"),
             prefix + QStringLiteral("booth ") + QString(40, QLatin1Char('8')) + QChar(0x2026)
                 + QStringLiteral(", candidate 1 of 64: waiting for the candidate number"));
}

void TestResultsCollection::silenceOffersAbandon()
{
    window.setCommandEnabled("mnuAbandon", false);   // as the window starts
    startCollection();
    QVERIFY(!window.commandEnabled("mnuAbandon"));
    clock.advance(ResultsCollection::SilenceOfferMs - 1000);
    collection->tick();
    QVERIFY(!window.commandEnabled("mnuAbandon"));
    clock.advance(1000);
    collection->tick();
    QVERIFY(window.commandEnabled("mnuAbandon"));
    QVERIFY2(window.panelText("Status").contains(QStringLiteral("nothing received for 30 s")),
             qPrintable(window.panelText("Status")));
    // A byte from the unit withdraws the offer.
    feed(QStringLiteral("1"));
    QVERIFY(!window.commandEnabled("mnuAbandon"));
}

// Every collection leaves its start, each echoed count (pending until its "$OK"), each stored count
// with the Votes it replaced, and its end in the chain.
void TestResultsCollection::auditTrailOfACollection()
{
    startCollection();
    feed(QStringLiteral("1\r$OK\r40\r$NOK\r41\r$OK\r"));   // the first count refused once by the unit
    for (int c = 2; c <= 64; ++c)
        cycle(c, QString::number(c));
    startCollection();
    cycle(1, QStringLiteral("50"));

    const auto rows = trail();
    QCOMPARE(rows.size(), size_t(1 + 2 + 1 + 63 * 2 + 1 + 1 + 2));
    QVERIFY(AuditTrail::verifyChain(rows).empty());
    ResultsStore store(dbPath, ResultsStore::Access::ReadOnly);
    store.open();
    QVERIFY(AuditTrail::verifyCounts(rows, store).empty());
    for (size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].seq, qint64(i + 1));
    const AuditRecord &start = rows[0];
    QCOMPARE(start.kind, QStringLiteral("start"));
    QCOMPARE(start.booth, QStringLiteral("12"));
    QCOMPARE(start.ward.toString(), QStringLiteral("3"));
    QCOMPARE(start.device, QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(start.candNo.isNull() && start.newVotes.isNull());
    QCOMPARE(rows[1].kind, QStringLiteral("echo"));
    QCOMPARE(rows[1].newVotes.toInt(), 40);
    QCOMPARE(rows[2].kind, QStringLiteral("echo"));
    QCOMPARE(rows[2].newVotes.toInt(), 41);
    QCOMPARE(rows[3].kind, QStringLiteral("count"));
    QCOMPARE(rows[3].candNo.toInt(), 1);
    QVERIFY(rows[3].oldVotes.isNull());
    QCOMPARE(rows[3].newVotes.toInt(), 41);
    for (const AuditRecord &r : rows)
        QCOMPARE(r.collectionId,
                 r.seq < rows[rows.size() - 3].seq ? start.collectionId : rows[rows.size() - 3].collectionId);
    QCOMPARE(rows[rows.size() - 4].kind, QStringLiteral("complete"));
    // The second collection's count starts from what the first one stored.
    QCOMPARE(rows.back().kind, QStringLiteral("count"));
    QCOMPARE(rows.back().oldVotes.toInt(), 41);
    QCOMPARE(rows.back().newVotes.toInt(), 50);

    AuditTrail::LastCollections last;
    for (const AuditRecord &r : rows)
        last.apply(r);
    QCOMPARE(last.byBooth().value(QStringLiteral("12")).counts, 1);
    QVERIFY(!last.byBooth().value(QStringLiteral("12")).completed);
    QVERIFY(last.byBooth().value(QStringLiteral("12")).pending.isEmpty());
}

// A store that fails keeps the line waiting: the unit's next text is not echoed until the count
// is stored, and the operator is told why without a box.
void TestResultsCollection::countWaitsWhileTheStoreFails()
{
    startCollection();
    cycle(1, QStringLiteral("11"));
    feed(QStringLiteral("2\r$OK\r7\r"));
    port.take();
    QVERIFY(lock.hold(dbPath));   // another program holds the write lock
    feed(ok + QStringLiteral("3\r"));
    QVERIFY(collection->countWaiting());
    QCOMPARE(port.written, QByteArray());
    QCOMPARE(notices.text(),
             QStringLiteral("The count 7 for booth 12, candidate 2 is not stored yet: database is locked \u2014 "
                            "retrying. Free space or close the program holding the database."));
    QVERIFY2(
        window.panelText("Status").contains(QStringLiteral("storing the count 7: not done yet: database is locked")),
        qPrintable(window.panelText("Status")));
    QTRY_VERIFY(notices.shown.size() >= 3);   // tried again and again
    QCOMPARE(port.written, QByteArray());

    lock.release();
    QTRY_COMPARE(port.written, QByteArray("3\r"));
    QCOMPARE(votes(12, 2), QVariant(7));
    QVERIFY(notices.text().isEmpty());
    QVERIFY(!collection->countWaiting());
    QString why;
    QVERIFY2(prompter->verify(&why), qPrintable(why));
}

void TestResultsCollection::abandonWhileACountWaits_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("the operator gives it up") << false;
    QTest::newRow("the port was lost: it is still stored") << true;
}

void TestResultsCollection::abandonWhileACountWaits()
{
    QFETCH(bool, keep);
    startCollection();
    feed(QStringLiteral("2\r$OK\r7\r"));
    QVERIFY(lock.hold(dbPath));   // another program holds the write lock
    feed(ok);
    QVERIFY(collection->countWaiting());
    QCOMPARE(collection->waitingCountText(), QStringLiteral("The count 7 for booth 12, candidate 2"));
    collection->abandon(QStringLiteral("abandoned by the operator"),
                        keep ? ResultsCollection::WaitingCount::Keep : ResultsCollection::WaitingCount::Drop);
    lock.release();
    QTRY_VERIFY(worker->idle());
    QCOMPARE(votes(12, 2), keep ? QVariant(7) : QVariant());
    const auto rows = trail();
    QCOMPARE(rows.back().kind, QStringLiteral("abandon"));
    QCOMPARE(rows.back().reason,
             keep ? QStringLiteral("abandoned by the operator")
                  : QStringLiteral("abandoned by the operator; the count 7 for booth 12, candidate 2, "
                                   "acknowledged and not stored yet, was given up"));
    QCOMPARE(rows[rows.size() - 2].kind, keep ? QStringLiteral("count") : QStringLiteral("echo"));
}

void TestResultsCollection::overlongTextIsDiscarded()
{
    collection->handleLine(QString());
    const QString chunk(1000, QLatin1Char('9'));
    for (int i = 0; i < 70; ++i)
        feed(chunk);
    QCOMPARE(window.panelText("Status"), QStringLiteral("Status: line longer than 65,536 characters discarded"));
    feed(QStringLiteral("999\r"));   // the end of the discarded text
    QCOMPARE(port.written, QByteArray());
    feed(QStringLiteral("12\r"));
    QCOMPARE(port.take(), QByteArray("12\r"));

    // A text of the cap's length is still a text.
    feed(ok);
    const QString longest(ResultsCollection::MaxTextLength, QLatin1Char('4'));
    feed(longest + '\r');
    QCOMPARE(port.take(), longest.toLatin1() + '\r');
}

QTEST_GUILESS_MAIN(TestResultsCollection)
#include "tst_resultscollection.moc"
