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
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// What the central server says about the district, where one is configured here.
DistrictConflicts readDistrict()
{
    const CentralSettings settings = CentralSettings::load(SettingsStore());
    if (!settings.enabled())
        return DistrictConflicts();
    const DistrictReader::Reading reading = DistrictReader::readConflicts(settings);
    return DistrictConflicts::fromReading(reading.ok, reading.problem, reading.byBooth);
}

}   // namespace

int main(int argc, char *argv[])
{
    // The report's fonts need a GUI application, not a screen: run without one unless told otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SessionBus::avoidAutolaunch();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt-report"));
    installToolLanguage(app);
    QCoreApplication::setApplicationVersion(QStringLiteral(KT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the results report (PDF), the results as CSV (or both: --pdf FILE --csv FILE) or in "
                       "the NIST results format, the batch tallies, or prints the booth board."));
    const QCommandLineOption pdfOpt(
        QStringLiteral("pdf"), QStringLiteral("Write the report as PDF to FILE (the default, as results-report.pdf)."),
        QStringLiteral("FILE"));
    const QCommandLineOption csvOpt(QStringLiteral("csv"), QStringLiteral("Write the results as CSV to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption nistJsonOpt(
        QStringLiteral("nist-json"),
        QStringLiteral("Write the results as a NIST SP 1500-100 ElectionReport (JSON) to FILE."),
        QStringLiteral("FILE"));
    const QCommandLineOption nistXmlOpt(
        QStringLiteral("nist-xml"),
        QStringLiteral("Write the results as a NIST SP 1500-100 ElectionReport (XML) to "
                       "FILE."),
        QStringLiteral("FILE"));
    const QCommandLineOption nistFormatOpt(
        QStringLiteral("nist-format"),
        QStringLiteral("precinct-level (counts per booth, the default) or summary-contest (per ward)."),
        QStringLiteral("FORMAT"), QStringLiteral("precinct-level"));
    const QCommandLineOption boothsOpt(QStringLiteral("booths"),
                                       QStringLiteral("Print the booth board: every booth's state, most attention "
                                                      "first."));
    const QCommandLineOption batchOpt(QStringLiteral("batch-tallies"),
                                      QStringLiteral("Write the booths' counts for a batch-comparison audit (CSV) "
                                                     "to FILE."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption databaseOpt(
        QStringLiteral("database"),
        QStringLiteral("The election database (default: election1.mdb in the current folder)."), QStringLiteral("FILE"),
        ElectionDatabase::defaultFileName());
    parser.addOptions({pdfOpt, csvOpt, nistJsonOpt, nistXmlOpt, nistFormatOpt, boothsOpt, batchOpt, databaseOpt});
    processToolCommandLine(parser, app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // The PDF and the CSV go together; every other output stands alone.
    int outputs = parser.isSet(pdfOpt) || parser.isSet(csvOpt) ? 1 : 0;
    for (const QCommandLineOption *o : {&nistJsonOpt, &nistXmlOpt, &boothsOpt, &batchOpt})
        outputs += parser.isSet(*o) ? 1 : 0;
    if (outputs > 1) {
        err << "kt-report: give --pdf and/or --csv, or one of --nist-json, --nist-xml, --booths, --batch-tallies\n";
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "kt-report: takes no file names without an option (--help lists them)\n";
        return 2;
    }
    bool formatKnown = false;
    const NistResults::Format format = NistResults::formatFromName(parser.value(nistFormatOpt), &formatKnown);
    if (!formatKnown) {
        err << "kt-report: --nist-format is precinct-level or summary-contest\n";
        return 2;
    }
    try {
        const QString database = parser.value(databaseOpt);
        // Only the PDF and the CSV show the trail's marks row by row; the others need its summary.
        ResultsReadout::Options readOptions;
        readOptions.auditRows = !(parser.isSet(nistJsonOpt) || parser.isSet(nistXmlOpt) || parser.isSet(boothsOpt)
                                  || parser.isSet(batchOpt));
        const ResultsReadout readout = ResultsReadout::read(database, readOptions);
        if (parser.isSet(nistJsonOpt) || parser.isSet(nistXmlOpt)) {
            NistResults::Options options;
            options.format = format;
            const NistResults nist(readout, options);
            const QString path = parser.isSet(nistJsonOpt) ? parser.value(nistJsonOpt) : parser.value(nistXmlOpt);
            if (parser.isSet(nistJsonOpt))
                nist.saveJson(path);
            else
                nist.saveXml(path);
            out << "Wrote " << QDir::toNativeSeparators(path) << ": " << nist.wardCount() << " wards, "
                << nist.boothCount() << " booths, " << nist.voteCountCount() << " vote counts, status " << nist.status()
                << ".\n";
        } else if (parser.isSet(boothsOpt)) {
            BoothBoard board;
            board.load(readout);
            board.setDistrict(readDistrict());
            out << board.text();
        } else if (parser.isSet(batchOpt)) {
            const BatchTallies tallies = BatchTallies::save(readout, parser.value(batchOpt));
            out << "Wrote " << QDir::toNativeSeparators(parser.value(batchOpt)) << ": " << tallies.rows << " booths, "
                << tallies.columns << " contest and candidate columns.\n";
            if (!tallies.notCollected.isEmpty())
                err << "kt-report: not in the file, no counts stored yet: booth "
                    << tallies.notCollected.join(QLatin1String(", ")) << "\n";
            if (!tallies.wardNotKnown.isEmpty())
                err << "kt-report: not in the file, their ward not being known: booth "
                    << tallies.wardNotKnown.join(QLatin1String(", ")) << "\n";
        } else {
            const ResultsReport report = ResultsReport::build(readout);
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
        }
    } catch (const OperationError &e) {
        err << "kt-report: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
