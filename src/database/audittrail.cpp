// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/audittrail.h"

#include "database/resultsstore.h"
#include "signing/checkpoint.h"
#include "signing/trailsigner.h"

#include <QDateTime>
#include <QSet>
#include <optional>

namespace AuditTrail {

namespace {

QString valueText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QStringLiteral("empty") : v.toString();
}

// The seq at which a row's fields give its hash, among the places the chain points at: right
// after the row whose hash it names as previous, or right before the row that names its hash.
std::optional<qint64> originalSeq(const AuditRecord &row, const QHash<QByteArray, qint64> &seqOfHash,
                                  const QHash<QByteArray, qint64> &seqOfPrevHash)
{
    std::vector<qint64> places;
    if (row.prevHash == AuditRecord::genesisHash())
        places.push_back(1);
    if (const auto it = seqOfHash.find(row.prevHash); it != seqOfHash.end())
        places.push_back(*it + 1);
    if (const auto it = seqOfPrevHash.find(row.hash); it != seqOfPrevHash.end())
        places.push_back(*it - 1);
    for (const qint64 seq : places) {
        if (seq == row.seq)
            continue;
        AuditRecord moved = row;
        moved.seq = seq;
        if (moved.hashValid())
            return seq;
    }
    return std::nullopt;
}

}   // namespace

std::vector<Finding> verifyChain(const std::vector<AuditRecord> &rows)
{
    std::vector<Finding> findings;
    QHash<QByteArray, qint64> seqOfHash;
    QHash<QByteArray, qint64> seqOfPrevHash;
    for (const AuditRecord &r : rows) {
        seqOfHash.insert(r.hash, r.seq);
        seqOfPrevHash.insert(r.prevHash, r.seq);
    }

    qint64 expected = 1;
    const AuditRecord *previous = nullptr;
    for (const AuditRecord &r : rows) {
        bool gap = false;
        if (r.seq > expected) {
            gap = true;
            findings.push_back(
                {expected,
                 r.seq - 1 == expected
                     ? QStringLiteral("row %1 is missing (deleted)").arg(expected)
                     : QStringLiteral("rows %1 to %2 are missing (deleted)").arg(expected).arg(r.seq - 1)});
        }
        expected = r.seq + 1;

        if (!r.hashValid()) {
            if (const auto was = originalSeq(r, seqOfHash, seqOfPrevHash))
                findings.push_back(
                    {r.seq, QStringLiteral("row %1 was moved: it holds the fields of row %2").arg(r.seq).arg(*was)});
            else
                findings.push_back(
                    {r.seq, QStringLiteral("row %1 was changed: its hash does not match its fields").arg(r.seq)});
        } else {
            const QByteArray wanted = previous ? previous->hash : AuditRecord::genesisHash();
            if (r.prevHash != wanted && !gap) {
                const auto owner = seqOfHash.find(r.prevHash);
                const QString before =
                    previous ? QStringLiteral("row %1").arg(previous->seq) : QStringLiteral("the start");
                if (owner != seqOfHash.end())
                    findings.push_back({r.seq,
                                        QStringLiteral("row %1 does not follow %2: its previous hash is that of row %3")
                                            .arg(r.seq)
                                            .arg(before)
                                            .arg(*owner)});
                else
                    findings.push_back({r.seq,
                                        QStringLiteral("row %1 does not follow %2: its previous hash matches no row")
                                            .arg(r.seq)
                                            .arg(before)});
            }
        }
        previous = &r;
    }
    return findings;
}

