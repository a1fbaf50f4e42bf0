// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/resultsreport.h"

#include "common/errors.h"
#include "common/language.h"
#include "database/auditrecord.h"
#include "database/audittrail.h"
#include "dataio/csvreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

// The order of the maps and sorts below, so booths run 2, 10, A and not 10, 2, A. An empty key is
// no number and sorts among the texts. "07" and "7" would count as equal here, so keys are
// expected to have passed through keyOf() first.
struct KeyOrder
{
    // Numbers in numeric order before texts in text order.
    bool operator()(const QString &a, const QString &b) const
    {
        bool na = false, nb = false;
        const qlonglong x = a.toLongLong(&na), y = b.toLongLong(&nb);
        if (na && nb)
            return x < y;
        if (na != nb)
            return na;
        return a < b;
    }
};

QString fullName(const ResultsReadout::Candidate &c)
{
    // Blank parts are left out, so that a missing middle name leaves no double space.
    QStringList parts;
    for (const QString &p : {c.fname, c.mname, c.lname}) {
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    }
    return parts.join(QLatin1Char(' '));
}

using Ordered = std::map<QString, QVariant, KeyOrder>;

// A stored 0 is no sign of a collection, and a text that is no number converts to 0 as well. A
// negative count does pass.
bool hasCount(const QVariant &votes)
{
    return votes.isValid() && !votes.isNull() && votes.toLongLong() != 0;
}

}   // namespace

// The form in which booths, wards and candidates from different tables are matched: the number 7
// and the texts " 07 " and "7" all become "7", while "A1" stays as it is. Null becomes the empty
// key. Comparing raw values instead would split one booth into several.
QString ResultsReport::keyOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? QString::number(n) : text;
}

// Keeps the value as it is stored, for display: "07" stays "07" here although its key is "7".
QString ResultsReport::textOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

QList<QVariant> ResultsReport::Ward::notCollected() const
{
    QList<QVariant> out;
    for (const Booth &b : booths) {
        if (!b.collected)
            out << b.number;
    }
    return out;
}

QStringList ResultsReport::Ward::negative() const
{
    QStringList out;
    // The counts run parallel to the candidates, so the same index finds the candidate's number.
    // Counts below zero are only named here; build() has already added them to the totals as they
    // are.
    for (const Booth &b : booths)
        for (int c = 0; c < b.counts.size() && c < candidates.size(); ++c) {
            bool numeric = false;
            const qlonglong v = b.counts[c].toLongLong(&numeric);
            if (numeric && v < 0)
                out << QCoreApplication::translate("ResultsReport", "booth %1, candidate %2: %3")
                           .arg(textOf(b.number), textOf(candidates[c].number), QString::number(v));
        }
    return out;
}

QStringList ResultsReport::Ward::collectedAgain() const
{
    QStringList out;
    for (const Booth &b : booths)
        if (!b.collectedAgain.isEmpty())
            out << QCoreApplication::translate("ResultsReport", "booth %1: %2").arg(textOf(b.number), b.collectedAgain);
    return out;
}

QList<QVariant> ResultsReport::Ward::incomplete() const
{
    QList<QVariant> out;
    for (const Booth &b : booths) {
        if (b.lastCollectionIncomplete)
            out << b.number;
    }
    return out;
}

QStringList ResultsReport::Ward::unacknowledged() const
{
    QStringList out;
    for (const Booth &b : booths) {
        // Relies on build() having added one flag per candidate, in the order of the candidates.
        for (int c = 0; c < b.unacknowledged.size(); ++c) {
            if (b.unacknowledged[c])
                out << QCoreApplication::translate("ResultsReport", "booth %1, candidate %2")
                           .arg(textOf(b.number), textOf(candidates[c].number));
        }
    }
    return out;
}

