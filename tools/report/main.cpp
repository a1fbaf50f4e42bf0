// SPDX-License-Identifier: GPL-3.0-or-later
// kt-report: writes the results report of the election database as PDF, the raw results as CSV
// (booth, candidate number, candidate name, votes), or both from one reading of the database.
#include "common/errors.h"
#include "common/toolcommandline.h"
#include "common/version.h"
#include "database/electiondatabase.h"
#include "database/resultsreadout.h"
#include "dataio/reportdocument.h"
#include "dataio/resultsreport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The report's fonts need a GUI application, not a screen: run without one unless told otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt-report"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the results report (PDF), the results as CSV, or both (--pdf FILE --csv FILE)."));
    const QCommandLineOption pdfOpt(
        QStringLiteral("pdf"), QStringLiteral("Write the report as PDF to FILE (the default, as results-report.pdf)."),
        QStringLiteral("FILE"));
    const QCommandLineOption csvOpt(QStringLiteral("csv"), QStringLiteral("Write the results as CSV to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption databaseOpt(
        QStringLiteral("database"),
        QStringLiteral("The election database (default: election1.mdb in the current folder)."), QStringLiteral("FILE"),
        ElectionDatabase::defaultFileName());
    parser.addOptions({pdfOpt, csvOpt, databaseOpt});
    processToolCommandLine(parser, app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.positionalArguments().isEmpty()) {
        err << "kt-report: takes no file names without an option (--help lists them)\n";
        return 2;
    }
    try {
        const ResultsReport report = ResultsReport::build(ResultsReadout::read(parser.value(databaseOpt)));
        // The PDF is the default; with --csv alone only the CSV is written.
        if (parser.isSet(pdfOpt) || !parser.isSet(csvOpt)) {
            const QString pdf = parser.isSet(pdfOpt) ? parser.value(pdfOpt) : QStringLiteral("results-report.pdf");
            ReportDocument(report).writePdf(pdf);
            out << "Wrote " << QDir::toNativeSeparators(pdf) << ": " << report.wards.size() << " wards.\n";
        }
        if (parser.isSet(csvOpt)) {
            report.saveCsv(parser.value(csvOpt));
            out << "Wrote " << QDir::toNativeSeparators(parser.value(csvOpt)) << ": " << report.csvRows().size() - 1
                << " results.\n";
        }
    } catch (const OperationError &e) {
        err << "kt-report: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