std::vector<Finding> verifyCounts(const std::vector<AuditRecord> &rows, const ResultsStore &store)
{
    std::vector<Finding> findings;
    struct Last
    {
        const AuditRecord *count;
        std::optional<ResultsStore::Row> row;
    };
    // By the ResultsList row each count went to (found as the collection found it).
    QMap<qint64, Last> lastOfRow;
    QMap<QString, const AuditRecord *> lastWithoutRow;
    for (const AuditRecord &r : rows) {
        if (r.kind != QLatin1String(AuditRecord::KindCount) || r.candNo.isNull())
            continue;
        const auto row = store.findCandidate(r.booth, r.candNo.toString());
        if (!row) {
            lastWithoutRow.insert(r.booth + QLatin1Char('/') + r.candNo.toString(), &r);
            continue;
        }
        const auto it = lastOfRow.find(row->rowid);
        if (it != lastOfRow.end() && it->count->newVotes != r.oldVotes) {
            findings.push_back(
                {r.seq,
                 QStringLiteral("row %1: Votes of booth %2, candidate %3 was %4 before this count, but the "
                                "trail last recorded %5 (row %6): changed outside the program in between")
                     .arg(QString::number(r.seq), r.booth, r.candNo.toString(), valueText(r.oldVotes),
                          valueText(it->count->newVotes), QString::number(it->count->seq))});
        }
        lastOfRow.insert(row->rowid, Last{&r, row});
    }
    for (auto it = lastOfRow.cbegin(); it != lastOfRow.cend(); ++it) {
        const AuditRecord &count = *it->count;
        const QVariant stored = it->row->votes;
        bool numeric = false;
        const qlonglong value = stored.toLongLong(&numeric);
        if (stored.isNull() || !numeric || value != count.newVotes.toLongLong()) {
            findings.push_back(
                {0,
                 QStringLiteral("ResultsList booth %1, candidate %2: Votes is %3, but the last audited count "
                                "is %4 (row %5)")
                     .arg(count.booth, count.candNo.toString(), valueText(stored), valueText(count.newVotes),
                          QString::number(count.seq))});
        }
    }
    for (const AuditRecord *count : lastWithoutRow) {
        findings.push_back({0,
                            QStringLiteral("ResultsList booth %1, candidate %2: the row of the last audited count "
                                           "(row %3) is gone")
                                .arg(count->booth, count->candNo.toString(), QString::number(count->seq))});
    }
    return findings;
}

std::vector<Finding> verifyUnaudited(const std::vector<AuditRecord> &rows, const ResultsStore &store)
{
    // The rows that audited counts went to, found as the collection found them.
    QSet<qint64> audited;
    for (const AuditRecord &r : rows) {
        if (r.kind != QLatin1String(AuditRecord::KindCount) || r.candNo.isNull())
            continue;
        if (const auto row = store.findCandidate(r.booth, r.candNo.toString()))
            audited.insert(row->rowid);
    }
    std::vector<Finding> findings;
    for (const ResultsStore::Row &row : store.readAllRows()) {
        if (row.votes.isNull() || audited.contains(row.rowid))
            continue;
        bool numeric = false;
        const qlonglong value = row.votes.toLongLong(&numeric);
        if (numeric && value == 0)
            continue;   // as imported or prepared: nothing tells it from a count of 0
        findings.push_back({0,
                            QStringLiteral("ResultsList booth %1, candidate %2 (row id %3): Votes is %4, but no "
                                           "audited count stands behind it (set outside the program)")
                                .arg(valueText(row.boothNo), valueText(row.candNo), QString::number(row.rowid),
                                     valueText(row.votes))});
    }
    return findings;
}

void seal(AuditRecord &record, qint64 lastSeq, const QByteArray &lastHash, TrailSigner *signer)
{
    record.seq = lastSeq + 1;
    record.prevHash = lastSeq > 0 ? lastHash : AuditRecord::genesisHash();
    record.timeUtc = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    record.hash = record.computeHash();
    record.keyId.clear();
    record.signature.clear();
    if (signer) {
        const TrailSigner::RowSignature s = signer->signRow(record.hash);
        record.keyId = s.keyId;
        record.signature = s.signature;
    }
}

namespace {

// A column value as the collection's lookup compares it: a whole number (stored as one, or as a
// text in plain decimal form) by its number, any other text by itself.
QString lookupKey(const QVariant &v)
{
    bool numeric = false;
    const QMetaType::Type type = QMetaType::Type(v.typeId());
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double) {
        const double d = v.toDouble();
        const qlonglong n = v.toLongLong(&numeric);
        if (numeric && double(n) == d)
            return QStringLiteral("n") + QString::number(n);
    }
    const QString text = v.toString();
    const qlonglong n = text.toLongLong(&numeric);
    if (numeric && QString::number(n) == text)
        return QStringLiteral("n") + text;
    return QStringLiteral("t") + text;
}

QString rowRange(qint64 first, qint64 last)
{
    return first == last ? QStringLiteral("row %1").arg(first) : QStringLiteral("rows %1 to %2").arg(first).arg(last);
}

}   // namespace

