// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/importjob.h"
#include "dataio/resultsreport.h"

#include <QString>
#include <functional>

class Prompter;

// Why a command that writes the election tables cannot run now, or the empty text: the port must
// be closed and no exchange running (an exchange reads the tables and writes the counts).
QString dataCommandBusyReason(bool portOpen, bool exchangeRunning);

// What the import dialog does for File > Import: it lets the operator choose the source, the
// target table, the mapping and replace or append, and shows the import's progress and its
// refused rows. The Qt dialog implements it; tests script it.
class ImportDialogInterface
{
public:
    virtual ~ImportDialogInterface() = default;
    // Shows the choices; false when the operator cancels. request.databasePath is set.
    virtual bool choose(ImportRequest &request) = 0;
    // The copy of the database made before writing.
    virtual void showBackup(const QString &path) = 0;
    // False when the operator pressed Cancel.
    virtual bool progress(qint64 rowsRead, double fraction) = 0;
    // The refused rows (the list can be saved from the dialog); true: import the others.
    virtual bool acceptRefusals(const RefusalLog &refusals, qint64 importable) = 0;
    virtual void finished(const ImportJob::Outcome &outcome) = 0;
};

// File > Import...: the dialog, then the import. The outcome is reported through the prompter.
// Returns true when rows were written: the caller then starts its grids and recordsets again at
// the first record.
class ImportCommand
{
public:
    using BusyCheck = std::function<QString()>;   // dataCommandBusyReason(...) of the moment

    ImportCommand(Prompter &prompter, ImportDialogInterface &dialog, QString databasePath, BusyCheck busy = {});
    bool run();

private:
    Prompter &m_prompter;
    ImportDialogInterface &m_dialog;
    QString m_databasePath;
    BusyCheck m_busy;
};

// Database > Prepare Results Rows: adds the missing ResultsList rows and says how many, naming
// the booths it left alone because they are in two wards. Returns true when rows were added.
bool prepareResultsRowsCommand(Prompter &prompter, const QString &databasePath,
                               const std::function<QString()> &busy = {});

// What shows the report to the operator (the Qt print preview with its print and export buttons).
class ReportViewerInterface
{
public:
    virtual ~ReportViewerInterface() = default;
    virtual void show(const ResultsReport &report) = 0;
};

// Database > Results Report...: reads the stored results and hands the report to the viewer; a
// database that cannot be read is reported through the prompter.
void resultsReportCommand(Prompter &prompter, ReportViewerInterface &viewer, const QString &databasePath);

// The report's exports for the viewer: asks for a file name (proposed: results-report.pdf or
// results.csv beside the database), asks before replacing a file, writes it, and reports a
// failure. Returns the path written, empty when nothing was.
QString exportReportPdf(Prompter &prompter, const ResultsReport &report, const QString &databasePath);
QString exportReportCsv(Prompter &prompter, const ResultsReport &report, const QString &databasePath);
// The results as the NIST results format's JSON (results-nist.json proposed), read afresh from the
// database so that the file says what it holds at this moment.
QString exportResultsNistJson(Prompter &prompter, const QString &databasePath);
