// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/dataiocommands.h"

#include "common/errors.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "database/electionschema.h"
#include "database/resultsreadout.h"
#include "database/resultsrows.h"
#include "dataio/nistresults.h"
#include "dataio/reportdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString dataCommandBusyReason(bool portOpen, bool exchangeRunning)
{
    if (exchangeRunning)
        return QStringLiteral(
            "An exchange with the booth unit is running. Wait until it has ended and close the port first.");
    if (portOpen)
        return QStringLiteral(
            "The port is open. Close it first (CommPort > Port Open), so that no exchange can start meanwhile.");
    return QString();
}

ImportCommand::ImportCommand(Prompter &prompter, ImportDialogInterface &dialog, QString databasePath, BusyCheck busy)
    : m_prompter(prompter), m_dialog(dialog), m_databasePath(std::move(databasePath)), m_busy(std::move(busy))
{}

bool ImportCommand::run()
{
    const QString busy = m_busy ? m_busy() : QString();
    if (!busy.isEmpty()) {
        m_prompter.message(QStringLiteral("Import is not possible now. %1").arg(busy), Prompter::Buttons::Ok,
                           Prompter::Icon::Information, applicationTitle());
        return false;
    }
    ImportRequest request;
    request.databasePath = m_databasePath;
    if (!m_dialog.choose(request))
        return false;
    request.databasePath = m_databasePath;

    // Without an election database the import is how one is made: a new one with the three
    // tables, empty, which is removed again when nothing was written into it.
    const bool created = !QFileInfo::exists(m_databasePath);
    if (created) {
        const QString path = QDir::toNativeSeparators(QFileInfo(m_databasePath).absoluteFilePath());
        if (m_prompter.message(QStringLiteral("The election database %1 does not exist. Create it, with the "
                                              "tables VotersList, CandList and ResultsList empty, and import "
                                              "into it?")
                                   .arg(path),
                               Prompter::Buttons::YesNo, Prompter::Icon::Question, applicationTitle())
            != Prompter::Answer::Yes)
            return false;
        StepTrap trap;
        trap.attempt([&] { ElectionSchema::createDatabase(m_databasePath); });
        if (trap.failed()) {
            m_prompter.warn(trap.lastMessage());
            return false;
        }
        request.backup = false;   // nothing to keep a copy of
    }
    ImportJob job(request);
    job.setBackupNotice([this](const QString &path) { m_dialog.showBackup(path); });
    const ImportJob::Outcome outcome =
        job.run([this](qint64 rows, double fraction) { return m_dialog.progress(rows, fraction); },
                [this](const RefusalLog &log, qint64 importable) { return m_dialog.acceptRefusals(log, importable); });
    m_dialog.finished(outcome);
    using Status = ImportJob::Outcome::Status;
    const bool written = outcome.status == Status::Imported;
    if (created && !written) {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_databasePath + QLatin1String(suffix));
    }
    m_prompter.message(outcome.message, Prompter::Buttons::Ok,
                       written || outcome.status == Status::Cancelled ? Prompter::Icon::Information
                                                                      : Prompter::Icon::Warning,
                       applicationTitle());
    return written;
}

bool prepareResultsRowsCommand(Prompter &prompter, const QString &databasePath, const std::function<QString()> &busy)
{
    const QString reason = busy ? busy() : QString();
    if (!reason.isEmpty()) {
        prompter.message(QStringLiteral("The results rows cannot be prepared now. %1").arg(reason),
                         Prompter::Buttons::Ok, Prompter::Icon::Information, applicationTitle());
        return false;
    }
    ResultsRows::Prepared prepared;
    StepTrap trap;
    trap.attempt([&] { prepared = ResultsRows::prepare(databasePath); });
    if (trap.failed()) {
        prompter.warn(trap.lastMessage());
        return false;
    }
    QString text = prepared.added == 1 ? QStringLiteral("1 row added to ResultsList (Votes 0).")
                                       : QStringLiteral("%1 rows added to ResultsList (Votes 0).").arg(prepared.added);
    if (prepared.added == 0)
        text = QStringLiteral("No rows were missing in ResultsList.");
    for (const auto &b : prepared.boothsInSeveralWards) {
        QStringList wards;
        for (const QVariant &w : b.wards)
            wards << w.toString();
        text += QStringLiteral("\nBooth %1 is in wards %2 of VotersList: it got no rows; correct VotersList first.")
                    .arg(b.booth.toString(), wards.join(QLatin1String(" and ")));
    }
    prompter.message(text, Prompter::Buttons::Ok, Prompter::Icon::Information, applicationTitle());
    return prepared.added > 0;
}

void resultsReportCommand(Prompter &prompter, ReportViewerInterface &viewer, const QString &databasePath)
{
    ResultsReadout readout;
    StepTrap trap;
    trap.attempt([&] { readout = ResultsReadout::read(databasePath); });
    if (trap.failed()) {
        prompter.warn(trap.lastMessage());
        return;
    }
    viewer.show(ResultsReport::build(readout));
}

namespace {

QString askTarget(Prompter &prompter, const QString &title, const QString &filter, const QString &proposed,
                  const QString &databasePath)
{
    Prompter::FileRequest request;
    request.title = title;
    request.filter = filter;
    request.fileName = QFileInfo(databasePath).dir().filePath(proposed);
    request.defaultExt = QFileInfo(proposed).suffix().toUpper();
    const Prompter::FileAnswer answer = prompter.openFile(request);
    if (answer.cancelled || answer.fileName.isEmpty())
        return QString();
    if (QFileInfo::exists(answer.fileName)
        && prompter.question(
               QStringLiteral("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(answer.fileName)),
               Prompter::Buttons::OkCancel, Prompter::Icon::Question, applicationTitle(), Prompter::Answer::Cancel)
            != Prompter::Answer::Ok)
        return QString();
    return answer.fileName;
}

}   // namespace

namespace {

QString exportTo(Prompter &prompter, const QString &title, const QString &filter, const QString &proposed,
                 const QString &databasePath, const std::function<void(const QString &)> &write)
{
    const QString path = askTarget(prompter, title, filter, proposed, databasePath);
    if (path.isEmpty())
        return QString();
    StepTrap trap;
    trap.attempt([&] { write(path); });
    if (trap.failed()) {
        prompter.warn(trap.lastMessage());
        return QString();
    }
    return path;
}

}   // namespace

QString exportReportPdf(Prompter &prompter, const ResultsReport &report, const QString &databasePath)
{
    return exportTo(prompter, QStringLiteral("Export the Results Report as PDF"),
                    QStringLiteral("PDF files (*.pdf)|*.pdf"), QStringLiteral("results-report.pdf"), databasePath,
                    [&](const QString &path) { ReportDocument(report).writePdf(path); });
}

QString exportReportCsv(Prompter &prompter, const ResultsReport &report, const QString &databasePath)
{
    return exportTo(prompter, QStringLiteral("Export the Results as CSV"), QStringLiteral("CSV files (*.csv)|*.csv"),
                    QStringLiteral("results.csv"), databasePath, [&](const QString &path) { report.saveCsv(path); });
}

QString exportResultsNistJson(Prompter &prompter, const QString &databasePath)
{
    return exportTo(prompter, QStringLiteral("Export the Results in the NIST Results Format"),
                    QStringLiteral("JSON files (*.json)|*.json"), QStringLiteral("results-nist.json"), databasePath,
                    [&](const QString &path) {
                        ResultsReadout::Options options;
                        options.auditRows = false;
                        NistResults(ResultsReadout::read(databasePath, options), NistResults::Options()).saveJson(path);
                    });
}