std::vector<Finding> verifyDuplicates(const ResultsStore &store)
{
    QMap<QPair<QString, QString>, QList<ResultsStore::Row>> byKey;
    QList<QPair<QString, QString>> order;
    for (const ResultsStore::Row &row : store.readAllRows()) {
        if (row.boothNo.isNull() || row.candNo.isNull())
            continue;
        const QPair<QString, QString> key{lookupKey(row.boothNo), lookupKey(row.candNo)};
        auto &list = byKey[key];
        if (list.isEmpty())
            order << key;
        list << row;
    }
    std::vector<Finding> findings;
    for (const auto &key : order) {
        const QList<ResultsStore::Row> &list = byKey[key];
        if (list.size() < 2)
            continue;
        QStringList ids;
        for (const ResultsStore::Row &row : list)
            ids << QString::number(row.rowid);
        findings.push_back({0,
                            QStringLiteral("ResultsList booth %1, candidate %2 has %3 rows (row ids %4): counts "
                                           "are written into the first only")
                                .arg(valueText(list.first().boothNo), valueText(list.first().candNo),
                                     QString::number(list.size()), ids.join(QLatin1String(", ")))});
    }
    return findings;
}

QString Collection::collectedAgainText() const
{
    if (!earlier)
        return QString();
    int differ = 0;
    for (auto it = votes.cbegin(); it != votes.cend(); ++it)
        if (earlier->votes.value(it.key()) != it.value())
            ++differ;
    auto localTime = [](const QString &utc) {
        return QDateTime::fromString(utc, Qt::ISODateWithMs).toLocalTime().toString(QStringLiteral("HH:mm"));
    };
    const QString differing = differ == 0 ? QStringLiteral("no count differs")
        : differ == 1                     ? QStringLiteral("1 count differs")
                                          : QStringLiteral("%1 counts differ").arg(differ);
    return QStringLiteral("collected again at %1; %2 from %3")
        .arg(localTime(startedUtc), differing, localTime(earlier->startedUtc));
}

SignatureCheck verifySignatures(const std::vector<AuditRecord> &rows, const QList<VerifierKey> &trusted)
{
    SignatureCheck check;
    check.noKeys = trusted.isEmpty();
    QHash<QString, const VerifierKey *> byId;
    for (const VerifierKey &k : trusted)
        byId.insert(k.keyIdHex(), &k);
    const AuditRecord *firstSigned = nullptr;
    // Runs of rows signed by one key, for the notes.
    QString runKey;
    qint64 runFirst = 0;
    qint64 runLast = 0;
    auto endRun = [&] {
        if (!runKey.isEmpty()) {
            const VerifierKey *k = byId.value(runKey);
            check.notes << QStringLiteral("%1 signed by key %2%3")
                               .arg(rowRange(runFirst, runLast), runKey,
                                    k ? QStringLiteral(" (%1)").arg(k->name()) : QString());
        }
        runKey.clear();
    };
    for (const AuditRecord &r : rows) {
        if (!r.isSigned()) {
            endRun();
            if (!firstSigned) {
                ++check.unsignedRows;
                continue;
            }
            check.findings.push_back(
                {r.seq,
                 QStringLiteral("row %1 is not signed, though row %2 before it is: its signature was removed, "
                                "or it was written without this host's key")
                     .arg(r.seq)
                     .arg(firstSigned->seq)});
            continue;
        }
        if (!firstSigned)
            firstSigned = &r;
        ++check.signedRows;
        if (r.keyId != runKey) {
            endRun();
            runKey = r.keyId;
            runFirst = r.seq;
        }
        runLast = r.seq;
        if (check.noKeys)
            continue;
        const VerifierKey *key = byId.value(r.keyId);
        if (!key) {
            check.findings.push_back(
                {r.seq,
                 QStringLiteral("row %1 is signed by key %2, which is not one trusted here (give its public key "
                                "with --key if it is this host's)")
                     .arg(QString::number(r.seq), r.keyId)});
        } else if (!TrailSigner::rowSignatureValid(*key, r.hash, r.signature)) {
            check.findings.push_back(
                {r.seq,
                 QStringLiteral("row %1: its signature does not verify: the row was changed, or the trail was "
                                "rebuilt without this host's key")
                     .arg(r.seq)});
        }
    }
    endRun();
    return check;
}

