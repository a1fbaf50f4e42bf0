// SPDX-License-Identifier: GPL-3.0-or-later
// The booth board: every state once on a crafted database, read back from the board's model;
// the order of attention; the live updates at the screen's tick; the state of a collection with
// no end away from the window.
#include "importfixtures.h"

#include "dataio/boothboard.h"
#include "dataio/boothboardmodel.h"
#include "support/audittrail.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ImportFixtures;
using State = BoothStatus::State;

namespace {

// Ward 1 holds booths 1 to 10 (3 voters each, booth 9 only 2); candidates 1 and 2.
//   1 not started             6 a count of -3 stored, then complete
//   2 complete                7 running in the window now (one count in)
//   3 abandoned at cand 2     8 complete; the district's hosts differ on it
//   4 complete twice          9 complete with 5 votes for 2 voters
//   5 cand 2 echoed, no $OK   10 no end recorded, not the window's collection
void makeBoard(const QString &path)
{
    // Voter rows carry the ward, the booth, a name and the voter's number, which restarts at 1 in
    // each booth. Booth 9 gets one voter fewer, so that its 5 votes stand against 2.
    QList<QVariantList> voters;
    for (int booth = 1; booth <= 10; ++booth) {
        for (int v = 1; v <= (booth == 9 ? 2 : 3); ++v)
            voters << QVariantList{1, booth, "Kestrun", v};
    }
    QList<QVariantList> results;
    // Votes stored per booth for candidates 1 and 2. Booth 1 has no entry, so value() gives it a
    // default pair of zeros. Booth 6 holds -3 and 1, which is the total of -2 expected later.
    const QHash<int, QPair<int, int>> stored{{2, {1, 2}}, {3, {1, 0}}, {4, {2, 1}}, {5, {1, 0}}, {6, {-3, 1}},
                                             {7, {1, 0}}, {8, {1, 1}}, {9, {3, 2}}, {10, {1, 0}}};
    // Both candidates get a row in each booth, zeros included, so a booth that was not started
    // differs from the others by its trail and not by absent result rows.
    for (int booth = 1; booth <= 10; ++booth) {
        results << QVariantList{booth, 1, stored.value(booth).first}
                << QVariantList{booth, 2, stored.value(booth).second};
    }
    makeDatabase(path, voters, {{1, 1, "Dora", "", "Holm"}, {1, 2, "Emil", "", "Nyberg"}}, results);

    // The trail is opened on the same path, so the database has to be made first.
    AuditTrailWriter trail(path);
    QVERIFY2(trail.isOpen(), qPrintable(trail.errorString()));
    // Appends one trail row. Arguments left out stay null variants or an empty reason, as in the
    // start and complete rows, which name no candidate.
    auto row = [&](const char *collection, const char *kind, int booth, QVariant cand = {}, QVariant votes = {},
                   const QString &reason = {}) {
        AuditRecord r;
        r.collectionId = QString::fromLatin1(collection);
        r.kind = QString::fromLatin1(kind);
        r.booth = QString::number(booth);
        r.ward = 1;
        r.candNo = cand;
        r.newVotes = votes;
        r.reason = reason;
        QVERIFY2(trail.append(r).seq > 0, qPrintable(trail.errorString()));
    };
    // A whole collection in four rows: start, a count for each of the two candidates, complete.
    // Booths that must look unfinished are written row by row instead.
    auto full = [&](const char *collection, int booth, int first, int second) {
        row(collection, "start", booth);
        row(collection, "count", booth, 1, first);
        row(collection, "count", booth, 2, second);
        row(collection, "complete", booth);
    };
    full("c2", 2, 1, 2);
    row("c3", "start", 3);
    row("c3", "count", 3, 1, 1);
    row("c3", "abandon", 3, {}, {}, "the port was closed");
    // Two collection ids for one booth are what makes it "collected again". The stored votes, 2
    // and 1, are those of the second collection, so the total is 3 and not 5.
    full("c4a", 4, 1, 1);
    full("c4b", 4, 2, 1);
    row("c5", "start", 5);
    row("c5", "count", 5, 1, 1);
    // The echo of 4 for candidate 2 has no count row after it, and the stored vote stays 0. The
    // board's total is therefore 1, with the 4 named in the note.
    row("c5", "echo", 5, 2, 4);
    full("c6", 6, -3, 1);
    // Booths 7 and 10 get the same kinds of rows. What tells them apart is setLiveCollection("c7")
    // in initTestCase.
    row("c7", "start", 7);
    row("c7", "count", 7, 1, 1);
    full("c8", 8, 1, 1);
    full("c9", 9, 3, 2);
    row("c10", "start", 10);
    row("c10", "count", 10, 1, 1);
}

}   // namespace

