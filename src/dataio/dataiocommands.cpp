// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/dataiocommands.h"

#include "common/displaytext.h"
#include "common/errors.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "database/databasebackup.h"
#include "database/electionschema.h"
#include "database/resultsreadout.h"
#include "database/resultsrows.h"
#include "dataio/nistresults.h"
#include "dataio/reportdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSemaphore>
#include <QThread>

#include <atomic>

// Carries out the operator's commands that import into the election tables, add missing results
// rows, and show or export the results. An import goes from start() through the dialog's handlers
// to importChosen(), which asks its questions and gives an ImportJob to a worker thread;
// jobEnded() then closes the dialog and reports. Worker and window thread share one Run: atomic
// flags and a semaphore carry the operator's answers over, and queued calls bring the job's
// reports back. The other commands work within the call, trap errors in a StepTrap and warn
// through the Prompter.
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

// One import in hand: its job on a thread of its own, what the operator answered, and the
// database made for it.
struct ImportCommand::Run
{
    ImportRequest request;
    bool created = false;   // the election database was made for this import
    // The worker reaches this job through a plain pointer to the Run, so the Run must outlive the
    // thread: jobEnded() and cancelAndWait() give it up only once the thread has finished.
    std::unique_ptr<ImportJob> job;
    // Written by the worker when the job returns and read in jobEnded() after the thread's
    // finished signal, so the two never touch it at the same time.
    ImportJob::Outcome outcome;
    // Null until the job is set up; importRunning() takes a thread here as the sign of a running
    // import. It has no parent, so whoever ends the run also disposes of it.
    QThread *thread = nullptr;
    std::atomic<bool> cancelled{false};
    // The worker waits here for the operator's answer to the refused rows.
    QSemaphore answered;
    std::atomic<bool> importOthers{false};
};

// The prompter and the dialog are held by reference and must outlive this object.
ImportCommand::ImportCommand(Prompter &prompter, ImportDialogInterface &dialog, QString databasePath, BusyCheck busy,
                             QObject *parent)
    : QObject(parent), m_prompter(prompter), m_dialog(dialog), m_databasePath(std::move(databasePath)),
      m_busy(std::move(busy))
{}

ImportCommand::~ImportCommand()
{
    // The worker's callbacks use this object and its Run, so the thread must have stopped before
    // the members go.
    cancelAndWait();
}

bool ImportCommand::start()
{
    // An empty BusyCheck counts as not busy.
    const QString busy = m_busy ? m_busy() : QString();
    if (!busy.isEmpty()) {
        m_prompter.message(QStringLiteral("Import is not possible now. %1").arg(busy), Prompter::Buttons::Ok,
                           Prompter::Icon::Information, applicationTitle());
        return false;
    }
    // The handlers capture this, so the dialog must not call them once the command is gone.
    ImportDialogInterface::Handlers handlers;
    handlers.import = [this](const ImportRequest &r) { importChosen(r); };
    handlers.cancel = [this] { cancel(); };
    handlers.refusalsAnswered = [this](bool others) { refusalsAnswered(others); };
    m_dialog.openChoices(m_databasePath, handlers);
    return true;
}

bool ImportCommand::importRunning() const
{
    // Still false while importChosen() asks its questions, since the Run is made only after them.
    return m_run && m_run->thread;
}

