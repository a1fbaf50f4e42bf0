// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"

#include "database/resultsstore.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class TrailSigner;
class VerifierKey;
struct Checkpoint;

// What the results audit trail says when it is read back: every break in the chain, every stored
// count that differs from its last audited value, and each booth's last collection with where it
// stopped. Used by kt-audit, the results grid and the tests.
namespace AuditTrail {

struct Finding
{
    qint64 seq = 0;   // the audit row concerned (0: none, a ResultsList row)
    QString text;     // one line naming what differs
};

// The chain itself: numbering from 1 without gaps, each row's hash over its own fields, each row
// linked to the one before it. A deleted row shows as missing, an edited row as changed, a row
// given another place as moved, and a row whose predecessor is not the one before it as unlinked.
std::vector<Finding> verifyChain(const std::vector<AuditRecord> &rows);

// verifyChain() one row at a time, without the rows kept: the trail is read in Seq order, and read
// a second time only when a row's finding must name another row found by its hash (a row moved,
// or linked to another than the one before it); then only those hashes are looked up.
class ChainCheck
{
public:
    // hashValid: row.hashValid(), worked out by the caller (on another thread, if it likes).
    void add(const AuditRecord &row, bool hashValid);
    bool needsSecondReading() const { return !m_deferred.empty(); }
    // The second reading: every row again, in the same order.
    void addAgain(const AuditRecord &row);
    std::vector<Finding> finish();

private:
    struct Deferred
    {
        size_t finding;    // its place among the findings
        AuditRecord row;   // a copy, for the hashes it names
        bool changed;      // its hash does not match its fields (else: not linked to the one before)
        QString before;    // "row 4", "the start"
    };
    std::vector<Finding> m_findings;
    std::vector<Deferred> m_deferred;
    QSet<QByteArray> m_wantedHashes;       // hashes whose row's seq is wanted
    QSet<QByteArray> m_wantedPrevHashes;   // previous hashes whose row's seq is wanted
    QHash<QByteArray, qint64> m_seqOfHash;
    QHash<QByteArray, qint64> m_seqOfPrevHash;
    qint64 m_expected = 1;
    bool m_hasPrevious = false;
    qint64 m_previousSeq = 0;
    QByteArray m_previousHash;
};

// Every ResultsList value that has an audited count must equal the last one, and every count must
// start from the value the one before it left (otherwise the value was changed outside the program
// in between). Rows are found by the same lookup the collection used.
std::vector<Finding> verifyCounts(const std::vector<AuditRecord> &rows, const ResultsStore &store);

// Every ResultsList row that holds a count (a value other than empty and 0) that no audited count
// stands behind: set outside the program (a count of 0 cannot be told from one never collected).
std::vector<Finding> verifyUnaudited(const std::vector<AuditRecord> &rows, const ResultsStore &store);
// Every booth and candidate that has more than one ResultsList row: the collection looks up and
// writes the first of them only, so the others hold values nobody collected.
std::vector<Finding> verifyDuplicates(const ResultsStore &store);

// verifyCounts() and verifyUnaudited() without the rows kept: the trail's rows in Seq order, then
// every ResultsList row in rowid order. What is kept is a few numbers per ResultsList row that a
// count went to.
class CountsCheck
{
public:
    explicit CountsCheck(const ResultsStore &store);
    void add(const AuditRecord &row);
    // The same, with the row's lookup made by the caller (lookup() of a row that needs one): it
    // then never touches the store, so that it can run on another thread than the reading.
    static bool needsLookup(const AuditRecord &row);
    static std::optional<qint64> lookup(const ResultsStore &store, const AuditRecord &row);
    void add(const AuditRecord &row, std::optional<qint64> rowid);
    void addStored(const ResultsStore::Row &row);
    // recordOf: the trail's row of a seq that add() was given (for the texts of what differs).
    std::vector<Finding> countFindings(const std::function<AuditRecord(qint64 seq)> &recordOf);
    std::vector<Finding> unauditedFindings() { return std::move(m_unaudited); }

private:
    struct Last
    {
        qint64 seq = 0;   // 0: no count went to the row
        qint64 votes = 0;
        bool votesNull = false;
    };
    Last *lastOf(qint64 rowid, bool create);