// The model is loaded once in initTestCase and then read by everyStateOnce, attentionFirst and
// certificationObstacles. A slot that changes it would shift the order and counts the others
// expect, so liveUpdatesAtTheTick works on a model and database of its own.
class TestBoothBoard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyStateOnce_data();
    void everyStateOnce();
    void attentionFirst();
    void awayFromTheWindow();
    void liveUpdatesAtTheTick();
    void certificationObstacles();

private:
    QTemporaryDir m_dir;
    QString m_path;
    BoothBoardModel m_model;
};

void TestBoothBoard::initTestCase()
{
    m_path = m_dir.filePath("board.mdb");
    makeBoard(m_path);
    // The spy is made before load so the signal cannot be missed; the load ends later, in the
    // event loop that wait() runs.
    QSignalSpy loaded(&m_model, &BoothBoardModel::loadedChanged);
    m_model.load(m_path);
    QVERIFY(loaded.wait(10000));
    QVERIFY2(m_model.loadError().isEmpty(), qPrintable(m_model.loadError()));
    // Without this, collection c7 would be one with no recorded end, like c10, and booth 7 would
    // read as incomplete.
    m_model.setLiveCollection("c7");
    // The district's answer is handed in rather than fetched. Conflicts are keyed by the booth
    // number as text; booth 8 has a finished collection, so its conflict state comes from this
    // entry alone.
    DistrictConflicts district;
    district.known = DistrictConflicts::Known::Known;
    district.byBooth.insert("8", {"candidate 1: host-a=1, host-b=4"});
    m_model.setDistrict(district);
    // Brings the live collection and the district's answer onto the board at once, as no timer
    // runs here to do it.
    m_model.showPending();
}

// An empty total means the cell shows nothing, as for booth 1, although zeros are stored for it.
// An empty note asks for less: everyStateOnce then checks just that the note has no "registered"
// flag.
void TestBoothBoard::everyStateOnce_data()
{
    QTest::addColumn<QString>("booth");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("note");

    QTest::newRow("not started") << "1" << int(State::NotStarted) << "not started"
                                 << ""
                                 << "";
    QTest::newRow("complete") << "2" << int(State::Complete) << "complete"
                              << "3"
                              << "";
    QTest::newRow("incomplete") << "3" << int(State::Incomplete) << "incomplete (stopped at candidate 2)"
                                << "1"
                                << "abandoned: the port was closed";
    QTest::newRow("collected again") << "4" << int(State::CollectedAgain) << "collected again"
                                     << "3"
                                     << "collected 2 times, 2 of them complete";
    QTest::newRow("pending mark") << "5" << int(State::PendingMark) << "pending mark (candidate 2)"
                                  << "1"
                                  << "count 4 for candidate 2 echoed, acknowledgement not recorded";
    QTest::newRow("negative count") << "6" << int(State::NegativeCount) << "negative count (candidate 1)"
                                    << "-2"
                                    << "";
    // One count is in, so the collection stands at the next candidate, 2.
    QTest::newRow("in progress") << "7" << int(State::InProgress) << "in progress (candidate 2 of 64)"
                                 << "1"
                                 << "";
    QTest::newRow("district conflict") << "8" << int(State::DistrictConflict) << "conflict at the district"
                                       << "2"
                                       << "the hosts' counts differ: candidate 1: host-a=1, host-b=4";
    // Too many votes is a flag and not a state: the booth stays complete, while the total gains
    // the warning sign and the note gives 3 + 2 = 5 votes against 2 voters.
    QTest::newRow("above registered") << "9" << int(State::Complete) << "complete"
                                      << "\u26A0 5"
                                      << "5 votes stored, more than the 2 voters registered";
    QTest::newRow("no end, not running") << "10" << int(State::Incomplete) << "incomplete (stopped at candidate 2)"
                                         << "1"
                                         << "no end recorded: the program ended during it";
}

