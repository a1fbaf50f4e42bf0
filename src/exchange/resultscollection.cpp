// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/resultscollection.h"

#include "common/ansicodec.h"
#include "common/clock.h"
#include "common/controls.h"
#include "common/errors.h"
#include "common/exchangestate.h"
#include "common/notices.h"
#include "common/prompter.h"
#include "common/windowcontrols.h"
#include "exchange/lineport.h"
#include "exchange/logging.h"
#include "terminal/terminaloutput.h"

#include <QScopedValueRollback>
#include <QUuid>

namespace {

constexpr Panel kStatusPanel = Panel::Status;
const QChar kCr = QLatin1Char('\r');
const QChar kLf = QLatin1Char('\n');

// The text without the CR (and the LF behind it) that ends it: the form used for lookups.
QString withoutLineEnd(const QString &text)
{
    if (text.endsWith(QLatin1String("\r\n")))
        return text.chopped(2);
    return text.endsWith(kCr) ? text.chopped(1) : text;
}

// The line end a text came with, for its echo.
QByteArray lineEndOf(const QString &text)
{
    return text.endsWith(QLatin1String("\r\n")) ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\r");
}

QString plural(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}   // namespace

ResultsCollection::ResultsCollection(const Services &services, QObject *parent)
    : QObject(parent), m_state(services.state), m_port(services.port), m_store(services.store),
      m_window(services.window), m_prompter(services.prompter), m_notices(services.notices),
      m_terminal(services.terminal), m_clock(services.clock), m_device(services.device)
{
    connect(&m_store, &ResultsWorker::answered, this, &ResultsCollection::onAnswered);
    connect(&m_store, &ResultsWorker::failing, this, &ResultsCollection::onFailing);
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
    return static_cast<qint16>(value);
}

QString ResultsCollection::shown(const QString &received)
{
    const QString text = withoutLineEnd(received);
    if (text.size() <= ShownTextLength)
        return text;
    return text.left(ShownTextLength) + QChar(0x2026);
}

bool ResultsCollection::takesRawInput() const
{
    if (m_stage == Stage::Resync)
        return m_selected;
    return m_stage != Stage::Idle;
}

LineOutcome ResultsCollection::handleLine()
{
    // The line only starts a collection; its text is not used. While a collection runs the
    // receive path hands over raw text, not lines, so a line here means none is running.
    if (m_stage == Stage::Idle) {
        if (!m_closedReason.isEmpty()) {
            m_window.setPanelText(kStatusPanel,
                                  QStringLiteral("Status: Results: no collection: %1").arg(m_closedReason));
            return LineOutcome::Normal;
        }
        start();
    }
    return LineOutcome::Normal;
}

void ResultsCollection::start()
{
    ++m_generation;
    m_buffer.clear();
    m_pos = m_scanFrom = m_tailStart = 0;
    m_discarding = m_lfMayFollow = false;
    m_lastEcho = Echoed::Nothing;
    m_wait = Wait::None;
    m_waitTag = m_waitJob = 0;
    m_state.okText = QStringLiteral("$OK\r");
    m_state.candidateIndex = 1;
    m_collectionId.clear();
    m_ward = QVariant();
    m_boothRow.reset();
    m_candidateRow.reset();
    m_countUnderstood = false;
    m_refused.clear();
    clearPreEcho();
    m_storedCount = 0;
    m_lastInputMs = m_clock.elapsedMs();
    setStage(Stage::BoothText);
    emit started();
}

void ResultsCollection::setStage(Stage stage)
{
    m_stage = stage;
    m_waitingSinceMs = m_clock.elapsedMs();
    showProgress();
    emit stageChanged(stage);
}

bool ResultsCollection::countWaiting() const
{
    return running() && m_wait == Wait::CountStore;
}

QString ResultsCollection::waitingCountText() const
{
    return QStringLiteral("The count %1 for booth %2, candidate %3")
        .arg(m_state.voteCount)
        .arg(shown(m_state.boothText), shown(m_state.candidateText));
}

QString ResultsCollection::progressText() const
{
    return QStringLiteral("booth %1, candidate %2 of %3, %4")
        .arg(shown(m_state.boothText))
        .arg(m_state.candidateIndex)
        .arg(CandidateCycles)
        .arg(plural(m_storedCount, "count stored", "counts stored"));
}

QString ResultsCollection::quietGapText() const
{
    const QString seconds = m_quietGapMs % 1000 == 0 ? QString::number(m_quietGapMs / 1000)
                                                     : QString::number(m_quietGapMs / 1000.0, 'g', 3);
    return QStringLiteral("Status: Results: waiting for the unit to start again (line quiet for %1 s)").arg(seconds);
}

void ResultsCollection::abandon(const QString &reason, WaitingCount waiting)
{
    if (!running())
        return;
    QString why = reason;
    if (m_wait == Wait::CountStore) {
        if (waiting == WaitingCount::Drop && m_store.cancel(m_waitJob)) {
            m_jobWhat.remove(m_waitTag);
            QString lost = waitingCountText();
            lost[0] = lost[0].toLower();
            why += QStringLiteral("; %1, acknowledged and not stored yet, was given up").arg(lost);
        }
        // Kept, it is stored when the database allows; its answer then finds no collection.
    } else if (m_wait == Wait::EchoAudit) {
        // Not echoed yet: the unit has not seen it, nothing is lost.
        if (m_store.cancel(m_waitJob))
            m_jobWhat.remove(m_waitTag);
    }
    if (m_preEchoTag != 0 && !m_preEchoDone && m_store.cancel(m_preEchoJob))
        m_jobWhat.remove(m_preEchoTag);
    const QString what = progressText();
    if (!m_collectionId.isEmpty()) {
        ResultsWorker::Request r;
        r.kind = ResultsWorker::Request::Kind::Audit;
        r.audit = auditFields(AuditRecord::KindAbandon);
        r.audit.reason = why;
        // Lost only with the machine, and then the booth shows as not completed: collected again.
        r.durability = ResultsStore::Durability::Process;
        request(r, Wait::None,
                QStringLiteral("the abandonment of booth %1 is not recorded yet").arg(shown(m_state.boothText)));
    }
    ++m_generation;
    m_wait = Wait::None;
    m_waitTag = m_waitJob = 0;
    clearPreEcho();
    m_buffer.clear();
    m_pos = m_scanFrom = m_tailStart = 0;
    m_discarding = m_lfMayFollow = false;
    withdrawOffer();
    m_quietSinceMs = m_clock.elapsedMs();
    m_terminal.ShowTerminalText(QStringLiteral("Results collection abandoned at %1: %2\r").arg(what, shown(why)));
    m_stage = Stage::Resync;
    m_waitingSinceMs = m_quietSinceMs;
    m_window.setPanelText(kStatusPanel, quietGapText());
    emit abandoned();
    emit stageChanged(m_stage);
}

void ResultsCollection::setSelected(bool selected)
{
    m_selected = selected;
    if (selected && m_stage == Stage::Resync) {
        m_quietSinceMs = m_clock.elapsedMs();
        m_window.setPanelText(kStatusPanel, quietGapText());
    }
}

void ResultsCollection::lineOpened()
{
    m_lineOpen = true;
    if (m_stage == Stage::Resync)
        m_quietSinceMs = m_clock.elapsedMs();
}

void ResultsCollection::lineClosed()
{
    m_lineOpen = false;
}

void ResultsCollection::leaveQuietGap()
{
    m_stage = Stage::Idle;
    m_window.setPanelText(
        kStatusPanel, QStringLiteral("Status: Results: the line is quiet; the unit's next text starts a collection"));
    emit stageChanged(m_stage);
}

void ResultsCollection::tick()
{
    const qint64 now = m_clock.elapsedMs();
    if (m_stage == Stage::Resync) {
        if (m_selected && m_lineOpen && now - m_quietSinceMs >= m_quietGapMs)
            leaveQuietGap();
        return;
    }
    if (!running())
        return;
    if (!m_offered && now - m_lastInputMs >= SilenceOfferMs) {
        m_offered = true;
        m_window.setCommandEnabled(Command::AbandonResults, true);
    }
    showProgress();
}

void ResultsCollection::withdrawOffer()
{
    if (!m_offered)
        return;
    m_offered = false;
    m_window.setCommandEnabled(Command::AbandonResults, false);
}

QString ResultsCollection::takeRawInput(const QString &received)
{
    if (m_stage == Stage::Idle)
        return received;
    const qint64 now = m_clock.elapsedMs();
    if (m_stage == Stage::Resync) {
        // The first text after the quiet gap is the unit starting again: the line assembly takes
        // it, and its completed line starts the next collection.
        if (now - m_quietSinceMs >= m_quietGapMs) {
            leaveQuietGap();
            return received;
        }
        m_quietSinceMs = now;
        return QString();
    }
    if (received.isEmpty())
        return QString();
    m_lastInputMs = now;
    withdrawOffer();

    QString text = received;
    if (m_lfMayFollow) {
        m_lfMayFollow = false;
        if (text.startsWith(kLf)) {
            text.remove(0, 1);
            lateLineFeed();
        }
    }
    if (m_discarding) {
        // The rest of a text that was too long, up to and with its line end.
        qsizetype cr = text.indexOf(kCr);
        if (cr < 0)
            return QString();
        m_discarding = false;
        if (cr + 1 < text.size() && text[cr + 1] == kLf)
            ++cr;
        text.remove(0, cr + 1);
    }
    const qsizetype lastCr = text.lastIndexOf(kCr);
    if (lastCr >= 0)
        m_tailStart = m_buffer.size() + lastCr + 1;
    m_buffer += text;
    // A text that has not ended within the cap is dropped up to its CR. Texts that pile up while
    // the host waits are dropped beyond two of the longest (a unit waits for its echo; one that
    // floods is out of step).
    if (m_buffer.size() - std::max(m_tailStart, m_pos) > MaxTextLength) {
        discardText(CommEventHandler::lineTooLongText());
        m_discarding = true;
    } else if (m_buffer.size() - m_pos > 2 * (MaxTextLength + 2)) {
        discardText(QStringLiteral("more than 131,072 characters received while waiting discarded"));
    }
    // The count arrived while its candidate is being looked up: its "echo" row goes to the worker
    // now, right behind the lookup.
    if (m_wait == Wait::CandidateLookup && m_preEchoTag == 0) {
        if (const std::optional<QString> next = peekPiece())
            submitEchoWithLookup(*next, false);
    }
    process();
    if (m_stage != Stage::Idle)
        return QString();
    // The collection is over: what the unit sent behind its last answer is ordinary input.
    const QString rest = m_buffer.mid(m_pos);
    m_buffer.clear();
    m_pos = m_scanFrom = m_tailStart = 0;
    return rest;
}

void ResultsCollection::discardText(const QString &why)
{
    m_buffer.clear();
    m_buffer.squeeze();
    m_pos = m_scanFrom = m_tailStart = 0;
    m_window.setPanelText(kStatusPanel, QStringLiteral("Status: ") + why);
    qCWarning(lcExchange) << "results collection:" << why;
}

std::optional<QString> ResultsCollection::nextPiece()
{
    const qsizetype cr = m_buffer.indexOf(kCr, std::max(m_pos, m_scanFrom));
    if (cr < 0) {
        m_scanFrom = m_buffer.size();
        return std::nullopt;
    }
    qsizetype end = cr + 1;
    m_lfMayFollow = false;
    if (end < m_buffer.size()) {
        if (m_buffer[end] == kLf)
            ++end;   // the LF belongs to this text's line end
    } else {
        m_lfMayFollow = true;   // it may come with the next chunk
    }
    QString piece = m_buffer.mid(m_pos, end - m_pos);
    m_pos = m_scanFrom = end;
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = m_scanFrom = m_tailStart = 0;
    } else if (m_pos > 4096) {
        m_buffer.remove(0, m_pos);
        m_scanFrom -= m_pos;
        m_tailStart = std::max<qsizetype>(0, m_tailStart - m_pos);
        m_pos = 0;
    }
    return piece;
}