std::vector<Finding> verifyCheckpoint(const std::vector<AuditRecord> &rows, const Checkpoint &checkpoint,
                                      const QList<VerifierKey> &trusted, QString *summary)
{
    std::vector<Finding> findings;
    const QString name =
        QStringLiteral("the checkpoint of %1 rows (%2)").arg(QString::number(checkpoint.size), checkpoint.origin);
    const auto signer = checkpoint.signedBy(trusted);
    if (!signer) {
        findings.push_back({0,
                            QStringLiteral("%1: its signature does not verify with a key trusted here (%2)")
                                .arg(name,
                                     trusted.isEmpty() ? QStringLiteral("no key was given")
                                                       : QStringLiteral("a forged or altered checkpoint, or "
                                                                        "another host's"))});
    }
    const qint64 last = rows.empty() ? 0 : rows.back().seq;
    const auto held =
        std::find_if(rows.cbegin(), rows.cend(), [&](const AuditRecord &r) { return r.seq == checkpoint.size; });
    if (checkpoint.size > last) {
        findings.push_back(
            {0,
             QStringLiteral("%1: the trail has only %2 rows: %3 cut from its end after the checkpoint was taken")
                 .arg(name, QString::number(last), rowRange(last + 1, checkpoint.size))});
    } else if (checkpoint.size > 0 && (held == rows.cend() || held->hash != checkpoint.headHashHex())) {
        findings.push_back({checkpoint.size,
                            QStringLiteral("%1: row %2 does not have the hash the checkpoint names: "
                                           "the trail was rewritten after the checkpoint was taken")
                                .arg(name, QString::number(checkpoint.size))});
    }
    if (findings.empty())
        *summary = QStringLiteral("%1, signed by key %2 (%3): the trail extends it (%4 rows now)")
                       .arg(name, signer->keyIdHex(), signer->name(), QString::number(last));
    return findings;
}

QString Collection::stoppedText() const
{
    QString text =
        QStringLiteral("the last collection (started %1) did not complete its 64 cycles: %2 %3 stored")
            .arg(startedUtc, QString::number(counts), counts == 1 ? QStringLiteral("count") : QStringLiteral("counts"));
    if (!lastCandNo.isNull())
        text += QStringLiteral(" (the last for candidate %1)").arg(lastCandNo.toString());
    if (abandoned)
        text += QStringLiteral("; abandoned: ") + reason;
    else
        text += QStringLiteral("; no end recorded (still running, or the program ended during it)");
    return text;
}

void LastCollections::apply(const AuditRecord &row)
{
    if (row.kind == QLatin1String(AuditRecord::KindStart)) {
        Collection c;
        c.collectionId = row.collectionId;
        c.booth = row.booth;
        c.startedUtc = row.timeUtc;
        // The booth collected before: the last completed collection is what this one is held against.
        if (const auto before = m_byBooth.constFind(row.booth); before != m_byBooth.cend())
            c.earlier = before->completed ? std::optional<Collection::Earlier>({before->startedUtc, before->votes})
                                          : before->earlier;
        m_byBooth.insert(row.booth, c);
        m_boothOfCollection.insert(row.collectionId, row.booth);
        m_latestBooth = row.booth;
        m_latestId = row.collectionId;
        return;
    }
    const auto booth = m_boothOfCollection.constFind(row.collectionId);
    if (booth == m_boothOfCollection.cend())
        return;
    auto it = m_byBooth.find(*booth);
    if (it == m_byBooth.end() || it->collectionId != row.collectionId)
        return;   // a later collection of the booth has replaced this one
    Collection &c = *it;
    if (row.kind == QLatin1String(AuditRecord::KindEcho)) {
        c.pending.insert(row.candNo.toLongLong(), row);
    } else if (row.kind == QLatin1String(AuditRecord::KindCount)) {
        c.pending.remove(row.candNo.toLongLong());
        ++c.counts;
        c.lastCandNo = row.candNo;
        c.votes.insert(row.candNo.toLongLong(), row.newVotes);
    } else if (row.kind == QLatin1String(AuditRecord::KindComplete)) {
        c.completed = true;
    } else if (row.kind == QLatin1String(AuditRecord::KindAbandon)) {
        c.abandoned = true;
        c.reason = row.reason;
    }
}

const Collection *LastCollections::latest() const
{
    const auto it = m_byBooth.constFind(m_latestBooth);
    if (it == m_byBooth.cend() || it->collectionId != m_latestId)
        return nullptr;
    return &*it;
}

QString pendingText(const AuditRecord &echo)
{
    return QStringLiteral("count %1 echoed, acknowledgement not recorded").arg(valueText(echo.newVotes));
}

}   // namespace AuditTrail
