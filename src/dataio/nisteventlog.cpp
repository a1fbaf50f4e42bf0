// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/nisteventlog.h"

#include "common/errors.h"
#include "common/prompter.h"
#include "common/version.h"
#include "dataio/jsonstream.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>

namespace {

// Turns audit rows into two JSON documents: an event log and a description of the event ids it
// uses. kindOf() maps a row to one entry of a fixed table, and the id, type, severity and
// documentation texts follow from that entry. saveJson() pulls batches until an empty one comes
// and returns the ids it met; handing those to saveDocumentationJson() limits the second document
// to them. Both write through a QSaveFile, so a failure throws before the commit and leaves an
// existing file as it was.
struct EventKind
{
    const char *id;
    const char *type;
    const char *description;
};

// In the order the documentation lists them.
const EventKind kKinds[] = {
    {"kt-1001", "collection",
     "A results collection of a booth unit started: the unit's booth number was echoed and acknowledged."},
    {"kt-1002", "count", "A vote count was echoed to the booth unit; its acknowledgement is awaited."},
    {"kt-1003", "count", "A vote count acknowledged by the booth unit was stored in ResultsList."},
    {"kt-1004", "count", "A vote count below 0 was stored; it needs the returning officer's attention."},
    {"kt-1005", "collection", "A collection ended after its last candidate cycle."},
    {"kt-1006", "collection", "A collection was abandoned before its end; the event says why."},
    {"kt-2001", "certification",
     "The returning officer marked the results as certified, a second person present; no booth unit is "
     "collected until it is undone."},
    {"kt-2002", "certification",
     "The returning officer undid the certification of the results, a second person "
     "present."},
    {"kt-9000", "other",
     "An audit row of a kind this version of the program does not describe; its details name "
     "the kind."},
};

// One entry for each type named in kKinds; a type missing here would drop out of the documentation
// without notice, because the loop there only looks for matches.
const struct
{
    const char *type;
    const char *description;
} kTypes[] = {
    {"collection", "The collection of one booth unit's vote counts over the serial line."},
    {"count", "One candidate's vote count of a booth, as it was echoed to the unit and stored."},
    {"certification", "The returning officer's step on the results of the election database."},
    {"other", "A row the program's audit trail holds for another purpose."},
};

// Returns a reference into kKinds by position, so the table's order is part of the logic:
// kKinds[3] and kKinds[5] are also tested for the warning severity and kKinds[8] for the unknown
// kind. An entry inserted in the middle shifts those after it.
const EventKind &kindOf(const AuditRecord &row)
{
    const QString &k = row.kind;
    if (k == QLatin1String(AuditRecord::KindStart))
        return kKinds[0];
    if (k == QLatin1String(AuditRecord::KindEcho))
        return kKinds[1];
    // The sign of the new value splits this kind: -1 gives kt-1004, 0 or more kt-1003. A null
    // value is not taken as negative and also gives kt-1003.
    if (k == QLatin1String(AuditRecord::KindCount))
        return !row.newVotes.isNull() && row.newVotes.toLongLong() < 0 ? kKinds[3] : kKinds[2];
    if (k == QLatin1String(AuditRecord::KindComplete))
        return kKinds[4];
    if (k == QLatin1String(AuditRecord::KindAbandon))
        return kKinds[5];
    if (k == QLatin1String(AuditRecord::KindCertify))
        return kKinds[6];
    if (k == QLatin1String(AuditRecord::KindUncertify))
        return kKinds[7];
    return kKinds[8];
}

// Null and invalid values become an empty string, which callers test to leave a part out or put a
// word in its place.
QString textOf(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QString details(const AuditRecord &row)
{
    QStringList parts;
    // Compares addresses, not text: kindOf() returns an entry of the same table, so equal pointers
    // mean the same entry.
    if (kindOf(row).id == kKinds[8].id)
        parts << QStringLiteral("kind %1").arg(row.kind);
    if (!row.collectionId.isEmpty())
        parts << QStringLiteral("collection %1").arg(row.collectionId);
    if (!row.booth.isEmpty())
        parts << QStringLiteral("booth %1").arg(row.booth);
    if (!textOf(row.ward).isEmpty())
        parts << QStringLiteral("ward %1").arg(textOf(row.ward));
    if (!textOf(row.candNo).isEmpty())
        parts << QStringLiteral("candidate %1").arg(textOf(row.candNo));
    if (!textOf(row.newVotes).isEmpty()) {
        const QString old = textOf(row.oldVotes);
        // The two-argument arg() fills both places in one pass, so a % sequence inside the old
        // value is not taken for a placeholder. A first count of 42 reads "votes none -> 42".
        parts
            << QStringLiteral("votes %1 -> %2").arg(old.isEmpty() ? QStringLiteral("none") : old, textOf(row.newVotes));
    }
    if (!row.device.isEmpty())
        parts << QStringLiteral("device %1").arg(row.device);
    if (!row.reason.isEmpty())
        parts << QStringLiteral("reason %1").arg(row.reason);
    // Added to every row, so a reader can check the link to the row before.
    parts << QStringLiteral("previous hash %1").arg(QString::fromLatin1(row.prevHash));
    return parts.join(QLatin1String("; "));
}

// Both documents take the id from here, so with equal options the log and its documentation name
// the same device.
QString deviceIdOf(const NistEventLog::Options &options)
{
    if (!options.deviceId.isEmpty())
        return options.deviceId;
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? applicationTitle() : host;
}

void commit(QSaveFile &out, JsonStream &j, const QString &label)
{
    // The order matters: the newline goes straight to the file, past the JsonStream buffer, so the
    // buffer has to be emptied first. commit() then replaces the target; without it QSaveFile
    // discards what was written.
    const bool flushed = j.flush() && out.write("\n") == 1;
    if (!flushed || !out.commit())
        throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, out.errorString()));
}

}   // namespace