// The next complete text in the buffer, without taking it.
std::optional<QString> ResultsCollection::peekPiece() const
{
    const qsizetype cr = m_buffer.indexOf(kCr, m_pos);
    if (cr < 0)
        return std::nullopt;
    qsizetype end = cr + 1;
    if (end < m_buffer.size() && m_buffer[end] == kLf)
        ++end;
    return m_buffer.mid(m_pos, end - m_pos);
}

void ResultsCollection::process()
{
    // Text that arrives while a message box of ours is open (a nested notification) waits its
    // turn: the call further up the stack takes it once the text in hand is done.
    if (m_processing)
        return;
    QScopedValueRollback<bool> guard(m_processing, true);
    while (running() && m_wait == Wait::None) {
        const std::optional<QString> piece = nextPiece();
        if (!piece)
            break;
        step(*piece);
    }
}

bool ResultsCollection::isAcknowledgement(const QString &answer) const
{
    return answer == m_state.okText || answer == m_state.okText + kLf;
}

void ResultsCollection::step(const QString &piece)
{
    const QString answer = piece.endsWith(QLatin1String("\r\n")) ? piece.chopped(1) : piece;
    switch (m_stage) {
    case Stage::Idle:
    case Stage::Resync: return;

    case Stage::BoothText:
        m_state.boothText = piece;
        setStage(Stage::BoothAnswer);
        echo(AnsiCodec::toBytes(piece));
        return;

    case Stage::BoothAnswer:
        m_state.resultsAnswer = piece;
        m_state.boothAnswerMatch = QString::compare(m_state.okText, answer, Qt::CaseSensitive);
        m_lastEcho = Echoed::Nothing;
        if (!isAcknowledgement(piece)) {
            setStage(Stage::BoothText);
            return;
        }
        {
            // The collection of this booth begins: it is recorded with the booth's ward.
            m_collectionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            ResultsWorker::Request r;
            r.kind = ResultsWorker::Request::Kind::Audit;
            r.audit = auditFields(AuditRecord::KindStart);
            r.booth = withoutLineEnd(m_state.boothText);
            r.lookUpWard = true;
            r.durability = ResultsStore::Durability::Process;   // the first count's commit flushes it
            request(r, Wait::None,
                    QStringLiteral("the start of the collection of booth %1 is not recorded yet")
                        .arg(shown(m_state.boothText)));
        }
        setStage(Stage::CandidateText);
        lookUpBooth();
        return;

    case Stage::CandidateText:
        m_state.candidateText = piece;
        setStage(Stage::CandidateAnswer);
        echo(AnsiCodec::toBytes(piece));
        return;

    case Stage::CandidateAnswer:
        m_state.resultsAnswer = piece;
        m_state.candidateAnswerMatch = QString::compare(m_state.okText, answer, Qt::CaseSensitive);
        m_lastEcho = Echoed::Nothing;
        if (!isAcknowledgement(piece)) {
            setStage(Stage::CandidateText);
            lookUpBooth();
            return;
        }
        setStage(Stage::CountText);
        lookUpCandidate();
        return;

    case Stage::CountText: {
        const std::optional<qint16> count = parseCount(piece);
        m_countUnderstood = count.has_value();
        m_state.voteCount = count.value_or(0);
        const QByteArray lineEnd = lineEndOf(piece);
        setStage(Stage::CountAnswer);
        if (!count) {
            refuse(piece);
            echo(rejectedCountReply() + lineEnd.mid(1));
            return;
        }
        m_refused.clear();
        const QByteArray reply = QByteArray::number(*count) + lineEnd;
        const bool early = !m_preEchoFor.isEmpty() && m_preEchoFor == piece;
        if (!m_candidateRow || !m_store.auditTrail() || (early && m_preEchoDone && m_preEchoWritten)) {
            // Nothing to record first (nothing can be stored for it, or no trail is kept), or its
            // "echo" row is written already.
            clearPreEcho();
            echo(reply);
            return;
        }
        if (early && !m_preEchoDone) {
            // Its "echo" row is being written by the job behind the lookup: the echo waits for it.
            m_deferredEcho = reply;
            m_lastEcho = Echoed::Deferred;
            m_wait = Wait::EchoAudit;
            m_waitTag = m_preEchoTag;
            m_waitJob = m_preEchoJob;
            clearPreEcho();
            showProgress();
            return;
        }
        clearPreEcho();
        // The count is recorded as echoed (its acknowledgement awaited) before the unit sees it,
        // so that a count acknowledged but never stored (the program ended in between) shows.
        ResultsWorker::Request r;
        r.kind = ResultsWorker::Request::Kind::Audit;
        r.audit = auditFields(AuditRecord::KindEcho);
        r.audit.candNo = m_candidateRow->candNo;
        r.audit.oldVotes = m_candidateRow->votes;
        r.audit.newVotes = qlonglong(*count);
        r.durability = ResultsStore::Durability::Process;
        m_deferredEcho = reply;
        m_lastEcho = Echoed::Deferred;
        request(r, Wait::EchoAudit,
                QStringLiteral("the count %1 for booth %2, candidate %3 is not echoed yet")
                    .arg(*count)
                    .arg(shown(m_state.boothText), shown(m_state.candidateText)));
        return;
    }

    case Stage::CountAnswer:
        m_state.resultsAnswer = piece;
        m_state.countAnswerMatch = QString::compare(m_state.okText, answer, Qt::CaseSensitive);
        m_lastEcho = Echoed::Nothing;
        // A count that was not understood is taken again even if the unit acknowledges "?".
        if (!isAcknowledgement(piece) || !m_countUnderstood) {
            setStage(Stage::CountText);
            lookUpCandidate();
            return;
        }
        if (!m_candidateRow) {
            nextCycle();   // booth or candidate not in ResultsList: nothing is written
            return;
        }
        {
            ResultsWorker::Request r;
            r.kind = ResultsWorker::Request::Kind::StoreCount;
            r.rowid = m_candidateRow->rowid;
            r.votes = m_state.voteCount;
            r.audit = auditFields(AuditRecord::KindCount);
            request(r, Wait::CountStore, waitingCountText() + QStringLiteral(" is not stored yet"));
        }
        showProgress();
        return;
    }
}

