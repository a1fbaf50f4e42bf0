// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/bulkwriter.h"
#include "dataio/importtarget.h"
#include "dataio/refusallog.h"
#include "dataio/rowsource.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// What to import, from where, into which table of which database.
struct ImportRequest
{
    QString databasePath;
    SourceSpec source;
    QString table;   // VotersList, CandList or ResultsList
    BulkWriter::Mode mode = BulkWriter::Mode::Replace;
    std::optional<ColumnMapping> mapping;   // none: ColumnMapping::automatic
    // Name columns (FName) that may stay empty when no source column fills them; without this
    // such an import is refused.
    QStringList allowEmpty;
    bool backup = true;     // copy the database beside itself first
    QDateTime backupTime;   // the time in the copy's name; none: when it is made
    bool durable = true;    // false only for a file being built under a temporary name
};

// One import: the source is read row by row; each row is converted for the target table and
// written in one transaction, or refused with its reasons. Nothing is committed until the whole
// source has been read and the refusals (if any) accepted: a failure, a Cancel, or refusals that
// are not accepted leave the database as it was.
class ImportJob
{
public:
    struct Outcome
    {
        enum class Status {
            Imported,          // committed
            NothingImported,   // no row could be imported (or the source has none); nothing written
            Cancelled,         // the operator cancelled; nothing written
            Failed,            // the source, the database or the disk failed; nothing written
            Unmapped,          // a name column has no source column; nothing written
        };
        Status status = Status::Failed;
        qint64 imported = 0;
        qint64 warnings = 0;    // values stored with a warning (longer than the unit's field ...)
        QString backupPath;     // the copy made before writing (kept only when rows were written)
        QString message;        // for the operator: what happened, or why not
        QStringList unmapped;   // target columns no source column fills (they are stored empty)
    };

    // Called every few thousand rows; return false to cancel.
    using Progress = std::function<bool(qint64 rowsRead, double fraction)>;
    // Called once the whole source is read, when rows were refused and others can be imported:
    // return true to import the others.
    using AcceptRefusals = std::function<bool(const RefusalLog &refusals, qint64 importable)>;

    explicit ImportJob(ImportRequest request);

    // Called after the backup is made, before anything is written (the dialog shows where it is).
    void setBackupNotice(std::function<void(const QString &backupPath)> notice) { m_backupNotice = std::move(notice); }

    Outcome run(const Progress &progress = {}, const AcceptRefusals &accept = {});
    const RefusalLog &refusals() const { return m_refusals; }

    static QString statusText(const Outcome &outcome);

private:
    ImportRequest m_request;
    RefusalLog m_refusals;
    std::function<void(const QString &)> m_backupNotice;
};