// Joins the tables by keyOf(). Booths are first gathered from the voters, the counts and the audit
// trail, then divided among the wards, and makeWard() fills in counts and totals. A booth that
// only one source knows still gets its row. The readout is only read, and the CSV rows are made
// last, from the raw counts.
ResultsReport ResultsReport::build(const ResultsReadout &readout, const QDateTime &now, bool withCsvRows)
{
    ResultsReport report;
    report.databaseName = readout.fileLabel;
    report.generated = now;
    // Whether there is a trail at all, even an empty one, decides below how a booth counts as
    // collected.
    report.auditTrail = readout.audit.has_value();
    report.checkpoint = readout.checkpoint;
    if (readout.trail)
        report.certification = readout.trail->certification();

    // Booths and their wards, from VotersList.
    Ordered boothNumber;
    QHash<QString, Ordered> wardsOfBooth;
    for (const auto &bw : readout.boothWards) {
        const QString b = keyOf(bw.booth);
        // Assignment lets the last row's spelling of the number stand; the later emplace() calls
        // do not replace it. A booth whose ward is blank is entered here but gets no ward, and so
        // ends up under the ward not known.
        boothNumber[b] = bw.booth;
        if (!keyOf(bw.ward).isEmpty())
            wardsOfBooth[b][keyOf(bw.ward)] = bw.ward;
    }
    // The first ResultsList row of each booth and candidate is the one the collection writes.
    QHash<QString, Ordered> countsOfBooth;
    QHash<QString, QVariant> candidateNumber;
    for (const auto &c : readout.counts) {
        const QString b = keyOf(c.booth);
        if (b.isEmpty())
            continue;
        boothNumber.emplace(b, c.booth);
        const QString k = keyOf(c.candidate);
        candidateNumber.insert(k, c.candidate);
        // emplace() keeps what is there: with rows of 50 and then 60 for the same booth and
        // candidate, the tables show 50. The CSV rows further down carry both.
        countsOfBooth[b].emplace(k, c.votes);
    }

    // The audit trail: each booth's newest collection, echoes without a later count, stored counts.
    QSet<QString> auditCounted, incompleteBooths;
    QSet<QPair<QString, QString>> unacked;
    QHash<QString, QString> collectedAgain;   // booth -> "collected again at ..."
    // The first pass over the trail replays it record by record, in the order of the readout, to
    // learn which booths were collected again. The second pass groups the rows by collection.
    if (readout.audit) {
        AuditTrail::LastCollections last;
        for (const auto &row : *readout.audit) {
            AuditRecord record;
            record.seq = row.seq;
            record.collectionId = row.collectionId;
            record.kind = row.kind;
            record.booth = row.booth;
            record.candNo = row.candNo;
            record.timeUtc = row.timeUtc;
            record.newVotes = row.newVotes;
            last.apply(record);
        }
        for (const AuditTrail::Collection &c : last.byBooth()) {
            const QString again = c.collectedAgainText();
            if (!again.isEmpty())
                collectedAgain.insert(keyOf(c.booth), again);
        }
    }
    if (readout.audit) {
        struct Collection
        {
            QString booth;
            bool started = false, completed = false;
            qint64 lastSeq = 0;
        };
        QHash<QString, Collection> collections;
        QHash<QString, qint64> echoSeq;    // collection|booth|cand -> newest echo
        QHash<QString, qint64> countSeq;   // collection|booth|cand -> newest count
        for (const auto &row : *readout.audit) {
            Collection &c = collections[row.collectionId];
            c.booth = keyOf(row.booth);
            c.lastSeq = qMax(c.lastSeq, row.seq);
            // Echo and count are matched within one collection, so a count from an earlier
            // collection cannot settle an echo of a later one. The key is taken apart again at '|'
            // below, which needs a collection id and a booth without that character.
            const QString cellKey =
                row.collectionId + QLatin1Char('|') + c.booth + QLatin1Char('|') + keyOf(row.candNo);
            if (row.kind == QLatin1String(AuditRecord::KindStart))
                c.started = true;
            else if (row.kind == QLatin1String(AuditRecord::KindComplete))
                c.completed = true;
            else if (row.kind == QLatin1String(AuditRecord::KindEcho))
                echoSeq[cellKey] = row.seq;
            else if (row.kind == QLatin1String(AuditRecord::KindCount)) {
                countSeq[cellKey] = row.seq;
                auditCounted.insert(c.booth);
            }
        }
        // Only a booth's newest collection matters, the one with the highest sequence number. If
        // one ends at 9 complete and the next stops at 12 without completing, the booth is
        // incomplete; a further one completed at 20 clears it. The pointers stay valid because
        // collections is not changed any more.
        QHash<QString, const Collection *> newest;
        for (auto it = collections.cbegin(); it != collections.cend(); ++it) {
            // A reference to the map's own entry, null when the booth is first met, so that
            // assigning to n updates the map.
            const Collection *&n = newest[it->booth];
            if (!n || it->lastSeq > n->lastSeq)
                n = &it.value();
        }
        for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
            if (it.value()->started && !it.value()->completed) {
                incompleteBooths.insert(it.key());
                // A booth known from the trail alone has no stored number, so its key serves as
                // one.
                boothNumber.emplace(it.key(), it.key());
            }
        }
        for (auto it = echoSeq.cbegin(); it != echoSeq.cend(); ++it) {
            // An echo at 14 with its newest count at 12 is unacknowledged; a count at 15 settles
            // it. A missing count reads as 0 and so lies before any echo numbered from 1.
            if (countSeq.value(it.key(), 0) < it.value()) {
                const QStringList parts = it.key().split(QLatin1Char('|'));
                unacked.insert({parts.value(1), parts.value(2)});
                boothNumber.emplace(parts.value(1), parts.value(1));
            }
        }
    }

    // Candidates by ward, from CandList.
    Ordered wardNumber;
    QHash<QString, QList<Candidate>> candidatesOfWard;
    for (const auto &c : readout.candidates) {
        const QString w = keyOf(c.ward);
        if (w.isEmpty())
            continue;
        wardNumber[w] = c.ward;
        const QString k = keyOf(c.number);
        auto &list = candidatesOfWard[w];
        // The first entry of a candidate number in a ward is kept and repeats are passed over, so
        // no candidate gets two columns. The order of CandList is kept.
        if (std::none_of(list.cbegin(), list.cend(), [&](const Candidate &x) { return keyOf(x.number) == k; }))
            list.append(Candidate{c.number, fullName(c), c.code, true, 0});
    }
    // Wards that have booths but no candidates get a page too. A booth listed in several wards
    // adds none, as it is not placed in any of them.
    for (auto it = wardsOfBooth.cbegin(); it != wardsOfBooth.cend(); ++it) {
        if (it->size() == 1)
            wardNumber.emplace(it->begin()->first, it->begin()->second);
    }

    QHash<QString, QStringList> boothsOfWard;
    QStringList unknownBooths, notListed, inSeveral, shownSeveral;
    // Only a booth with exactly one ward is placed in it. One listed in wards 2 and 5 goes under
    // the ward not known, since its votes belong to neither for certain and would be counted twice
    // if shown in both. The map's order leaves each ward's booths sorted.
    for (auto it = boothNumber.cbegin(); it != boothNumber.cend(); ++it) {
        const auto wards = wardsOfBooth.value(it->first);
        if (wards.size() == 1) {
            boothsOfWard[wards.begin()->first] << it->first;
        } else {
            unknownBooths << it->first;
            if (wards.empty())
                notListed << textOf(it->second);
            else {
                QStringList w;
                for (const auto &v : wards)
                    w << textOf(v.second);
                inSeveral << QStringLiteral("%1 (wards %2)").arg(textOf(it->second), w.join(QLatin1String(", ")));
                shownSeveral << QCoreApplication::translate("ResultsReport", "%1 (wards %2)")
                                    .arg(textOf(it->second), w.join(QLatin1String(", ")));
            }
        }
    }

    auto makeWard = [&](const QVariant &number, const QStringList &booths, QList<Candidate> candidates) {
        Ward ward;
        ward.number = number;
        // The title and the note in English, as the exports carry them; and as the report shows them.
        ward.title =
            number.isValid() ? QStringLiteral("Ward %1").arg(textOf(number)) : QStringLiteral("Ward not known");
        ward.shownTitle = number.isValid() ? QCoreApplication::translate("ResultsReport", "Ward %1").arg(textOf(number))
                                           : QCoreApplication::translate("ResultsReport", "Ward not known");
        // Candidate numbers with counts but no CandList entry for this ward get columns too. (The
        // keys are worked out once: a district has thousands of booths.)
        static const Ordered noCounts;
        // Returns a reference, so a booth's counts are not copied; a booth without counts gets the
        // shared empty map, which outlives the call.
        auto countsOf = [&](const QString &b) -> const Ordered & {
            const auto it = countsOfBooth.constFind(b);
            return it == countsOfBooth.cend() ? noCounts : *it;
        };
        QSet<QString> listed;
        for (const Candidate &x : candidates)
            listed.insert(keyOf(x.number));
        for (const QString &b : booths) {
            for (const auto &c : countsOf(b)) {
                // Without these columns the votes of an unlisted candidate would be missing from
                // the totals. Adding the key to listed at once keeps a second booth from adding
                // the same column again.
                if (!listed.contains(c.first)) {
                    listed.insert(c.first);
                    candidates.append(Candidate{candidateNumber.value(c.first), QString(), QString(), false, 0});
                }
            }
        }
        // With no list of candidates to follow, the columns stand in the order the booths brought
        // them up, so they are sorted here. This must come before the keys are taken, as keys and
        // candidates share their index.
        if (!number.isValid()) {
            std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
                return KeyOrder()(keyOf(a.number), keyOf(b.number));
            });
        }
        ward.candidates = candidates;
        QStringList keys;
        for (const Candidate &c : std::as_const(ward.candidates))
            keys << keyOf(c.number);
        for (const QString &b : booths) {
            Booth booth;
            booth.number = boothNumber[b];
            const Ordered &counts = countsOf(b);
            bool stored = false;
            // One pass adds each count to its row and its column. With 120 and 80 in booth 1 and
            // only 100 for the first candidate in booth 2, the candidates get 220 and 80, the
            // booths 200 and 100, the ward 300. A cell without a stored row stays an invalid
            // value, which keeps it apart from a stored 0.
            for (int i = 0; i < ward.candidates.size(); ++i) {
                Candidate &c = ward.candidates[i];
                const QString &k = keys[i];
                const auto found = counts.find(k);
                const QVariant v = found != counts.end() ? found->second : QVariant();
                booth.counts << v;
                booth.unacknowledged << (!unacked.isEmpty() && unacked.contains({b, k}));
                if (v.isValid() && !v.isNull()) {
                    booth.total += v.toLongLong();
                    c.total += v.toLongLong();
                }
                stored = stored || hasCount(v);
            }
            // With a trail, a recorded count proves the collection even if every count is 0.
            // Without one, a booth with nothing but zeros cannot be told from a booth not yet
            // collected and is taken as missing. A stored count other than 0 is enough in both
            // cases.
            booth.collected = report.auditTrail ? auditCounted.contains(b) || stored : stored;
            booth.lastCollectionIncomplete = incompleteBooths.contains(b);
            booth.collectedAgain = collectedAgain.value(b);
            ward.total += booth.total;
            ward.booths << booth;
        }
        return ward;
    };

    // Wards follow in the order of their keys, and the ward not known, if there is one, is always
    // the last.
    for (const auto &w : wardNumber)
        report.wards << makeWard(w.second, boothsOfWard.value(w.first), candidatesOfWard.value(w.first));
    if (!unknownBooths.isEmpty()) {
        Ward ward = makeWard(QVariant(), unknownBooths, {});
        QStringList why, shown;
        if (!notListed.isEmpty()) {
            why << QStringLiteral("not in VotersList: booth %1").arg(notListed.join(QLatin1String(", ")));
            shown << QCoreApplication::translate("ResultsReport", "not in VotersList: booth %1")
                         .arg(notListed.join(QLatin1String(", ")));
        }
        if (!inSeveral.isEmpty()) {
            why << QStringLiteral("in more than one ward of VotersList: booth %1")
                       .arg(inSeveral.join(QLatin1String(", ")));
            shown << QCoreApplication::translate("ResultsReport", "in more than one ward of VotersList: booth %1")
                         .arg(shownSeveral.join(QLatin1String(", ")));
        }
        ward.note = why.join(QLatin1String("; "));
        ward.shownNote = shown.join(QLatin1String("; "));
        report.wards << ward;
    }

    if (!withCsvRows)
        return report;
    // The raw rows, with the candidate's name where the booth's ward is known. Each row's keys are
    // worked out once, not at every comparison of the sort.
    report.m_csvRows << QStringList{QStringLiteral("Booth"), QStringLiteral("Candidate No"),
                                    QStringLiteral("Candidate Name"), QStringLiteral("Votes")};
    struct Keyed
    {
        QString booth, candidate;
        // Points into the readout's counts, so the rows can be sorted without copying them; the
        // readout must stay unchanged until the rows are written.
        const ResultsReadout::Count *count;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(size_t(readout.counts.size()));
    // Every count goes in, also those with a blank booth or a repeated candidate that the tables
    // pass over.
    for (const auto &c : readout.counts)
        sorted.push_back(Keyed{keyOf(c.booth), keyOf(c.candidate), &c});
    // Stable, so that repeated rows of one booth and candidate keep the order in which they were
    // read.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed &a, const Keyed &b) {
        if (a.booth != b.booth)
            return KeyOrder()(a.booth, b.booth);
        return KeyOrder()(a.candidate, b.candidate);
    });
    QHash<QString, QHash<QString, QString>> namesOfWard;   // ward key -> candidate key -> name (the last listed)
    for (auto it = candidatesOfWard.cbegin(); it != candidatesOfWard.cend(); ++it) {
        QHash<QString, QString> &names = namesOfWard[it.key()];
        for (const Candidate &cand : it.value())
            names.insert(keyOf(cand.number), cand.name);
    }
    for (const Keyed &k : sorted) {
        const ResultsReadout::Count &c = *k.count;
        QString name;
        const auto wards = wardsOfBooth.constFind(k.booth);
        // A candidate number means a person only within a ward. When the booth has no ward or
        // several, the name stays empty and the row is still written.
        if (wards != wardsOfBooth.cend() && wards->size() == 1)
            name = namesOfWard.value(wards->begin()->first).value(k.candidate);
        report.m_csvRows << QStringList{textOf(c.booth), textOf(c.candidate), name, textOf(c.votes)};
    }
    return report;
}