void ResultsCollection::refuse(const QString &countText)
{
    m_refused = QStringLiteral("count \"%1\" for booth %2, candidate %3 refused (must be 0 to 32767)")
                    .arg(shown(countText), shown(m_state.boothText), shown(m_state.candidateText));
    m_terminal.ShowTerminalText(m_refused + kCr);
    showProgress();
}

void ResultsCollection::echo(const QByteArray &bytes)
{
    const quint64 generation = m_generation;
    m_lastEcho = Echoed::Sent;
    try {
        m_port.output(bytes);
    } catch (const OperationError &e) {
        // The unit cannot get its echo: this collection cannot go on.
        if (generation != m_generation || !running())
            return;
        abandon(QStringLiteral("the echo could not be written: ") + e.message(), WaitingCount::Keep);
        m_prompter.warn(e.message());
    }
}

void ResultsCollection::lateLineFeed()
{
    // The LF behind the CR of the last text: part of its line end.
    switch (m_lastEcho) {
    case Echoed::Sent: echo(QByteArrayLiteral("\n")); break;
    case Echoed::Deferred: m_deferredEcho += '\n'; break;
    case Echoed::Nothing: break;
    }
    if (m_stage == Stage::BoothAnswer)
        m_state.boothText += kLf;
    else if (m_stage == Stage::CandidateAnswer)
        m_state.candidateText += kLf;
    else if (!m_state.resultsAnswer.isEmpty() && m_state.resultsAnswer.endsWith(kCr))
        m_state.resultsAnswer += kLf;
}

