// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/resultsrows.h"
#include "dataio/importjob.h"
#include "dataio/resultsreport.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Prompter;

// Why a command that writes the election tables cannot run now, or the empty text: the port must
// be closed and no exchange running (an exchange reads the tables and writes the counts).
QString dataCommandBusyReason(bool portOpen, bool exchangeRunning);

// What the import dialog does for File > Import: it lets the operator choose the source, the
// target table, the mapping and replace or append, and shows the import's progress and its
// refused rows. Nothing in it waits: the dialog calls its handlers when the operator acts, and
// the command calls it back as the import goes on. The Qt dialog implements it; tests script it.
class ImportDialogInterface
{
public:
    struct Handlers
    {
        // Import pressed with these choices (the dialog stays open, its choices locked, until
        // finished() or importRefused()).
        std::function<void(const ImportRequest &request)> import;
        // Cancel, or the dialog closed: before the import the dialog is gone; during it the
        // import rolls back.
        std::function<void()> cancel;
        // The operator's answer to askRefusals(): true imports the others.
        std::function<void(bool importOthers)> refusalsAnswered;
    };
    virtual ~ImportDialogInterface() = default;
    // Shows the choices and returns at once.
    virtual void openChoices(const QString &databasePath, Handlers handlers) = 0;
    // The import did not start (the operator declined a question, or the port opened): the
    // choices can be changed and Import pressed again.
    virtual void importRefused(const QString &why) = 0;
    // The copy of the database made before writing.
    virtual void showBackup(const QString &path) = 0;
    virtual void showProgress(qint64 rowsRead, double fraction) = 0;
    // The refused rows (the list can be saved from the dialog): answered by refusalsAnswered.
    virtual void askRefusals(const RefusalLog &refusals, qint64 importable) = 0;
    // The import has ended; the dialog closes.
    virtual void finished(const ImportJob::Outcome &outcome) = 0;
};

// File > Import...: the dialog, then the import on a thread of its own, so that the window keeps
// running while a large list is read. Before anything is written it asks what the operator must
// know: a missing election database is created (or not), and replacing a table's rows names how
// many rows go and where the copy of the database is kept. The outcome is reported through the
// prompter, then finished() says whether rows were written: the caller then starts its grids and
// recordsets again at the first record.
class ImportCommand : public QObject
{
    Q_OBJECT
public:
    using BusyCheck = std::function<QString()>;   // dataCommandBusyReason(...) of the moment

    ImportCommand(Prompter &prompter, ImportDialogInterface &dialog, QString databasePath, BusyCheck busy = {},
                  QObject *parent = nullptr);
    // A running import is cancelled and waited for (it rolls back).
    ~ImportCommand() override;

    // The busy check, then the dialog. False when the import cannot run now (the reason was shown).
    bool start();
    bool importRunning() const;
    // Cancels a running import and waits until it has rolled back (the program is closing).
    void cancelAndWait();

signals:
    // The dialog has closed; written: rows were imported.
    void finished(bool written);

private:
    void importChosen(ImportRequest request);
    void cancel();
    void refusalsAnswered(bool importOthers);
    void jobEnded();

    struct Run;
    Prompter &m_prompter;
    ImportDialogInterface &m_dialog;
    QString m_databasePath;
    BusyCheck m_busy;
    std::unique_ptr<Run> m_run;
};

// Database > Prepare Results Rows: adds the missing ResultsList rows and says which booths got
// rows, which could not (a booth in two wards, a ward without candidates) and which ResultsList
// rows belong to no booth of VotersList any more. Returns true when rows were added.
bool prepareResultsRowsCommand(Prompter &prompter, const QString &databasePath,
                               const std::function<QString()> &busy = {});
// Its report: one line per kind of booth.
QString preparedRowsText(const ResultsRows::Prepared &prepared);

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
