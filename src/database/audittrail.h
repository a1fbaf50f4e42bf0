// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

class ResultsStore;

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
