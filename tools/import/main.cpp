// SPDX-License-Identifier: GPL-3.0-or-later
// kt-import: imports a CSV/TSV file or a table of an Access database into VotersList, CandList or
// ResultsList of the election database, in one transaction (all rows or none), after copying the
// database beside itself. Refused rows are listed on standard error; the others are imported.
#include "common/errors.h"
#include "common/toolcommandline.h"
#include "common/version.h"
#include "database/electiondatabase.h"
#include "dataio/accessdatabase.h"
#include "dataio/importjob.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

// Turns the command line into an ImportRequest and hands it to ImportJob, which does the import.
// The steps build on each other: the table decides the target columns, the file decides the source
// format, the options correct that format, and only then can the source's column names be read and
// mapped. Up to the job's run the program only checks and reads. It returns 0 after an import, 1
// when the source or the job fails, and 2 for a wrong call.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt-import"));
    installToolLanguage(app);
    QCoreApplication::setApplicationVersion(QStringLiteral(KT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "KtImport",
        "Imports FILE (delimited text, or an Access .mdb/.accdb database) into a table of the election database."));
    const QCommandLineOption tableOpt(
        QStringLiteral("table"),
        QCoreApplication::translate("KtImport", "The table to import into: VotersList, CandList or ResultsList."),
        QStringLiteral("name"));
    const QCommandLineOption appendOpt(
        QStringLiteral("append"),
        QCoreApplication::translate("KtImport", "Append to the table's rows (default: replace them)."));
    const QCommandLineOption mappingOpt(
        QStringLiteral("mapping"),
        QCoreApplication::translate(
            "KtImport", "Column pairs SOURCE=TARGET,... (SOURCE a column name or its number, 1 for the first)."),
        QStringLiteral("pairs"));
    const QCommandLineOption sourceTableOpt(
        QStringLiteral("source-table"),
        QCoreApplication::translate("KtImport", "The table of an Access database to read (default: its first)."),
        QStringLiteral("name"));
    // The default file name is given to the parser, so the value read below is filled in even when
    // the option is absent.
    const QCommandLineOption databaseOpt(
        QStringLiteral("database"),
        QCoreApplication::translate("KtImport",
                                    "The election database (default: election1.mdb in the current folder)."),
        QStringLiteral("file"), ElectionDatabase::defaultFileName());
    const QCommandLineOption delimiterOpt(
        QStringLiteral("delimiter"),
        QCoreApplication::translate("KtImport", "comma, semicolon or tab (default: detected)."),
        QStringLiteral("name"));
    const QCommandLineOption encodingOpt(
        QStringLiteral("encoding"),
        QCoreApplication::translate("KtImport", "utf-8 or windows-1252 (default: detected)."), QStringLiteral("name"));
    const QCommandLineOption allowEmptyOpt(
        QStringLiteral("allow-empty"),
        QCoreApplication::translate(
            "KtImport",
            "Let a name column (FName) that no source column fills stay empty instead of refusing the "
            "import (comma-separated, or given again)."),
        QStringLiteral("columns"));
    parser.addOptions(
        {tableOpt, appendOpt, mappingOpt, sourceTableOpt, databaseOpt, delimiterOpt, encodingOpt, allowEmptyOpt});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QCoreApplication::translate("KtImport", "The file to import."));
    processToolCommandLine(parser, app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Prints the reason and yields status 2, so each check below can end the program with "return
    // usage(...)".
    auto usage = [&](const QString &why) {
        err << "kt-import: " << why << "\n";
        return 2;
    };
    if (parser.positionalArguments().size() != 1)
        return usage(
            QCoreApplication::translate("KtImport", "give exactly one FILE to import (--help lists the options)"));
    // Table names as the database has them, in any letter case.
    QString table;
    // Keeps the list's own spelling and not the user's: "voterslist" becomes VotersList. An absent
    // --table gives an empty value that matches no name, so it ends in the same message as a wrong
    // one.
    for (const QString &name : ImportTargets::tableNames()) {
        if (name.compare(parser.value(tableOpt), Qt::CaseInsensitive) == 0)
            table = name;
    }
    if (table.isEmpty())
        return usage(QCoreApplication::translate("KtImport", "--table must be one of %1")
                         .arg(ImportTargets::tableNames().join(QLatin1String(", "))));

    ImportRequest request;
    request.databasePath = parser.value(databaseOpt);
    request.table = table;
    const auto targets = ImportTargets::columns(request.table);
    // Both forms of the option are joined here: "--allow-empty A,B --allow-empty C" is seen as
    // three names. Empty parts, as after a trailing comma, are skipped.
    for (const QString &value : parser.values(allowEmptyOpt)) {
        for (const QString &name : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Spaces around a name and its letter case do not matter, so "A, b" works as well as
            // "A,B".
            const auto known = std::find_if(targets.begin(), targets.end(), [&](const TargetColumn &c) {
                return c.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
            });
            // A misspelt column is refused at once; otherwise the user would believe it was
            // allowed to stay empty.
            if (known == targets.end())
                return usage(QCoreApplication::translate("KtImport", "--allow-empty: \"%1\" is not a column of %2")
                                 .arg(name, request.table));
            // Stores the target's own spelling, so later comparisons do not depend on how the user
            // typed it.
            request.allowEmpty << known->name;
        }
    }
    request.mode = parser.isSet(appendOpt) ? BulkWriter::Mode::Append : BulkWriter::Mode::Replace;
    const QString file = parser.positionalArguments().constFirst();
    // A folder or a missing path is refused here, before the source is looked at.
    if (!QFileInfo(request.databasePath).isFile())
        return usage(QCoreApplication::translate("KtImport", "%1: the election database does not exist")
                         .arg(QDir::toNativeSeparators(request.databasePath)));
    try {
        // Fills in what can be told from the file. The options that follow overwrite single fields
        // of this result, so they have to come after it.
        request.source = SourceSpec::detect(file);
    } catch (const OperationError &e) {
        err << "kt-import: " << e.message() << "\n";
        return 1;
    }
    if (parser.isSet(sourceTableOpt)) {
        request.source.accessTable = parser.value(sourceTableOpt);
        // The Access table in any letter case, as the election tables.
        if (request.source.kind == SourceSpec::Kind::Access) {
            try {
                // Looks up the spelling the Access file uses. A name that matches none stays as
                // typed, and opening the source below has to deal with it.
                for (const QString &name : AccessDatabase(file).tableNames()) {
                    if (name.compare(request.source.accessTable, Qt::CaseInsensitive) == 0)
                        request.source.accessTable = name;
                }
            } catch (const OperationError &e) {
                err << "kt-import: " << e.message() << "\n";
                return 1;
            }
        }
    }
    // Without the option the detected delimiter stays. The value is a word and not the character,
    // as a tab or semicolon is awkward to type in a shell.
    if (parser.isSet(delimiterOpt)) {
        const QString d = parser.value(delimiterOpt).toLower();
        if (d == QLatin1String("comma"))
            request.source.csv.delimiter = ',';
        else if (d == QLatin1String("semicolon"))
            request.source.csv.delimiter = ';';
        else if (d == QLatin1String("tab"))
            request.source.csv.delimiter = '\t';
        else
            return usage(QCoreApplication::translate("KtImport", "--delimiter must be comma, semicolon or tab"));
    }
    if (parser.isSet(encodingOpt)) {
        // The short forms utf8 and cp1252 are accepted too, though the message names only the two
        // main ones.
        const QString e = parser.value(encodingOpt).toLower();
        if (e == QLatin1String("utf-8") || e == QLatin1String("utf8"))
            request.source.csv.encoding = TextEncoding::Utf8;
        else if (e == QLatin1String("windows-1252") || e == QLatin1String("cp1252"))
            request.source.csv.encoding = TextEncoding::Windows1252;
        else
            return usage(QCoreApplication::translate("KtImport", "--encoding must be utf-8 or windows-1252"));
    }
    QStringList columns;
    try {
        // Opens the source just to learn its column names. Delimiter and encoding must be final by
        // now, as they decide how the heading is cut: "A;B" is two columns with a semicolon and
        // one with a comma.
        columns = RowSource::open(request.source)->columnNames();
    } catch (const OperationError &e) {
        err << "kt-import: " << e.message() << "\n";
        return 1;
    }
    // The automatic mapping comes first and --mapping is applied on top of it, so the user need
    // not list every column.
    ColumnMapping mapping = ColumnMapping::automatic(columns, targets);
    if (parser.isSet(mappingOpt)) {
        // An empty string means that all pairs were accepted; any other text is the reason for the
        // refusal.
        const QString problem = mapping.apply(parser.value(mappingOpt), columns, targets);
        if (!problem.isEmpty())
            return usage(QCoreApplication::translate("KtImport", "--mapping: %1").arg(problem));
    }
    request.mapping = mapping;
    // Every column that stays empty is said before anything is written.
    const QString unmapped = ColumnMapping::unmappedWarning(mapping.unmapped(targets));
    if (!unmapped.isEmpty())
        err << QCoreApplication::translate("KtImport", "kt-import: warning: %1\n").arg(unmapped);
    // err is buffered, so without the flush the warning could appear only after the job has
    // already run.
    err.flush();

    ImportJob job(request);
    // The job calls this function with the log of refused rows, and its return value decides
    // whether the import goes on. There is no question to the user: the rows are listed and the
    // answer is yes.
    const ImportJob::Outcome outcome = job.run({}, [&](const RefusalLog &log, qint64) {
        const int refused = int(log.count());
        err << QCoreApplication::translate("KtImport", "kt-import: %n rows refused:\n", nullptr, refused);
        for (const RefusalLog::Entry &e : log.first())
            err << "  " << RefusalLog::lineText(e) << "\n";
        // The log counts all refusals but keeps only the first ones as entries. With 25 refused
        // and 20 kept, 20 lines are printed and then "and 5 more".
        if (const int more = int(log.count() - log.first().size()); more > 0)
            err << QCoreApplication::translate("KtImport", "  ... and %n more\n", nullptr, more);
        err.flush();
        return true;   // the others are imported
    });
    using Status = ImportJob::Outcome::Status;
    // Every status but Imported ends with 1, and the job's own message says why.
    if (outcome.status != Status::Imported) {
        err << "kt-import: " << outcome.message << "\n";
        // Only this failure can be cured by an option, so the missing columns are named. The text
        // has %1 twice and arg() fills both, which gives the same comma-separated list for either
        // option.
        if (outcome.status == Status::Unmapped)
            err << QCoreApplication::translate(
                       "KtImport", "kt-import: give its source with --mapping SOURCE=%1, or --allow-empty %1\n")
                       .arg(mapping.missingSources(targets, {}).join(QLatin1Char(',')));
        return 1;
    }
    out << outcome.message << "\n";
    return 0;
}
