// SPDX-License-Identifier: GPL-3.0-or-later
// The results collection as a state machine, driven by chunks as the receive path hands them over
// (through the one line assembly), against a real SQLite database in a temporary folder (its
// worker on the test's thread, so each answer comes at once, unless a test says otherwise).
#include "common/ansicodec.h"
#include "common/controls.h"
#include "common/errors.h"
#include "database/audittrail.h"
#include "database/resultsstore.h"
#include "database/resultsworker.h"
#include "exchange/lineport.h"
#include "exchange/resultscollection.h"
#include "exchange/resultsgridmodel.h"
#include "serial/lineassembler.h"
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
    void output(const QByteArray &data) override
    {
        if (!failWith.isEmpty())
            throw OperationError(failWith);
        written += data;
    }
    QString failWith;   // the port fails every write with this text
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
    void negativeCountIsStoredAndMarked();
    void fullCollectionThenSecondReplaces();
    void textBehindTheLastAnswerStartsTheNext_data();
    void textBehindTheLastAnswerStartsTheNext();
    void unitSendsAheadOfTheStore_data();
    void unitSendsAheadOfTheStore();
    void splitAtEveryByteOrOneChunk_data();
    void splitAtEveryByteOrOneChunk();
    void textDuringMessageBoxIsProcessedInOrder();
    void interruptionDuringMessageBox();

    void crLfLineEnds_data();
    void crLfLineEnds();
    void interruptionHolds_data();
    void interruptionHolds();
    void holdWithoutACollection();
    void holdAfterARestart();
    void stallOnlyWhileTheHostAwaitsTheUnit();
    void statusSaysWhatIsAwaited();
    void auditTrailOfACollection();
    void countWaitsWhileTheStoreFails();
    void missingDatabaseIsSaidOnceWithItsAdvice();
    void interruptionWhileACountWaits_data();
    void interruptionWhileACountWaits();

private:
    // One chunk as the receive path hands it on: to the collection's texts while it takes them,
    // else to the line assembly, whose completed line starts a collection.
    void feed(const QString &chunk)
    {
        if (lines.cut() == LineAssembler::Cut::Texts)
            lines.receive(chunk);
        else if (const std::optional<QString> line = lines.receive(chunk))
            collection->handleLine(*line);
    }
    void makeCollection(ResultsWorker::Threading threading = ResultsWorker::Threading::CallerThread);
    const ResultsState &state() const { return collection->state(); }
    void startCollection(const QString &booth = QStringLiteral("12"));
    void cycle(int cand, const QString &count);
    QVariant votes(int booth, int cand) const;
    std::vector<AuditRecord> trail() const;

    std::unique_ptr<QTemporaryDir> dir;
    QString dbPath;
    LineAssembler lines;
    int linesStarted = 0;   // collections started by text handed back to the line assembly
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
    lines.clear();
    linesStarted = 0;
    port.written.clear();
    window = FakeWindowControls();
    prompter = std::make_unique<ModalPrompter>();
    notices = FakeNotices();
    terminal.texts.clear();
    clock = FakeClock();
    makeCollection();
}