void ImportCommand::importChosen(ImportRequest request)
{
    if (importRunning())
        return;
    // The request is a copy, so the path, the backup setting and the backup time can be filled in
    // here before the job gets it.
    request.databasePath = m_databasePath;
    // The check of start() is repeated because the dialog does not block: the port may have been
    // opened while the operator was choosing.
    const QString busy = m_busy ? m_busy() : QString();
    if (!busy.isEmpty()) {
        m_dialog.importRefused(QStringLiteral("Import is not possible now. %1").arg(busy));
        return;
    }
    const QString path = QDir::toNativeSeparators(QFileInfo(m_databasePath).absoluteFilePath());

    // Without an election database the import is how one is made: a new one with the three
    // tables, empty, which is removed again when nothing was written into it.
    const bool created = !QFileInfo::exists(m_databasePath);
    if (created) {
        if (m_prompter.message(QStringLiteral("The election database %1 does not exist. Create it, with the "
                                              "tables VotersList, CandList and ResultsList empty, and import "
                                              "into it?")
                                   .arg(path),
                               Prompter::Buttons::YesNo, Prompter::Icon::Question, applicationTitle())
            != Prompter::Answer::Yes) {
            m_dialog.importRefused(QStringLiteral("The election database was not created; nothing was imported."));
            return;
        }
        StepTrap trap;
        trap.attempt([&] { ElectionSchema::createDatabase(m_databasePath); });
        if (trap.failed()) {
            m_prompter.warn(trap.lastMessage());
            m_dialog.importRefused(trap.lastMessage());
            return;
        }
        request.backup = false;   // nothing to keep a copy of
    } else if (request.mode == BulkWriter::Mode::Replace) {
        // Replacing deletes the table's rows: say how many, and where they are kept.
        const qint64 rows = ElectionSchema::rowCount(m_databasePath, request.table);
        // An empty table loses nothing, so no question is asked and the import goes ahead.
        if (rows > 0) {
            // The time is fixed before the question and travels on in the request, so the name
            // shown to the operator and the job's copy can rest on the same moment.
            request.backupTime = QDateTime::currentDateTime();
            const QString copy =
                QDir::toNativeSeparators(DatabaseBackup::proposedName(m_databasePath, request.backupTime));
            const QString question =
                QStringLiteral("Replace the rows of %1? Its %2 rows are deleted and the imported rows take their "
                               "place.\n\nThe database as it is now is kept as %3.")
                    .arg(request.table, DisplayText::number(rows), copy);
            if (m_prompter.message(question, Prompter::Buttons::YesNo, Prompter::Icon::Question, applicationTitle())
                != Prompter::Answer::Yes) {
                m_dialog.importRefused(
                    QStringLiteral("Nothing was imported; the rows of %1 are as they were.").arg(request.table));
                return;
            }
        }
    }

    // The Run is made only after the questions are answered, so a declined one leaves no running
    // state behind.
    m_run = std::make_unique<Run>();
    m_run->request = request;
    m_run->created = created;
    m_run->job = std::make_unique<ImportJob>(request);
    // The callbacks on the worker use this pointer and not m_run, which belongs to the window's
    // thread and is emptied by jobEnded().
    Run *run = m_run.get();
    // The job's reports come from its thread: they reach the dialog on this one.
    m_run->job->setBackupNotice([this](const QString &backup) {
        // With this as the context object, Qt drops the queued call if the command has been
        // destroyed meanwhile.
        QMetaObject::invokeMethod(
            this, [this, backup] { m_dialog.showBackup(backup); }, Qt::QueuedConnection);
    });
    const auto progress = [this, run](qint64 rows, double fraction) {
        QMetaObject::invokeMethod(
            this, [this, rows, fraction] { m_dialog.showProgress(rows, fraction); }, Qt::QueuedConnection);
        // False tells the job to stop. The flag is read directly here, so a cancel does not wait
        // for the queued progress to be shown.
        return !run->cancelled.load();
    };
    // Runs on the worker, and its result decides whether the importable rows are written. The
    // question goes out as a queued call, then the worker sleeps until the semaphore is released.
    const auto accept = [this, run](const RefusalLog &log, qint64 importable) {
        if (run->cancelled.load())
            return false;
        // The log stays with the job until the run has ended; a run cancelled meanwhile asks nothing.
        QMetaObject::invokeMethod(
            this,
            [this, run, &log, importable] {
                // The queued question may arrive after the run has ended, when log would refer to
                // a job that is gone. The address is compared first because run itself may no
                // longer exist by then.
                if (m_run.get() == run && !run->cancelled.load())
                    m_dialog.askRefusals(log, importable);
            },
            Qt::QueuedConnection);
        // The semaphore starts at 0, so this blocks until refusalsAnswered(), cancel() or
        // cancelAndWait() releases it. A release that comes earlier is not lost: the count is then
        // 1 and acquire() returns at once.
        run->answered.acquire();
        // A cancel releases the semaphore too, so waking up is not yet a yes; the second test
        // covers an answer that was followed by a cancel.
        return run->importOthers.load() && !run->cancelled.load();
    };
    m_run->thread = QThread::create([run, progress, accept] { run->outcome = run->job->run(progress, accept); });
    // The signal is emitted on the worker while this object lives in the window's thread, so
    // jobEnded() is queued to that thread. Connecting before start() makes sure that even a very
    // short job is noticed.
    connect(m_run->thread, &QThread::finished, this, &ImportCommand::jobEnded);
    m_run->thread->start();
}

