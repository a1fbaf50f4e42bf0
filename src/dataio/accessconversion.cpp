// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/accessconversion.h"

#include "common/errors.h"
#include "common/prompter.h"
#include "database/electionschema.h"
#include "dataio/accessdatabase.h"
#include "dataio/importjob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Converts an Access election database into a SQLite file under the same name, asking the operator
// first. offer() recognises the file, matches its tables to the election tables, and imports them
// one after another into a temporary file beside the original. Only when that file is complete and
// synced are the two renamed: the Access file to the name from keptName(), then the new file to
// the original path. Until the first rename a failure needs no more than removing the temporary
// file with its journal files; after it, the Access file has to be renamed back.
void removeDatabaseFiles(const QString &path)
{
    // The empty suffix stands for the database file itself. A file that is not there makes
    // remove() return false, which is ignored.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

QString label(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The new file was written without a sync per commit; it reaches the disk before it is renamed.
bool syncFile(const QString &path)
{
    // ReadWrite does not truncate an existing file, so opening it for the sync leaves its content
    // as it is.
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && ::fsync(f.handle()) == 0;
}

}   // namespace

namespace AccessConversion {

// For "election1.mdb" this gives "election1-access.mdb", and "election1-access-2.mdb" when the
// first is taken. Only the last extension is split off, so "a.b.mdb" becomes "a.b-access.mdb".
QString keptName(const QString &path)
{
    const QFileInfo info(path);
    const QString base = info.dir().filePath(info.completeBaseName() + QStringLiteral("-access"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = base + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1-%2%3").arg(base, QString::number(n), suffix);
    return candidate;
}

Result offer(const QString &path, Prompter &prompter, const QHash<QString, TableSource> &sources)
{
    if (!QFileInfo(path).isFile() || !AccessDatabase::looksLikeAccess(path))
        return Result::NotAccess;
    // Chosen once, before the question, so that the name the operator agrees to is the name used
    // for the rename.
    const QString kept = keptName(path);
    const QString name = QFileInfo(path).fileName();

    // Which Access table fills which election table.
    QStringList accessTables;
    QString format;
    try {
        // Opened only for its table names and format; this also shows whether the file can be read
        // before anything is asked or written.
        const AccessDatabase access(path);
        accessTables = access.tableNames();
        format = access.formatName();
    } catch (const OperationError &e) {
        prompter.warn(QStringLiteral("%1 is an Access database that cannot be read, so it cannot be converted:\n%2")
                          .arg(name, e.message()));
        return Result::Failed;
    }
    QHash<QString, TableSource> plan;
    QStringList missing;
    for (const QString &table : ImportTargets::tableNames()) {
        TableSource src = sources.value(table);
        // An entry in sources may carry a mapping alone; its table is then still found by name,
        // and the mapping is kept.
        if (src.accessTable.isEmpty()) {
            for (const QString &t : accessTables) {
                if (t.compare(table, Qt::CaseInsensitive) == 0)
                    src.accessTable = t;
            }
        }
        // A table named in sources must match the Access name exactly, letter case included;
        // otherwise the election table counts as missing and is left empty.
        if (src.accessTable.isEmpty() || !accessTables.contains(src.accessTable))
            missing << table;
        else
            plan.insert(table, src);
    }
    if (plan.isEmpty()) {
        prompter.warn(
            QStringLiteral("%1 is an Access database (%2), but it has none of the tables VotersList, CandList "
                           "and ResultsList, so it cannot be converted. Its tables: %3.")
                .arg(name, format,
                     accessTables.isEmpty() ? QStringLiteral("none") : accessTables.join(QLatin1String(", "))));
        return Result::Failed;
    }

    const auto answer = prompter.message(
        QStringLiteral("%1 is an Access database (%2), the format of the previous system. This program needs it "
                       "converted.\n\nConvert it now? Its tables are copied into a new %1, and the Access file is "
                       "kept unchanged as %3.")
            .arg(name, format, QFileInfo(kept).fileName()),
        Prompter::Buttons::OkCancel, Prompter::Icon::Question, applicationTitle());
    // Closing the question in another way than with Ok declines too. Nothing has been written up
    // to here.
    if (answer != Prompter::Answer::Ok)
        return Result::Declined;

    // Beside the original, so that the final rename stays within one folder.
    const QString building = path + QStringLiteral(".converting");
    // Clears what an interrupted conversion may have left under this name.
    removeDatabaseFiles(building);
    QStringList done;
    try {
        ElectionSchema::createDatabase(building);
        for (const QString &table : ImportTargets::tableNames()) {
            if (!plan.contains(table))
                continue;
            const TableSource src = plan.value(table);
            ImportRequest r;
            r.databasePath = building;
            r.source.kind = SourceSpec::Kind::Access;
            r.source.path = path;
            r.source.accessTable = src.accessTable;
            r.table = table;
            // The file being built is thrown away on failure, so it needs neither a backup nor a
            // sync per commit; syncFile() makes up for the latter once at the end.
            r.backup = false;
            r.durable = false;
            if (!src.mapping.isEmpty()) {
                const AccessDatabase access(path);
                QStringList cols;
                for (const auto &c : access.openTable(src.accessTable)->columns())
                    cols << c.name;
                const auto targets = ImportTargets::columns(table);
                // The automatic mapping is the base, and apply() lays the given pairs over it,
                // returning a text when they do not fit. Without a mapping text, r.mapping keeps
                // its default.
                ColumnMapping m = ColumnMapping::automatic(cols, targets);
                const QString problem = m.apply(src.mapping, cols, targets);
                if (!problem.isEmpty())
                    throw OperationError(QStringLiteral("%1: %2").arg(table, problem));
                r.mapping = m;
            }
            ImportJob job(r);
            // Called with the rows that were refused; the returned bool says whether to import the
            // rest. With 250 refused rows the question gives that count but lists at most the
            // first ten.
            const auto outcome = job.run({}, [&](const RefusalLog &log, qint64 importable) {
                QStringList lines;
                for (int i = 0; i < log.first().size() && i < 10; ++i)
                    lines << RefusalLog::lineText(log.first()[i]);
                return prompter.message(QStringLiteral("Table %1 of %2: %3 rows cannot be converted, %4 can:\n%5\n\n"
                                                       "Convert the others?")
                                            .arg(src.accessTable, name, QString::number(log.count()),
                                                 QString::number(importable), lines.join(QLatin1Char('\n'))),
                                        Prompter::Buttons::OkCancel, Prompter::Icon::Question, applicationTitle())
                    == Prompter::Answer::Ok;
            });
            using Status = ImportJob::Outcome::Status;
            // A refusal by the operator comes back as a status, not an exception, so this path
            // removes the files itself. Tables already imported go with them.
            if (outcome.status == Status::Cancelled) {
                removeDatabaseFiles(building);
                return Result::Declined;
            }
            // Thrown so that the handler below does the cleaning up and the reporting for these
            // cases as well.
            if (outcome.status == Status::Failed || outcome.status == Status::Unmapped)
                throw OperationError(outcome.message);
            done << QStringLiteral("%1: %2 rows").arg(table, QString::number(outcome.imported));
        }
    } catch (const OperationError &e) {
        removeDatabaseFiles(building);
        prompter.warn(QStringLiteral("%1 could not be converted; it is left as it was.\n%2").arg(name, e.message()));
        return Result::Failed;
    }

    // The new file goes into place only when it is complete; the Access file is moved aside, never deleted.
    if (QFileInfo::exists(building + QStringLiteral("-wal")) || !syncFile(building)) {
        // A remaining "-wal" file may hold commits that the main file lacks, and only the main
        // file is renamed below.
        removeDatabaseFiles(building);
        prompter.warn(QStringLiteral("%1 could not be converted: the new file cannot be completed on the disk; the "
                                     "Access file is left as it was.")
                          .arg(name));
        return Result::Failed;
    }
    // QFile::rename() does not overwrite, so if the kept name has been taken since it was chosen,
    // this fails and the other file stays untouched.
    if (!QFile::rename(path, kept)) {
        removeDatabaseFiles(building);
        prompter.warn(QStringLiteral("%1 could not be converted: it cannot be renamed to %2; it is left as it was.")
                          .arg(name, QFileInfo(kept).fileName()));
        return Result::Failed;
    }
    if (!QFile::rename(building, path)) {
        // The Access file has already been moved aside, so it is given its old name back before
        // the temporary file is removed.
        QFile::rename(kept, path);
        removeDatabaseFiles(building);
        prompter.warn(QStringLiteral("%1 could not be converted: the new file cannot be put in its place; the Access "
                                     "file is left as it was.")
                          .arg(name));
        return Result::Failed;
    }
    QString text = QStringLiteral("%1 is converted (%2). The Access file is kept as %3.")
                       .arg(name, done.join(QLatin1String(", ")), label(kept));
    // These tables exist in the new file but no import ran for them, so the operator is told why
    // they are empty.
    if (!missing.isEmpty())
        text += QStringLiteral("\nThe Access file has no table %1; it is empty in the new file.")
                    .arg(missing.join(QLatin1String(", ")));
    prompter.message(text, Prompter::Buttons::Ok, Prompter::Icon::Information, applicationTitle());
    return Result::Converted;
}

}   // namespace AccessConversion