QString NistEventLog::eventId(const AuditRecord &row)
{
    return QString::fromLatin1(kindOf(row).id);
}

QString NistEventLog::eventType(const AuditRecord &row)
{
    return QString::fromLatin1(kindOf(row).type);
}

// Tests the row's kind itself instead of the kKinds entry, so a new kind needs a branch here as
// well as in kindOf(); otherwise it gets the general last sentence.
QString NistEventLog::description(const AuditRecord &row)
{
    const QString booth = row.booth;
    // Carries its own leading space, so a row without a ward leaves no gap in the sentence.
    const QString ward = textOf(row.ward).isEmpty() ? QString() : QStringLiteral(" (ward %1)").arg(textOf(row.ward));
    const QString k = row.kind;
    if (k == QLatin1String(AuditRecord::KindStart))
        return QStringLiteral("Collection of booth %1%2 started").arg(booth, ward);
    if (k == QLatin1String(AuditRecord::KindEcho))
        return QStringLiteral("Count %1 for booth %2, candidate %3 echoed to the unit; acknowledgement awaited")
            .arg(textOf(row.newVotes), booth, textOf(row.candNo));
    if (k == QLatin1String(AuditRecord::KindCount)) {
        const QString old = textOf(row.oldVotes);
        return QStringLiteral("Count %1 for booth %2, candidate %3 stored (was %4)")
            .arg(textOf(row.newVotes), booth, textOf(row.candNo), old.isEmpty() ? QStringLiteral("empty") : old);
    }
    if (k == QLatin1String(AuditRecord::KindComplete))
        return QStringLiteral("Collection of booth %1%2 complete").arg(booth, ward);
    if (k == QLatin1String(AuditRecord::KindAbandon))
        return QStringLiteral("Collection of booth %1%2 abandoned: %3").arg(booth, ward, row.reason);
    if (k == QLatin1String(AuditRecord::KindCertify))
        return QStringLiteral("Results marked as certified: %1").arg(row.reason);
    if (k == QLatin1String(AuditRecord::KindUncertify))
        return QStringLiteral("Certification of the results undone: %1").arg(row.reason);
    return QStringLiteral("Audit row of kind %1").arg(row.kind);
}