void ImportCommand::cancel()
{
    // Without a job the operator has only closed the choices; the caller still gets its
    // finished().
    if (!importRunning()) {
        emit finished(false);
        return;
    }
    // The job rolls back at its next progress report, or at once when it waits for an answer.
    m_run->cancelled = true;
    m_run->answered.release();
}

void ImportCommand::refusalsAnswered(bool importOthers)
{
    if (!importRunning())
        return;
    // The answer is stored before the release, so the worker finds it when it wakes up.
    m_run->importOthers = importOthers;
    m_run->answered.release();
}

void ImportCommand::cancelAndWait()
{
    if (!importRunning())
        return;
    m_run->cancelled = true;
    // The worker may be asleep waiting for an answer; without this release the wait() below would
    // not return.
    m_run->answered.release();
    // This blocks the calling thread and its event loop. The worker can still end, because its
    // reports are queued and it does not wait for them to be delivered.
    m_run->thread->wait();
    delete m_run->thread;
    m_run.reset();
}

void ImportCommand::jobEnded()
{
    // The finished signal may have been queued before cancelAndWait() dropped the run, and then
    // arrives with nothing left to do.
    if (!m_run)
        return;
    // Moving the Run out makes importRunning() false for whatever the dialog, the message box or
    // finished() sets off, while the local pointer keeps the outcome and the job's refusal log
    // alive until this function ends.
    std::unique_ptr<Run> run = std::move(m_run);
    run->thread->deleteLater();
    const ImportJob::Outcome &outcome = run->outcome;
    using Status = ImportJob::Outcome::Status;
    const bool written = outcome.status == Status::Imported;
    // After a cancel or a failure the database made for this run goes again, together with
    // SQLite's side files, so that the next attempt asks anew whether to create it.
    if (run->created && !written) {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_databasePath + QLatin1String(suffix));
    }
    // The dialog may still point to the job's refusal log, so it is told of the end before the Run
    // is destroyed.
    m_dialog.finished(outcome);
    m_prompter.message(outcome.message, Prompter::Buttons::Ok,
                       written || outcome.status == Status::Cancelled ? Prompter::Icon::Information
                                                                      : Prompter::Icon::Warning,
                       applicationTitle());
    emit finished(written);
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
    // When prepare() throws, prepared keeps its default values, which must not be reported as a
    // result; hence the return below.
    trap.attempt([&] { prepared = ResultsRows::prepare(databasePath); });
    if (trap.failed()) {
        prompter.warn(trap.lastMessage());
        return false;
    }
    prompter.message(preparedRowsText(prepared), Prompter::Buttons::Ok, Prompter::Icon::Information,
                     applicationTitle());
    // A run that found nothing missing is reported in the same way but returns false.
    return prepared.added > 0;
}

