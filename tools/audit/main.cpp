// SPDX-License-Identifier: GPL-3.0-or-later
// kt-audit: checks and shows the results audit trail of an election database.
//
//   kt-audit [--db FILE] verify [--checkpoint FILE]... [--key KEY]... [--key-folder DIR]
//                                      recompute the chain, check its signatures, compare ResultsList
//                                      with it, and prove that it extends checkpoints taken earlier
//   kt-audit [--db FILE] show [--csv]  print the trail
//   kt-audit [--db FILE] checkpoint    print the latest checkpoint the host signed
//   kt-audit key [--key-folder DIR]    print this host's public key (for its enrolment)
//   kt-audit [--db FILE] export --nist-json FILE [--documentation FILE]
//                                      the trail as a NIST SP 1500-101 election event log, with
//                                      the documentation of its event ids beside it
//
// The database is opened read-only and never changed. Exit status: 0 the trail is intact, every
// row signed by a trusted key, every audited count the stored one and every checkpoint extended
// (verify), or the command's text was printed; 1 differences found, or no trail; 2 usage error;
// 3 the database cannot be read; 4 nothing differs, but rows carry no signature because they were
// written before this host signed its trail, or there was no public key to check them with.
#include "common/csvtext.h"
#include "common/toolcommandline.h"
#include "common/version.h"
#include "database/auditreader.h"
#include "database/audittrail.h"
#include "database/electiondatabase.h"
#include "database/resultsstore.h"
#include "database/trailverification.h"
#include "dataio/nisteventlog.h"
#include "signing/checkpoint.h"
#include "signing/keyfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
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

enum Exit {
    Intact = 0,
    Differences = 1,
    Usage = 2,
    Unreadable = 3,
    NotAllSigned = 4
};

