// SPDX-License-Identifier: GPL-3.0-or-later
// kt-audit: checks and shows the results audit trail of an election database.
//
//   kt-audit [--db FILE] verify        recompute the chain and compare ResultsList with it
//   kt-audit [--db FILE] show [--csv]  print the trail
//   kt-audit [--db FILE] export --nist-json FILE [--documentation FILE]
//                                      the trail as a NIST SP 1500-101 election event log, with
//                                      the documentation of its event ids beside it
//
// The database is opened read-only and never changed. Exit status: 0 the trail is intact and every
// audited count is the stored one (verify) or the trail was printed (show); 1 differences found,
// or no trail; 2 usage error; 3 the database cannot be read.
#include "common/csvtext.h"
#include "common/toolcommandline.h"
#include "common/version.h"
#include "database/auditreader.h"
#include "database/audittrail.h"
#include "database/electiondatabase.h"
#include "database/resultsstore.h"
#include "dataio/nisteventlog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

QTextStream &out()
{
    return toolOut();
}
QTextStream &err()
{
    return toolErr();
}

QString numberOrEmpty(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

void show(const std::vector<AuditRecord> &rows, bool csv)
{
    if (csv) {
        out() << "Seq,TimeUtc,CollectionId,Kind,Booth,Ward,CandNo,OldVotes,NewVotes,Device,Reason,PrevHash,Hash\r\n";
        for (const AuditRecord &r : rows) {
            const QStringList fields{QString::number(r.seq),
                                     r.timeUtc,
                                     r.collectionId,
                                     r.kind,
                                     r.booth,
                                     numberOrEmpty(r.ward),
                                     numberOrEmpty(r.candNo),
                                     numberOrEmpty(r.oldVotes),
                                     numberOrEmpty(r.newVotes),
                                     r.device,
                                     r.reason,
                                     QString::fromLatin1(r.prevHash),
                                     QString::fromLatin1(r.hash)};
            QStringList line;
            for (const QString &f : fields)
                line << csvField(f);
            out() << line.join(QLatin1Char(',')) << "\r\n";
        }
        return;
    }
    out() << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8\n")
                 .arg(QStringLiteral("Seq"), 6)
                 .arg(QStringLiteral("Time (UTC)"), -24)
                 .arg(QStringLiteral("Kind"), -8)
                 .arg(QStringLiteral("Booth"), -8)
                 .arg(QStringLiteral("Ward"), -5)
                 .arg(QStringLiteral("Cand"), 5)
                 .arg(QStringLiteral("Votes"), -13)
                 .arg(QStringLiteral("Collection, device, reason"));
    for (const AuditRecord &r : rows) {
        QString votes;
        if (!r.newVotes.isNull())
            votes = QStringLiteral("%1 -> %2")
                        .arg(r.oldVotes.isNull() ? QStringLiteral("-") : r.oldVotes.toString(), r.newVotes.toString());
        QString rest = r.collectionId.left(8) + QLatin1String("  ") + r.device;
        if (!r.reason.isEmpty())
            rest += QLatin1String("  ") + r.reason;
        out() << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8\n")
                     .arg(r.seq, 6)
                     .arg(r.timeUtc, -24)
                     .arg(r.kind, -8)
                     .arg(r.booth, -8)
                     .arg(numberOrEmpty(r.ward), -5)
                     .arg(numberOrEmpty(r.candNo), 5)
                     .arg(votes, -13)
                     .arg(rest);
    }
}

// Counts echoed to the unit whose acknowledgement was never recorded, in each booth's last
// collection: not a difference, but the booth must be collected again.
QStringList pendingNotes(const std::vector<AuditRecord> &rows)
{
    AuditTrail::LastCollections last;
    for (const AuditRecord &r : rows)
        last.apply(r);
    QStringList notes;
    for (const AuditTrail::Collection &c : last.byBooth()) {
        for (const AuditRecord &echo : c.pending)
            notes << QStringLiteral("pending: booth %1, candidate %2: %3 (row %4); collect this booth again")
                         .arg(echo.booth, echo.candNo.toString(), AuditTrail::pendingText(echo))
                         .arg(echo.seq);
        if (!c.completed)
            notes << QStringLiteral("incomplete: booth %1: %2").arg(c.booth, c.stoppedText());
    }
    notes.sort();
    return notes;
}

// What ResultsList holds that the trail does not back: values set outside the program and rows
// the collection cannot reach (a second row of a booth and candidate).
std::vector<AuditTrail::Finding> resultsListFindings(const std::vector<AuditRecord> &rows, const ResultsStore &store)
{
    std::vector<AuditTrail::Finding> findings = AuditTrail::verifyUnaudited(rows, store);
    const std::vector<AuditTrail::Finding> duplicates = AuditTrail::verifyDuplicates(store);
    findings.insert(findings.end(), duplicates.begin(), duplicates.end());
    return findings;
}

int verify(const QString &label, const std::vector<AuditRecord> &rows, const ResultsStore &store)
{
    std::vector<AuditTrail::Finding> findings = AuditTrail::verifyChain(rows);
    const std::vector<AuditTrail::Finding> counts = AuditTrail::verifyCounts(rows, store);
    findings.insert(findings.end(), counts.begin(), counts.end());
    const std::vector<AuditTrail::Finding> list = resultsListFindings(rows, store);
    findings.insert(findings.end(), list.begin(), list.end());
    out() << label << ": " << rows.size() << " audit rows\n";
    for (const AuditTrail::Finding &f : findings)
        out() << f.text << "\n";
    for (const QString &note : pendingNotes(rows))
        out() << note << "\n";
    if (findings.empty()) {
        out() << "verify: the trail is intact and every audited count is the stored one\n";
        return 0;
    }
    out() << "verify: " << findings.size() << (findings.size() == 1 ? " difference" : " differences") << " found\n";
    return 1;
}

// The trail as an election event log, read a batch at a time so that its length costs no memory.
int exportLog(const QString &path, const QString &logPath, QString documentationPath)
{
    if (documentationPath.isEmpty())
        documentationPath = NistEventLog::documentationPathFor(logPath);
    try {
        AuditReader reader(path);
        reader.open();
        qint64 after = 0;
        NistEventLog::Options options;
        options.databaseLabel = path;
        const NistEventLog::Written written = NistEventLog::saveJson(
            logPath,
            [&] {
                QList<AuditRecord> batch = reader.rowsAfter(after, 5000);
                if (!batch.isEmpty())
                    after = batch.constLast().seq;
                return batch;
            },
            options);
        NistEventLog::saveDocumentationJson(documentationPath, written.eventIds, options);
        out() << "Wrote " << logPath << ": " << written.events << " events; the event ids in " << documentationPath
              << "\n";
    } catch (const OperationError &e) {
        err() << "kt-audit: " << e.message() << "\n";
        return 3;
    }
    return 0;
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt-audit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KT_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks and shows the results audit trail (table ResultsAudit) of an election database.\n\n"
                       "  verify   recompute the hash chain, and check that every ResultsList value equals the\n"
                       "           last audited count for it, that no count stands there without one, and that\n"
                       "           no booth and candidate has two rows; every row that differs is named\n"
                       "  show     print the trail (--csv: as CSV)\n"
                       "  export   write the trail as a NIST SP 1500-101 election event log (--nist-json FILE),\n"
                       "           and the documentation of its event ids (--documentation FILE, default beside\n"
                       "           it as FILE-documentation.json)\n\n"
                       "The database is opened read-only. Exit status: 0 intact (or shown), 1 differences found or\n"
                       "no trail, 2 usage error, 3 the database cannot be read."));
    const QCommandLineOption dbOpt(QStringLiteral("db"),
                                   QStringLiteral("The election database (default election1.mdb)."),
                                   QStringLiteral("file"), ElectionDatabase::defaultFileName());
    const QCommandLineOption csvOpt(QStringLiteral("csv"), QStringLiteral("show: print CSV with a header row."));
    const QCommandLineOption nistJsonOpt(QStringLiteral("nist-json"),
                                         QStringLiteral("export: the election event log to write (JSON)."),
                                         QStringLiteral("file"));
    const QCommandLineOption documentationOpt(QStringLiteral("documentation"),
                                              QStringLiteral("export: where the documentation of the event ids goes."),
                                              QStringLiteral("file"));
    parser.addOptions({dbOpt, csvOpt, nistJsonOpt, documentationOpt});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("verify, show or export"));
    processToolCommandLine(parser, app);
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (args.size() != 1
        || (command != QLatin1String("verify") && command != QLatin1String("show")
            && command != QLatin1String("export"))) {
        err() << "kt-audit: give one command, verify, show or export\n" << parser.helpText();
        return 2;
    }
    const bool exporting = command == QLatin1String("export");
    if (exporting ? !parser.isSet(nistJsonOpt) : (parser.isSet(nistJsonOpt) || parser.isSet(documentationOpt))) {
        err() << "kt-audit: export takes --nist-json FILE (and --documentation FILE); the others take neither\n";
        return 2;
    }
    if (parser.isSet(csvOpt) && command != QLatin1String("show")) {
        err() << "kt-audit: --csv goes with show\n";
        return 2;
    }

    const QString path = parser.value(dbOpt);
    if (command == QLatin1String("export"))
        return exportLog(path, parser.value(nistJsonOpt), parser.value(documentationOpt));
    ResultsStore store(path, ResultsStore::Access::ReadOnly);
    std::vector<AuditRecord> rows;
    try {
        store.open();
        if (!store.hasAuditTable()) {
            err() << "kt-audit: " << path << " has no audit trail (table ResultsAudit is missing)\n";
            return 1;
        }
        rows = store.readAudit();
    } catch (const OperationError &e) {
        err() << "kt-audit: " << e.message() << "\n";
        return 3;
    }
    if (command == QLatin1String("show")) {
        show(rows, parser.isSet(csvOpt));
        return 0;
    }
    try {
        return verify(path, rows, store);
    } catch (const OperationError &e) {
        err() << "kt-audit: " << e.message() << "\n";
        return 3;
    }
}
