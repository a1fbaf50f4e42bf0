// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/resultscollection.h"

#include "common/ansicodec.h"
#include "common/clock.h"
#include "common/controls.h"
#include "common/errors.h"
#include "common/notices.h"
#include "common/prompter.h"
#include "common/windowcontrols.h"
#include "database/audittrail.h"
#include "exchange/lineport.h"
#include "serial/lineassembler.h"
#include "terminal/terminaloutput.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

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
    return QStringLiteral("%1 %2").arg(QString::number(n), QLatin1String(n == 1 ? one : many));
}

}   // namespace

// A pass of the collection (a text, a store's answer, a line): the status text is built once at
// its end, after whatever the pass wrote to the unit, not at every stage it went through.
class ResultsCollection::Pass
{
public:
    explicit Pass(ResultsCollection &c) : m_c(c) { ++m_c.m_passDepth; }
    ~Pass()
    {
        if (--m_c.m_passDepth == 0)
            m_c.flushProgress();
    }
    Pass(const Pass &) = delete;
    Pass &operator=(const Pass &) = delete;

private:
    ResultsCollection &m_c;
};

ResultsCollection::ResultsCollection(const Services &services, QObject *parent)
    : QObject(parent), m_lines(services.lines), m_linesAgain(services.linesAgain), m_port(services.port),
      m_window(services.window), m_prompter(services.prompter), m_notices(services.notices),
      m_terminal(services.terminal), m_clock(services.clock), m_store(services.store, services.notices, services.device)
{
    connect(&m_store, &CollectionStore::answered, this, &ResultsCollection::onAnswered);
    connect(&m_store, &CollectionStore::failingChanged, this, [this] {
        if (running())
            showProgress();
    });
    m_lines.setTextsNotifier([this] { textsArrived(); });
}

ResultsCollection::~ResultsCollection()
{
    m_lines.setTextsNotifier(nullptr);
}

