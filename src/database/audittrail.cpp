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

// Null and 0 stay apart in every finding: a null Votes reads "empty", a stored 0 reads "0".
QString valueText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QStringLiteral("empty") : v.toString();
}

// The seq at which a row's fields give its hash, among the places the chain points at: right
// after the row whose hash it names as previous, or right before the row that names its hash.
std::optional<qint64> originalSeq(const AuditRecord &row, const QHash<QByteArray, qint64> &seqOfHash,
                                  const QHash<QByteArray, qint64> &seqOfPrevHash)
{
    // At most three places are tried, so a row costs at most three more hash computations. A row
    // now at seq 9 whose previous hash is that of row 4 is tried at 5; if row 7 names its hash as
    // previous, it is also tried at 6.
    std::vector<qint64> places;
    // The genesis hash stands for the start and not for a row, so place 1 has to be added by hand.
    if (row.prevHash == AuditRecord::genesisHash())
        places.push_back(1);
    if (const auto it = seqOfHash.find(row.prevHash); it != seqOfHash.end())
        places.push_back(*it + 1);
    if (const auto it = seqOfPrevHash.find(row.hash); it != seqOfPrevHash.end())
        places.push_back(*it - 1);
    for (const qint64 seq : places) {
        // The caller asks only about rows whose hash already failed at their present seq, so
        // trying that seq again could not succeed.
        if (seq == row.seq)
            continue;
        // Only the seq differs in the copy. If the hash then fits, all the other hashed fields are
        // as they were written and the row was merely renumbered; if it fits at no place, the row
        // counts as changed.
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
    ChainCheck check;
    for (const AuditRecord &r : rows)
        check.add(r, r.hashValid());
    // Gaps are fully worded in the first reading. Only findings with a blank text need the second
    // one, so an intact trail is read once.
    if (check.needsSecondReading())
        for (const AuditRecord &r : rows)
            check.addAgain(r);
    return check.finish();
}

void ChainCheck::add(const AuditRecord &r, bool hashValid)
{
    // After a gap the row's true predecessor is absent, so its link cannot match. The flag keeps
    // one deletion from being reported a second time as a broken link.
    bool gap = false;
    // With 5 expected and 8 read, the finding is "rows 5 to 7 are missing" and carries seq 5, the
    // first one absent. A seq at or below the expected one gives no gap finding.
    if (r.seq > m_expected) {
        gap = true;
        m_findings.push_back(
            {m_expected,
             r.seq - 1 == m_expected
                 ? QStringLiteral("row %1 is missing (deleted)").arg(m_expected)
                 : QStringLiteral("rows %1 to %2 are missing (deleted)").arg(m_expected).arg(r.seq - 1)});
    }
    // Counting goes on from the row just read, so a gap is reported once and not again for each
    // row after it.
    m_expected = r.seq + 1;

    // A row that fails its own hash gets this one finding and no link check. Both hashes it holds
    // are noted, because either neighbour may show where it came from.
    if (!hashValid) {
        // Moved or changed: told apart by the rows the chain points at, found in the second reading.
        m_wantedHashes.insert(r.prevHash);
        m_wantedPrevHashes.insert(r.hash);
        // The size before the push is the index the blank finding will take. Reserving the place
        // now keeps the findings in reading order, and an index stays good when the vector grows,
        // where a pointer would not.
        m_deferred.push_back({m_findings.size(), r, true, QString()});
        m_findings.push_back({r.seq, QString()});
    } else {
        // The first row read has to name the genesis hash; every later one has to name the hash of
        // the row read just before it.
        const QByteArray wanted = m_hasPrevious ? m_previousHash : AuditRecord::genesisHash();
        if (r.prevHash != wanted && !gap) {
            const QString before =
                m_hasPrevious ? QStringLiteral("row %1").arg(m_previousSeq) : QStringLiteral("the start");
            // The row's own fields are sound here, so only the owner of the previous hash is
            // wanted, to name it in the text.
            m_wantedHashes.insert(r.prevHash);
            m_deferred.push_back({m_findings.size(), r, false, before});
            m_findings.push_back({r.seq, QString()});
        }
    }
    m_hasPrevious = true;
    m_previousSeq = r.seq;
    // The stored hash is kept even when it does not match the row's fields. The next row is
    // compared with what it was linked to, so one edited row does not make its successor look
    // unlinked too.
    m_previousHash = r.hash;
}

void ChainCheck::addAgain(const AuditRecord &r)
{
    // As a map of every row would hold them: the last row of a hash wins.
    if (m_wantedHashes.contains(r.hash))
        m_seqOfHash.insert(r.hash, r.seq);
    if (m_wantedPrevHashes.contains(r.prevHash))
        m_seqOfPrevHash.insert(r.prevHash, r.seq);
}

std::vector<Finding> ChainCheck::finish()
{
    for (const Deferred &d : m_deferred) {
        const AuditRecord &r = d.row;
        // The reference holds because nothing is added to the findings in this loop; the blank
        // texts are only filled in place. Calling this before the second reading would leave the
        // maps empty and name moved rows as changed.
        QString &text = m_findings[d.finding].text;
        if (d.changed) {
            if (const auto was = originalSeq(r, m_seqOfHash, m_seqOfPrevHash))
                text = QStringLiteral("row %1 was moved: it holds the fields of row %2").arg(r.seq).arg(*was);
            else
                text = QStringLiteral("row %1 was changed: its hash does not match its fields").arg(r.seq);
            continue;
        }
        const auto owner = m_seqOfHash.find(r.prevHash);
        if (owner != m_seqOfHash.end())
            text = QStringLiteral("row %1 does not follow %2: its previous hash is that of row %3")
                       .arg(r.seq)
                       .arg(d.before)
                       .arg(*owner);
        else
            text =
                QStringLiteral("row %1 does not follow %2: its previous hash matches no row").arg(r.seq).arg(d.before);
    }
    m_deferred.clear();
    // The findings are moved out, so the check is spent after this call.
    return std::move(m_findings);
}

namespace {

// The trail's rows by seq, for the texts of what differs.
std::function<AuditRecord(qint64)> recordsBySeq(const std::vector<AuditRecord> &rows)
{
    // The index is built at the first request, so a trail without mismatches never pays for it. It
    // is shared because a std::function may be copied, and the copies should use one index. The
    // rows are held by reference and must outlive the function.
    auto index = std::make_shared<QHash<qint64, size_t>>();
    return [&rows, index](qint64 seq) {
        if (index->isEmpty())
            for (size_t i = 0; i < rows.size(); ++i)
                index->insert(rows[i].seq, i);
        const auto it = index->constFind(seq);
        // A seq that is not in the trail gives a default record, whose fields then show as blank
        // in the text.
        return it == index->cend() ? AuditRecord() : rows[*it];
    };
}

}   // namespace

std::vector<Finding> verifyCounts(const std::vector<AuditRecord> &rows, const ResultsStore &store)
{
    CountsCheck check(store);
    // The whole trail has to go in before the first stored row, because addStored() compares with
    // the final audited value and not with one in between.
    for (const AuditRecord &r : rows)
        check.add(r);
    store.scanRows([&](const ResultsStore::Row &row) { check.addStored(row); });
    return check.countFindings(recordsBySeq(rows));
}

std::vector<Finding> verifyUnaudited(const std::vector<AuditRecord> &rows, const ResultsStore &store)
{
    // The trail is replayed here only to learn which rowids have a count; mismatches found on the
    // way are dropped.
    CountsCheck check(store);
    for (const AuditRecord &r : rows)
        check.add(r);
    store.scanRows([&](const ResultsStore::Row &row) { check.addStored(row); });
    return check.unauditedFindings();
}

CountsCheck::CountsCheck(const ResultsStore &store) : m_store(store)
{
    // Rowids from 1 up without many holes (as the import writes them) take a plain table.
    const ResultsStore::RowidRange range = store.rowidRange();
    // The span may be about four times the row count, plus a fixed allowance for small tables.
    // Rowids 1 to 6400 without holes give a span of 6399 against 91136 and use the table; two rows
    // at 1 and 1000000 give 999999 against 65544 and use the hash.
    if (range.count > 0 && range.last - range.first < 4 * range.count + 65536) {
        m_firstRowid = range.first;
        // Both ends belong to the range, hence the 1: rowids 1 to 6400 need 6400 entries.
        m_dense.resize(size_t(range.last - range.first + 1));
    }
}

CountsCheck::Last *CountsCheck::lastOf(qint64 rowid, bool create)
{
    // The table covers the range found at construction. A rowid outside it still works, as it
    // falls through to the hash.
    if (!m_dense.empty() && rowid >= m_firstRowid && rowid - m_firstRowid < qint64(m_dense.size())) {
        Last &l = m_dense[size_t(rowid - m_firstRowid)];
        // Every slot of the table exists from the start, so seq 0 has to play the part of "not
        // found". Without create such a slot gives null, just as a rowid absent from the hash
        // does.
        return l.seq != 0 || create ? &l : nullptr;
    }
    if (create)
        return &m_sparse[rowid];
    const auto it = m_sparse.find(rowid);
    return it == m_sparse.end() ? nullptr : &it->second;
}

bool CountsCheck::needsLookup(const AuditRecord &r)
{
    return r.kind == QLatin1String(AuditRecord::KindCount) && !r.candNo.isNull();
}

std::optional<qint64> CountsCheck::lookup(const ResultsStore &store, const AuditRecord &r)
{
    return store.findCandidateRowid(r.booth, r.candNo.toString());
}

void CountsCheck::add(const AuditRecord &r)
{
    // The overload below tests the row again, since it can also be called directly. The test here
    // spares the store a lookup for rows that are not counts.
    if (needsLookup(r))
        add(r, lookup(m_store, r));
}

void CountsCheck::add(const AuditRecord &r, std::optional<qint64> rowid)
{
    if (!needsLookup(r))
        return;
    if (!rowid) {
        // Keyed by booth and candidate, such as "12/5", so a later count of the same pair replaces
        // the earlier one and a single finding names the last count. The map also puts these
        // findings in the order of the key text.
        m_withoutRow.insert(r.booth + QLatin1Char('/') + r.candNo.toString(),
                            Gone{r.booth, r.candNo.toString(), r.seq});
        return;
    }
    Last *last = lastOf(*rowid, true);
    // The first count of a row has nothing to be held against; whatever old value it names is
    // accepted.
    if (last->seq != 0) {
        // Null equals only null. toLongLong() turns null into 0, so without these tests an emptied
        // value would pass for a 0. If row 10 stored 7 and row 15 says Votes was 9 before it, row
        // 15 gets the finding.
        const bool same =
            last->votesNull ? r.oldVotes.isNull() : !r.oldVotes.isNull() && r.oldVotes.toLongLong() == last->votes;
        if (!same) {
            const QVariant lastVotes = last->votesNull ? QVariant() : QVariant(last->votes);
            m_inTurn.push_back(
                {r.seq,
                 QStringLiteral("row %1: Votes of booth %2, candidate %3 was %4 before this count, but the "
                                "trail last recorded %5 (row %6): changed outside the program in between")
                     .arg(QString::number(r.seq), r.booth, r.candNo.toString(), valueText(r.oldVotes),
                          valueText(lastVotes), QString::number(last->seq))});
        }
    }
    // Updated after a mismatch as well, so one change from outside gives one finding and the next
    // count is compared with this one.
    last->seq = r.seq;
    last->votesNull = r.newVotes.isNull();
    last->votes = r.newVotes.toLongLong();
}

void CountsCheck::addStored(const ResultsStore::Row &row)
{
    // Asked without create, so that looking at a stored row does not itself make it appear
    // audited. A row with a count is only compared; one without goes on to the unaudited test.
    if (const Last *last = lastOf(row.rowid, false)) {
        bool numeric = false;
        const qlonglong value = row.votes.toLongLong(&numeric);
        // Null and unreadable text both convert to 0, which would match an audited count of 0.
        // They are therefore tested before the numbers are compared.
        if (row.votes.isNull() || !numeric || value != last->votes)
            m_mismatches.push_back({last->seq, row.votes});
        return;
    }
    if (row.votes.isNull())
        return;
    bool numeric = false;
    const qlonglong value = row.votes.toLongLong(&numeric);
    // Text that is not a number also converts to 0, but with numeric false, so it is still
    // reported.
    if (numeric && value == 0)
        return;   // as imported or prepared: nothing tells it from a count of 0
    m_unaudited.push_back(
        {0,
         QStringLiteral("ResultsList booth %1, candidate %2 (row id %3): Votes is %4, but no "
                        "audited count stands behind it (set outside the program)")
             .arg(valueText(row.boothNo), valueText(row.candNo), QString::number(row.rowid), valueText(row.votes))});
}

std::vector<Finding> CountsCheck::countFindings(const std::function<AuditRecord(qint64)> &recordOf)
{
    // Findings come in three groups: counts that did not start from the last value, stored values
    // that differ, and counts whose row is gone. Only the first group has an audit seq of its own;
    // the others concern ResultsList and carry 0. The unaudited findings are left untouched.
    std::vector<Finding> findings = std::move(m_inTurn);
    for (const Mismatch &m : m_mismatches) {
        const AuditRecord count = recordOf(m.seq);
        findings.push_back(
            {0,
             QStringLiteral("ResultsList booth %1, candidate %2: Votes is %3, but the last audited count "
                            "is %4 (row %5)")
                 .arg(count.booth, count.candNo.toString(), valueText(m.stored), valueText(count.newVotes),
                      QString::number(m.seq))});
    }
    for (const Gone &count : m_withoutRow) {
        findings.push_back({0,
                            QStringLiteral("ResultsList booth %1, candidate %2: the row of the last audited count "
                                           "(row %3) is gone")
                                .arg(count.booth, count.candNo, QString::number(count.seq))});
    }
    m_mismatches.clear();
    m_withoutRow.clear();
    return findings;
}

void seal(AuditRecord &record, qint64 lastSeq, const QByteArray &lastHash, TrailSigner *signer)
{
    // The order matters: seq, previous hash and time are set before the hash is computed over the
    // record, and the signature comes last because it signs that hash. A hashed field changed
    // after this makes hashValid() fail.
    record.seq = lastSeq + 1;
    // lastSeq 0 means an empty trail: the row becomes number 1, linked to the genesis hash, and
    // lastHash is ignored.
    record.prevHash = lastSeq > 0 ? lastHash : AuditRecord::genesisHash();
    record.timeUtc = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    record.hash = record.computeHash();
    // Cleared first, so a record used before cannot keep an old signature over a new hash, and a
    // signer that throws leaves the record unsigned.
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
    // The number 12, the number 12.0 and the text "12" all give "n12". The text "012" gives
    // "t012", because 12 written back is not "012". The leading letter keeps the two kinds apart,
    // whatever the text holds.
    bool numeric = false;
    const QMetaType::Type type = QMetaType::Type(v.typeId());
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double) {
        const double d = v.toDouble();
        const qlonglong n = v.toLongLong(&numeric);
        // A fraction does not survive the conversion to a whole number, so 1.5 fails this
        // comparison and goes on as text, giving "t1.5".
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
    DuplicatesCheck check;
    store.scanRows([&](const ResultsStore::Row &row) { check.add(row); });
    // Rows are picked out by rowid in the second scan, so both scans have to see the same table.
    if (check.needsSecondReading())
        store.scanRows([&](const ResultsStore::Row &row) { check.addAgain(row); });
    return check.finish();
}

namespace {

quint64 fingerprint(const QString &booth, const QString &cand)
{
    // Equal keys give equal fingerprints, but different keys may share one. A match is therefore
    // only a suspicion, which the second reading settles with the full keys.
    const quint64 a = qHash(booth, size_t(0x243f6a8885a308d3ULL));
    const quint64 b = qHash(cand, size_t(0x13198a2e03707344ULL));
    // The two halves are mixed unequally, so that booth 1 with candidate 2 does not simply fall
    // together with booth 2 and candidate 1. Unsigned overflow wraps and is harmless here.
    return a ^ (b * 0x9e3779b97f4a7c15ULL + 0x7f4a7c15ULL + (a << 6) + (a >> 2));
}

}   // namespace

void DuplicatesCheck::add(const ResultsStore::Row &row)
{
    // A row without a booth or a candidate has no complete key, so it is not held to duplicate
    // another.
    if (row.boothNo.isNull() || row.candNo.isNull())
        return;
    m_prints.emplace_back(fingerprint(lookupKey(row.boothNo), lookupKey(row.candNo)), row.rowid);
}

bool DuplicatesCheck::needsSecondReading()
{
    // More than a query: it sorts the fingerprints, collects the suspects and frees the
    // fingerprints, so every add() must come before it and addAgain() after it. Sorting puts equal
    // fingerprints side by side, and each pass of the loop takes one such group from i up to j.
    std::sort(m_prints.begin(), m_prints.end());
    for (size_t i = 0; i < m_prints.size();) {
        size_t j = i + 1;
        while (j < m_prints.size() && m_prints[j].first == m_prints[i].first)
            ++j;
        // A group of one is unique and is passed over. In a larger group every rowid is a suspect,
        // the first one included, since the finding lists them all.
        if (j - i > 1)
            for (size_t k = i; k < j; ++k)
                m_suspects.push_back(m_prints[k].second);
        i = j;
    }
    // Swapping with an empty vector gives the memory back before the second reading; clear() would
    // keep it allocated.
    std::vector<std::pair<quint64, qint64>>().swap(m_prints);
    // The suspects were gathered in fingerprint order, and the binary search in addAgain() needs
    // them by rowid.
    std::sort(m_suspects.begin(), m_suspects.end());
    return !m_suspects.empty();
}

void DuplicatesCheck::addAgain(const ResultsStore::Row &row)
{
    if (row.boothNo.isNull() || row.candNo.isNull()
        || !std::binary_search(m_suspects.begin(), m_suspects.end(), row.rowid))
        return;
    const QPair<QString, QString> key{lookupKey(row.boothNo), lookupKey(row.candNo)};
    auto &list = m_byKey[key];
    // An empty list means the key is met for the first time. The separate order list keeps
    // findings in the order of the table, where the map would go by text and put "n10" before
    // "n2".
    if (list.isEmpty())
        m_order << key;
    list << row;
}

std::vector<Finding> DuplicatesCheck::finish()
{
    std::vector<Finding> findings;
    for (const auto &key : m_order) {
        const QList<ResultsStore::Row> &list = m_byKey[key];
        // Here two different keys that merely shared a fingerprint drop out, each with a single
        // row.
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
    // Only candidates counted this time are compared. With 10 and 3 before for candidates 5 and 6,
    // and now 10, 4 and 8 for 5, 6 and 7, two differ: 6 changed, and 7 has no earlier value. A
    // candidate counted only before is not included.
    for (auto it = votes.cbegin(); it != votes.cend(); ++it)
        if (earlier->votes.value(it.key()) != it.value())
            ++differ;
    auto localTime = [](const QString &utc) {
        // The time is read in the same ISO form with milliseconds that seal() writes, whose UTC
        // mark makes the conversion to local time come out right.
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
    SignatureRun run(trusted);
    for (const AuditRecord &r : rows)
        run.add(r, run.check(r));
    return run.finish();
}

SignatureRun::SignatureRun(const QList<VerifierKey> &trusted) : m_trusted(trusted)
{
    // m_byId points at the elements of m_trusted, so that list must not be altered once this
    // constructor has run.
    m_check.noKeys = m_trusted.isEmpty();
    for (const VerifierKey &k : std::as_const(m_trusted))
        m_byId.insert(k.keyIdHex(), &k);
}

SignatureRun::Verdict SignatureRun::check(const AuditRecord &r) const
{
    // This reads only what the constructor set up, which is why it can run beside add(). It tests
    // the signature over the stored hash; whether that hash fits the row's fields is for
    // verifyChain() to say, so a valid verdict alone does not show an unedited row.
    if (!r.isSigned())
        return Verdict::NotChecked;
    const VerifierKey *key = m_byId.value(r.keyId);
    if (!key)
        return Verdict::NotChecked;
    return TrailSigner::rowSignatureValid(*key, r.hash, r.signature) ? Verdict::Valid : Verdict::Invalid;
}

// Runs of rows signed by one key, for the notes.
void SignatureRun::endRun()
{
    // An empty key means no run is open, so this can be called at any boundary without adding an
    // empty note.
    if (!m_runKey.isEmpty()) {
        const VerifierKey *k = m_byId.value(m_runKey);
        m_check.notes << QStringLiteral("%1 signed by key %2%3")
                             .arg(rowRange(m_runFirst, m_runLast), m_runKey,
                                  k ? QStringLiteral(" (%1)").arg(k->name()) : QString());
    }
    m_runKey.clear();
}

void SignatureRun::add(const AuditRecord &r, Verdict verdict)
{
    if (!r.isSigned()) {
        endRun();
        // Unsigned rows are merely counted as long as no signed row has been seen. After the first
        // signed one, each unsigned row is a finding.
        if (m_firstSigned == 0 && m_check.signedRows == 0) {
            ++m_check.unsignedRows;
            return;
        }
        // The pending finding of an untrusted run is about earlier rows, so it is written before
        // the one for this row.
        endUntrustedRun();
        m_check.findings.push_back(
            {r.seq,
             QStringLiteral("row %1 is not signed, though row %2 before it is: its signature was removed, "
                            "or it was written without this host's key")
                 .arg(r.seq)
                 .arg(m_firstSigned)});
        return;
    }
    if (m_check.signedRows == 0)
        m_firstSigned = r.seq;
    ++m_check.signedRows;
    // Each change of key closes a note: rows 1 to 10 signed by one key and 11 to 20 by another
    // give two notes. Trusted or not makes no difference here.
    if (r.keyId != m_runKey) {
        endRun();
        m_runKey = r.keyId;
        m_runFirst = r.seq;
    }
    m_runLast = r.seq;
    // Without keys the signed rows are still counted and noted, but nothing is reported as
    // untrusted; noKeys tells the caller that no check took place.
    if (m_check.noKeys)
        return;
    if (!m_byId.contains(r.keyId)) {
        // Rows one after another signed by the same key not trusted here are one finding: a whole
        // trail checked with another host's key says so once, not a million times.
        if (m_untrustedLast != 0 && r.seq == m_untrustedLast + 1 && r.keyId == m_untrustedKey) {
            m_untrustedLast = r.seq;
            return;
        }
        // Another key or a jump in the numbering ends the run, so the range named in its finding
        // has no holes.
        endUntrustedRun();
        m_untrustedKey = r.keyId;
        m_untrustedFirst = m_untrustedLast = r.seq;
        return;
    }
    endUntrustedRun();
    // The row is signed and its key is known, so anything but Valid is reported, even a NotChecked
    // handed in by the caller.
    if (verdict != Verdict::Valid) {
        m_check.findings.push_back(
            {r.seq,
             QStringLiteral("row %1: its signature does not verify: the row was changed, or the trail was "
                            "rebuilt without this host's key")
                 .arg(r.seq)});
    }
}

void SignatureRun::endUntrustedRun()
{
    // Row numbers begin at 1, which leaves 0 free to mean that no run is open.
    if (m_untrustedLast == 0)
        return;
    QString text = QStringLiteral("row %1 is signed by key %2, which is not one trusted here (give its public key "
                                  "with --key if it is this host's)")
                       .arg(QString::number(m_untrustedFirst), m_untrustedKey);
    if (m_untrustedLast > m_untrustedFirst)
        text += QStringLiteral(", and so is every row after it up to row %1").arg(m_untrustedLast);
    m_check.findings.push_back({m_untrustedFirst, text});
    m_untrustedFirst = m_untrustedLast = 0;
    m_untrustedKey.clear();
}

SignatureCheck SignatureRun::finish()
{
    // Runs are written out only when something ends them, so those still open at the last row
    // would be lost without these two calls.
    endUntrustedRun();
    endRun();
    return std::move(m_check);
}

std::vector<Finding> verifyCheckpoint(const std::vector<AuditRecord> &rows, const Checkpoint &checkpoint,
                                      const QList<VerifierKey> &trusted, QString *summary)
{
    const qint64 last = rows.empty() ? 0 : rows.back().seq;
    // The size doubles as a seq, as numbering starts at 1 without gaps: a checkpoint of 100 rows
    // names the hash of row 100. The last seq is taken from the back, so the rows must be in seq
    // order.
    const auto held =
        std::find_if(rows.cbegin(), rows.cend(), [&](const AuditRecord &r) { return r.seq == checkpoint.size; });
    return verifyCheckpoint(last, held == rows.cend() ? std::nullopt : std::optional<QByteArray>(held->hash),
                            checkpoint, trusted, summary);
}

std::vector<Finding> verifyCheckpoint(qint64 last, const std::optional<QByteArray> &hashAtSize,
                                      const Checkpoint &checkpoint, const QList<VerifierKey> &trusted, QString *summary)
{
    std::vector<Finding> findings;
    const QString name =
        QStringLiteral("the checkpoint of %1 rows (%2)").arg(QString::number(checkpoint.size), checkpoint.origin);
    // A failed signature does not end the check. The size and hash are compared all the same, so
    // one checkpoint can give two findings.
    const auto signer = checkpoint.signedBy(trusted);
    if (!signer) {
        findings.push_back({0,
                            QStringLiteral("%1: its signature does not verify with a key trusted here (%2)")
                                .arg(name,
                                     trusted.isEmpty() ? QStringLiteral("no key was given")
                                                       : QStringLiteral("a forged or altered checkpoint, or "
                                                                        "another host's"))});
    }
    // With a checkpoint of 120 rows and a trail ending at 100, rows 101 to 120 are named as cut.
    // When the trail is long enough, the hash at that row decides. A checkpoint of 0 rows names no
    // row, so only its signature is tested.
    if (checkpoint.size > last) {
        findings.push_back(
            {0,
             QStringLiteral("%1: the trail has only %2 rows: %3 cut from its end after the checkpoint was taken")
                 .arg(name, QString::number(last), rowRange(last + 1, checkpoint.size))});
    } else if (checkpoint.size > 0 && (!hashAtSize || *hashAtSize != checkpoint.headHashHex())) {
        findings.push_back({checkpoint.size,
                            QStringLiteral("%1: row %2 does not have the hash the checkpoint names: "
                                           "the trail was rewritten after the checkpoint was taken")
                                .arg(name, QString::number(checkpoint.size))});
    }
    // No findings means a signer was found, which is what makes its use here valid. The summary is
    // written only in this case and is otherwise left as the caller had it.
    if (findings.empty())
        *summary = QStringLiteral("%1, signed by key %2 (%3): the trail extends it (%4 rows now)")
                       .arg(name, signer->keyIdHex(), signer->name(), QString::number(last));
    return findings;
}

QString Collection::stoppedText() const
{
    // Whether the collection completed is not tested here; the text is true only for one that did
    // not, so the caller has to check that first.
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
        // If the booth's last collection completed, it becomes the earlier one; if not, its own
        // earlier one is passed on. After A completed and B was abandoned, C is therefore compared
        // with A. All this is read from the old entry before the insert below replaces it.
        Collection c;
        c.collectionId = row.collectionId;
        c.booth = row.booth;
        c.startedUtc = row.timeUtc;
        // The booth collected before: the last completed collection is what this one is held against.
        if (const auto before = m_byBooth.constFind(row.booth); m_keepVotes && before != m_byBooth.cend())
            c.earlier = before->completed ? std::optional<Collection::Earlier>({before->startedUtc, before->votes})
                                          : before->earlier;
        m_byBooth.insert(row.booth, c);
        // Later rows are matched by collection id alone, and this is how they find their booth.
        m_boothOfCollection.insert(row.collectionId, row.booth);
        m_latestBooth = row.booth;
        m_latestId = row.collectionId;
        return;
    }
    const auto booth = m_boothOfCollection.constFind(row.collectionId);
    // A row whose collection has no start row applied before it is ignored.
    if (booth == m_boothOfCollection.cend())
        return;
    auto it = m_byBooth.find(*booth);
    if (it == m_byBooth.end() || it->collectionId != row.collectionId)
        return;   // a later collection of the booth has replaced this one
    Collection &c = *it;
    if (row.kind == QLatin1String(AuditRecord::KindEcho)) {
        // An echo waits here until the count for the same candidate removes it. What is left at
        // the end was echoed without a recorded count; a second echo for a candidate replaces the
        // first.
        c.pending.insert(row.candNo.toLongLong(), row);
    } else if (row.kind == QLatin1String(AuditRecord::KindCount)) {
        c.pending.remove(row.candNo.toLongLong());
        // This counts rows, while votes holds one value per candidate: a candidate counted twice
        // adds 2 here and keeps only the later value there.
        ++c.counts;
        c.lastCandNo = row.candNo;
        if (m_keepVotes)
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
    // Null before any start row has been applied. The pointer leads into the hash, so it should
    // not be kept across another apply().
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
