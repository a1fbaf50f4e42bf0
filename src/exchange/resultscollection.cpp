#include "exchange/resultscollection.h"

#include "common/ansicodec.h"
#include "common/errors.h"
#include "common/exchangestate.h"
#include "common/prompter.h"
#include "common/windowcontrols.h"
#include "database/resultsstore.h"
#include "exchange/lineport.h"

namespace {

constexpr Panel kStatusPanel = Panel::Status;
const QChar kCr = QLatin1Char('\r');

// The text without the CR that ends it: the form used for lookups and shown to the operator.
QString withoutLineEnd(const QString &text)
{
    return text.endsWith(kCr) ? text.chopped(1) : text;
}

// Resets a flag when the scope ends, also when a step throws.
class FlagGuard
{
public:
    explicit FlagGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

ResultsCollection::ResultsCollection(ExchangeState &state, LinePort &port, ResultsStore &store,
                                     WindowControls &window, Prompter &prompter, QObject *parent)
    : QObject(parent), m_state(state), m_port(port), m_store(store), m_window(window), m_prompter(prompter)
{
}

ResultsCollection::~ResultsCollection() = default;

std::optional<qint16> ResultsCollection::parseCount(const QString &text)
{
    const QString digits = withoutLineEnd(text);
    if (digits.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > 32767)
            return std::nullopt;   // leading zeros are fine; the value decides
    }
    if (value > 32767)
        return std::nullopt;
    return static_cast<qint16>(value);
}

LineOutcome ResultsCollection::handleLine()
{
    // The line only starts a collection; its text is not used. While a collection runs the
    // receive path hands over raw text, not lines, so a line here means none is running.
    if (m_stage == Stage::Idle)
        start();
    return LineOutcome::Normal;
}

void ResultsCollection::start()
{
    ++m_generation;
    m_buffer.clear();
    m_state.okText = QStringLiteral("$OK\r");
    m_state.candidateIndex = 1;
    m_boothRow.reset();
    m_candidateRow.reset();
    m_countUnderstood = false;
    m_storedCount = 0;
    m_stage = Stage::BoothText;
    showProgress();
    emit started();
}

void ResultsCollection::abandon()
{
    if (m_stage == Stage::Idle)
        return;
    ++m_generation;
    m_stage = Stage::Idle;
    m_buffer.clear();
    m_window.setPanelText(kStatusPanel,
                          QStringLiteral("Status: Results: abandoned at booth %1, candidate %2 of %3, %4 stored")
                              .arg(withoutLineEnd(m_state.boothText))
                              .arg(m_state.candidateIndex)
                              .arg(CandidateCycles)
                              .arg(m_storedCount));
    emit abandoned();
}

QString ResultsCollection::takeRawInput(const QString &text)
{
    if (m_stage == Stage::Idle)
        return text;
    m_buffer += text;
    // Text that arrives while a message box of ours is open (a nested notification) waits its
    // turn: the call further up the stack takes it once the text in hand is done.
    if (m_processing)
        return QString();
    FlagGuard guard(m_processing);
    while (m_stage != Stage::Idle) {
        const qsizetype cr = m_buffer.indexOf(kCr);
        if (cr < 0)
            break;
        const QString piece = m_buffer.left(cr + 1);
        m_buffer.remove(0, cr + 1);
        step(piece);
    }
    if (m_stage != Stage::Idle)
        return QString();
    // The collection is over: what the unit sent behind its last answer is ordinary input.
    const QString rest = m_buffer;
    m_buffer.clear();
    return rest;
}

bool ResultsCollection::isAcknowledgement(const QString &answer) const
{
    return answer == m_state.okText;
}

bool ResultsCollection::step(const QString &text)
{
    switch (m_stage) {
    case Stage::Idle:
        return false;

    case Stage::BoothText:
        m_state.boothText = text;
        m_stage = Stage::BoothAnswer;
        return echo(AnsiCodec::toBytes(text));

    case Stage::BoothAnswer:
        m_state.resultsAnswer = text;
        m_state.boothAnswerMatch = QString::compare(m_state.okText, text, Qt::CaseSensitive);
        if (!isAcknowledgement(text)) {
            m_stage = Stage::BoothText;
            return true;
        }
        m_stage = Stage::CandidateText;
        showProgress();
        return lookupBooth();

    case Stage::CandidateText:
        m_state.candidateText = text;
        m_stage = Stage::CandidateAnswer;
        return echo(AnsiCodec::toBytes(text));

    case Stage::CandidateAnswer:
        m_state.resultsAnswer = text;
        m_state.candidateAnswerMatch = QString::compare(m_state.okText, text, Qt::CaseSensitive);
        if (!isAcknowledgement(text)) {
            m_stage = Stage::CandidateText;
            return lookupBooth();
        }
        m_stage = Stage::CountText;
        return lookupCandidate();

    case Stage::CountText: {
        const std::optional<qint16> count = parseCount(text);
        m_countUnderstood = count.has_value();
        m_state.voteCount = count.value_or(0);
        m_stage = Stage::CountAnswer;
        return echo(count ? QByteArray::number(*count) + '\r' : rejectedCountReply());
    }

    case Stage::CountAnswer:
        m_state.resultsAnswer = text;
        m_state.countAnswerMatch = QString::compare(m_state.okText, text, Qt::CaseSensitive);
        // A count that was not understood is taken again even if the unit acknowledges "?".
        if (!isAcknowledgement(text) || !m_countUnderstood) {
            m_stage = Stage::CountText;
            return lookupCandidate();
        }
        if (!recordCount())
            return false;
        ++m_state.candidateIndex;
        if (m_state.candidateIndex > CandidateCycles) {
            finish();
            return false;
        }
        m_stage = Stage::CandidateText;
        showProgress();
        return lookupBooth();
    }
    return false;
}

bool ResultsCollection::echo(const QByteArray &bytes)
{
    const quint64 generation = m_generation;
    try {
        m_port.output(bytes);
        return current(generation);
    } catch (const OperationError &e) {
        // The unit cannot get its echo: this collection cannot go on.
        if (!current(generation))
            return false;
        abandon();
        m_prompter.warn(e.message());
        return false;
    }
}

bool ResultsCollection::lookupBooth()
{
    const quint64 generation = m_generation;
    m_boothRow.reset();
    const QString booth = withoutLineEnd(m_state.boothText);
    try {
        // The store keeps its connection between cycles; it is opened when the first lookup
        // needs it (and again after a failure closed it).
        if (!m_store.isOpen())
            m_store.open();
        m_boothRow = m_store.findBooth(booth);
    } catch (const OperationError &e) {
        // Reported with its own text and handled as not found: nothing is written this cycle.
        m_prompter.warn(e.message());
        return current(generation);
    }
    if (!m_boothRow)
        m_prompter.message(boothNotFoundText(), Prompter::Buttons::Ok, Prompter::Icon::None, notFoundTitle());
    return current(generation);
}

bool ResultsCollection::lookupCandidate()
{
    const quint64 generation = m_generation;
    m_candidateRow.reset();
    m_state.candidateNumber = 0;
    // The lookup is limited to the booth's rows. With no booth row this cycle the operator has
    // just been told that the booth is unknown; the candidate is then not looked up or reported.
    if (!m_boothRow)
        return true;
    std::optional<ResultsStore::Row> row;
    try {
        row = m_store.findCandidate(withoutLineEnd(m_state.boothText), withoutLineEnd(m_state.candidateText));
    } catch (const OperationError &e) {
        m_prompter.warn(e.message());
        return current(generation);
    }
    if (!row) {
        m_prompter.message(candidateNotFoundText(), Prompter::Buttons::Ok, Prompter::Icon::None, notFoundTitle());
        return current(generation);
    }
    m_candidateRow = row->rowid;
    m_state.candidateNumber = static_cast<qint16>(row->candNo.toInt());
    return true;
}

bool ResultsCollection::recordCount()
{
    if (!m_candidateRow)
        return true;   // booth or candidate not in ResultsList: nothing is written
    const quint64 generation = m_generation;
    try {
        m_store.storeVotes(*m_candidateRow, m_state.voteCount);
    } catch (const OperationError &e) {
        // The unit has its acknowledgement and goes on; the operator must know this count is
        // missing so the booth can be collected again.
        m_prompter.warn(QStringLiteral("The count %1 of booth %2, candidate %3 was not stored:\n%4")
                            .arg(m_state.voteCount)
                            .arg(withoutLineEnd(m_state.boothText), withoutLineEnd(m_state.candidateText),
                                 e.message()));
        return current(generation);
    }
    ++m_storedCount;
    emit stored(*m_candidateRow, withoutLineEnd(m_state.boothText), m_state.candidateNumber, m_state.voteCount);
    return current(generation);
}

void ResultsCollection::finish()
{
    // What is left in the buffer goes back to the receive path (takeRawInput).
    m_stage = Stage::Idle;
    m_window.setPanelText(kStatusPanel, QStringLiteral("Status: Results: booth %1 done, %2 stored")
                                            .arg(withoutLineEnd(m_state.boothText))
                                            .arg(m_storedCount));
    emit finished();
}

void ResultsCollection::showProgress()
{
    if (m_stage == Stage::BoothText || m_stage == Stage::BoothAnswer) {
        m_window.setPanelText(kStatusPanel, QStringLiteral("Status: Results: waiting for the booth number"));
        return;
    }
    m_window.setPanelText(kStatusPanel, QStringLiteral("Status: Results: booth %1, candidate %2 of %3")
                                            .arg(withoutLineEnd(m_state.boothText))
                                            .arg(m_state.candidateIndex)
                                            .arg(CandidateCycles));
}
