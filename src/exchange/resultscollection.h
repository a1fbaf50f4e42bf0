// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/collectionstore.h"
#include "serial/commeventhandler.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Clock;
class LineAssembler;
class LinePort;
class Notices;
class Prompter;
class TerminalOutput;
class WindowControls;
namespace AuditTrail {
struct Collection;
}

// The working values of one results collection.
struct ResultsState
{
    QString okText;             // the acknowledgement, "$OK" CR; set at the start of every collection
    QString boothText;          // the booth text as received
    QString candidateText;      // the candidate text as received
    qint16 voteCount = 0;       // the vote count converted from the received text
    QString resultsAnswer;      // the answer received after the last echo
    int boothAnswerMatch = 0;   // okText compared with the answer after each echo; 0: equal
    int candidateAnswerMatch = 0;
    int countAnswerMatch = 0;
    qint16 candidateNumber = 0;   // Cand_No of the row found for the candidate
    int candidateIndex = 0;       // the candidate cycle in progress: 1 at the start; 65 ends it
};

// Collects the vote counts of one booth unit, candidate by candidate.
//
// A completed line handed over by the receive path starts a collection (its text is not used).
// From then on the collection takes the unit's texts itself from the line assembly, cut as texts
// (each up to and with its CR; a LF right behind the CR belongs to that text's line end, echoed
// with it, and "$OK" CR LF is an acknowledgement):
//
//   Booth      booth text, echoed; answer "$OK" CR      -> audit "start", booth lookup, Candidate
//                                  any other answer      -> Booth
//   Candidate  candidate text, echoed; "$OK" CR         -> candidate lookup, Count
//                                  any other answer      -> booth lookup, Candidate
//   Count      count text, its value echoed; "$OK" CR   -> store, next cycle (booth lookup,
//                                                          Candidate) or the end after cycle 64
//                                  any other answer      -> candidate lookup, Count
//
// A count is every text that converts to a 16-bit signed integer (an optional sign and digits);
// it is echoed as the number it converts to and stored as such. A negative one is stored and
// marked, and the operator told to check the unit. Any other count text is answered "?" CR and
// never taken as acknowledged: whatever the unit answers, the count is taken again.
//
// The database work goes through the store (CollectionStore, the worker's requests in order).
// While a lookup, the count's audit row ("echo", before the count is echoed) or the count itself
// (with its "count" row, at its "$OK") is not done, the collection takes no further text: what
// the unit sends waits in the line assembly, so the host never echoes a new text while an
// acknowledged count is not durably stored. A store that fails is retried by the worker; the
// operator sees why in the status panel and in a non-modal notice, and the unit waits.
//
// Nothing on the line tells a unit that starts afresh from one that goes on where it was. So
// after any interruption (the port closed or lost, another exchange chosen, the operator's
// Abandon, the unit silent for the stall time while the host awaits its next text, an echo that
// cannot be written, or a program that ended during its last collection) the collection holds:
// nothing is echoed and nothing starts until the operator chooses Start a New Collection. The
// hold is told in a non-modal bar (Notices, topic ResultsHold) that counts the texts ignored.
// After Start a New Collection, as after a clean start, the next completed line starts one.
//
// Text behind the last acknowledgement of a collection (in the same chunk, or received while the
// last count's commit was under way) goes back to the line assembly and starts the next one.
//
// The collection is a state machine driven by the received texts and by the store's answers: it
// never waits inside a notification. A message box shown while processing lets further
// notifications run; their texts stay in the line assembly and are taken in order after it.
class ResultsCollection : public QObject, public LineReceiver
{
    Q_OBJECT
public:
    enum class Stage {
        Idle,   // no collection: completed lines start one
        Held,   // interrupted: nothing is taken until the operator starts a new collection
        BoothText,
        BoothAnswer,
        CandidateText,
        CandidateAnswer,
        CountText,
        CountAnswer,
    };
    Q_ENUM(Stage)

    struct Services
    {
        LineAssembler &lines;               // the received text, cut as texts while a collection runs
        std::function<void()> linesAgain;   // hands what was not taken back to the line assembly
        LinePort &port;
        ResultsWorker &store;
        WindowControls &window;
        Prompter &prompter;
        Notices &notices;
        TerminalOutput &terminal;
        Clock &clock;
        std::function<QString()> device;   // the serial device, for the audit trail
    };

    static constexpr int CandidateCycles = 64;
    static constexpr int ShownTextLength = 40;   // of a received text in status texts and messages
    static constexpr int DefaultStallSeconds = 10;

    explicit ResultsCollection(const Services &services, QObject *parent = nullptr);
    ~ResultsCollection() override;

    // LineReceiver: a completed line starts a collection when none runs and none is held.
    LineOutcome handleLine(const QString &line) override;

    // What happens to a count the unit has acknowledged but that is not stored yet.
    enum class WaitingCount {
        Drop,   // the operator chose to give it up
        Keep,   // it is stored when the database allows (the port was lost: nobody was asked)
    };
    // An interruption: what happened ("the port was closed") goes into the audit trail and the
    // hold bar. A collection in progress ends (counts already stored stay stored); with none in
    // progress, the hold applies while the results exchange is the one chosen (the unit may be in
    // the middle of its transmission). Nothing when held already.
    void interrupt(const QString &what, WaitingCount waiting = WaitingCount::Drop);
    // At start-up: the audit trail's last collection did not complete.
    void holdAfterRestart(const AuditTrail::Collection &last);
    // Start a New Collection: the hold ends; the next completed line starts a collection.
    void startNew();

