// SPDX-License-Identifier: GPL-3.0-or-later
// kt-report: writes the results report of the election database as PDF, the raw results as CSV
// (the two together from one reading of the database), the results in the NIST results format
// (JSON or XML), the batch tallies for a risk-limiting audit, or prints the booth board.
#include "central/centralsettings.h"
#include "central/districtreader.h"
#include "common/errors.h"
#include "common/sessionbus.h"
#include "common/toolcommandline.h"
#include "common/version.h"
#include "config/settingsstore.h"
#include "database/electiondatabase.h"
#include "database/resultsreadout.h"
#include "dataio/batchtallies.h"
#include "dataio/boothboard.h"
#include "dataio/nistresults.h"
#include "dataio/reportdocument.h"
#include "dataio/resultsreport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// What the central server says about the district, where one is configured here.
DistrictConflicts readDistrict()
{
    // Read fresh at each call. With the district not enabled, the default DistrictConflicts goes
    // back and no server is asked.
    const CentralSettings settings = CentralSettings::load(SettingsStore());
    if (!settings.enabled())
        return DistrictConflicts();
    // A reading that did not succeed is not dropped here: ok, problem and the conflicts by booth
    // all travel into the returned value, so the board gets the reason along with the data.
    const DistrictReader::Reading reading = DistrictReader::readConflicts(settings);
    return DistrictConflicts::fromReading(reading.ok, reading.problem, reading.byBooth);
}

}   // namespace

