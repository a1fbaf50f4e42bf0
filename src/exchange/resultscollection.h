// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/resultsworker.h"
#include "serial/commeventhandler.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Clock;
class LinePort;
class Notices;
class Prompter;
class TerminalOutput;
class WindowControls;
struct ExchangeState;

// Collects the vote counts of one booth unit, candidate by candidate.
//
// A completed line handed over by the receive path starts a collection (its text is not used).
// From then on the collection takes the unit's texts itself: every received text goes to
// takeRawInput() and no line assembly sees it. Texts are cut at each CR, the CR kept with the
// text; a LF right behind the CR belongs to that text's line end (echoed with it, and "$OK" CR LF
// is an acknowledgement).
//
//   Booth      booth text, echoed; answer "$OK" CR      -> audit "start", booth lookup, Candidate
//                                  any other answer      -> Booth
//   Candidate  candidate text, echoed; "$OK" CR         -> candidate lookup, Count
//                                  any other answer      -> booth lookup, Candidate
//   Count      count text, its value echoed; "$OK" CR   -> store, next cycle (booth lookup,
//                                                          Candidate) or the end after cycle 64
//                                  any other answer      -> candidate lookup, Count
//
// A count that is not a whole number from 0 to 32767 (a negative one included) is answered "?" CR,
// shown to the operator, and never taken as acknowledged: whatever the unit answers, the count is
// taken again.
//
// The database work goes through the ResultsWorker, in order. While a lookup, the count's audit
// row ("echo", before the count is echoed) or the count itself (with its "count" audit row, at its
// "$OK") is not done, the collection processes no further text: what the unit sends waits in the
// buffer, so the host never echoes a new text while an acknowledged count is not durably stored.
// A store that fails is retried by the worker; the operator sees why in the status panel and in
// a non-modal notice, and the unit waits for its echo.
//
// After an abandonment (another exchange chosen, the port closed or lost, Abandon) the unit may
// still be in the middle of its sequence. The collection then echoes nothing and starts nothing
// until the line has been quiet for the quiet gap (2 s unless set); the first text after that
// gap goes to the line assembly and the completed line starts the next collection. A text from
// the middle of a sequence is so never taken for a booth number.
//
// The collection is a state machine driven by the received text and by the worker's answers: it
// never waits inside a notification. A message box shown while processing lets further
// notifications run; their text is queued behind the text in hand and processed in order.
class ResultsCollection : public QObject, public LineReceiver
{
    Q_OBJECT
public:
    enum class Stage {
        Idle,     // no collection: completed lines start one
        Resync,   // abandoned: waiting for the line to be quiet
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
        ExchangeState &state;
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
    static constexpr int MaxTextLength = CommEventHandler::MaxPendingText;   // longer received texts are discarded
    static constexpr int ShownTextLength = 40;     // of a received text in status texts and messages
    static constexpr int SilenceOfferMs = 30000;   // nothing received this long: Abandon is offered
    static constexpr int DefaultQuietGapMs = 2000;

    explicit ResultsCollection(const Services &services, QObject *parent = nullptr);
    ~ResultsCollection() override;

    // LineReceiver: a completed line starts a collection when none runs.
    LineOutcome handleLine() override;
    bool takesRawInput() const override;
    // Returns the text behind the end of the collection when it finishes here, or the text that
    // ends a quiet gap (for the line assembly); the empty text otherwise.
    QString takeRawInput(const QString &text) override;

    // What happens to a count the unit has acknowledged but that is not stored yet.
    enum class WaitingCount {
        Drop,   // the operator chose to give it up
        Keep,   // it is stored when the database allows (the port was lost: nobody was asked)
    };
    // Ends the collection in progress; reason goes into the audit trail. Counts already stored
    // stay stored; unprocessed text is dropped; the line then has to be quiet before a new
    // collection starts. Does nothing when no collection runs.
    void abandon(const QString &reason, WaitingCount waiting = WaitingCount::Drop);

    // Whether the Results exchange is the one chosen (or none is): in the quiet gap the collection
    // takes the text only then, and choosing it again starts the gap afresh.
    void setSelected(bool selected);
    // The port was opened or closed: the quiet gap passes only while the line is open, and starts
    // afresh when it opens (nothing was heard while it was closed).
    void lineOpened();
    void lineClosed();
    // Once a second: the status text with the time waited, the end of a quiet gap, the Abandon offer.
    void tick();
    void setQuietGap(int ms) { m_quietGapMs = ms; }
    int quietGap() const { return m_quietGapMs; }

    // While the reason is not empty (the results are certified), collections are refused: a line
    // that would start one starts none and the status panel says why. A collection in progress
    // is not touched.
    void setClosed(const QString &reason) { m_closedReason = reason; }
    QString closedReason() const { return m_closedReason; }
    // The collection in progress, as the audit trail names it; empty before its booth is
    // acknowledged and when none runs.
    QString collectionId() const { return running() ? m_collectionId : QString(); }