quint64 ResultsCollection::request(ResultsWorker::Request request, Wait wait, const QString &what)
{
    // The answer may come at once (a worker on this thread): the wait is set up before.
    if (request.tag == 0)
        request.tag = ++m_lastTag;
    const quint64 tag = request.tag;
    m_jobWhat.insert(tag, what);
    if (wait != Wait::None) {
        m_wait = wait;
        m_waitTag = tag;
        m_waitJob = 0;
    }
    const quint64 id = m_store.submit(request);
    if (wait != Wait::None && m_waitTag == tag && m_wait == wait)
        m_waitJob = id;
    if (m_preEchoTag == tag)
        m_preEchoJob = id;
    return id;
}

void ResultsCollection::clearPreEcho()
{
    m_preEchoFor.clear();
    m_preEchoTag = m_preEchoJob = 0;
    m_preEchoDone = m_preEchoWritten = false;
}

// The count's "echo" row written by a lookup of the candidate: as the awaited lookup itself, or
// as a job right behind it when the count arrives while the lookup is under way. Either way the
// worker writes it without waiting for this thread in between.
void ResultsCollection::submitEchoWithLookup(const QString &countText, bool asTheLookup)
{
    const std::optional<qint16> count = parseCount(countText);
    if (!count || !m_store.auditTrail())
        return;
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::FindCandidate;
    r.tag = ++m_lastTag;
    r.booth = withoutLineEnd(m_state.boothText);
    r.candidate = withoutLineEnd(m_state.candidateText);
    r.echoCount = *count;
    r.audit = auditFields(AuditRecord::KindEcho);
    m_preEchoFor = countText;
    m_preEchoTag = r.tag;
    m_preEchoDone = m_preEchoWritten = false;
    if (asTheLookup) {
        request(r, Wait::CandidateLookup,
                QStringLiteral("candidate %1 of booth %2 cannot be looked up yet")
                    .arg(shown(m_state.candidateText), shown(m_state.boothText)));
    } else {
        request(r, Wait::None,
                QStringLiteral("the count %1 for booth %2, candidate %3 is not echoed yet")
                    .arg(*count)
                    .arg(shown(m_state.boothText), shown(m_state.candidateText)));
    }
}