QString NistEventLog::documentationPathFor(const QString &logPath)
{
    const QFileInfo info(logPath);
    QString base = info.fileName();
    // "log.JSON" gives "log-documentation.json", while "audit.txt" keeps its ending and gives
    // "audit.txt-documentation.json".
    if (base.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        base.chop(5);
    return info.dir().filePath(base + QStringLiteral("-documentation.json"));
}

NistEventLog::Written NistEventLog::saveJson(const QString &path, const Batches &rows, const Options &options)
{
    const QString label = QDir::toNativeSeparators(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, out.errorString()));
    Written written;
    // Declared after the file so that it is destroyed first: its destructor may still flush into
    // the device when an exception passes through.
    JsonStream j(out);
    j.beginObject();
    j.field("@type", "EventLogging.ElectionEventLog");
    j.field("GeneratedTime", options.generated.toUTC().toString(Qt::ISODate));
    if (!options.electionId.isEmpty())
        j.field("ElectionId", options.electionId);
    if (!options.databaseLabel.isEmpty())
        j.field("Details",
                QStringLiteral("The results audit trail of the election database %1").arg(options.databaseLabel));
    j.key("Device");
    j.beginArray();
    j.beginObject();
    j.field("@type", "EventLogging.Device");
    j.field("Id", deviceIdOf(options));
    j.field("Type", "transmission-receiving");
    j.field("Manufacturer", "Kestrun Terminal project");
    j.field("Model", applicationTitle());
    j.field("Version", QStringLiteral(KT_VERSION));
    j.field("HashType", "sha-256");
    j.field("Details",
            "Each event's Hash is the SHA-256 (hex) of the previous row's hash and the row's fields; the first "
            "row's previous hash is 64 zeros, so the events form a chain that shows a row changed, removed, "
            "inserted or moved.");
    // Event is a member of the Device object, which stays open until the rows are written; the
    // four closing calls at the end must mirror this nesting.
    j.key("Event");
    j.beginArray();
    // Only one batch is held at a time; rows() is not called again after it returned an empty one.
    for (QList<AuditRecord> batch = rows(); !batch.isEmpty(); batch = rows()) {
        for (const AuditRecord &row : std::as_const(batch)) {
            const EventKind &kind = kindOf(row);
            const QString id = QString::fromLatin1(kind.id);
            if (!written.eventIds.contains(id))
                written.eventIds << id;
            // A negative count and an abandoned collection are the warnings.
            const bool warning = kind.id == kKinds[3].id || kind.id == kKinds[5].id;
            j.beginObject();
            j.field("@type", "EventLogging.Event");
            j.field("Id", id);
            j.field("Sequence", QString::number(row.seq));
            j.field("TimeStamp", row.timeUtc);
            j.field("Type", kind.type);
            // An echo has no outcome yet, so it is "na"; a negative count was still stored, so it
            // is a "success" whose severity alone warns.
            j.field("Disposition",
                    row.kind == QLatin1String(AuditRecord::KindEcho)
                        ? "na"
                        : (row.kind == QLatin1String(AuditRecord::KindAbandon) ? "failure" : "success"));
            j.field("Description", description(row));
            j.field("Details", details(row));
            j.field("Hash", QString::fromLatin1(row.hash));
            j.field("Severity", warning ? "warning" : "information");
            j.endObject();
            ++written.events;
        }
    }
    j.endArray();
    j.endObject();
    j.endArray();
    j.endObject();
    commit(out, j, label);
    return written;
}

void NistEventLog::saveDocumentationJson(const QString &path, const QStringList &eventIds, const Options &options)
{
    const QString label = QDir::toNativeSeparators(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, out.errorString()));
    QStringList types;
    JsonStream j(out);
    j.beginObject();
    j.field("@type", "EventLogging.ElectionEventLogDocumentation");
    j.field("DeviceId", deviceIdOf(options));
    j.field("DeviceManufacturer", "Kestrun Terminal project");
    j.field("DeviceModel", applicationTitle());
    j.field("DeviceVersion", QStringLiteral(KT_VERSION));
    j.field("GeneratedDate", options.generated.toUTC().date().toString(Qt::ISODate));
    j.key("EventIdDescription");
    j.beginArray();
    for (const EventKind &k : kKinds) {
        // An empty id list means no restriction: a log without events is documented with the whole
        // table.
        if (!eventIds.isEmpty() && !eventIds.contains(QLatin1String(k.id)))
            continue;
        if (!types.contains(QLatin1String(k.type)))
            types << QString::fromLatin1(k.type);
        j.beginObject();
        j.field("@type", "EventLogging.EventIdDescription");
        j.field("Id", k.id);
        j.field("Description", k.description);
        j.endObject();
    }
    j.endArray();
    j.key("EventTypeDescription");
    j.beginArray();
    // Runs after the ids because the loop above collects the types in use: kt-1002 and kt-1003
    // alone leave only "count".
    for (const auto &t : kTypes) {
        if (!types.contains(QLatin1String(t.type)))
            continue;
        j.beginObject();
        j.field("@type", "EventLogging.EventTypeDescription");
        j.field("Type", t.type);
        j.field("Description", t.description);
        j.endObject();
    }
    j.endArray();
    j.endObject();
    commit(out, j, label);
}