    bool running() const { return m_stage != Stage::Idle && m_stage != Stage::Resync; }
    Stage stage() const { return m_stage; }
    // Counts committed in the collection in progress (or the last one).
    int storedCount() const { return m_storedCount; }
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

    // The count a text stands for: decimal digits only (no sign, no spaces), 0 to 32767,
    // without the line end. std::nullopt when it is not such a number.
    static std::optional<qint16> parseCount(const QString &text);
    // A received text as the operator sees it: without its line end, the first 40 characters,
    // "…" when there were more.
    static QString shown(const QString &received);

signals:
    // A count was committed to ResultsList: the row written (its rowid), the booth text without
    // its line end, the row's Cand_No and the value now stored.
    void stored(qint64 rowid, const QString &booth, int candNo, qint16 votes);
    // A completed line started a collection; the booth text comes next.
    void started();
    // The collection ended after its last cycle (finished) or was abandoned.
    void finished();
    void abandoned();
    void stageChanged(ResultsCollection::Stage stage);

private:
    enum class Wait {
        None,
        BoothLookup,
        CandidateLookup,
        EchoAudit,
        CountStore
    };

    void start();
    void process();
    std::optional<QString> nextPiece();
    std::optional<QString> peekPiece() const;
    void step(const QString &piece);
    void setStage(Stage stage);
    void echo(const QByteArray &bytes);
    void lateLineFeed();
    void lookUpBooth();
    void lookUpCandidate();
    void nextCycle();
    void finish();
    void leaveQuietGap();
    void refuse(const QString &countText);
    void discardText(const QString &why);
    // Submits a request (its tag chosen here unless set); returns its id at the worker.
    quint64 request(ResultsWorker::Request request, Wait wait, const QString &what);
    void submitEchoWithLookup(const QString &countText, bool asTheLookup);
    void clearPreEcho();
    AuditRecord auditFields(const char *kind) const;
    void onAnswered(const ResultsWorker::Reply &reply);
    void onFailing(const ResultsWorker::Failure &failure);
    void showProgress();
    void withdrawOffer();
    bool isAcknowledgement(const QString &answer) const;
    QString quietGapText() const;

    ExchangeState &m_state;
    LinePort &m_port;
    ResultsWorker &m_store;
    WindowControls &m_window;
    Prompter &m_prompter;
    Notices &m_notices;
    TerminalOutput &m_terminal;
    Clock &m_clock;
    std::function<QString()> m_device;

    Stage m_stage = Stage::Idle;
    bool m_selected = true;
    bool m_lineOpen = true;
    int m_quietGapMs = DefaultQuietGapMs;
    qint64 m_quietSinceMs = 0;     // quiet gap: the last text heard (or the abandonment)
    qint64 m_lastInputMs = 0;      // the last text received
    qint64 m_waitingSinceMs = 0;   // the host has waited for what it awaits since then
    bool m_offered = false;        // Abandon is offered

    // Received text not processed yet: m_buffer from m_pos; no CR between m_scanFrom and the end.
    QString m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_scanFrom = 0;
    qsizetype m_tailStart = 0;    // where the text not ended by a CR yet begins
    bool m_discarding = false;    // a text longer than the cap: dropped up to its CR
    bool m_lfMayFollow = false;   // the last text ended with the chunk's CR: a LF may follow it
    enum class Echoed {
        Nothing,
        Sent,
        Deferred
    } m_lastEcho = Echoed::Nothing;
    bool m_processing = false;   // a process() further up the stack takes the buffer
    quint64 m_generation = 0;    // changes with every start and abandon

    Wait m_wait = Wait::None;
    quint64 m_waitTag = 0;   // the request awaited (its tag)
    quint64 m_waitJob = 0;   // and its id at the worker, to cancel it
    quint64 m_lastTag = 0;
    QByteArray m_deferredEcho;           // the count's echo, written once its audit row is in
    QHash<quint64, QString> m_jobWhat;   // what each submitted request is for, by tag (for the notice)
    quint64 m_failingTag = 0;
    QString m_failingReason;

    QString m_collectionId;
    QString m_closedReason;
    QVariant m_ward;
    std::optional<qint64> m_boothRow;                  // rowid of the booth's first row, this cycle
    std::optional<ResultsStore::Row> m_candidateRow;   // the candidate's row within the booth
    bool m_countUnderstood = false;
    QString m_refused;   // the last refused count text, shown until a count is taken
    // The count text whose "echo" row is written by a job submitted as soon as the text arrived
    // (with the candidate lookup, or right behind it), and that job.
    QString m_preEchoFor;
    quint64 m_preEchoTag = 0;
    quint64 m_preEchoJob = 0;
    bool m_preEchoDone = false;
    bool m_preEchoWritten = false;
    int m_storedCount = 0;
};