AuditRecord ResultsCollection::auditFields(const char *kind) const
{
    AuditRecord r;
    r.collectionId = m_collectionId;
    r.kind = QString::fromLatin1(kind);
    r.booth = withoutLineEnd(m_state.boothText);
    r.ward = m_ward;
    r.device = m_device ? m_device() : QString();
    return r;
}

void ResultsCollection::lookUpBooth()
{
    m_boothRow.reset();
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::FindBooth;
    r.booth = withoutLineEnd(m_state.boothText);
    request(r, Wait::BoothLookup, QStringLiteral("booth %1 cannot be looked up yet").arg(shown(m_state.boothText)));
}

void ResultsCollection::lookUpCandidate()
{
    m_candidateRow.reset();
    m_state.candidateNumber = 0;
    clearPreEcho();
    // The lookup is limited to the booth's rows. With no booth row this cycle the operator has
    // just been told that the booth is unknown; the candidate is then not looked up or reported.
    if (!m_boothRow)
        return;
    // The unit sends its count right behind the candidate's "$OK": when it is here already, its
    // "echo" row is written with the lookup (before the count is echoed, as always).
    if (const std::optional<QString> next = peekPiece(); next && parseCount(*next) && m_store.auditTrail()) {
        submitEchoWithLookup(*next, true);
        return;
    }
    ResultsWorker::Request r;
    r.kind = ResultsWorker::Request::Kind::FindCandidate;
    r.booth = withoutLineEnd(m_state.boothText);
    r.candidate = withoutLineEnd(m_state.candidateText);
    request(r, Wait::CandidateLookup,
            QStringLiteral("candidate %1 of booth %2 cannot be looked up yet")
                .arg(shown(m_state.candidateText), shown(m_state.boothText)));
}

