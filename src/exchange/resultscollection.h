#pragma once

#include "serial/commeventhandler.h"

#include <QObject>
#include <QString>
#include <optional>

class LinePort;
class ResultsStore;
class WindowControls;
class Prompter;
struct ExchangeState;

// Collects the vote counts of one booth unit, candidate by candidate.
//
// A completed line handed over by the receive path starts a collection (its text is not used).
// From then on the collection takes the unit's texts itself: every received text goes to
// takeRawInput() and no line assembly sees it. Texts are cut at each CR, the CR kept with the text.
//
//   Booth      booth text, echoed; answer "$OK" CR      -> booth lookup, Candidate
//                                  any other answer      -> Booth
//   Candidate  candidate text, echoed; "$OK" CR         -> candidate lookup, Count
//                                  any other answer      -> booth lookup, Candidate
//   Count      count text, its value echoed; "$OK" CR   -> store, next cycle (booth lookup,
//                                                          Candidate) or the end after cycle 64
//                                  any other answer      -> candidate lookup, Count
//
// A count that is not a whole number from 0 to 32767 is answered "?" CR and is never taken as
// acknowledged: whatever the unit answers, the count is taken again.
//
// An acknowledged count for a booth and candidate found in ResultsList is committed durably
// (ResultsStore::storeVotes, replacing the stored value) before the next text is processed;
// stored() is emitted after each commit. Nothing is written for a booth or candidate not found.
//
// The collection is a state machine driven by the received text: it never waits inside a
// notification. A message box shown while processing lets further notifications run; their text
// is queued behind the text in hand and processed in order once the box is closed.
class ResultsCollection : public QObject, public LineReceiver
{
    Q_OBJECT
public:
    enum class Stage {
        Idle,             // no collection: completed lines start one
        BoothText,
        BoothAnswer,
        CandidateText,
        CandidateAnswer,
        CountText,
        CountAnswer,
    };
    Q_ENUM(Stage)

    static constexpr int CandidateCycles = 64;

    ResultsCollection(ExchangeState &state, LinePort &port, ResultsStore &store, WindowControls &window,
                      Prompter &prompter, QObject *parent = nullptr);
    ~ResultsCollection() override;

    // LineReceiver: a completed line starts a collection when none runs.
    LineOutcome handleLine() override;
    bool takesRawInput() const override { return m_stage != Stage::Idle; }
    // Returns the text behind the end of the collection when it finishes here (for the line
    // assembly); the empty text otherwise.
    QString takeRawInput(const QString &text) override;

    // Ends the collection in progress (port closed or lost, another exchange chosen). Counts
    // already acknowledged stay stored; unprocessed text is dropped. Does nothing when idle.
    void abandon();

    bool running() const { return m_stage != Stage::Idle; }
    Stage stage() const { return m_stage; }
    // Counts committed in the collection in progress (or the last one).
    int storedCount() const { return m_storedCount; }

    // The texts shown to the operator.
    static QString boothNotFoundText() { return QStringLiteral("No Booth Number With Matching ID Found!"); }
    static QString candidateNotFoundText() { return QStringLiteral("No Candidate Number With Matching ID Found!"); }
    static QString notFoundTitle() { return QStringLiteral("SORRY!"); }
    // What is written back for a count text that is not understood.
    static QByteArray rejectedCountReply() { return QByteArrayLiteral("?\r"); }

    // The count a text stands for: decimal digits only (no sign, no spaces), 0 to 32767,
    // without the CR that ends it. std::nullopt when it is not such a number.
    static std::optional<qint16> parseCount(const QString &text);

signals:
    // A count was committed to ResultsList: the row written (its rowid), the booth text without
    // its CR, the row's Cand_No and the value now stored.
    void stored(qint64 rowid, const QString &booth, int candNo, qint16 votes);
    // A completed line started a collection; the booth text comes next.
    void started();
    // The collection ended after its last cycle (finished) or was abandoned.
    void finished();
    void abandoned();

private:
    void start();
    bool step(const QString &text);   // false: the collection in hand ended meanwhile
    bool lookupBooth();
    bool lookupCandidate();
    bool echo(const QByteArray &bytes);
    bool recordCount();
    void finish();
    void showProgress();
    bool isAcknowledgement(const QString &answer) const;
    bool current(quint64 generation) const { return generation == m_generation && m_stage != Stage::Idle; }

    ExchangeState &m_state;
    LinePort &m_port;
    ResultsStore &m_store;
    WindowControls &m_window;
    Prompter &m_prompter;

    Stage m_stage = Stage::Idle;
    QString m_buffer;            // received text not processed yet
    bool m_processing = false;   // a takeRawInput() further up the stack is processing m_buffer
    quint64 m_generation = 0;    // changes with every start and abandon

    std::optional<qint64> m_boothRow;     // rowid of the booth's first row, this cycle
    std::optional<qint64> m_candidateRow; // rowid of the candidate's row within the booth
    bool m_countUnderstood = false;
    int m_storedCount = 0;
};