QString numberOrEmpty(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// The trail as it is read, one row at a time; each line is made in one text kept from row to row.
void show(const ResultsStore &store, bool csv)
{
    QString line;
    if (csv) {
        out() << "Seq,TimeUtc,CollectionId,Kind,Booth,Ward,CandNo,OldVotes,NewVotes,Device,Reason,PrevHash,Hash,"
                 "KeyId,Signature\r\n";
        store.scanAudit([&](AuditRecord &&r) {
            line.resize(0);
            const QString fields[] = {QString::number(r.seq),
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
                                      QString::fromLatin1(r.hash),
                                      r.keyId,
                                      QString::fromLatin1(r.signature)};
            for (const QString &f : fields) {
                if (&f != fields)
                    line += QLatin1Char(',');
                line += csvField(f);
            }
            line += QLatin1String("\r\n");
            out() << line;
        });
        return;
    }
    // Columns padded one by one: texts from the line never pass through a chain of arg() calls.
    // A positive width pads on the left, a negative one on the right; a longer text stays whole.
    static const int widths[] = {6, -24, -8, -8, -5, 5, -13, 0};
    const auto put = [&line](int column, QStringView field) {
        if (column > 0)
            line += QLatin1String("  ");
        const int w = widths[column];
        const qsizetype pad = qMax<qsizetype>(0, qsizetype(w < 0 ? -w : w) - field.size());
        if (w > 0)
            line.resize(line.size() + pad, QLatin1Char(' '));
        line += field;
        if (w < 0)
            line.resize(line.size() + pad, QLatin1Char(' '));
    };
    const QString header[] = {QStringLiteral("Seq"),   QStringLiteral("Time (UTC)"),
                              QStringLiteral("Kind"),  QStringLiteral("Booth"),
                              QStringLiteral("Ward"),  QStringLiteral("Cand"),
                              QStringLiteral("Votes"), QStringLiteral("Collection, device, reason")};
    for (int i = 0; i < 8; ++i)
        put(i, header[i]);
    line += QLatin1Char('\n');
    out() << line;
    QString votes;
    QString rest;
    store.scanAudit([&](AuditRecord &&r) {
        votes.resize(0);
        if (!r.newVotes.isNull()) {
            votes += r.oldVotes.isNull() ? QStringLiteral("-") : r.oldVotes.toString();
            votes += QLatin1String(" -> ");
            votes += r.newVotes.toString();
        }
        rest.resize(0);
        rest += QStringView(r.collectionId).left(8);
        rest += QLatin1String("  ");
        rest += r.device;
        if (!r.reason.isEmpty()) {
            rest += QLatin1String("  ");
            rest += r.reason;
        }
        line.resize(0);
        put(0, QString::number(r.seq));
        put(1, r.timeUtc);
        put(2, r.kind);
        put(3, r.booth);
        put(4, numberOrEmpty(r.ward));
        put(5, numberOrEmpty(r.candNo));
        put(6, votes);
        put(7, rest);
        line += QLatin1Char('\n');
        out() << line;
    });
}

// Counts echoed to the unit whose acknowledgement was never recorded, in each booth's last
// collection: not a difference, but the booth must be collected again.
QStringList pendingNotes(const AuditTrail::LastCollections &last)
{
    QStringList notes;
    for (const AuditTrail::Collection &c : last.byBooth()) {
        for (const AuditRecord &echo : c.pending)
            notes << QCoreApplication::translate(
                         "KtAudit", "pending: booth %1, candidate %2: %3 (row %4); collect this booth again")
                         .arg(echo.booth, echo.candNo.toString(), AuditTrail::pendingText(echo),
                              QString::number(echo.seq));
        if (!c.completed)
            notes << QCoreApplication::translate("KtAudit", "incomplete: booth %1: %2").arg(c.booth, c.stoppedText());
    }
    notes.sort();
    return notes;
}

// The keys the signatures are checked with: those given, or else those of this host's key folder.
struct TrustedKeys
{
    QList<VerifierKey> keys;
    QString source;   // where they came from, for the report
};

// Each signature and its row: a row changed or a chain rebuilt without the key is named; rows
// written before this host signed its trail are said to be so, not taken for forgeries.
std::vector<AuditTrail::Finding> signatureChecks(const AuditTrail::SignatureCheck &check, const TrustedKeys &trusted,
                                                 bool *notAllSigned)
{
    if (check.unsignedRows > 0) {
        *notAllSigned = true;
        out() << QCoreApplication::translate(
                     "KtAudit",
                     "unsigned: %1 carry no signature: they were written before this host signed its "
                     "trail (not a sign of forgery; only the chain, a checkpoint taken since or the "
                     "central copy speaks for them)\n")
                     .arg(check.unsignedRows == 1
                              ? QCoreApplication::translate("KtAudit", "row 1")
                              : QCoreApplication::translate("KtAudit", "rows 1 to %1").arg(check.unsignedRows));
    }
    if (check.signedRows > 0 && check.noKeys) {
        *notAllSigned = true;
        out() << QCoreApplication::translate(
                     "KtAudit",
                     "signatures not checked: no public key (%1); give this host's with --key or --key-folder\n")
                     .arg(trusted.source);
    } else if (check.signedRows > 0) {
        out() << QCoreApplication::translate("KtAudit", "signatures checked with %1\n").arg(trusted.source);
    }
    for (const QString &note : check.notes)
        out() << QCoreApplication::translate("KtAudit", "signed: %1\n").arg(note);
    return check.findings;
}

// The trail must extend every checkpoint: those given on the command line (taken earlier and kept
// elsewhere: printed on a report, sent to the district) and those kept in the file. They are read
// before the trail, so that its reading keeps the hashes of the rows they name.
struct CheckpointText
{
    QByteArray text;
    QString where;
};

std::vector<CheckpointText> checkpointTexts(const std::vector<AuditCheckpoint> &kept, const QStringList &files,
                                            bool *unreadable)
{
    std::vector<CheckpointText> texts;
    for (const QString &file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            err() << "kt-audit: " << file << ": " << f.errorString() << "\n";
            *unreadable = true;
            continue;
        }
        texts.push_back({f.read(64 * 1024), file});
    }
    for (const AuditCheckpoint &c : kept)
        texts.push_back({c.text, QCoreApplication::translate("KtAudit", "kept checkpoint of %1 rows").arg(c.size)});
    return texts;
}