QString preparedRowsText(const ResultsRows::Prepared &prepared)
{
    constexpr int Listed = 20;   // booths named in one sentence; the rest are counted
    // "booth 3", "booths 1, 2 and 3"; capitalised at the start of a sentence.
    const auto list = [](const QStringList &items, bool capital = false) {
        // With 23 booths, shown holds the first 20 and then "3 more", which reads "booths 1, 2,
        // ... 20 and 3 more". The list must not be empty, as shown.last() needs an item.
        QStringList shown = items.mid(0, Listed);
        if (items.size() > Listed)
            shown << QStringLiteral("%1 more").arg(items.size() - Listed);
        const QString word = items.size() == 1 ? QStringLiteral("booth ") : QStringLiteral("booths ");
        const QString names = shown.size() == 1
            ? shown.constFirst()
            : shown.mid(0, shown.size() - 1).join(QLatin1String(", ")) + QStringLiteral(" and ") + shown.last();
        return (capital ? word.left(1).toUpper() + word.mid(1) : word) + names;
    };
    const auto rowsText = [](qint64 n) {
        return n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(DisplayText::number(n));
    };
    QStringList lines;
    QStringList got, complete;
    // The key is the ward as text, so the lines come in text order: ward 10 before ward 2.
    QMap<QString, QStringList> withoutCandidates;   // by ward
    for (const ResultsRows::BoothRows &b : prepared.booths) {
        // Tested first, since a booth without candidates and with nothing added would otherwise be
        // listed as complete.
        if (b.candidates == 0)
            withoutCandidates[b.ward.toString()] << b.booth.toString();
        else if (b.added > 0)
            got << QStringLiteral("%1 (%2)").arg(b.booth.toString(), rowsText(b.added));
        else
            complete << b.booth.toString();
    }
    // The second sentence lists got, which needs at least one booth: it relies on the total being
    // positive only when a booth with candidates got rows.
    if (prepared.added == 0)
        lines << QStringLiteral("No rows were added to ResultsList.");
    else
        lines << QStringLiteral("%1 added to ResultsList (Votes 0), for %2.").arg(rowsText(prepared.added), list(got));
    if (!complete.isEmpty())
        lines << QStringLiteral("Already complete (a row for every candidate of the ward): %1.").arg(list(complete));
    for (auto it = withoutCandidates.constBegin(); it != withoutCandidates.constEnd(); ++it)
        lines << QStringLiteral("%1 got no rows: ward %2 has no candidates in CandList.")
                     .arg(list(it.value(), true), it.key());
    for (const auto &b : prepared.boothsInSeveralWards) {
        QStringList wards;
        for (const QVariant &w : b.wards)
            wards << w.toString();
        lines << QStringLiteral("Booth %1 got no rows: it is in wards %2 of VotersList; correct VotersList first.")
                     .arg(b.booth.toString(), wards.join(QLatin1String(" and ")));
    }
    if (!prepared.orphans.isEmpty()) {
        QStringList orphans;
        for (const ResultsRows::OrphanRows &o : prepared.orphans)
            orphans << QStringLiteral("%1 (%2)").arg(o.booth.isNull() ? QStringLiteral("(empty)") : o.booth.toString(),
                                                     rowsText(o.rows));
        lines << QStringLiteral("ResultsList has rows of booths that are not in VotersList any more: %1. They "
                                "are left as they are.")
                     .arg(list(orphans));
    }
    // Booths in several wards are booths too: where only those exist, their own lines above
    // already tell the operator what to correct.
    if (prepared.booths.isEmpty() && prepared.boothsInSeveralWards.isEmpty())
        lines << QStringLiteral("VotersList has no booths with a ward: import the voter list first.");
    return lines.join(QLatin1Char('\n'));
}

void resultsReportCommand(Prompter &prompter, ReportViewerInterface &viewer, const QString &databasePath)
{
    ResultsReadout readout;
    StepTrap trap;
    trap.attempt([&] { readout = ResultsReadout::read(databasePath); });
    // The viewer is reached only with a readout that was read to its end.
    if (trap.failed()) {
        prompter.warn(trap.lastMessage());
        return;
    }
    viewer.show(ResultsReport::build(readout));
}

namespace {

// Returns the path to write, or an empty one when the operator cancelled, gave no name or declined
// to replace a file. The database path only supplies the folder of the proposed name.
QString askTarget(Prompter &prompter, const QString &title, const QString &filter, const QString &proposed,
                  const QString &databasePath)
{
    Prompter::FileRequest request;
    request.title = title;
    request.filter = filter;
    request.fileName = QFileInfo(databasePath).dir().filePath(proposed);
    // Taken from the proposed name: results.csv gives CSV.
    request.defaultExt = QFileInfo(proposed).suffix().toUpper();
    request.save = true;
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

// The common path of the exports: the target first, then write(path) inside a trap. An empty
// result means either that no target was chosen, which passes silently, or that writing failed,
// which has been warned about.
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

// The report is written as it was passed in; the database is not read again.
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
                        // Reading inside the callback means that the database is read only after a
                        // target was chosen, and that a failed read is reported by the same trap
                        // as a failed write.
                        ResultsReadout::Options options;
                        options.auditRows = false;
                        NistResults(ResultsReadout::read(databasePath, options), NistResults::Options()).saveJson(path);
                    });
}