    const ResultsStore &m_store;
    // By rowid: a dense table where the rowids are (nearly) contiguous, else a hash.
    qint64 m_firstRowid = 0;
    std::vector<Last> m_dense;
    std::unordered_map<qint64, Last> m_sparse;
    std::vector<Finding> m_inTurn;   // a count that did not start from the value the one before left
    struct Mismatch
    {
        qint64 seq;
        QVariant stored;
    };
    std::vector<Mismatch> m_mismatches;
    struct Gone
    {
        QString booth;
        QString candNo;
        qint64 seq;
    };
    QMap<QString, Gone> m_withoutRow;
    std::vector<Finding> m_unaudited;
};

// verifyDuplicates() without the rows kept: ResultsList in rowid order, read once for a
// fingerprint of each row's key, and a second time for the rows whose fingerprint recurs.
class DuplicatesCheck
{
public:
    void add(const ResultsStore::Row &row);
    bool needsSecondReading();
    void addAgain(const ResultsStore::Row &row);
    std::vector<Finding> finish();

private:
    std::vector<std::pair<quint64, qint64>> m_prints;   // fingerprint, rowid
    std::vector<qint64> m_suspects;                     // sorted rowids
    QMap<QPair<QString, QString>, QList<ResultsStore::Row>> m_byKey;
    QList<QPair<QString, QString>> m_order;
};
// Fills in what the trail gives a row appended after the last one (seq, previous hash, time,
// hash) and, with a signer, the signature of its hash. Throws OperationError when the signer has
// no key to sign with: the row is then not written, so that no unsigned row follows signed ones.
void seal(AuditRecord &record, qint64 lastSeq, const QByteArray &lastHash, TrailSigner *signer);

// The rows' signatures, checked against the public keys trusted here.
struct SignatureCheck
{
    // Rows whose signature does not verify (changed, or the chain rebuilt without the host's
    // key), rows signed by a key not trusted here, unsigned rows after signed ones.
    std::vector<Finding> findings;
    // Rows 1 to unsignedRows carry no signature and come before the first signed row: written
    // before this host signed its trail. Not a sign of forgery, but nothing but the plain chain
    // (and a checkpoint or the central copy) speaks for them.
    qint64 unsignedRows = 0;
    qint64 signedRows = 0;
    // No key was given to check with: the signed rows could not be checked.
    bool noKeys = false;
    QStringList notes;   // which key signed which rows
};
SignatureCheck verifySignatures(const std::vector<AuditRecord> &rows, const QList<VerifierKey> &trusted);

// verifySignatures() one row at a time. The costly part, check(), may run on other threads, in
// any order; add() takes the rows and their verdicts in Seq order.
class SignatureRun
{
public:
    explicit SignatureRun(const QList<VerifierKey> &trusted);
    enum class Verdict : quint8 {
        NotChecked,   // unsigned, no keys, or a key not trusted here
        Valid,
        Invalid
    };
    Verdict check(const AuditRecord &row) const;
    void add(const AuditRecord &row, Verdict verdict);
    SignatureCheck finish();

private:
    void endRun();
    void endUntrustedRun();
    QList<VerifierKey> m_trusted;
    QHash<QString, const VerifierKey *> m_byId;
    SignatureCheck m_check;
    qint64 m_firstSigned = 0;
    QString m_runKey;
    qint64 m_runFirst = 0;
    qint64 m_runLast = 0;
    // The run of rows signed by one key not trusted here, said as one finding when it ends.
    QString m_untrustedKey;
    qint64 m_untrustedFirst = 0;
    qint64 m_untrustedLast = 0;
};

// Whether the trail extends a checkpoint taken earlier: the checkpoint is signed by a trusted key,
// and the trail still holds its last row with the hash it names (the chain, checked by
// verifyChain(), ties every row before it). Rows cut from the end, or a trail rewritten, show
// here. *summary says what held.
std::vector<Finding> verifyCheckpoint(const std::vector<AuditRecord> &rows, const Checkpoint &checkpoint,
                                      const QList<VerifierKey> &trusted, QString *summary);
// The same from what a reading of the trail kept: its last seq and the hash of its row whose seq
// is the checkpoint's size (none when it has no such row).
std::vector<Finding> verifyCheckpoint(qint64 lastSeq, const std::optional<QByteArray> &hashAtSize,
                                      const Checkpoint &checkpoint, const QList<VerifierKey> &trusted,
                                      QString *summary);

// One collection as the trail records it.
struct Collection
{
    QString collectionId;
    QString booth;
    QString startedUtc;
    int counts = 0;        // "count" rows
    QVariant lastCandNo;   // Cand_No of the last of them
    bool completed = false;
    bool abandoned = false;
    QString reason;
    // Counts echoed to the unit whose acknowledgement was never recorded, by Cand_No: the echo row.
    QMap<qlonglong, AuditRecord> pending;
    // The counts it stored, by Cand_No.
    QMap<qlonglong, QVariant> votes;
    // The last completed collection of the same booth before this one, when there is one: the
    // booth was collected again.
    struct Earlier
    {
        QString startedUtc;
        QMap<qlonglong, QVariant> votes;
    };
    std::optional<Earlier> earlier;

    // "did not complete its 64 cycles: 5 counts stored (the last for candidate 5); abandoned: ..."
    QString stoppedText() const;
    // "collected again at 12:07; 3 counts differ from 11:52" (local times); empty when the booth
    // was not collected before.
    QString collectedAgainText() const;
};

// The last collection of each booth (by booth text), built one row at a time in Seq order.
class LastCollections
{
public:
    // Without keepVotes the counts of each collection are not kept (nor those of the one before
    // it): stoppedText() and the pending counts are all there is, at a small cost per booth.
    explicit LastCollections(bool keepVotes = true) : m_keepVotes(keepVotes) {}
    void apply(const AuditRecord &row);
    const QHash<QString, Collection> &byBooth() const { return m_byBooth; }
    // The collection the trail started last, of whichever booth; none when the trail has none.
    const Collection *latest() const;

private:
    QHash<QString, Collection> m_byBooth;
    QHash<QString, QString> m_boothOfCollection;
    QString m_latestBooth;
    QString m_latestId;
    bool m_keepVotes = true;
};

// "count 7 echoed, acknowledgement not recorded"
QString pendingText(const AuditRecord &echo);

}   // namespace AuditTrail