void TestBoothBoard::everyStateOnce()
{
    QFETCH(QString, booth);
    QFETCH(int, state);
    QFETCH(QString, stateText);
    QFETCH(QString, total);
    QFETCH(QString, note);
    // Rows are sorted by attention and not by booth number, so the row has to be looked up.
    const int row = m_model.rowOfBooth(booth);
    QVERIFY(row >= 0);
    auto cell = [&](int column, int role = Qt::DisplayRole) { return m_model.index(row, column).data(role); };
    QCOMPARE(cell(BoothBoardModel::Booth).toString(), booth);
    QCOMPARE(cell(BoothBoardModel::Ward).toString(), QString("1"));
    // The state column answers twice: the enum's number under UserRole and the wording under the
    // display role.
    QCOMPARE(cell(BoothBoardModel::State, Qt::UserRole).toInt(), state);
    QCOMPARE(cell(BoothBoardModel::State).toString(), stateText);
    QCOMPARE(cell(BoothBoardModel::Total).toString(), total);
    QCOMPARE(cell(BoothBoardModel::Registered).toString(), QString(booth == "9" ? "2" : "3"));
    // Notes are matched by a part of their text, so a booth may carry further remarks without
    // failing.
    if (note.isEmpty())
        QVERIFY2(!cell(BoothBoardModel::Notes).toString().contains("registered"), "no flag expected");
    else
        QVERIFY2(cell(BoothBoardModel::Notes).toString().contains(note),
                 qPrintable(cell(BoothBoardModel::Notes).toString()));
    // An abandoned collection has an end too, so booth 3 shows one. Booth 1 never started, and the
    // trails of 5, 7 and 10 stop at an echo or a count.
    const bool ended = booth != "1" && booth != "5" && booth != "7" && booth != "10";
    QCOMPARE(cell(BoothBoardModel::Ended).toString().isEmpty(), !ended);
}

void TestBoothBoard::attentionFirst()
{
    // Conflict, negative count, the total above registered, pending, incomplete (by booth),
    // collected again, in progress, not started, complete.
    QStringList order;
    for (int r = 0; r < m_model.rowCount(); ++r)
        order << m_model.index(r, BoothBoardModel::Booth).data().toString();
    // Booth 9 ranks third although its state is complete, because the flag on its total lifts it.
    // Booths 3 and 10 tie as incomplete and sort by number; as text "10" would come before "3".
    QCOMPARE(order, QStringList({"8", "6", "9", "5", "3", "10", "4", "7", "1", "2"}));
    // The eight state counts add up to the 10 booths. Booth 9 is counted among the 2 complete and
    // named again after the semicolon. The check covers the start of the text, so more may follow.
    QVERIFY2(m_model.summaryText().startsWith("10 booths: 1 conflict at the district, 1 negative count, 1 pending "
                                              "mark, 2 incomplete, 1 collected again, 1 in progress, 1 not "
                                              "started, 2 complete; 1 booth above the voters registered"),
             qPrintable(m_model.summaryText()));
}

void TestBoothBoard::awayFromTheWindow()
{
    // kt-report cannot know whether a collection with no end still runs: it says both.
    ResultsReadout::Options options;
    options.auditRows = false;
    BoothBoard board;
    board.load(ResultsReadout::read(m_path, options));
    // No live collection is set on this board, so booth 10, incomplete in the window's model, is
    // in progress here just like booth 7.
    for (const QString booth : {"7", "10"}) {
        const BoothStatus s = board.status(booth);
        QCOMPARE(s.state, State::InProgress);
        QVERIFY(s.notes.contains("no end recorded: still running, or the program ended during it"));
    }
    QCOMPARE(board.status("8").state, State::Complete);   // the district is not known here
    QVERIFY(board.text().contains("District: not known here"));
}