QString ResultsReport::statusLine() const
{
    if (!certification.certified)
        return QCoreApplication::translate("ResultsReport",
                                           "Unofficial results: not certified by the returning officer");
    const QDateTime at = QDateTime::fromString(certification.timeUtc, Qt::ISODateWithMs);
    // The time is shown in local time, or as the stored text if it cannot be parsed. Both values
    // are put in by a single arg() call, so a "%1" inside the reason is not taken for a
    // placeholder.
    return QCoreApplication::translate("ResultsReport", "Results certified on %1 (%2)")
        .arg(at.isValid() ? Language::displayLocale().toString(at.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm"))
                          : certification.timeUtc,
             certification.reason);
}

void ResultsReport::saveCsv(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // leaves an existing file as it was.
    QSaveFile out(path);
    const QString label = QDir::toNativeSeparators(path);
    if (!out.open(QIODevice::WriteOnly))
        throw OperationError(
            QCoreApplication::translate("ResultsReport", "%1: cannot be written: %2").arg(label, out.errorString()));
    CsvWriter writer(out);
    for (const QStringList &row : m_csvRows) {
        // A write error is remembered by QSaveFile and makes commit() fail, so leaving the loop is
        // enough and the error is thrown in one place below.
        if (!writer.writeRow(row))
            break;
    }
    if (!out.commit())
        throw OperationError(
            QCoreApplication::translate("ResultsReport", "%1: cannot be written: %2").arg(label, out.errorString()));
}