void ResultsCollection::onFailing(const ResultsWorker::Failure &failure)
{
    const QString what = m_jobWhat.value(failure.tag, QStringLiteral("the results database cannot be used yet"));
    m_failingTag = failure.tag;
    m_failingReason = failure.reason;
    const QString advice = failure.notWritable
        ? QStringLiteral("Make the database file and its folder writable.")
        : QStringLiteral("Free space or close the program holding the database.");
    QString text = what;
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    m_notices.showNotice(Notices::Topic::ResultsStore,
                         QStringLiteral("%1: %2 \u2014 retrying. %3").arg(text, failure.reason, advice));
    if (running())
        showProgress();
}

void ResultsCollection::onAnswered(const ResultsWorker::Reply &reply)
{
    m_jobWhat.remove(reply.tag);
    if (reply.tag == m_failingTag) {
        m_failingTag = 0;
        m_failingReason.clear();
        m_notices.clearNotice(Notices::Topic::ResultsStore);
    }
    if (reply.kind == ResultsWorker::Request::Kind::Audit && reply.audit
        && reply.audit->kind == QLatin1String(AuditRecord::KindStart) && reply.audit->collectionId == m_collectionId)
        m_ward = reply.audit->ward;
    if (reply.tag == m_preEchoTag && reply.tag != 0) {
        m_preEchoDone = true;
        m_preEchoWritten = reply.audit.has_value();
    }
    if (m_wait == Wait::None || reply.tag != m_waitTag)
        return;   // not awaited (an audit row), or for a collection that has ended

    const Wait wait = m_wait;
    m_wait = Wait::None;
    m_waitTag = m_waitJob = 0;
    const quint64 generation = m_generation;
    const bool nested = m_processing;
    {
        QScopedValueRollback<bool> guard(m_processing, true);
        switch (wait) {
        case Wait::None: break;
        case Wait::BoothLookup:
            m_boothRow = reply.boothRow;
            showProgress();
            if (!m_boothRow)
                m_prompter.message(boothNotFoundText(), Prompter::Buttons::Ok, Prompter::Icon::None, notFoundTitle());
            break;
        case Wait::CandidateLookup:
            m_candidateRow = reply.row;
            if (!m_candidateRow) {
                m_prompter.message(candidateNotFoundText(), Prompter::Buttons::Ok, Prompter::Icon::None,
                                   notFoundTitle());
                break;
            }
            m_state.candidateNumber = static_cast<qint16>(m_candidateRow->candNo.toInt());
            break;
        case Wait::EchoAudit: {
            const QByteArray bytes = m_deferredEcho;
            m_deferredEcho.clear();
            echo(bytes);
            showProgress();
            break;
        }
        case Wait::CountStore:
            ++m_storedCount;
            m_refused.clear();
            if (reply.row)
                emit stored(reply.row->rowid, withoutLineEnd(m_state.boothText), reply.row->candNo.toInt(),
                            m_state.voteCount);
            if (generation == m_generation && running())
                nextCycle();
            break;
        }
    }
    if (!nested && generation == m_generation)
        process();
}