QSet<qint64> checkpointSizes(const std::vector<CheckpointText> &texts)
{
    QSet<qint64> sizes;
    for (const CheckpointText &t : texts) {
        QString error;
        if (const auto checkpoint = Checkpoint::parse(t.text, &error))
            sizes.insert(checkpoint->size);
    }
    return sizes;
}

std::vector<AuditTrail::Finding> checkpointChecks(const TrailVerification &trail,
                                                  const std::vector<CheckpointText> &texts, size_t keptCount,
                                                  const TrustedKeys &trusted)
{
    std::vector<AuditTrail::Finding> findings;
    auto check = [&](const QByteArray &text, const QString &where) {
        QString error;
        const auto checkpoint = Checkpoint::parse(text, &error);
        if (!checkpoint) {
            findings.push_back(
                {0, QCoreApplication::translate("KtAudit", "%1: not a checkpoint: %2").arg(where, error)});
            return;
        }
        QString summary;
        const auto held = trail.hashAt.constFind(checkpoint->size);
        const auto found = AuditTrail::verifyCheckpoint(
            trail.lastSeq, held == trail.hashAt.cend() ? std::nullopt : std::optional<QByteArray>(*held), *checkpoint,
            trusted.keys, &summary);
        for (const AuditTrail::Finding &f : found)
            findings.push_back({f.seq, where + QStringLiteral(": ") + f.text});
        if (found.empty())
            out() << QCoreApplication::translate("KtAudit", "checkpoint: %1: %2\n").arg(where, summary);
    };
    const size_t given = texts.size() - keptCount;
    for (size_t i = 0; i < given; ++i)
        check(texts[i].text, texts[i].where);
    if (keptCount > 0)
        out() << QCoreApplication::translate("KtAudit", "checkpoints kept in the file: %1\n").arg(keptCount);
    for (size_t i = given; i < texts.size(); ++i)
        check(texts[i].text, texts[i].where);
    return findings;
}

int verify(const QString &label, ResultsStore &store, const QStringList &checkpointFiles, const TrustedKeys &trusted)
{
    bool unreadable = false;
    const std::vector<AuditCheckpoint> kept = store.readCheckpoints();
    const std::vector<CheckpointText> texts = checkpointTexts(kept, checkpointFiles, &unreadable);
    const TrailVerification trail = TrailVerification::run(store, trusted.keys, checkpointSizes(texts));

    std::vector<AuditTrail::Finding> findings = trail.chain;
    for (const auto *part : {&trail.counts, &trail.unaudited, &trail.duplicates})
        findings.insert(findings.end(), part->begin(), part->end());
    const int rows = int(trail.rows);
    out() << QCoreApplication::translate("KtAudit", "%1: %n audit rows\n", nullptr, rows).arg(label);
    bool notAllSigned = false;
    const auto signatures = signatureChecks(trail.signatures, trusted, &notAllSigned);
    findings.insert(findings.end(), signatures.begin(), signatures.end());
    const auto checkpoints = checkpointChecks(trail, texts, kept.size(), trusted);
    findings.insert(findings.end(), checkpoints.begin(), checkpoints.end());
    for (const AuditTrail::Finding &f : findings)
        out() << f.text << "\n";
    for (const QString &note : pendingNotes(trail.collections))
        out() << note << "\n";
    if (unreadable)
        return Unreadable;
    if (findings.empty()) {
        if (notAllSigned) {
            out() << QCoreApplication::translate(
                "KtAudit", "verify: nothing differs, but not every row is proved by a signature (see above)\n");
            return NotAllSigned;
        }
        out() << QCoreApplication::translate(
            "KtAudit", "verify: the trail is intact, signed throughout, and every audited count is the stored one\n");
        return Intact;
    }
    const int differences = int(findings.size());
    out() << (differences == 1
                  ? QCoreApplication::translate("KtAudit", "verify: %n difference found\n", nullptr, differences)
                  : QCoreApplication::translate("KtAudit", "verify: %n differences found\n", nullptr, differences));
    return Differences;
}

