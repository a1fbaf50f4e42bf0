// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

class ResultsStore;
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

// Whether the trail extends a checkpoint taken earlier: the checkpoint is signed by a trusted key,
// and the trail still holds its last row with the hash it names (the chain, checked by
// verifyChain(), ties every row before it). Rows cut from the end, or a trail rewritten, show
// here. *summary says what held.
std::vector<Finding> verifyCheckpoint(const std::vector<AuditRecord> &rows, const Checkpoint &checkpoint,
                                      const QList<VerifierKey> &trusted, QString *summary);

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
    void apply(const AuditRecord &row);
    const QHash<QString, Collection> &byBooth() const { return m_byBooth; }
    // The collection the trail started last, of whichever booth; none when the trail has none.
    const Collection *latest() const;

private:
    QHash<QString, Collection> m_byBooth;
    QHash<QString, QString> m_boothOfCollection;
    QString m_latestBooth;
    QString m_latestId;
};

// "count 7 echoed, acknowledgement not recorded"
QString pendingText(const AuditRecord &echo);

}   // namespace AuditTrail