    // Whether the Results exchange is the one chosen (or none is): only then are the texts of a
    // hold taken (and ignored); otherwise the lines go to the exchange chosen.
    void setSelected(bool selected);
    // Once a second: the status text with the time waited, and the stall.
    void tick();
    // Results/StallSeconds.
    void setStallSeconds(int seconds) { m_stallMs = qint64(seconds) * 1000; }

    // While the reason is not empty (the results are certified), collections are refused: a line
    // that would start one starts none and the status panel says why. A collection in progress
    // is not touched.
    void setClosed(const QString &reason) { m_closedReason = reason; }
    QString closedReason() const { return m_closedReason; }
    // The collection in progress, as the audit trail names it; empty before its booth is
    // acknowledged and when none runs.
    QString collectionId() const { return running() ? m_store.collectionId() : QString(); }

    bool running() const { return m_stage != Stage::Idle && m_stage != Stage::Held; }
    bool held() const { return m_stage == Stage::Held; }
    Stage stage() const { return m_stage; }
    const ResultsState &state() const { return m_state; }
    // Counts committed in the collection in progress (or the last one).
    int storedCount() const { return m_storedCount; }
    // Texts received and ignored since the hold began.
    int textsIgnored() const { return m_ignored; }
    // The hold bar's text; empty when not held.
    QString holdText() const;
    // A count acknowledged by the unit waits to be stored.
    bool countWaiting() const;
    // "The count 7 for booth 12, candidate 3"
    QString waitingCountText() const;
    // "booth 12, candidate 2 of 64, 1 count stored"
    QString progressText() const;

    // The texts shown to the operator.
    static QString boothNotFoundText() { return QStringLiteral("No Booth Number With Matching ID Found!"); }
    static QString candidateNotFoundText() { return QStringLiteral("No Candidate Number With Matching ID Found!"); }
    static QString notFoundTitle() { return QStringLiteral("SORRY!"); }
    // What is written back for a count text that is not understood.
    static QByteArray rejectedCountReply() { return QByteArrayLiteral("?\r"); }
    // The Reason of the audit row of a negative count.
    static QString negativeCountReason() { return QStringLiteral("negative count sent by the unit"); }

    // The count a text stands for: an optional sign and decimal digits (no spaces), -32768 to
    // 32767, without the line end. std::nullopt when it is not such a number.
    static std::optional<qint16> parseCount(const QString &text);
    // A received text as the operator sees it: without its line end, the first 40 characters,
    // "…" when there were more.
    static QString shown(const QString &received);

signals:
    // A completed line started a collection; the booth text comes next.
    void started();
    // The collection ended after its last cycle.
    void finished();
    // The collection in progress ended at an interruption.
    void abandoned();
    // The hold began (true) or the operator ended it (false).
    void holdChanged(bool held);
    void stageChanged(ResultsCollection::Stage stage);

private:
    void start();
    void textsArrived();
    void process();
    void step(const QString &text);
    void setStage(Stage stage);
    // Enters the stage that awaits the unit's answer to this echo, and writes it.
    void echoInStage(Stage stage, const QByteArray &bytes);
    void echo(const QByteArray &bytes);
    void lateLineFeed();
    void lookUpBooth();
    void lookUpCandidate();
    // The booth's row for the next cycle when it was looked up already (with the count).
    void nextCycle(const std::optional<std::optional<qint64>> &boothLookedUp = std::nullopt);
    void boothFound(const std::optional<qint64> &row);
    void finish();
    void enterHold(const QString &what);
    void showHold();
    void refuse(const QString &countText);
    void onAnswered(CollectionStore::Wait wait, const ResultsWorker::Reply &reply);
    // The status text is due: shown at once, or at the end of the pass in hand.
    void showProgress();
    void flushProgress();
    bool isAcknowledgement(const QString &answer) const;
    bool awaitingTheUnit() const;
    std::optional<CollectionStore::Count> countOf(const QString &text) const;
    QString booth() const;       // the booth text without its line end
    QString candidate() const;   // the candidate text without its line end

    LineAssembler &m_lines;
    std::function<void()> m_linesAgain;
    LinePort &m_port;
    WindowControls &m_window;
    Prompter &m_prompter;
    Notices &m_notices;
    TerminalOutput &m_terminal;
    Clock &m_clock;
    CollectionStore m_store;

    ResultsState m_state;
    Stage m_stage = Stage::Idle;
    bool m_selected = true;
    qint64 m_stallMs = qint64(DefaultStallSeconds) * 1000;
    qint64 m_quietSinceMs = 0;     // the unit's last text, or the host's last answer to it
    qint64 m_waitingSinceMs = 0;   // the host has waited for what it awaits since then

    enum class Echoed {
        Nothing,
        Sent,
        Deferred
    } m_lastEcho = Echoed::Nothing;
    QByteArray m_deferredEcho;   // the count's echo, written once its audit row is in
    bool m_processing = false;   // a process() further up the stack takes the texts
    quint64 m_generation = 0;    // changes with every start and interruption

    std::optional<qint64> m_boothRow;                  // rowid of the booth's first row, this cycle
    std::optional<ResultsStore::Row> m_candidateRow;   // the candidate's row within the booth
    bool m_countUnderstood = false;
    QString m_refused;    // the last refused count text, shown until a count is taken
    QString m_negative;   // the last negative count stored, shown until the next one is taken
    int m_storedCount = 0;

    // The hold: what stopped the collection (the bar's first sentence) and the texts ignored.
    QString m_holdWhat;
    int m_ignored = 0;
    QString m_closedReason;

    class Pass;
    int m_passDepth = 0;          // passes under way (nested while a box of ours is open)
    bool m_progressDue = false;   // the status text is to be built at the end of the pass
};
