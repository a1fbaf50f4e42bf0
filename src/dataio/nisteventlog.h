// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The results audit trail as a NIST SP 1500-101 (version 1) ElectionEventLog: this host as the one
// Device (type "transmission-receiving": it receives the booth units' counts over the line, hash
// type "sha-256"), each audit row an Event in Seq order with its row hash as Hash, and beside it
// the ElectionEventLogDocumentation of the event ids and types the log uses.
//
// Event ids, one per kind of row (a count below 0 has its own):
//   kt-1001 collection started       kt-1004 negative count stored    kt-2001 results certified
//   kt-1002 count echoed              kt-1005 collection complete      kt-2002 certification undone
//   kt-1003 count stored              kt-1006 collection abandoned     kt-9000 a row of another kind
// Event types: "collection", "count", "certification", "other".
class NistEventLog
{
public:
    struct Options
    {
        QString deviceId;   // default: this machine's name
        QString electionId;
        QString databaseLabel;
        QDateTime generated = QDateTime::currentDateTimeUtc();
    };
    // The trail in Seq order, a batch at a time; an empty batch ends it. Throws what it throws.
    using Batches = std::function<QList<AuditRecord>()>;

    struct Written
    {
        qint64 events = 0;
        QStringList eventIds;   // the ids used, in order
    };

    // Writes the log as JSON to path; throws OperationError naming the file. The rows are read
    // and written a batch at a time, so the trail's length costs no memory.
    static Written saveJson(const QString &path, const Batches &rows, const Options &options);
    // The documentation of the ids used (of every id when none is).
    static void saveDocumentationJson(const QString &path, const QStringList &eventIds, const Options &options);
    // "audit-log.json" -> "audit-log-documentation.json"
    static QString documentationPathFor(const QString &logPath);

    static QString eventId(const AuditRecord &row);
    static QString eventType(const AuditRecord &row);
    static QString description(const AuditRecord &row);
};
