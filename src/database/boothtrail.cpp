// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/boothtrail.h"

#include <algorithm>

// Folds audit rows into one summary per booth. apply() takes a row at a time: a start row opens a
// booth's newest collection and ties the collection id to the booth's key, and later rows find
// their booth through that id. Rows have to come in trail order, since later starts, counts and
// certifications overwrite earlier ones.
QString BoothTrail::keyOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? QString::number(n) : text;
}

QString BoothTrail::certificationReason(const QString &officer, const QString &second)
{
    return QStringLiteral("returning officer: %1; second person: %2").arg(officer, second);
}

QList<qlonglong> BoothTrail::Booth::negativeCounts() const
{
    QList<qlonglong> out;
    for (auto it = votes.cbegin(); it != votes.cend(); ++it) {
        if (it.value() < 0)
            out << it.key();
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Expects a key already in keyOf() form. The pointer leads into m_booths, so it must not be kept
// across an apply(), which may add a booth and move the entries.
const BoothTrail::Booth *BoothTrail::booth(const QString &key) const
{
    const auto it = m_booths.constFind(key);
    return it == m_booths.cend() ? nullptr : &it.value();
}

void BoothTrail::apply(const AuditRecord &row)
{
    ++m_rows;
    m_lastSeq = qMax(m_lastSeq, row.seq);
    const QString kind = row.kind;
    if (kind == QLatin1String(AuditRecord::KindCertify) || kind == QLatin1String(AuditRecord::KindUncertify)) {
        m_certification.certified = kind == QLatin1String(AuditRecord::KindCertify);
        m_certification.seq = row.seq;
        m_certification.timeUtc = row.timeUtc;
        m_certification.reason = row.reason;
        return;
    }
    if (kind == QLatin1String(AuditRecord::KindStart)) {
        const QString key = keyOf(row.booth);
        Booth &b = m_booths[key];
        b.booth = row.booth;
        ++b.collections;
        if (b.firstStartedUtc.isEmpty())
            b.firstStartedUtc = row.timeUtc;
        // Progress and pending echoes start afresh, but b.votes is kept: earlier counts stay in
        // force until a new count row replaces them.
        b.last = Collection();
        b.last.id = row.collectionId;
        b.last.startedUtc = b.last.lastUtc = row.timeUtc;
        m_boothOfCollection.insert(row.collectionId, key);
        return;
    }
    const auto owner = m_boothOfCollection.constFind(row.collectionId);
    if (owner == m_boothOfCollection.cend())
        return;   // a row of a collection whose start is not in the trail
    Booth &b = m_booths[*owner];
    const bool newest = b.last.id == row.collectionId;
    // Done before the newest check so that a late row still counts: if collection A records 120
    // for candidate 3 after B has started, votes[3] becomes 120 and B's progress is untouched.
    if (kind == QLatin1String(AuditRecord::KindCount)) {
        if (!row.candNo.isNull() && !row.newVotes.isNull())
            b.votes.insert(row.candNo.toLongLong(), row.newVotes.toLongLong());
    }
    if (!newest)
        return;   // a later collection of the booth has replaced this one
    Collection &c = b.last;
    c.lastUtc = row.timeUtc;
    if (kind == QLatin1String(AuditRecord::KindEcho)) {
        c.pending.insert(row.candNo.toLongLong(), row.newVotes.toLongLong());
    } else if (kind == QLatin1String(AuditRecord::KindCount)) {
        // An echo row puts 3 -> 120 into pending and the count row for candidate 3 takes it out,
        // so what remains was echoed but not counted.
        c.pending.remove(row.candNo.toLongLong());
        ++c.counts;
        c.lastCandNo = row.candNo;
    } else if (kind == QLatin1String(AuditRecord::KindComplete)) {
        // A repeated complete row must not raise the booth's total twice.
        if (!c.completed)
            ++b.completedCollections;
        c.completed = true;
    } else if (kind == QLatin1String(AuditRecord::KindAbandon)) {
        c.abandoned = true;
        c.reason = row.reason;
    }
}