std::optional<qint16> ResultsCollection::parseCount(const QString &text)
{
    const QString digits = withoutLineEnd(text);
    qsizetype i = 0;
    bool negative = false;
    if (!digits.isEmpty() && (digits[0] == QLatin1Char('-') || digits[0] == QLatin1Char('+'))) {
        negative = digits[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= digits.size())
        return std::nullopt;
    int value = 0;
    for (; i < digits.size(); ++i) {
        const QChar c = digits[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > 32768)
            return std::nullopt;   // leading zeros are fine; the value decides
    }
    if (!negative && value > 32767)
        return std::nullopt;
    return static_cast<qint16>(negative ? -value : value);
}

QString ResultsCollection::shown(const QString &received)
{
    const QString text = withoutLineEnd(received);
    if (text.size() <= ShownTextLength)
        return text;
    return text.left(ShownTextLength) + QChar(0x2026);
}

QString ResultsCollection::booth() const
{
    return withoutLineEnd(m_state.boothText);
}

QString ResultsCollection::candidate() const
{
    return withoutLineEnd(m_state.candidateText);
}

std::optional<CollectionStore::Count> ResultsCollection::countOf(const QString &text) const
{
    const std::optional<qint16> value = parseCount(text);
    if (!value)
        return std::nullopt;
    return CollectionStore::Count{text, *value};
}

LineOutcome ResultsCollection::handleLine(const QString &)
{
    const Pass pass(*this);
    // The line only starts a collection; its text is not used. While a collection runs, or the
    // collection holds, the receive path hands over texts, not lines.
    if (m_stage == Stage::Idle) {
        if (!m_closedReason.isEmpty()) {
            m_window.setPanelText(kStatusPanel,
                                  QCoreApplication::translate("ResultsCollection", "Status: Results: no collection: %1")
                                      .arg(m_closedReason));
            return LineOutcome::Normal;
        }
        start();
    } else if (m_stage == Stage::Held) {
        ++m_ignored;
        showHold();
    }
    return LineOutcome::Normal;
}

void ResultsCollection::start()
{
    ++m_generation;
    m_lines.takeTexts();
    m_lastEcho = Echoed::Nothing;
    m_deferredEcho.clear();
    m_state = ResultsState();
    m_state.okText = QStringLiteral("$OK\r");
    m_state.candidateIndex = 1;
    m_boothRow.reset();
    m_candidateRow.reset();
    m_countUnderstood = false;
    m_refused.clear();
    m_negative.clear();
    m_storedCount = 0;
    m_quietSinceMs = m_clock.elapsedMs();
    m_window.setCommandEnabled(Command::AbandonResults, true);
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

void ResultsCollection::echoInStage(Stage stage, const QByteArray &bytes)
{
    // The echo goes out first; the status text and the stage's notification follow it.
    m_stage = stage;
    m_waitingSinceMs = m_clock.elapsedMs();
    const quint64 generation = m_generation;
    echo(bytes);
    if (generation != m_generation)
        return;   // it could not be written: the collection holds
    showProgress();
    emit stageChanged(stage);
}

bool ResultsCollection::countWaiting() const
{
    return running() && m_store.waiting() == CollectionStore::Wait::CountStore;
}

QString ResultsCollection::waitingCountText() const
{
    return QStringLiteral("The count %1 for booth %2, candidate %3")
        .arg(QString::number(m_state.voteCount), shown(m_state.boothText), shown(m_state.candidateText));
}

QString ResultsCollection::progressText() const
{
    return QStringLiteral("booth %1, candidate %2 of %3, %4")
        .arg(shown(m_state.boothText), QString::number(m_state.candidateIndex), QString::number(CandidateCycles),
             plural(m_storedCount, "count stored", "counts stored"));
}

void ResultsCollection::textsArrived()
{
    const Pass pass(*this);
    m_quietSinceMs = m_clock.elapsedMs();
    if (m_stage == Stage::Held) {
        // Nothing is taken: each text only counts.
        const int before = m_ignored;
        while (const std::optional<LineAssembler::Text> text = m_lines.nextText())
            if (!text->lineEndRest)
                ++m_ignored;
        if (m_ignored != before)
            showHold();
        return;
    }
    if (!running())
        return;
    // The count arrived while its candidate is being looked up: its "echo" row goes to the worker
    // now, right behind the lookup.
    if (m_store.waiting() == CollectionStore::Wait::CandidateLookup) {
        if (const std::optional<QString> next = m_lines.peekText())
            if (const std::optional<CollectionStore::Count> count = countOf(*next))
                m_store.echoBehindLookup(
                    booth(), candidate(), *count,
                    QStringLiteral("the count %1 for booth %2, candidate %3 is not echoed yet")
                        .arg(QString::number(count->value), shown(m_state.boothText), shown(m_state.candidateText)));
    }
    process();
}

void ResultsCollection::process()
{
    // Text that arrives while a message box of ours is open (a nested notification) waits its
    // turn: the call further up the stack takes it once the text in hand is done.
    if (m_processing)
        return;
    QScopedValueRollback<bool> guard(m_processing, true);
    while (running() && m_store.waiting() == CollectionStore::Wait::None) {
        const std::optional<LineAssembler::Text> text = m_lines.nextText();
        if (!text)
            break;
        if (text->lineEndRest)
            lateLineFeed();
        else
            step(text->text);
    }
}

bool ResultsCollection::isAcknowledgement(const QString &answer) const
{
    return answer == m_state.okText || answer == m_state.okText + kLf;
}

void ResultsCollection::step(const QString &text)
{
    const QString answer = text.endsWith(QLatin1String("\r\n")) ? text.chopped(1) : text;
    switch (m_stage) {
    case Stage::Idle:
    case Stage::Held: return;

    case Stage::BoothText:
        m_state.boothText = text;
        echoInStage(Stage::BoothAnswer, AnsiCodec::toBytes(text));
        return;

    case Stage::BoothAnswer:
        m_state.resultsAnswer = text;
        m_state.boothAnswerMatch = QString::compare(m_state.okText, answer, Qt::CaseSensitive);
        m_lastEcho = Echoed::Nothing;
        if (!isAcknowledgement(text)) {
            setStage(Stage::BoothText);
            return;
        }
        // The collection of this booth begins: it is recorded with the booth's ward.
        m_store.begin(booth(),
                      QStringLiteral("the start of the collection of booth %1 is not recorded yet")
                          .arg(shown(m_state.boothText)));
        setStage(Stage::CandidateText);
        lookUpBooth();
        return;

    case Stage::CandidateText:
        m_state.candidateText = text;
        echoInStage(Stage::CandidateAnswer, AnsiCodec::toBytes(text));
        return;

    case Stage::CandidateAnswer:
        m_state.resultsAnswer = text;
        m_state.candidateAnswerMatch = QString::compare(m_state.okText, answer, Qt::CaseSensitive);
        m_lastEcho = Echoed::Nothing;
        if (!isAcknowledgement(text)) {
            setStage(Stage::CandidateText);
            lookUpBooth();
            return;
        }
        setStage(Stage::CountText);
        lookUpCandidate();
        return;

    case Stage::CountText: {
        const std::optional<qint16> count = parseCount(text);
        m_countUnderstood = count.has_value();
        m_state.voteCount = count.value_or(0);
        const QByteArray lineEnd = lineEndOf(text);
        if (!count) {
            setStage(Stage::CountAnswer);
            refuse(text);
            echo(rejectedCountReply() + lineEnd.mid(1));
            return;
        }
        m_refused.clear();
        const QByteArray reply = QByteArray::number(*count) + lineEnd;
        const CollectionStore::EchoRow echoRow = m_store.echoRowFor(text, m_candidateRow.has_value());
        if (echoRow == CollectionStore::EchoRow::NotNeeded) {
            echoInStage(Stage::CountAnswer, reply);
            return;
        }
        setStage(Stage::CountAnswer);
        switch (echoRow) {
        case CollectionStore::EchoRow::NotNeeded: return;
        case CollectionStore::EchoRow::Coming:
            m_deferredEcho = reply;
            m_lastEcho = Echoed::Deferred;
            showProgress();
            return;
        case CollectionStore::EchoRow::Needed:
            // The answer may come at once (a worker on this thread): the echo is ready before.
            m_deferredEcho = reply;
            m_lastEcho = Echoed::Deferred;
            m_store.recordEcho(
                *m_candidateRow, *count,
                QStringLiteral("the count %1 for booth %2, candidate %3 is not echoed yet")
                    .arg(QString::number(*count), shown(m_state.boothText), shown(m_state.candidateText)));
            showProgress();
            return;
        }
        return;
    }

    case Stage::CountAnswer:
        m_state.resultsAnswer = text;
        m_state.countAnswerMatch = QString::compare(m_state.okText, answer, Qt::CaseSensitive);
        m_lastEcho = Echoed::Nothing;
        // A count that was not understood is taken again even if the unit acknowledges "?".
        if (!isAcknowledgement(text) || !m_countUnderstood) {
            setStage(Stage::CountText);
            lookUpCandidate();
            return;
        }
        if (!m_candidateRow) {
            nextCycle();   // booth or candidate not in ResultsList: nothing is written
            return;
        }
        // The next cycle's booth lookup goes with the count (none after the last cycle).
        const bool more = m_state.candidateIndex < CandidateCycles;
        m_store.storeCount(*m_candidateRow, m_state.voteCount,
                           m_state.voteCount < 0 ? negativeCountReason() : QString(),
                           waitingCountText() + QStringLiteral(" is not stored yet"),
                           more ? std::optional<QString>(booth()) : std::nullopt);
        // The next candidate text came with the "$OK": its row is looked up behind the commit,
        // while the commit is awaited (nothing is taken or echoed before its answer).
        if (more && m_store.waiting() == CollectionStore::Wait::CountStore)
            if (const std::optional<QString> next = m_lines.peekText())
                m_store.prefetchCandidate(booth(), withoutLineEnd(*next),
                                          QStringLiteral("candidate %1 of booth %2 cannot be looked up yet")
                                              .arg(shown(*next), shown(m_state.boothText)));
        showProgress();
        return;
    }
}

void ResultsCollection::refuse(const QString &countText)
{
    m_refused =
        QStringLiteral("count \"%1\" for booth %2, candidate %3 refused (must be a whole number from -32768 to 32767)")
            .arg(shown(countText), shown(m_state.boothText), shown(m_state.candidateText));
    m_terminal.ShowTerminalText(m_refused + kCr);
    showProgress();
}

void ResultsCollection::echo(const QByteArray &bytes)
{
    const quint64 generation = m_generation;
    m_lastEcho = Echoed::Sent;
    m_quietSinceMs = m_clock.elapsedMs();
    try {
        m_port.output(bytes);
    } catch (const OperationError &e) {
        // The unit cannot get its echo: this collection cannot go on.
        if (generation != m_generation || !running())
            return;
        interrupt(QStringLiteral("the echo could not be written: ") + e.message(), WaitingCount::Keep);
        flushProgress();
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

void ResultsCollection::lookUpBooth()
{
    m_boothRow.reset();
    m_store.lookUpBooth(booth(), QStringLiteral("booth %1 cannot be looked up yet").arg(shown(m_state.boothText)));
}

void ResultsCollection::lookUpCandidate()
{
    m_candidateRow.reset();
    m_state.candidateNumber = 0;
    // The lookup is limited to the booth's rows. With no booth row this cycle the operator has
    // just been told that the booth is unknown; the candidate is then not looked up or reported.
    if (!m_boothRow)
        return;
    // The unit sends its count right behind the candidate's "$OK": when it is here already, its
    // "echo" row is written with the lookup (before the count is echoed, as always).
    std::optional<CollectionStore::Count> countHere;
    if (const std::optional<QString> next = m_lines.peekText())
        countHere = countOf(*next);
    m_store.lookUpCandidate(booth(), candidate(), countHere,
                            QStringLiteral("candidate %1 of booth %2 cannot be looked up yet")
                                .arg(shown(m_state.candidateText), shown(m_state.boothText)));
}

void ResultsCollection::onAnswered(CollectionStore::Wait wait, const ResultsWorker::Reply &reply)
{
    const Pass pass(*this);
    const quint64 generation = m_generation;
    const bool nested = m_processing;
    // The host has answered: the unit's silence counts from here.
    m_quietSinceMs = m_clock.elapsedMs();
    {
        QScopedValueRollback<bool> guard(m_processing, true);
        switch (wait) {
        case CollectionStore::Wait::None: break;
        case CollectionStore::Wait::BoothLookup: boothFound(reply.boothRow); break;
        case CollectionStore::Wait::CandidateLookup:
            m_candidateRow = reply.row;
            if (!m_candidateRow) {
                flushProgress();   // the status stands as it is while the box is open
                m_prompter.message(candidateNotFoundText(), Prompter::Buttons::Ok, Prompter::Icon::None,
                                   notFoundTitle());
                break;
            }
            m_state.candidateNumber = static_cast<qint16>(m_candidateRow->candNo.toInt());
            break;
        case CollectionStore::Wait::EchoAudit: {
            const QByteArray bytes = m_deferredEcho;
            m_deferredEcho.clear();
            echo(bytes);
            showProgress();
            break;
        }
        case CollectionStore::Wait::CountStore:
            ++m_storedCount;
            m_refused.clear();
            m_negative.clear();
            if (m_state.voteCount < 0) {
                // Kept as sent; whoever checks the results must know.
                m_negative = QStringLiteral("booth %1, candidate %2: the unit sent %3; stored, check the unit")
                                 .arg(shown(m_state.boothText), shown(m_state.candidateText),
                                      QString::number(m_state.voteCount));
                m_terminal.ShowTerminalText(m_negative + kCr);
            }
            if (generation == m_generation && running())
                nextCycle(reply.boothLookedUp ? std::optional<std::optional<qint64>>(reply.boothRow) : std::nullopt);
            break;
        }
    }
    // Texts received meanwhile are taken now, by this collection or by the next one that the
    // text behind its last answer started.
    if (!nested)
        process();
}

void ResultsCollection::boothFound(const std::optional<qint64> &row)
{
    m_boothRow = row;
    showProgress();
    if (!m_boothRow) {
        flushProgress();   // the status stands as it is while the box is open
        m_prompter.message(boothNotFoundText(), Prompter::Buttons::Ok, Prompter::Icon::None, notFoundTitle());
    }
}

void ResultsCollection::nextCycle(const std::optional<std::optional<qint64>> &boothLookedUp)
{
    ++m_state.candidateIndex;
    if (m_state.candidateIndex > CandidateCycles) {
        m_store.complete(
            QStringLiteral("the end of the collection of booth %1 is not recorded yet").arg(shown(m_state.boothText)));
        finish();
        return;
    }
    setStage(Stage::CandidateText);
    if (!boothLookedUp) {
        lookUpBooth();
        return;
    }
    // Looked up by the worker right after the count's commit.
    boothFound(*boothLookedUp);
}

void ResultsCollection::finish()
{
    m_stage = Stage::Idle;
    m_window.setCommandEnabled(Command::AbandonResults, false);
    QString text = m_storedCount == 1
        ? QCoreApplication::translate("ResultsCollection", "Status: Results: booth %1 done, %n count stored", nullptr,
                                      m_storedCount)
        : QCoreApplication::translate("ResultsCollection", "Status: Results: booth %1 done, %n counts stored", nullptr,
                                      m_storedCount);
    text = text.arg(shown(m_state.boothText));
    if (!m_negative.isEmpty())
        text += QStringLiteral("; ") + m_negative;
    m_window.setPanelText(kStatusPanel, text);
    emit finished();
    emit stageChanged(m_stage);
    // What the unit sent behind its last answer is ordinary input again: a line it completes
    // starts the next collection.
    if (m_linesAgain)
        m_linesAgain();
}

bool ResultsCollection::awaitingTheUnit() const
{
    // The host awaits the unit's next text: nothing of its own is under way (a lookup, a count's
    // audit row or commit, an echo held back), and no box of ours is open.
    return running() && !m_processing && m_store.waiting() == CollectionStore::Wait::None
        && m_lastEcho != Echoed::Deferred;
}

void ResultsCollection::tick()
{
    if (!running())
        return;
    if (awaitingTheUnit() && m_clock.elapsedMs() - m_quietSinceMs >= m_stallMs) {
        interrupt(QStringLiteral("the unit sent nothing for %1 s").arg(m_stallMs / 1000));
        return;
    }
    m_progressDue = true;
    flushProgress();
}

void ResultsCollection::interrupt(const QString &what, WaitingCount waiting)
{
    if (held() || (!running() && !m_selected))
        return;
    const QString at = m_clock.now().toString(QStringLiteral("HH:mm:ss"));
    QString stopped;
    if (running()) {
        QString why = what;
        if (waiting == WaitingCount::Drop && m_store.cancelWaitingCount()) {
            QString lost = waitingCountText();
            lost[0] = lost[0].toLower();
            why += QStringLiteral("; %1, acknowledged and not stored yet, was given up").arg(lost);
        }
        const QString progress = progressText();
        m_store.abandon(
            why, QStringLiteral("the abandonment of booth %1 is not recorded yet").arg(shown(m_state.boothText)));
        m_terminal.ShowTerminalText(
            QStringLiteral("Results collection abandoned at %1: %2\r").arg(progress, shown(why)));
        if (m_stage == Stage::BoothText || m_stage == Stage::BoothAnswer)
            stopped =
                QCoreApplication::translate(
                    "ResultsCollection", "the collection stopped before its booth number was acknowledged (%1 at %2).")
                    .arg(shown(what), at);
        else
            stopped = QCoreApplication::translate(
                          "ResultsCollection", "the collection of booth %1 stopped at candidate %2 of %3 (%4 at %5).")
                          .arg(shown(m_state.boothText), QString::number(m_state.candidateIndex),
                               QString::number(CandidateCycles), shown(what), at);
        enterHold(stopped);
        emit abandoned();
        return;
    }
    stopped = QCoreApplication::translate(
                  "ResultsCollection",
                  "no collection was in progress, but the unit may be in the middle of its transmission "
                  "(%1 at %2).")
                  .arg(shown(what), at);
    enterHold(stopped);
}

void ResultsCollection::holdAfterRestart(const AuditTrail::Collection &last)
{
    if (running() || held())
        return;
    const QDateTime started = QDateTime::fromString(last.startedUtc, Qt::ISODateWithMs).toLocalTime();
    const int counts = int(last.counts);
    QString stored = counts == 1
        ? QCoreApplication::translate("ResultsCollection", "%n count stored", nullptr, counts)
        : QCoreApplication::translate("ResultsCollection", "%n counts stored", nullptr, counts);
    if (!last.lastCandNo.isNull())
        stored = QCoreApplication::translate("ResultsCollection", "%1, the last for candidate %2")
                     .arg(stored, last.lastCandNo.toString());
    // The reason is the trail's own text, shown as it was stored.
    const QString end = last.abandoned
        ? QCoreApplication::translate("ResultsCollection", "abandoned: %1").arg(last.reason)
        : QCoreApplication::translate("ResultsCollection", "the program ended during it");
    enterHold(QCoreApplication::translate("ResultsCollection",
                                          "the last collection, of booth %1 (started %2), did not complete: %3 (%4).")
                  .arg(shown(last.booth), started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), stored, end));
}

void ResultsCollection::enterHold(const QString &what)
{
    ++m_generation;
    m_stage = Stage::Held;
    m_holdWhat = what;
    m_ignored = 0;
    m_lastEcho = Echoed::Nothing;
    m_deferredEcho.clear();
    // What the unit had sent and was not taken is given up with the rest of the collection. (With
    // another exchange chosen, the line assembly is that exchange's.)
    if (m_selected) {
        m_lines.clear();
        m_lines.takeTexts();
    }
    m_window.setCommandEnabled(Command::AbandonResults, false);
    m_window.setCommandEnabled(Command::StartNewCollection, true);
    m_window.setPanelText(
        kStatusPanel,
        QCoreApplication::translate("ResultsCollection",
                                    "Status: Results: on hold; nothing is echoed until Start a New Collection"));
    showHold();
    emit holdChanged(true);
    emit stageChanged(m_stage);
}

QString ResultsCollection::holdText() const
{
    if (!held())
        return QString();
    QString text =
        QCoreApplication::translate("ResultsCollection",
                                    "Results: %1 Nothing is echoed now. When the unit starts its transmission "
                                    "again, choose Start a New Collection.")
            .arg(m_holdWhat);
    if (m_ignored > 0)
        text += m_ignored == 1
            ? QCoreApplication::translate("ResultsCollection", " %n text ignored.", nullptr, m_ignored)
            : QCoreApplication::translate("ResultsCollection", " %n texts ignored.", nullptr, m_ignored);
    return text;
}

void ResultsCollection::showHold()
{
    m_notices.showNotice(Notices::Topic::ResultsHold, holdText());
}

void ResultsCollection::startNew()
{
    if (!held())
        return;
    ++m_generation;
    // A text the unit had half sent during the hold is not the front of the next line.
    if (m_selected)
        m_lines.clear();
    m_stage = Stage::Idle;
    m_holdWhat.clear();
    m_ignored = 0;
    m_notices.clearNotice(Notices::Topic::ResultsHold);
    m_window.setCommandEnabled(Command::StartNewCollection, false);
    m_window.setPanelText(kStatusPanel,
                          QCoreApplication::translate("ResultsCollection",
                                                      "Status: Results: the unit's next line starts a new collection"));
    emit holdChanged(false);
    emit stageChanged(m_stage);
}

void ResultsCollection::setSelected(bool selected)
{
    m_selected = selected;
    if (!held())
        return;
    // Held while another exchange is chosen, its lines go to it; chosen again, texts are ignored.
    if (selected)
        m_lines.takeTexts();
    else
        m_lines.clear();
}

void ResultsCollection::showProgress()
{
    m_progressDue = true;
    if (m_passDepth == 0)
        flushProgress();
}

void ResultsCollection::flushProgress()
{
    if (!m_progressDue)
        return;
    m_progressDue = false;
    if (!running())
        return;
    const QString boothShown = shown(m_state.boothText);
    const QString cycle =
        QStringLiteral("booth %1, candidate %2 of %3")
            .arg(boothShown, QString::number(m_state.candidateIndex), QString::number(CandidateCycles));
    const QString candidateAt = QStringLiteral("booth %1, candidate %2 (%3 of %4)")
                                    .arg(boothShown, shown(m_state.candidateText),
                                         QString::number(m_state.candidateIndex), QString::number(CandidateCycles));
    const QString count = QString::number(m_state.voteCount);
    const CollectionStore::Wait wait = m_store.waiting();
    QString text;
    switch (m_stage) {
    case Stage::Idle:
    case Stage::Held: return;
    case Stage::BoothText: text = QStringLiteral("waiting for the booth number"); break;
    case Stage::BoothAnswer:
        text = QStringLiteral("booth %1 echoed, waiting for the unit's acknowledgement").arg(boothShown);
        break;
    case Stage::CandidateText: text = cycle + QStringLiteral(": waiting for the candidate number"); break;
    case Stage::CandidateAnswer:
        text = candidateAt + QStringLiteral(": echoed, waiting for the unit's acknowledgement");
        break;
    case Stage::CountText: text = candidateAt + QStringLiteral(": waiting for the count"); break;
    case Stage::CountAnswer:
        if (wait == CollectionStore::Wait::CountStore)
            text = candidateAt + QStringLiteral(": storing the count ") + count;
        else if (wait == CollectionStore::Wait::EchoAudit)
            text = candidateAt + QStringLiteral(": recording the count ") + count;
        else if (m_countUnderstood)
            text = candidateAt + QStringLiteral(": count %1 echoed, waiting for the unit's acknowledgement").arg(count);
        else
            text = candidateAt + QStringLiteral(": \"?\" sent, waiting for the unit's answer");
        break;
    }
    if (wait != CollectionStore::Wait::None && m_store.failing())
        text += QStringLiteral(": not done yet: %1 \u2014 retrying, the unit waits").arg(m_store.failingReason());
    if (!m_refused.isEmpty() && (m_stage == Stage::CountText || m_stage == Stage::CountAnswer))
        text = m_refused + QStringLiteral("; ") + text;
    if (!m_negative.isEmpty())
        text = m_negative + QStringLiteral("; ") + text;
    const qint64 waited = (m_clock.elapsedMs() - m_waitingSinceMs) / 1000;
    if (waited >= 2)
        text += QStringLiteral(" (%1 s)").arg(waited);
    m_window.setPanelText(kStatusPanel, QStringLiteral("Status: Results: ") + text);
}
