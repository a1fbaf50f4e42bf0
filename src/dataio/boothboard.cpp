// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/boothboard.h"

#include "common/displaytext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace {

using State = BoothStatus::State;

// Numbers in numeric order before texts in text order.
bool keyLess(const QString &a, const QString &b)
{
    bool na = false, nb = false;
    const qlonglong x = a.toLongLong(&na), y = b.toLongLong(&nb);
    if (na && nb)
        return x < y;
    // Only a text that parses whole as an integer is a number: "9" comes before "10", and "10"
    // before "10A", which is a text. Keeping the two kinds apart gives std::sort the consistent
    // ordering it needs.
    if (na != nb)
        return na;
    return a < b;
}

QString plural(qint64 n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(DisplayText::number(n), QLatin1String(n == 1 ? one : many));
}

constexpr int kCycles = 64;   // candidate cycles of one collection

}   // namespace

// Only a successful reading gives a time, turned from the stored UTC to local time; a failed one
// gives its reason.
QString DistrictConflicts::text() const
{
    switch (known) {
    case Known::NotHere:
        return QCoreApplication::translate("BoothBoard", "not known here (no central server is configured)");
    case Known::Unavailable: return QCoreApplication::translate("BoothBoard", "not known: %1").arg(reason);
    case Known::Known:
        return QCoreApplication::translate("BoothBoard", "read from the central server at %1")
            .arg(readAt.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    }
    return QString();
}

// Turns one reading of the central server into the form status() looks up. A failed reading
// carries no conflicts, so an empty byBooth means that none were found only when known is
// Known::Known.
DistrictConflicts DistrictConflicts::fromReading(bool ok, const QString &problem,
                                                 const QHash<QString, QStringList> &byBooth)
{
    DistrictConflicts d;
    d.readAt = QDateTime::currentDateTimeUtc();
    if (!ok) {
        d.known = Known::Unavailable;
        d.reason = problem;
        return d;
    }
    d.known = Known::Known;
    // The booth texts are brought to the same keys the board uses; if two of them give one key,
    // their conflicts are joined.
    for (auto it = byBooth.cbegin(); it != byBooth.cend(); ++it)
        d.byBooth[BoothTrail::keyOf(it.key())] << it.value();
    return d;
}

// The sort position for before(), lower first. Doubling the state's value leaves a free odd number
// after each state: with NegativeCount at k its rank is 2k, an over-registered booth in a later
// state gets 2k + 1, and the next state starts at 2k + 2. States up to NegativeCount keep their
// own place.
int BoothStatus::rank() const
{
    // A total above the voters registered is suspicious whatever else the booth shows: it comes
    // right after the negative counts.
    const int r = int(state);
    if (overRegistered && r > int(State::NegativeCount))
        return int(State::NegativeCount) * 2 + 1;
    return r * 2;
}

// What certificationObstacles() asks of each expected booth. A district conflict, a negative count
// or a pending mark takes the place of Complete as the state, so it bars even a booth whose last
// collection completed.
bool BoothStatus::settled() const
{
    return in && (state == State::Complete || state == State::CollectedAgain) && !overRegistered;
}

QString BoothStatus::stateName(State state)
{
    switch (state) {
    case State::DistrictConflict: return QCoreApplication::translate("BoothBoard", "conflict at the district");
    case State::NegativeCount: return QCoreApplication::translate("BoothBoard", "negative count");
    case State::PendingMark: return QCoreApplication::translate("BoothBoard", "pending mark");
    case State::Incomplete: return QCoreApplication::translate("BoothBoard", "incomplete");
    case State::CollectedAgain: return QCoreApplication::translate("BoothBoard", "collected again");
    case State::InProgress: return QCoreApplication::translate("BoothBoard", "in progress");
    case State::NotStarted: return QCoreApplication::translate("BoothBoard", "not started");
    case State::Complete: return QCoreApplication::translate("BoothBoard", "complete");
    }
    return QString();
}

// Rebuilds the board from one readout: the expected booths, the stored votes, then the audit
// trail. The live collection and the district reading are not reset here and carry over.
void BoothBoard::load(const ResultsReadout &readout)
{
    m_loaded = true;
    m_databaseName = readout.fileLabel;
    m_expected.clear();
    m_order.clear();
    m_votes.clear();
    for (const ResultsReadout::BoothWard &bw : readout.boothWards) {
        const QString key = BoothTrail::keyOf(bw.booth);
        if (key.isEmpty())
            continue;
        Expected &e = m_expected[key];
        if (!e.booth.isValid())
            e.booth = bw.booth;
        const QString ward = BoothTrail::keyOf(bw.ward);
        if (!ward.isEmpty() && !e.wards.contains(ward)) {
            e.wards << ward;
            // ward is set only while the booth has a single ward: a second, different one clears
            // it, and wards keeps them all for the text and the note.
            e.ward = e.wards.size() == 1 ? bw.ward : QVariant();
        }
        // Added for every row of the booth: rows of 300 and 200 voters give 500, the figure
        // status() holds the votes against.
        e.registered += bw.voters;
    }
    m_order = m_expected.keys();
    std::sort(m_order.begin(), m_order.end(), keyLess);
    // The first ResultsList row of each booth and candidate is the one the collection writes.
    for (const ResultsReadout::Count &c : readout.counts) {
        const QString booth = BoothTrail::keyOf(c.booth);
        // Null votes are not a zero: such a row is skipped before it can take the candidate's
        // place, so a later row with a number is still used.
        if (booth.isEmpty() || c.votes.isNull() || !c.votes.isValid())
            continue;
        QHash<QString, qint64> &votes = m_votes[booth];
        const QString cand = BoothTrail::keyOf(c.candidate);
        if (!votes.contains(cand))
            votes.insert(cand, c.votes.toLongLong());
    }
    m_trail = readout.trail;
    // Booths that only the trail knows follow all the expected ones, so that status() can still
    // report them.
    if (m_trail) {
        QStringList extra;
        for (auto it = m_trail->booths().cbegin(); it != m_trail->booths().cend(); ++it) {
            if (!m_expected.contains(it.key()))
                extra << it.key();
        }
        std::sort(extra.begin(), extra.end(), keyLess);
        m_order << extra;
    }
}

// Brings the board up to date with one audit record, without a new readout, and returns the key of
// the booth concerned. The key is empty for a record already held and for one that names no booth,
// though the trail has taken in the latter.
QString BoothBoard::apply(const AuditRecord &row)
{
    if (!m_trail)
        m_trail.emplace();   // the trail's table appeared with the first collection
    // Records must come in rising seq: one at or below the last is dropped, so a record that is in
    // the readout and is delivered again has no second effect.
    if (row.seq <= m_trail->lastSeq())
        return QString();   // the readout holds it already
    m_trail->apply(row);
    const QString key = BoothTrail::keyOf(row.booth);
    if (key.isEmpty())
        return QString();
    // A new booth goes to the end whatever its number. keys() shows it there until the next
    // load(); statuses() does its own sorting.
    if (!m_expected.contains(key) && !m_order.contains(key) && m_trail->booth(key))
        m_order << key;
    // Here the newer value replaces the stored one, unlike in load(), where a candidate's first
    // row wins.
    if (row.kind == QLatin1String(AuditRecord::KindCount) && !row.candNo.isNull() && !row.newVotes.isNull())
        m_votes[key].insert(BoothTrail::keyOf(row.candNo), row.newVotes.toLongLong());
    return key;
}

// Calling this at all changes how status() reads a collection without an end: from then on, one
// that is not the live one has stopped. An empty id says that none is running, not that it is
// unknown.
void BoothBoard::setLiveCollection(const QString &collectionId)
{
    m_liveKnown = true;
    m_liveCollection = collectionId;
}

// Looks only at each booth's last collection. Empty when nothing is live or the trail does not
// hold the live collection yet.
QString BoothBoard::liveBoothKey() const
{
    if (!m_trail || m_liveCollection.isEmpty())
        return QString();
    for (auto it = m_trail->booths().cbegin(); it != m_trail->booths().cend(); ++it) {
        if (it->last.id == m_liveCollection)
            return it.key();
    }
    return QString();
}

// Without a trail this returns a static default record, so the reference is valid either way. One
// taken from the trail must not be kept across load(), which replaces the trail.
const BoothTrail::Certification &BoothBoard::certification() const
{
    static const BoothTrail::Certification none;
    return m_trail ? m_trail->certification() : none;
}

QStringList BoothBoard::keys() const
{
    return m_order;
}

// Works out one booth's status afresh from the voters' rows, the stored votes, the trail and the
// district's conflicts, so a call after apply() sees the new record. The facts are gathered first
// because the chain of states further down draws on them. An unknown key gives a booth marked as
// not expected.
BoothStatus BoothBoard::status(const QString &key) const
{
    BoothStatus s;
    s.key = key;
    const auto expected = m_expected.constFind(key);
    // Null both when there is no trail at all and when the trail has nothing on this booth; where
    // the difference matters, m_trail is tested.
    const BoothTrail::Booth *trail = m_trail ? m_trail->booth(key) : nullptr;
    if (expected != m_expected.cend()) {
        s.booth = expected->booth;
        s.wardText = expected->wards.join(QLatin1String(", "));
        s.ward = expected->ward;
        s.registered = expected->registered;
        if (expected->wards.size() > 1)
            s.notes << QCoreApplication::translate("BoothBoard", "in more than one ward of VotersList (%1)")
                           .arg(s.wardText);
    } else {
        s.expected = false;
        s.booth = trail ? QVariant(trail->booth) : QVariant(key);
        s.notes << QCoreApplication::translate("BoothBoard", "not in VotersList");
    }

    // The votes stored, and what they say against the voters registered.
    const auto votes = m_votes.constFind(key);
    bool nonZero = false;
    QList<qlonglong> negative;
    if (votes != m_votes.cend()) {
        qint64 total = 0;
        for (auto it = votes->cbegin(); it != votes->cend(); ++it) {
            total += it.value();
            nonZero = nonZero || it.value() != 0;
            if (it.value() < 0)
                negative << it.key().toLongLong();
        }
        // If the trail knows the booth, it decides. Otherwise only a vote other than 0 shows
        // counting: a booth whose stored votes are all 0 is not counted and gets no total.
        s.counted = trail ? trail->counted() : nonZero;
        if (s.counted)
            s.total = total;
    }
    if (trail) {
        for (const qlonglong c : trail->negativeCounts()) {
            if (!negative.contains(c))
                negative << c;
        }
    }
    std::sort(negative.begin(), negative.end());
    // Equal numbers pass: 500 votes for 500 voters are not flagged, 501 are. Booths outside
    // VotersList have no registered figure to compare with.
    if (s.total && s.expected && *s.total > s.registered) {
        s.overRegistered = true;
        s.notes << QCoreApplication::translate("BoothBoard", "%1 votes stored, more than the %2 voters registered")
                       .arg(DisplayText::number(*s.total), DisplayText::number(s.registered));
    }

    const QStringList conflicts = m_district.byBooth.value(key);
    if (trail) {
        const BoothTrail::Collection &last = trail->last;
        s.collections = trail->collections;
        s.startedUtc = last.startedUtc;
        if (last.ended())
            s.endedUtc = last.lastUtc;
        // Only the last collection matters: a booth collected whole once and then started again is
        // not in until the new collection completes.
        s.in = last.completed;
        if (trail->collections > 1)
            s.notes << QCoreApplication::translate("BoothBoard", "collected %1 times, %2")
                           .arg(trail->collections)
                           .arg(plural(trail->completedCollections, "of them complete", "of them complete"));
    }
    const bool live = trail && !m_liveCollection.isEmpty() && trail->last.id == m_liveCollection;

    // The first branch that matches gives the state, so their order is the order of precedence: a
    // booth with both a district conflict and a negative count shows the conflict.
    if (!conflicts.isEmpty()) {
        s.state = State::DistrictConflict;
        s.stateText = BoothStatus::stateName(s.state);
        s.notes << QCoreApplication::translate("BoothBoard", "the hosts' counts differ: %1")
                       .arg(conflicts.join(QLatin1String("; ")));
    } else if (!negative.isEmpty()) {
        s.state = State::NegativeCount;
        QStringList cands;
        for (const qlonglong c : negative)
            cands << QString::number(c);
        s.stateText = QCoreApplication::translate("BoothBoard", "negative count (candidate %1)")
                          .arg(cands.join(QLatin1String(", ")));
    } else if (trail && !trail->last.pending.isEmpty() && !live) {
        // A live collection skips this branch, so its outstanding mark reads as in progress as
        // long as the collection has not completed.
        s.state = State::PendingMark;
        const auto first = trail->last.pending.cbegin();
        s.stateText = QCoreApplication::translate("BoothBoard", "pending mark (candidate %1)").arg(first.key());
        s.notes << QCoreApplication::translate(
                       "BoothBoard",
                       "count %1 for candidate %2 echoed, acknowledgement not recorded; collect this "
                       "booth again")
                       .arg(QString::number(first.value()), QString::number(first.key()));
    } else if (trail && !trail->last.completed) {
        const BoothTrail::Collection &last = trail->last;
        // The candidate shown is the one after the counts taken: 0 counts give 1, 17 give 18.
        // After all 64 the cap holds it at 64 instead of 65.
        const int at = qMin(last.counts + 1, kCycles);
        if (live) {
            s.state = State::InProgress;
            s.stateText =
                QCoreApplication::translate("BoothBoard", "in progress (candidate %1 of %2)").arg(at).arg(kCycles);
        } else if (last.abandoned || m_liveKnown) {
            s.state = State::Incomplete;
            s.stateText = QCoreApplication::translate("BoothBoard", "incomplete (stopped at candidate %1)").arg(at);
            s.notes << (last.abandoned ? QCoreApplication::translate("BoothBoard", "abandoned: %1").arg(last.reason)
                                       : QCoreApplication::translate("BoothBoard",
                                                                     "no end recorded: the program ended during it"));
        } else {
            // Away from the window, a collection with no end may be running now, or the program
            // ended during it: said as it is.
            s.state = State::InProgress;
            s.stateText =
                QCoreApplication::translate("BoothBoard", "in progress (candidate %1 of %2)").arg(at).arg(kCycles);
            s.notes << QCoreApplication::translate("BoothBoard",
                                                   "no end recorded: still running, or the program ended during it");
        }
    } else if (trail && trail->completedCollections > 1) {
        // Reached only when the last collection completed, as the branch before takes the others.
        // Three collections of which only the last completed therefore show as Complete.
        s.state = State::CollectedAgain;
        s.stateText = BoothStatus::stateName(s.state);
    } else if (trail && trail->last.completed) {
        s.state = State::Complete;
        s.stateText = BoothStatus::stateName(s.state);
    } else if (!m_trail && nonZero) {
        // Without the audit trail stored counts cannot show that a collection completed.
        s.state = State::Incomplete;
        s.stateText = QCoreApplication::translate("BoothBoard", "counts stored (no audit trail)");
        s.notes << QCoreApplication::translate(
            "BoothBoard", "the database has no audit trail: whether the collection completed is not known");
    } else {
        s.state = State::NotStarted;
        s.stateText = BoothStatus::stateName(s.state);
    }
    return s;
}

// Lowest rank first, then ward, then booth. A booth with an empty ward key goes after those of its
// rank that have one.
bool BoothBoard::before(const BoothStatus &a, const BoothStatus &b)
{
    if (a.rank() != b.rank())
        return a.rank() < b.rank();
    const QString wa = BoothTrail::keyOf(a.ward), wb = BoothTrail::keyOf(b.ward);
    if (wa != wb) {
        if (wa.isEmpty() != wb.isEmpty())
            return !wa.isEmpty();
        return keyLess(wa, wb);
    }
    return keyLess(a.key, b.key);
}

QList<BoothStatus> BoothBoard::statuses() const
{
    QList<BoothStatus> out;
    out.reserve(m_order.size());
    for (const QString &key : m_order)
        out << status(key);
    std::stable_sort(out.begin(), out.end(), before);
    return out;
}

// The counts do not depend on order, so the sorting in statuses() is spared. A caller that already
// holds the list can pass it to summarize().
BoothBoard::Summary BoothBoard::summary() const
{
    QList<BoothStatus> all;
    all.reserve(m_order.size());
    for (const QString &key : m_order)
        all << status(key);
    return summarize(all);
}

BoothBoard::Summary BoothBoard::summarize(const QList<BoothStatus> &statuses)
{
    Summary sum;
    for (const BoothStatus &s : statuses) {
        // Booths outside VotersList enter none of the figures, so the states add up to expected.
        if (!s.expected)
            continue;
        ++sum.expected;
        sum.in += s.in ? 1 : 0;
        sum.settled += s.settled() ? 1 : 0;
        sum.overRegistered += s.overRegistered ? 1 : 0;
        ++sum.byState[int(s.state)];
    }
    return sum;
}

QString BoothBoard::Summary::text() const
{
    QStringList parts;
    // Goes through the states by value up to Complete and leaves out those without a booth: two
    // booths, both complete, give "2 booths: 2 complete".
    for (int st = 0; st <= int(State::Complete); ++st) {
        const int n = byState.value(st);
        if (n > 0)
            parts << QStringLiteral("%1 %2").arg(DisplayText::number(n), BoothStatus::stateName(State(st)));
    }
    QString text = QStringLiteral("%1: %2").arg(plural(expected, "booth", "booths"),
                                                parts.isEmpty() ? QStringLiteral("none") : parts.join(", "));
    if (overRegistered > 0)
        text += QCoreApplication::translate("BoothBoard", "; %1 above the voters registered")
                    .arg(plural(overRegistered, "booth", "booths"));
    return text;
}

// An empty list means that there is a trail, that VotersList names at least one booth and that
// each of its booths is settled. The lines follow m_order, not the ranking of statuses().
QStringList BoothBoard::certificationObstacles() const
{
    QStringList out;
    if (!m_trail)
        out << QCoreApplication::translate("BoothBoard",
                                           "the database has no audit trail: no collection can be shown complete");
    int expected = 0;
    for (const QString &key : m_order) {
        const BoothStatus s = status(key);
        // A booth outside VotersList is an obstacle only if it has counts, and it does not add to
        // expected.
        if (!s.expected) {
            if (s.counted)
                out << QCoreApplication::translate("BoothBoard",
                                                   "booth %1: counts stored, but the booth is not in VotersList")
                           .arg(key);
            continue;
        }
        ++expected;
        if (!s.settled()) {
            QString line = QCoreApplication::translate("BoothBoard", "booth %1: %2").arg(key, s.stateText);
            if (s.overRegistered && (s.state == State::Complete || s.state == State::CollectedAgain))
                line += QStringLiteral(", ")
                    + s.notes.filter(QCoreApplication::translate("BoothBoard", "voters registered")).join(", ");
            out << line;
        }
    }
    if (expected == 0)
        out << QCoreApplication::translate("BoothBoard", "VotersList lists no booth");
    return out;
}

QString BoothBoard::text() const
{
    const QList<BoothStatus> rows = statuses();
    // A text that does not parse as a time, such as the empty one of a booth never started, is
    // passed through as it is.
    auto local = [](const QString &utc) {
        const QDateTime t = QDateTime::fromString(utc, Qt::ISODateWithMs);
        return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : utc;
    };
    QList<QStringList> table{
        {QCoreApplication::translate("BoothBoard", "State"), QCoreApplication::translate("BoothBoard", "Ward"),
         QCoreApplication::translate("BoothBoard", "Booth"), QCoreApplication::translate("BoothBoard", "Coll."),
         QCoreApplication::translate("BoothBoard", "Started"), QCoreApplication::translate("BoothBoard", "Ended"),
         QCoreApplication::translate("BoothBoard", "Total"), QCoreApplication::translate("BoothBoard", "Registered"),
         QCoreApplication::translate("BoothBoard", "Notes")}};
    for (const BoothStatus &s : rows) {
        QString total = s.total ? DisplayText::number(*s.total) : QString();
        // The mark is added before the widths are measured, so the column stays in line.
        if (s.overRegistered)
            total = QStringLiteral("! ") + total;
        table << QStringList{s.stateText,
                             s.wardText,
                             s.booth.toString(),
                             s.collections > 0 ? QString::number(s.collections) : QString(),
                             local(s.startedUtc),
                             local(s.endedUtc),
                             total,
                             DisplayText::number(s.registered),
                             s.notes.join(QLatin1String("; "))};
    }
    QList<int> widths(table.first().size(), 0);
    for (const QStringList &r : std::as_const(table)) {
        for (int c = 0; c < r.size(); ++c)
            widths[c] = qMax(widths[c], int(r[c].size()));
    }
    QString out;
    for (const QStringList &r : std::as_const(table)) {
        QStringList cells;
        for (int c = 0; c < r.size(); ++c) {
            // Coll., Total and Registered are set to the right so that their digits line up. The
            // notes come last and need no padding.
            const bool number = c == 3 || c == 6 || c == 7;
            cells << (c == r.size() - 1 ? r[c]
                          : number      ? r[c].rightJustified(widths[c])
                                        : r[c].leftJustified(widths[c]));
        }
        // A row without notes would end in padding, which trimmed() takes off.
        out += cells.join(QLatin1String("  ")).trimmed() + QLatin1Char('\n');
    }
    out += summary().text() + QLatin1Char('\n');
    out += QCoreApplication::translate("BoothBoard", "District: %1").arg(m_district.text()) + QLatin1Char('\n');
    const BoothTrail::Certification &c = certification();
    out += c.certified
        ? QCoreApplication::translate("BoothBoard", "Results certified at %1 (%2)\n").arg(local(c.timeUtc), c.reason)
        : QCoreApplication::translate("BoothBoard", "Results not certified\n");
    return out;
}