void TestBoothBoard::liveUpdatesAtTheTick()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("live.mdb");
    // Two booths with one voter each and one candidate, all votes 0. Booth 2 gets no trail rows
    // and stays not started, as the neighbour that booth 1 moves past.
    makeDatabase(path, {{1, 1, "Kestrun", 1}, {1, 2, "Kestrun", 1}}, {{1, 1, "Dora", "", "Holm"}},
                 {{1, 1, 0}, {2, 1, 0}});
    AuditTrailWriter trail(path);
    AuditRecord start;
    start.collectionId = "live";
    start.kind = "start";
    start.booth = "1";
    // append returns the record with its sequence number. The later records are copies of it, so
    // they keep the collection and booth and need just a new number, kind and count.
    const AuditRecord held = trail.append(start);

    BoothBoardModel model;
    int notified = 0;
    model.setPendingNotifier([&] { ++notified; });
    QSignalSpy loaded(&model, &BoothBoardModel::loadedChanged);
    model.load(path);
    // Rows committed while the database is read: the one the readout holds comes again and is
    // skipped, the newer one is applied behind the readout.
    AuditRecord count = held;
    count.seq = held.seq + 1;
    count.kind = "count";
    count.candNo = 1;
    count.newVotes = 1;
    // Both rows must be applied after load() and before the wait, so that they arrive while the
    // load is still under way.
    model.apply(held);
    model.apply(count);
    QVERIFY(loaded.wait(10000));
    QCOMPARE(model.rowCount(), 2);
    // One collection shows that the repeated start was not counted twice. The total of 1 comes
    // from the applied count row, as the database still stores 0.
    QCOMPARE(model.statusAt(model.rowOfBooth("1")).collections, 1);
    QCOMPARE(*model.statusAt(model.rowOfBooth("1")).total, qint64(1));

    // The window's collection of booth 1, then its end: the board shows it at the tick.
    model.setLiveCollection("live");
    model.showPending();
    QCOMPARE(model.statusAt(model.rowOfBooth("1")).state, State::InProgress);
    // In progress ranks above not started, so booth 1 is on top.
    QCOMPARE(model.rowOfBooth("1"), 0);
    AuditRecord done = held;
    done.seq = count.seq + 1;
    done.kind = "complete";
    // The counter is cleared because earlier steps may have called the notifier. The two changes
    // that follow must then give a single call: the second finds an update already pending.
    notified = 0;
    model.apply(done);
    model.setLiveCollection(QString());
    QVERIFY(model.hasPending());
    QCOMPARE(notified, 1);
    QCOMPARE(model.statusAt(model.rowOfBooth("1")).state, State::InProgress);   // nothing shows before the tick
    // Made just before the tick, so it sees the insertions of that one showPending.
    QSignalSpy moved(&model, &QAbstractItemModel::rowsInserted);
    model.showPending();
    QVERIFY(!model.hasPending());
    QCOMPARE(model.statusAt(model.rowOfBooth("1")).state, State::Complete);
    QCOMPARE(model.rowOfBooth("1"), 1);   // below booth 2, which is not started
    // A single insertion: booth 1 is moved to its new place, and the rest of the list is not
    // rebuilt.
    QCOMPARE(moved.count(), 1);
}

void TestBoothBoard::certificationObstacles()
{
    const QStringList obstacles = m_model.board().certificationObstacles();
    // Ten booths less the complete booth 2 and booth 4, whose second collection is no obstacle.
    // Booth 8 counts because of the district conflict and booth 9 because of its flag.
    QCOMPARE(obstacles.size(), 8);   // all but booths 2 and 4
    // The list's contains() compares whole entries, so these are the exact lines; the check for
    // booth 4 joins them to search inside the text.
    QVERIFY(obstacles.contains("booth 1: not started"));
    QVERIFY(obstacles.contains("booth 9: complete, 5 votes stored, more than the 2 voters registered"));
    QVERIFY(!obstacles.join('\n').contains("booth 4"));
}

QTEST_GUILESS_MAIN(TestBoothBoard)
#include "tst_boothboard.moc"