// Parses and checks the command line first, then reads the database once and hands that readout to
// exactly one branch: NIST, booth board, batch tallies, or PDF and CSV. The exit code is 2 when a
// check here refuses the command line, 1 when an OperationError stops the work, and 0 otherwise.
// No election data is read before the option checks have passed.
int main(int argc, char *argv[])
{
    // The report's fonts need a GUI application, not a screen: run without one unless told otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SessionBus::avoidAutolaunch();
    // Qt picks its platform plugin while this object is constructed, so QT_QPA_PLATFORM has to be
    // set before this line.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt-report"));
    // translate() looks a text up at the moment it is called, so the language has to be in place
    // before the option descriptions below are built.
    installToolLanguage(app);
    QCoreApplication::setApplicationVersion(QStringLiteral(KT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "KtReport",
        "Writes the results report (PDF), the results as CSV (or both: --pdf FILE --csv FILE) or in "
        "the NIST results format, the batch tallies, or prints the booth board."));
    // No default value is registered, so isSet() alone tells whether a PDF was asked for by name.
    // The default file name is filled in where the PDF is written.
    const QCommandLineOption pdfOpt(
        QStringLiteral("pdf"),
        QCoreApplication::translate("KtReport",
                                    "Write the report as PDF to FILE (the default, as results-report.pdf)."),
        QStringLiteral("FILE"));
    const QCommandLineOption csvOpt(QStringLiteral("csv"),
                                    QCoreApplication::translate("KtReport", "Write the results as CSV to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption nistJsonOpt(
        QStringLiteral("nist-json"),
        QCoreApplication::translate("KtReport",
                                    "Write the results as a NIST SP 1500-100 ElectionReport (JSON) to FILE."),
        QStringLiteral("FILE"));
    const QCommandLineOption nistXmlOpt(
        QStringLiteral("nist-xml"),
        QCoreApplication::translate("KtReport",
                                    "Write the results as a NIST SP 1500-100 ElectionReport (XML) to "
                                    "FILE."),
        QStringLiteral("FILE"));
    // The registered default makes value() return precinct-level when the option is absent, so the
    // format check further down always has a name to look at.
    const QCommandLineOption nistFormatOpt(
        QStringLiteral("nist-format"),
        QCoreApplication::translate("KtReport",
                                    "precinct-level (counts per booth, the default) or summary-contest (per ward)."),
        QStringLiteral("FORMAT"), QStringLiteral("precinct-level"));
    const QCommandLineOption boothsOpt(
        QStringLiteral("booths"),
        QCoreApplication::translate("KtReport",
                                    "Print the booth board: every booth's state, most attention "
                                    "first."));
    const QCommandLineOption batchOpt(
        QStringLiteral("batch-tallies"),
        QCoreApplication::translate("KtReport",
                                    "Write the booths' counts for a batch-comparison audit (CSV) "
                                    "to FILE."),
        QStringLiteral("FILE"));
    const QCommandLineOption databaseOpt(
        QStringLiteral("database"),
        QCoreApplication::translate("KtReport",
                                    "The election database (default: election1.mdb in the current folder)."),
        QStringLiteral("FILE"), ElectionDatabase::defaultFileName());
    // An option has to be added before the command line is processed, or the parser treats it as
    // unknown.
    parser.addOptions({pdfOpt, csvOpt, nistJsonOpt, nistXmlOpt, nistFormatOpt, boothsOpt, batchOpt, databaseOpt});
    processToolCommandLine(parser, app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // The PDF and the CSV go together; every other output stands alone.
    int outputs = parser.isSet(pdfOpt) || parser.isSet(csvOpt) ? 1 : 0;
    // Each of the four adds one to the count. --pdf with --csv gives 1 and passes, --csv with
    // --booths gives 2 and is refused, and no option at all gives 0, which passes and ends in the
    // default PDF.
    for (const QCommandLineOption *o : {&nistJsonOpt, &nistXmlOpt, &boothsOpt, &batchOpt})
        outputs += parser.isSet(*o) ? 1 : 0;
    if (outputs > 1) {
        err << QCoreApplication::translate(
            "KtReport",
            "kt-report: give --pdf and/or --csv, or one of --nist-json, --nist-xml, --booths, "
            "--batch-tallies\n");
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << QCoreApplication::translate("KtReport",
                                           "kt-report: takes no file names without an option (--help lists them)\n");
        return 2;
    }
    // Checked whatever the output is: a wrong --nist-format ends the run with 2 even beside
    // --booths, before the database is touched.
    bool formatKnown = false;
    const NistResults::Format format = NistResults::formatFromName(parser.value(nistFormatOpt), &formatKnown);
    if (!formatKnown) {
        err << QCoreApplication::translate("KtReport",
                                           "kt-report: --nist-format is precinct-level or summary-contest\n");
        return 2;
    }
    // Covers the reading and the writing alike. PDF and CSV are written one after the other, so an
    // error at the CSV leaves a PDF that is already finished.
    try {
        const QString database = parser.value(databaseOpt);
        // Only the PDF and the CSV show the trail's marks row by row; the others need its summary.
        ResultsReadout::Options readOptions;
        // True for --pdf, --csv or no option, false as soon as one of the four other outputs is
        // chosen. A new output has to be added here as well if the summary is enough for it.
        readOptions.auditRows = !(parser.isSet(nistJsonOpt) || parser.isSet(nistXmlOpt) || parser.isSet(boothsOpt)
                                  || parser.isSet(batchOpt));
        // The only reading of the election database. Everything below works from this one object,
        // so a PDF and a CSV from the same run show the same state.
        const ResultsReadout readout = ResultsReadout::read(database, readOptions);
        if (parser.isSet(nistJsonOpt) || parser.isSet(nistXmlOpt)) {
            NistResults::Options options;
            options.format = format;
            const NistResults nist(readout, options);
            // Only one of the two can be set here, since the count above refused both together.
            const QString path = parser.isSet(nistJsonOpt) ? parser.value(nistJsonOpt) : parser.value(nistXmlOpt);
            if (parser.isSet(nistJsonOpt))
                nist.saveJson(path);
            else
                nist.saveXml(path);
            // The texts go into a single arg() call, which fills all the places in one pass. With
            // chained calls, a path containing "%2" would have the ward count put into it.
            out << QCoreApplication::translate("KtReport",
                                               "Wrote %1: %2 wards, %3 booths, %4 vote counts, status %5.\n")
                       .arg(QDir::toNativeSeparators(path), QString::number(nist.wardCount()),
                            QString::number(nist.boothCount()), QString::number(nist.voteCountCount()), nist.status());
        } else if (parser.isSet(boothsOpt)) {
            BoothBoard board;
            board.load(readout);
            // The board is the one output that asks for the district, so the other outputs do not
            // depend on the central settings.
            board.setDistrict(readDistrict());
            out << board.text();
        } else if (parser.isSet(batchOpt)) {
            // Writes the file and also returns what it left out. Booths without stored counts or
            // without a known ward are named on stderr, while the exit code stays 0, so a script
            // has to read stderr to notice them.
            const BatchTallies tallies = BatchTallies::save(readout, parser.value(batchOpt));
            out << QCoreApplication::translate("KtReport", "Wrote %1: %2 booths, %3 contest and candidate columns.\n")
                       .arg(QDir::toNativeSeparators(parser.value(batchOpt)), QString::number(tallies.rows),
                            QString::number(tallies.columns));
            if (!tallies.notCollected.isEmpty())
                err << QCoreApplication::translate("KtReport",
                                                   "kt-report: not in the file, no counts stored yet: booth %1\n")
                           .arg(tallies.notCollected.join(QLatin1String(", ")));
            if (!tallies.wardNotKnown.isEmpty())
                err << QCoreApplication::translate("KtReport",
                                                   "kt-report: not in the file, their ward not being known: booth %1\n")
                           .arg(tallies.wardNotKnown.join(QLatin1String(", ")));
        } else {
            // Built once and used for both files, so the PDF and the CSV cannot differ in content.
            const ResultsReport report = ResultsReport::build(readout);
            // The PDF is the default; with --csv alone only the CSV is written.
            if (parser.isSet(pdfOpt) || !parser.isSet(csvOpt)) {
                // The default name has no folder, so the file lands in the current one.
                const QString pdf = parser.isSet(pdfOpt) ? parser.value(pdfOpt) : QStringLiteral("results-report.pdf");
                ReportDocument(report).writePdf(pdf);
                // The %n form of translate() takes an int and picks the singular or plural text by
                // it. It is replaced before arg() puts the path in, so a path containing "%n"
                // stays as it is.
                const int wards = int(report.wards.size());
                out << QCoreApplication::translate("KtReport", "Wrote %1: %n wards.\n", nullptr, wards)
                           .arg(QDir::toNativeSeparators(pdf));
            }
            if (parser.isSet(csvOpt)) {
                report.saveCsv(parser.value(csvOpt));
                // One of the CSV's rows does not count as a result: 97 rows are announced as 96
                // results.
                const int results = int(report.csvRows().size() - 1);
                out << QCoreApplication::translate("KtReport", "Wrote %1: %n results.\n", nullptr, results)
                           .arg(QDir::toNativeSeparators(parser.value(csvOpt)));
            }
        }
    } catch (const OperationError &e) {
        // The message goes to stderr, so stdout holds nothing but finished work and the board.
        err << "kt-report: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