// The keys of --key (a public key, or a file of them, one a line), or else the key folder's.
bool trustedKeys(const QStringList &given, const QString &folder, TrustedKeys *out)
{
    if (given.isEmpty()) {
        out->keys = KeyFolder(folder).publicKeys();
        out->source = QCoreApplication::translate("KtAudit", "the keys of %1").arg(folder);
        return true;
    }
    for (const QString &g : given) {
        QString text = g;
        if (QFile::exists(g)) {
            QFile f(g);
            if (!f.open(QIODevice::ReadOnly)) {
                err() << QCoreApplication::translate("KtAudit", "kt-audit: --key %1: %2\n").arg(g, f.errorString());
                return false;
            }
            text = QString::fromUtf8(f.read(64 * 1024));
        }
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QString error;
            const auto key = VerifierKey::parse(line, &error);
            if (!key) {
                err() << QCoreApplication::translate("KtAudit", "kt-audit: --key %1: %2\n").arg(g, error);
                return false;
            }
            out->keys << *key;
        }
    }
    out->source = QCoreApplication::translate("KtAudit", "the key(s) given");
    return true;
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
        out() << QCoreApplication::translate("KtAudit", "Wrote %1: %2 events; the event ids in %3\n")
                     .arg(logPath, QString::number(written.events), documentationPath);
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
    installToolLanguage(app);
    QCoreApplication::setApplicationVersion(QStringLiteral(KT_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "KtAudit",
        "Checks and shows the results audit trail (table ResultsAudit) of an election database.\n\n"
        "  verify      recompute the hash chain, check every row's signature, check that every\n"
        "              ResultsList value equals the last audited count for it, that no count\n"
        "              stands there without one, that no booth and candidate has two rows, and\n"
        "              that the trail extends every checkpoint (--checkpoint, and those kept in\n"
        "              the file); every row that differs is named\n"
        "  show        print the trail (--csv: as CSV)\n"
        "  checkpoint  print the latest checkpoint the host signed\n"
        "  key         print this host's public key, for its enrolment\n"
        "  export      write the trail as a NIST SP 1500-101 election event log (--nist-json FILE),\n"
        "              and the documentation of its event ids (--documentation FILE, default beside\n"
        "              it as FILE-documentation.json)\n\n"
        "The database is opened read-only. Exit status: 0 intact (or written), 1 differences found\n"
        "or no trail, 2 usage error, 3 the database cannot be read, 4 nothing differs but rows\n"
        "carry no signature (written before this host signed its trail) or no key to check them."));
    // --database as in every tool; --db, its first spelling, still works.
    const QCommandLineOption dbOpt(
        QStringList{QStringLiteral("database"), QStringLiteral("db")},
        QCoreApplication::translate("KtAudit", "The election database (default election1.mdb)."),
        QStringLiteral("file"), ElectionDatabase::defaultFileName());
    const QCommandLineOption csvOpt(QStringLiteral("csv"),
                                    QCoreApplication::translate("KtAudit", "show: print CSV with a header row."));
    const QCommandLineOption checkpointOpt(
        QStringLiteral("checkpoint"),
        QCoreApplication::translate(
            "KtAudit", "verify: a checkpoint taken earlier (a file) that the trail must extend; may be repeated."),
        QStringLiteral("file"));
    const QCommandLineOption keyOpt(
        QStringLiteral("key"),
        QCoreApplication::translate("KtAudit",
                                    "verify: a public key to check signatures with, or a file of them "
                                    "(default: the keys of the key folder); may be repeated."),
        QStringLiteral("key"));
    const QCommandLineOption keyFolderOpt(
        QStringLiteral("key-folder"),
        QCoreApplication::translate("KtAudit", "The folder of this host's signing key (default %1).")
            .arg(KeyFolder::defaultPath()),
        QStringLiteral("dir"), KeyFolder::defaultPath());
    const QCommandLineOption nistJsonOpt(
        QStringLiteral("nist-json"),
        QCoreApplication::translate("KtAudit", "export: the election event log to write (JSON)."),
        QStringLiteral("file"));
    const QCommandLineOption documentationOpt(
        QStringLiteral("documentation"),
        QCoreApplication::translate("KtAudit", "export: where the documentation of the event ids goes."),
        QStringLiteral("file"));
    parser.addOptions({dbOpt, csvOpt, checkpointOpt, keyOpt, keyFolderOpt, nistJsonOpt, documentationOpt});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QCoreApplication::translate("KtAudit", "verify, show, checkpoint, key or export"));
    processToolCommandLine(parser, app);
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    const QStringList commands{QStringLiteral("verify"), QStringLiteral("show"), QStringLiteral("checkpoint"),
                               QStringLiteral("key"), QStringLiteral("export")};
    if (args.size() != 1) {
        err() << QCoreApplication::translate(
            "KtAudit",
            "kt-audit: give one command: verify, show, checkpoint, key or export (--help lists the "
            "options)\n");
        return Usage;
    }
    if (!commands.contains(command)) {
        err() << QCoreApplication::translate(
                     "KtAudit", "kt-audit: unknown command \"%1\": verify, show, checkpoint, key or export\n")
                     .arg(command);
        return Usage;
    }
    const bool exporting = command == QLatin1String("export");
    if (exporting ? !parser.isSet(nistJsonOpt) : (parser.isSet(nistJsonOpt) || parser.isSet(documentationOpt))) {
        err() << QCoreApplication::translate(
            "KtAudit",
            "kt-audit: export takes --nist-json FILE (and --documentation FILE); the others take "
            "neither\n");
        return Usage;
    }
    if (parser.isSet(csvOpt) && command != QLatin1String("show")) {
        err() << QCoreApplication::translate("KtAudit", "kt-audit: --csv goes with show\n");
        return Usage;
    }
    if ((parser.isSet(checkpointOpt) || parser.isSet(keyOpt)) && command != QLatin1String("verify")) {
        err() << QCoreApplication::translate("KtAudit", "kt-audit: --checkpoint and --key go with verify\n");
        return Usage;
    }
    if (command == QLatin1String("key")) {
        // Made when there is none: a host needs its key to be enrolled.
        try {
            const auto key = KeyFolder(parser.value(keyFolderOpt)).loadOrCreate();
            out() << key->verifier().text() << "\n";
            return Intact;
        } catch (const OperationError &e) {
            err() << "kt-audit: " << e.message() << "\n";
            return Unreadable;
        }
    }
    TrustedKeys trusted;
    if (command == QLatin1String("verify") && !trustedKeys(parser.values(keyOpt), parser.value(keyFolderOpt), &trusted))
        return Usage;

    const QString path = parser.value(dbOpt);
    if (command == QLatin1String("export"))
        return exportLog(path, parser.value(nistJsonOpt), parser.value(documentationOpt));
    ResultsStore store(path, ResultsStore::Access::ReadOnly);
    try {
        store.open();
        if (!store.hasAuditTable()) {
            err() << QCoreApplication::translate("KtAudit",
                                                 "kt-audit: %1 has no audit trail (table ResultsAudit is missing)\n")
                         .arg(path);
            return Differences;
        }
        if (command == QLatin1String("show")) {
            show(store, parser.isSet(csvOpt));
            return Intact;
        }
    } catch (const OperationError &e) {
        err() << "kt-audit: " << e.message() << "\n";
        return Unreadable;
    }
    try {
        if (command == QLatin1String("checkpoint")) {
            const std::vector<AuditCheckpoint> kept = store.readCheckpoints();
            if (kept.empty()) {
                err() << QCoreApplication::translate(
                             "KtAudit",
                             "kt-audit: %1 holds no checkpoint yet (one is signed after each completed "
                             "collection)\n")
                             .arg(path);
                return Differences;
            }
            out() << QString::fromUtf8(kept.back().text);
            return Intact;
        }
        return verify(path, store, parser.values(checkpointOpt), trusted);
    } catch (const OperationError &e) {
        err() << "kt-audit: " << e.message() << "\n";
        return Unreadable;
    }
}