void TestResultsCollection::makeCollection(ResultsWorker::Threading threading)
{
    collection.reset();
    worker = std::make_unique<ResultsWorker>(dbPath, threading);
    worker->setBusyTimeout(20);
    worker->setRetryInterval(30);
    auto linesAgain = [this] {
        if (const std::optional<QString> line = lines.takeLines()) {
            ++linesStarted;
            collection->handleLine(*line);
        }
    };
    collection = std::make_unique<ResultsCollection>(
        ResultsCollection::Services{lines, linesAgain, port, *worker, window, *prompter, notices, terminal, clock,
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
    QVERIFY(!collection->running());
    feed(QStringLiteral("whatever the unit sent\r"));
    QVERIFY(collection->running());
    QCOMPARE(lines.cut(), LineAssembler::Cut::Texts);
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

    feed(QStringLiteral("start\r"));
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
    QCOMPARE(state().resultsAnswer, answer.join(QString()));
    const int match = stage == "Booth" ? state().boothAnswerMatch
        : stage == "Candidate"         ? state().candidateAnswerMatch
                                       : state().countAnswerMatch;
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
    QCOMPARE(state().candidateIndex, stage == "Count" && acknowledged ? 2 : 1);
    QCOMPARE(votes(12, 3), stage == "Count" && acknowledged ? QVariant(120) : QVariant());

    feed(QStringLiteral("45\r"));
    QCOMPARE(port.take(), QByteArray("45\r"));
    if (expected == S::BoothText)
        QCOMPARE(state().boothText, QStringLiteral("45\r"));
    else if (expected == S::CandidateText)
        QCOMPARE(state().candidateText, QStringLiteral("45\r"));
    else
        QCOMPARE(state().voteCount, qint16(45));
    QVERIFY(prompter->messages().isEmpty());
}

void TestResultsCollection::boothNotFoundAtEveryCycle()
{
    // One message per cycle, plus one for the booth lookup that a refused candidate echo repeats.
    for (int i = 0; i < 65; ++i)
        prompter->expectMessage(Prompter::Answer::Ok);
    startCollection(QStringLiteral("99"));
    QCOMPARE(prompter->messages().size(), 1);
    feed(QStringLiteral("1\r$NOK\r"));
    QCOMPARE(prompter->messages().size(), 2);
    feed(QStringLiteral("1\r$OK\r7\r$OK\r"));
    for (int c = 2; c <= 64; ++c)
        cycle(c, QStringLiteral("7"));

    QVERIFY(!collection->running());
    QCOMPARE(collection->storedCount(), 0);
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
    QCOMPARE(state().candidateIndex, 2);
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
    QTest::newRow("negative") << "-5" << QByteArray("-5\r") << QVariant(-5);
    QTest::newRow("smallest") << "-32768" << QByteArray("-32768\r") << QVariant(-32768);
    QTest::newRow("a plus sign") << "+12" << QByteArray("12\r") << QVariant(12);
    QTest::newRow("minus zero") << "-0" << QByteArray("0\r") << QVariant(0);
    QTest::newRow("one above the range") << "32768" << QByteArray("?\r") << QVariant();
    QTest::newRow("one below the range") << "-32769" << QByteArray("?\r") << QVariant();
    QTest::newRow("far above the range") << "4294967303" << QByteArray("?\r") << QVariant();
    QTest::newRow("a sign alone") << "-" << QByteArray("?\r") << QVariant();
    QTest::newRow("two signs") << "--5" << QByteArray("?\r") << QVariant();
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
        const QString refused = QStringLiteral("count \"%1\" for booth 12, candidate 5 refused (must be a whole "
                                               "number from -32768 to 32767)")
                                    .arg(count);
        QCOMPARE(terminal.texts.constLast(), refused + QLatin1Char('\r'));
        QVERIFY2(window.panelText("Status").startsWith(QStringLiteral("Status: Results: ") + refused),
                 qPrintable(window.panelText("Status")));
    }
    // Even an acknowledgement of "?" does not let a count that was not understood through.
    feed(ok);
    QCOMPARE(votes(12, 5), stored);
    QCOMPARE(state().candidateIndex, stored.isValid() ? 2 : 1);
    QCOMPARE(collection->stage(),
             stored.isValid() ? ResultsCollection::Stage::CandidateText : ResultsCollection::Stage::CountText);
    if (!stored.isValid()) {
        feed(QStringLiteral("88\r$OK\r"));
        QCOMPARE(votes(12, 5), QVariant(88));
    }
}

// A negative count is kept as the unit sent it, and everyone who reads the results is told: the
// status panel and the terminal, the audit row's reason, the grid's cell.
void TestResultsCollection::negativeCountIsStoredAndMarked()
{
    ResultsGridModel grid;
    QVERIFY(grid.setDatabaseFile(dbPath));
    grid.followStore(*worker);
    startCollection();
    cycle(3, QStringLiteral("-5"));
    const QString told = QStringLiteral("booth 12, candidate 3: the unit sent -5; stored, check the unit");
    QCOMPARE(terminal.texts.constLast(), told + QLatin1Char('\r'));
    QVERIFY2(window.panelText("Status").startsWith(QStringLiteral("Status: Results: ") + told),
             qPrintable(window.panelText("Status")));
    QCOMPARE(votes(12, 3), QVariant(-5));
    const auto rows = trail();
    QCOMPARE(rows.back().kind, QStringLiteral("count"));
    QCOMPARE(rows.back().reason, ResultsCollection::negativeCountReason());
    const QModelIndex cell = grid.index(grid.rowOfBooth(QStringLiteral("12")), 2);
    QCOMPARE(cell.data().toString(), QStringLiteral("-5 ") + ResultsGridModel::mark());
    QVERIFY(cell.data(Qt::ToolTipRole).toString().contains(QStringLiteral("negative count (-5)")));

    // The next count is not marked: the note goes once it is stored.
    cycle(4, QStringLiteral("6"));
    QVERIFY(!window.panelText("Status").contains(told));
    QVERIFY(rows.size() < trail().size() && trail().back().reason.isEmpty());
}

void TestResultsCollection::fullCollectionThenSecondReplaces()
{
    ResultsGridModel grid;
    QVERIFY(grid.setDatabaseFile(dbPath));
    grid.followStore(*worker);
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
    QCOMPARE(lines.cut(), LineAssembler::Cut::Lines);
    QCOMPARE(collection->storedCount(), 64);
    QCOMPARE(window.panelText("Status"), QStringLiteral("Status: Results: booth 12 done, 64 counts stored"));
    const int row = grid.rowOfBooth(QStringLiteral("12"));
    QVERIFY(row >= 0);
    for (int c = 1; c <= 64; ++c) {
        QCOMPARE(votes(12, c), QVariant(100 + c));
        QCOMPARE(grid.index(row, c - 1).data().toInt(), 100 + c);
    }
    QVERIFY(grid.headerData(row, Qt::Vertical).toString() == QStringLiteral("12"));

    // The unit sending more after the 64th count starts a new collection only with a completed
    // line; it starts in Booth, and its counts replace the stored ones. The booth is then marked
    // as collected again, with how many counts differ.
    port.take();
    feed(QStringLiteral("65"));
    QCOMPARE(port.take(), QByteArray());
    QVERIFY(!collection->running());
    feed(QStringLiteral("\r12\r"));   // one chunk: everything behind the CR belongs to the line
    QVERIFY(collection->running());
    QCOMPARE(port.take(), QByteArray());
    feed(QStringLiteral("12\r"));
    feed(ok);
    QCOMPARE(state().candidateIndex, 1);
    for (int c = 1; c <= 64; ++c)
        cycle(c, QString::number(c <= 3 ? c : 100 + c));
    QCOMPARE(finished.size(), 2);
    for (int c = 1; c <= 64; ++c) {
        QCOMPARE(votes(12, c), QVariant(c <= 3 ? c : 100 + c));
        QCOMPARE(grid.index(row, c - 1).data().toInt(), c <= 3 ? c : 100 + c);
    }
    QCOMPARE(votes(7, 1), QVariant(5));
    QCOMPARE(grid.headerData(row, Qt::Vertical).toString(),
             QStringLiteral("12 ") + ResultsGridModel::collectedAgainMark());
    QVERIFY2(grid.headerData(row, Qt::Vertical, Qt::ToolTipRole)
                 .toString()
                 .contains(QRegularExpression(QStringLiteral("^Collected again at \\d\\d:\\d\\d; 3 counts differ "
                                                             "from \\d\\d:\\d\\d"))),
             qPrintable(grid.headerData(row, Qt::Vertical, Qt::ToolTipRole).toString()));
}

// The unit goes on to its next booth right behind the 64th "$OK": its start line, in the same
// chunk or while the last count's commit is under way on the worker's own thread, is not lost;
// it starts the next collection, and the booth sent a moment later is echoed.
void TestResultsCollection::textBehindTheLastAnswerStartsTheNext_data()
{
    QTest::addColumn<bool>("sameChunk");
    QTest::newRow("in the chunk of the last $OK") << true;
    QTest::newRow("while the last commit is pending") << false;
}

void TestResultsCollection::textBehindTheLastAnswerStartsTheNext()
{
    QFETCH(bool, sameChunk);
    makeCollection(ResultsWorker::Threading::OwnThread);
    QSignalSpy started(collection.get(), &ResultsCollection::started);
    QSignalSpy finished(collection.get(), &ResultsCollection::finished);
    auto exchange = [&](const QString &text, bool answered = true) {
        feed(text + '\r');
        QTRY_COMPARE(port.written, AnsiCodec::toBytes(text + '\r'));
        port.take();
        if (answered)
            feed(ok);
    };
    feed(QStringLiteral("$R\r"));
    exchange(QStringLiteral("12"));
    for (int c = 1; c <= 64; ++c) {
        exchange(QString::number(c));
        exchange(QString::number(c), c < 64);
    }
    if (sameChunk) {
        feed(ok + QStringLiteral("$R\r"));
    } else {
        feed(ok);
        QVERIFY(collection->countWaiting());   // the commit is on the worker's thread
        feed(QStringLiteral("$R\r"));
    }
    QTRY_COMPARE(finished.size(), 1);
    QTRY_COMPARE(started.size(), 2);
    QCOMPARE(linesStarted, 1);
    QCOMPARE(votes(12, 64), QVariant(64));
    exchange(QStringLiteral("7"), false);   // the next booth, echoed
    QCOMPARE(state().boothText, QStringLiteral("7\r"));
}

// A unit that sends its next text right behind each "$OK", with the store on its own thread: the
// next candidate is looked up behind the count's commit and the count's "echo" row written
// behind the candidate's lookup; every echo row still names the row its count then replaced.
// Collected twice, so the second collection's rows replace counts.
void TestResultsCollection::unitSendsAheadOfTheStore_data()
{
    QTest::addColumn<bool>("countApart");   // the count text in a chunk after the candidate's "$OK"
    QTest::newRow("each $OK with the next text") << false;
    QTest::newRow("the count text on its own") << true;
}

void TestResultsCollection::unitSendsAheadOfTheStore()
{
    QFETCH(bool, countApart);
    makeCollection(ResultsWorker::Threading::OwnThread);
    QSignalSpy finished(collection.get(), &ResultsCollection::finished);
    // The worker's answers are taken as they come (a QTRY step of 50 ms at each of 512 echoes
    // would make this test slow); a timer bounds each wait.
    QTimer wake;
    wake.start(10);
    auto echoed = [&](const QString &text) {
        const QByteArray expected = AnsiCodec::toBytes(text + '\r');
        QDeadlineTimer deadline(5000);
        while (port.written != expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCOMPARE(port.take(), expected);
    };
    for (int round = 1; round <= 2; ++round) {
        feed(QStringLiteral("$R\r"));
        feed(QStringLiteral("12\r"));
        echoed(QStringLiteral("12"));
        feed(ok + QStringLiteral("1\r"));
        echoed(QStringLiteral("1"));
        for (int c = 1; c <= 64; ++c) {
            const QString count = QString::number(c * 10 + round);
            if (countApart) {
                feed(ok);
                feed(count + '\r');
            } else {
                feed(ok + count + '\r');
            }
            echoed(count);
            if (c == 64)
                break;
            feed(ok + QString::number(c + 1) + '\r');
            echoed(QString::number(c + 1));
        }
        feed(ok);
        QTRY_COMPARE(finished.size(), round);
        for (int c = 1; c <= 64; ++c)
            QCOMPARE(votes(12, c), QVariant(c * 10 + round));
    }
    const std::vector<AuditRecord> rows = trail();
    int counts = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != QLatin1String(AuditRecord::KindCount))
            continue;
        ++counts;
        QVERIFY(i > 0);
        const AuditRecord &echo = rows[i - 1];
        const QString what = QStringLiteral("count row %1").arg(rows[i].seq);
        QVERIFY2(echo.kind == QLatin1String(AuditRecord::KindEcho), qPrintable(what));
        QVERIFY2(echo.candNo == rows[i].candNo, qPrintable(what));
        QVERIFY2(echo.oldVotes == rows[i].oldVotes, qPrintable(what));
        QVERIFY2(echo.newVotes == rows[i].newVotes, qPrintable(what));
    }
    QCOMPARE(counts, 128);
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

    feed(QStringLiteral("start\r"));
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

// A message box lets further notifications run; what they hand over is processed after the box,
// in order, by the collection's own state.
void TestResultsCollection::textDuringMessageBoxIsProcessedInOrder()
{
    prompter->expectMessage(Prompter::Answer::Ok);
    feed(QStringLiteral("start\r"));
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
    QCOMPARE(state().candidateIndex, 2);
    QCOMPARE(collection->stage(), ResultsCollection::Stage::CountText);
    QCOMPARE(state().candidateNumber, qint16(1));
    feed(QStringLiteral("66\r$OK\r"));
    QCOMPARE(votes(7, 1), QVariant(66));
}

void TestResultsCollection::interruptionDuringMessageBox()
{
    prompter->expectMessage(Prompter::Answer::Ok);
    feed(QStringLiteral("start\r"));
    feed(QStringLiteral("99\r"));
    prompter->whileOpen = [&] {
        feed(QStringLiteral("1\r"));
        collection->interrupt(QStringLiteral("the port was lost"));   // while the box was open
    };
    feed(ok);
    QVERIFY(collection->held());
    QCOMPARE(port.take(), QByteArray("99\r"));

    // A new collection started by the next line does not inherit anything.
    collection->startNew();
    feed(QStringLiteral("start\r"));
    QCOMPARE(collection->stage(), ResultsCollection::Stage::BoothText);
    QCOMPARE(state().candidateIndex, 1);
    QVERIFY(state().boothText.isEmpty());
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
    feed(QStringLiteral("start\r\n"));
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

// Every interruption holds: the collection ends (its stored counts stay), and whatever the unit
// goes on sending, in any order, is neither echoed nor taken for a booth (every number it sends
// is a booth in the table) until the operator starts a new collection; the texts are counted in
// the bar. Then the unit starting afresh is collected under the booth it names.
void TestResultsCollection::interruptionHolds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the port closed") << "closed";
    QTest::newRow("another exchange chosen") << "mode";
    QTest::newRow("the operator's Abandon") << "abandon";
    QTest::newRow("the unit silent for the stall time") << "stall";
    QTest::newRow("the echo cannot be written") << "echo";
}

void TestResultsCollection::interruptionHolds()
{
    QFETCH(QString, how);
    window.setCommandEnabled(Command::StartNewCollection, false);
    startCollection();
    QVERIFY(window.commandEnabled(Command::AbandonResults));
    cycle(1, QStringLiteral("11"));
    feed(QStringLiteral("2\r"));
    feed(ok);   // candidate 2 echoed and acknowledged: the count comes next
    port.take();
    QString why;
    if (how == "closed") {
        why = QStringLiteral("the port was closed");
        collection->interrupt(why);
    } else if (how == "mode") {
        why = QStringLiteral("the operator chose Database > Voters");
        collection->interrupt(why);
        collection->setSelected(false);
        QCOMPARE(lines.cut(), LineAssembler::Cut::Lines);   // the lines go to the voter exchange
        collection->setSelected(true);
    } else if (how == "abandon") {
        why = QStringLiteral("abandoned by the operator");
        collection->interrupt(why);
    } else if (how == "stall") {
        why = QStringLiteral("the unit sent nothing for 10 s");
        clock.advance(9000);
        collection->tick();
        QVERIFY(collection->running());
        clock.advance(1000);
        collection->tick();
    } else {
        why = QStringLiteral("the echo could not be written: closed");
        prompter->expectMessage(Prompter::Answer::Ok);
        port.failWith = QStringLiteral("closed");
        feed(QStringLiteral("7\r"));
        port.failWith.clear();
    }
    QVERIFY(collection->held());
    QVERIFY(!window.commandEnabled(Command::AbandonResults));
    QVERIFY(window.commandEnabled(Command::StartNewCollection));
    QCOMPARE(terminal.texts.constLast(),
             QStringLiteral("Results collection abandoned at booth 12, candidate 2 of 64, 1 count stored: ") + why
                 + QLatin1Char('\r'));
    QCOMPARE(votes(12, 1), QVariant(11));
    const QString bar = QStringLiteral("Results: the collection of booth 12 stopped at candidate 2 of 64 (%1 at "
                                       "12:00:%2). Nothing is echoed now. When the unit starts its transmission "
                                       "again, choose Start a New Collection.")
                            .arg(why, how == "stall" ? QStringLiteral("10") : QStringLiteral("00"));
    QCOMPARE(notices.text(Notices::Topic::ResultsHold), bar);

    for (const char *text : {"5\r", "$OK\r", "3\r", "$OK\r", "7\r", "$OK\r", "4", "\r", "12\r", "$OK\r"}) {
        clock.advance(3000);
        collection->tick();
        feed(QString::fromLatin1(text));
    }
    QCOMPARE(port.written, QByteArray());
    QVERIFY(collection->held());
    QCOMPARE(notices.text(Notices::Topic::ResultsHold), bar + QStringLiteral(" 9 texts ignored."));

    collection->startNew();
    QVERIFY(notices.text(Notices::Topic::ResultsHold).isEmpty());
    QVERIFY(!window.commandEnabled(Command::StartNewCollection));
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
    // The count whose echo failed was recorded as echoed first (its row goes before the echo).
    QStringList expected{"start", "echo", "count", "abandon", "start", "echo", "count", "echo", "count"};
    if (how == "echo")
        expected.insert(3, QStringLiteral("echo"));
    QCOMPARE(kinds, expected);
    QCOMPARE(rows[expected.indexOf(QStringLiteral("abandon"))].reason, why);
    for (const AuditRecord &r : rows)
        QCOMPARE(r.booth, QStringLiteral("12"));
}

// With no collection in progress the port may close while the unit is in the middle of its
// transmission: the hold applies while the results exchange is chosen, not while another is.
void TestResultsCollection::holdWithoutACollection()
{
    collection->setSelected(false);
    collection->interrupt(QStringLiteral("the port was closed"));
    QVERIFY(!collection->held());
    collection->setSelected(true);
    collection->interrupt(QStringLiteral("the port was closed"));
    QVERIFY(collection->held());
    QCOMPARE(notices.text(Notices::Topic::ResultsHold),
             QStringLiteral("Results: no collection was in progress, but the unit may be in the middle of its "
                            "transmission (the port was closed at 12:00:00). Nothing is echoed now. When the unit "
                            "starts its transmission again, choose Start a New Collection."));
    feed(QStringLiteral("5\r"));
    feed(QStringLiteral("$OK\r"));
    QVERIFY(collection->held());
    QCOMPARE(port.written, QByteArray());
    // A text half sent during the hold is not the front of the next line.
    feed(QStringLiteral("$O"));
    collection->startNew();
    feed(QStringLiteral("$R\r"));
    QVERIFY(collection->running());
    QCOMPARE(trail().size(), size_t(0));   // nothing to abandon
}

void TestResultsCollection::holdAfterARestart()
{
    startCollection();
    cycle(1, QStringLiteral("11"));
    cycle(2, QStringLiteral("12"));
    collection->interrupt(QStringLiteral("the port was closed"));

    // The program starts again: the trail's last collection did not complete.
    AuditTrail::LastCollections last;
    for (const AuditRecord &r : trail())
        last.apply(r);
    QVERIFY(last.latest() && !last.latest()->completed);
    makeCollection();
    collection->holdAfterRestart(*last.latest());
    QVERIFY(collection->held());
    QVERIFY2(QRegularExpression(QStringLiteral("^Results: the last collection, of booth 12 \\(started "
                                               "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\), did not complete: 2 "
                                               "counts stored, the last for candidate 2 \\(abandoned: the port was "
                                               "closed\\)\\. Nothing is echoed now\\."))
                 .match(notices.text(Notices::Topic::ResultsHold))
                 .hasMatch(),
             qPrintable(notices.text(Notices::Topic::ResultsHold)));
    port.take();
    feed(QStringLiteral("3\r"));
    feed(QStringLiteral("$OK\r"));
    QCOMPARE(port.written, QByteArray());
    QCOMPARE(collection->textsIgnored(), 2);
}

// The unit's silence counts only while the host awaits its next text: never while the host keeps
// the unit waiting (a count whose commit is held by another program), and from the host's answer.
void TestResultsCollection::stallOnlyWhileTheHostAwaitsTheUnit()
{
    startCollection();
    feed(QStringLiteral("2\r$OK\r7\r"));
    QVERIFY(lock.hold(dbPath));
    feed(ok);
    QVERIFY(collection->countWaiting());
    clock.advance(60000);
    collection->tick();
    QVERIFY(collection->running());
    lock.release();
    QTRY_VERIFY(!collection->countWaiting());
    QCOMPARE(collection->stage(), ResultsCollection::Stage::CandidateText);
    clock.advance(ResultsCollection::DefaultStallSeconds * 1000 - 1000);
    collection->tick();
    QVERIFY(collection->running());
    feed(QStringLiteral("3"));   // a byte of the unit's next text: the unit is not silent
    clock.advance(ResultsCollection::DefaultStallSeconds * 1000 - 1000);
    collection->tick();
    QVERIFY(collection->running());
    clock.advance(1000);
    collection->tick();
    QVERIFY(collection->held());
}

void TestResultsCollection::statusSaysWhatIsAwaited()
{
    const QString prefix = QStringLiteral("Status: Results: ");
    feed(QStringLiteral("start\r"));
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
    clock.advance(8000);
    collection->tick();
    QCOMPARE(window.panelText("Status"), awaited + QStringLiteral(" (8 s)"));

    // A received text is shown with its first 40 characters only.
    collection->interrupt(QStringLiteral("the port was closed"));
    collection->startNew();
    const QString longBooth(100, QLatin1Char('8'));
    prompter->expectMessage(Prompter::Answer::Ok);   // no such booth
    startCollection(longBooth);
    QCOMPARE(window.panelText("Status"),
             prefix + QStringLiteral("booth ") + QString(40, QLatin1Char('8')) + QChar(0x2026)
                 + QStringLiteral(", candidate 1 of 64: waiting for the candidate number"));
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
    // Only booth 7's counts, there from the start, have no audited count behind them.
    const auto unaudited = AuditTrail::verifyUnaudited(rows, store);
    QCOMPARE(unaudited.size(), size_t(3));
    QVERIFY(unaudited[0].text.startsWith(QStringLiteral("ResultsList booth 7, candidate 1 (row id 1): Votes is 5")));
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
    const AuditTrail::Collection booth12 = last.byBooth().value(QStringLiteral("12"));
    QCOMPARE(booth12.counts, 1);
    QVERIFY(!booth12.completed);
    QVERIFY(booth12.pending.isEmpty());
    QVERIFY(booth12.earlier.has_value());   // collected again: the first, complete one is kept
    QCOMPARE(booth12.earlier->votes.value(1).toInt(), 41);
    QCOMPARE(last.latest()->collectionId, booth12.collectionId);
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
    // Tried again and again meanwhile (every 30 ms here), and the notice is said once: closed by the
    // operator, it does not come back for the same fault.
    QTest::qWait(300);
    QCOMPARE(notices.shown.size(), 1);
    QCOMPARE(port.written, QByteArray());

    lock.release();
    QTRY_COMPARE(port.written, QByteArray("3\r"));
    QCOMPARE(votes(12, 2), QVariant(7));
    QVERIFY(notices.text().isEmpty());
    QVERIFY(!collection->countWaiting());
    QString why;
    QVERIFY2(prompter->verify(&why), qPrintable(why));
}

// No database file at all: the notice says so once, with advice that fits a missing file, and the
// booth is not acknowledged until the file exists.
void TestResultsCollection::missingDatabaseIsSaidOnceWithItsAdvice()
{
    collection.reset();
    worker.reset();
    QVERIFY(QFile::remove(dbPath));
    makeCollection();
    feed(QStringLiteral("start\r"));
    feed(QStringLiteral("12\r"));
    feed(ok);
    QTRY_VERIFY(notices.text().contains(QStringLiteral("the file does not exist")));
    QVERIFY2(notices.text().endsWith(QStringLiteral("Create it with kt-make-sample-db or File > Import...; until "
                                                    "then no count is acknowledged.")),
             qPrintable(notices.text()));
    QTest::qWait(300);   // many retries
    QCOMPARE(notices.shown.size(), 1);
    collection->interrupt(QStringLiteral("the port was closed"));
}

void TestResultsCollection::interruptionWhileACountWaits_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("the operator gives it up") << false;
    QTest::newRow("the port was lost: it is still stored") << true;
}

void TestResultsCollection::interruptionWhileACountWaits()
{
    QFETCH(bool, keep);
    startCollection();
    feed(QStringLiteral("2\r$OK\r7\r"));
    QVERIFY(lock.hold(dbPath));   // another program holds the write lock
    feed(ok);
    QVERIFY(collection->countWaiting());
    QCOMPARE(collection->waitingCountText(), QStringLiteral("The count 7 for booth 12, candidate 2"));
    collection->interrupt(QStringLiteral("abandoned by the operator"),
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

QTEST_GUILESS_MAIN(TestResultsCollection)
#include "tst_resultscollection.moc"