void ResultsCollection::nextCycle()
{
    ++m_state.candidateIndex;
    if (m_state.candidateIndex > CandidateCycles) {
        ResultsWorker::Request r;
        r.kind = ResultsWorker::Request::Kind::Audit;
        r.audit = auditFields(AuditRecord::KindComplete);
        r.durability =
            ResultsStore::Durability::Process;   // lost only with the machine: the booth then shows incomplete
        request(
            r, Wait::None,
            QStringLiteral("the end of the collection of booth %1 is not recorded yet").arg(shown(m_state.boothText)));
        finish();
        return;
    }
    setStage(Stage::CandidateText);
    lookUpBooth();
}

void ResultsCollection::finish()
{
    // What is left in the buffer goes back to the receive path (takeRawInput).
    withdrawOffer();
    m_stage = Stage::Idle;
    m_window.setPanelText(kStatusPanel,
                          QStringLiteral("Status: Results: booth %1 done, %2")
                              .arg(shown(m_state.boothText), plural(m_storedCount, "count stored", "counts stored")));
    emit finished();
    emit stageChanged(m_stage);
}

void ResultsCollection::showProgress()
{
    if (!running())
        return;
    const QString booth = shown(m_state.boothText);
    const QString cycle =
        QStringLiteral("booth %1, candidate %2 of %3").arg(booth).arg(m_state.candidateIndex).arg(CandidateCycles);
    const QString candidate = QStringLiteral("booth %1, candidate %2 (%3 of %4)")
                                  .arg(booth, shown(m_state.candidateText))
                                  .arg(m_state.candidateIndex)
                                  .arg(CandidateCycles);
    QString text;
    switch (m_stage) {
    case Stage::Idle:
    case Stage::Resync: return;
    case Stage::BoothText: text = QStringLiteral("waiting for the booth number"); break;
    case Stage::BoothAnswer:
        text = QStringLiteral("booth %1 echoed, waiting for the unit's acknowledgement").arg(booth);
        break;
    case Stage::CandidateText: text = cycle + QStringLiteral(": waiting for the candidate number"); break;
    case Stage::CandidateAnswer:
        text = candidate + QStringLiteral(": echoed, waiting for the unit's acknowledgement");
        break;
    case Stage::CountText: text = candidate + QStringLiteral(": waiting for the count"); break;
    case Stage::CountAnswer:
        if (m_wait == Wait::CountStore)
            text = candidate + QStringLiteral(": storing the count %1").arg(m_state.voteCount);
        else if (m_wait == Wait::EchoAudit)
            text = candidate + QStringLiteral(": recording the count %1").arg(m_state.voteCount);
        else if (m_countUnderstood)
            text = candidate
                + QStringLiteral(": count %1 echoed, waiting for the unit's acknowledgement").arg(m_state.voteCount);
        else
            text = candidate + QStringLiteral(": \"?\" sent, waiting for the unit's answer");
        break;
    }
    if (m_wait != Wait::None && m_failingTag != 0)
        text += QStringLiteral(": not done yet: %1 \u2014 retrying, the unit waits").arg(m_failingReason);
    if (!m_refused.isEmpty() && (m_stage == Stage::CountText || m_stage == Stage::CountAnswer))
        text = m_refused + QStringLiteral("; ") + text;
    const qint64 now = m_clock.elapsedMs();
    const qint64 waited = (now - m_waitingSinceMs) / 1000;
    if (waited >= 2)
        text += QStringLiteral(" (%1 s)").arg(waited);
    if (m_offered)
        text += QStringLiteral("; nothing received for %1 s: Database > Abandon Results Collection ends it")
                    .arg((now - m_lastInputMs) / 1000);
    m_window.setPanelText(kStatusPanel, QStringLiteral("Status: Results: ") + text);
}
