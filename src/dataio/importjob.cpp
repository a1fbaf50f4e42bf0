// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/importjob.h"

#include "common/errors.h"
#include "database/databasebackup.h"
#include "dataio/cellconversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <vector>

namespace {

// Counted in source rows, refused ones included. A source of 10000 rows reports at 4096 and 8192,
// and once more when the loop ends; a cancel takes effect only at the calls made inside the loop.
constexpr qint64 ProgressEvery = 4096;

// Canonical paths resolve links and relative parts, so two spellings of one file compare equal.
// The canonical path of a missing file is empty, so without the existence check two missing files
// would count as the same one.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

}   // namespace

ImportJob::ImportJob(ImportRequest request) : m_request(std::move(request)) {}

// Works in a fixed order: checks that need no cleanup, then the backup, then one transaction that
// stays open until the whole source is read and the refusals are answered. Every return after
// begin() other than the successful one rolls back and removes the backup. Only OperationError is
// turned into an outcome; another exception type would pass through to the caller.
ImportJob::Outcome ImportJob::run(const Progress &progress, const AcceptRefusals &accept)
{
    using Status = Outcome::Status;
    Outcome out;
    const QList<TargetColumn> targets = ImportTargets::columns(m_request.table);
    // This return and the next leave the status at its default, Failed, and happen before anything
    // is opened.
    if (targets.isEmpty()) {
        out.message =
            QCoreApplication::translate(
                "ImportJob", "%1 is not a table that can be imported into (VotersList, CandList or ResultsList)")
                .arg(m_request.table);
        return out;
    }
    // Opening the election database itself as a source would open and close a second descriptor
    // on it, which drops this process's SQLite locks on the file.
    if (sameFile(m_request.source.path, m_request.databasePath)) {
        out.message = QCoreApplication::translate("ImportJob",
                                                  "%1 is the election database itself; choose the file to import from")
                          .arg(QDir::toNativeSeparators(m_request.source.path));
        return out;
    }

    // Declared outside the try block because the catch block needs the writer and the backup path
    // to undo a half-done import.
    std::unique_ptr<RowSource> source;
    std::unique_ptr<BulkWriter> writer;
    QString backupPath;
    // Does nothing while no copy has been made, so it can be called on any path that ends without
    // a commit.
    auto dropBackup = [&] {
        if (!backupPath.isEmpty())
            QFile::remove(backupPath);
    };
    try {
        source = RowSource::open(m_request.source);
        const QStringList sourceColumns = source->columnNames();
        const ColumnMapping mapping =
            m_request.mapping ? *m_request.mapping : ColumnMapping::automatic(sourceColumns, targets);
        // Filled before the check below, so the caller gets the list for a refused mapping as well
        // as for an import that goes ahead.
        out.unmapped = mapping.unmapped(targets);
        // Every row stored without a name would load units with nameless voters: refuse, unless
        // the operator said the column may stay empty.
        const QStringList missing = mapping.missingSources(targets, m_request.allowEmpty);
        if (!missing.isEmpty()) {
            out.status = Status::Unmapped;
            out.message =
                QCoreApplication::translate("ImportJob",
                                            "%1 of %2 has no source column, so every row would be stored without it; "
                                            "nothing was imported. Choose its source column, or allow it to stay "
                                            "empty.")
                    .arg(missing.join(QLatin1String(", ")), m_request.table);
            return out;
        }

        if (m_request.backup) {
            // The path is stored before the copy is verified: if verify throws an OperationError,
            // the catch block knows which file to remove. The notice comes last, so it names only
            // a copy that passed.
            backupPath = DatabaseBackup::backupBeside(m_request.databasePath,
                                                      m_request.backupTime.isValid() ? m_request.backupTime
                                                                                     : QDateTime::currentDateTime());
            DatabaseBackup::verify(backupPath);
            if (m_backupNotice)
                m_backupNotice(backupPath);
        }
        writer = std::make_unique<BulkWriter>(m_request.databasePath, BulkWriter::Options{m_request.durable});
        // The transaction must be open before startTable prepares the table, so that a rollback
        // also brings back what Replace took out.
        writer->begin();
        writer->startTable(m_request.table, m_request.mode);

        const int n = int(targets.size());
        // Looked up once here instead of for each row; -1 marks a target column without a source.
        std::vector<int> sources(static_cast<size_t>(n));
        for (int t = 0; t < n; ++t)
            sources[size_t(t)] = mapping.sourceFor(t);
        std::vector<BulkValue> values(static_cast<size_t>(n));
        // One buffer per target column, kept outside the row loop: converting one column must not
        // reuse the buffer of another before insert has taken the whole row.
        std::vector<QByteArray> scratch(static_cast<size_t>(n));
        // Null for a source that is not CSV, which turns off the field count check below.
        auto *csv = dynamic_cast<CsvRowSource *>(source.get());
        const int expectedFields = int(sourceColumns.size());
        qint64 rowsRead = 0;
        QStringList reasons;
        while (source->next()) {
            ++rowsRead;
            reasons.clear();
            // With a header of 5 fields, a line of 6 is refused whole and none of its cells is
            // converted, since there is no telling which column the extra field belongs to.
            if (csv && source->valueCount() != expectedFields) {
                reasons << QStringLiteral("%1 fields where the header has %2")
                               .arg(source->valueCount())
                               .arg(expectedFields);
            } else {
                for (int t = 0; t < n; ++t) {
                    const int s = sources[size_t(t)];
                    if (s < 0) {
                        values[size_t(t)] = CellConversion::unmapped(targets[t]);
                        continue;
                    }
                    const SourceValue v = source->value(s);
                    CellIssue issue;
                    values[size_t(t)] = CellConversion::convert(v, targets[t], &issue, &scratch[size_t(t)]);
                    // A refused cell does not end the loop, so a row with two bad cells is logged
                    // once with both reasons, joined by "; ". A warning adds no reason and so does
                    // not keep the row out.
                    if (CellConversion::refuses(issue))
                        reasons << CellConversion::describe(issue, targets[t], v);
                    else if (issue != CellIssue::None)
                        ++out.warnings;
                }
            }
            if (reasons.isEmpty())
                writer->insert(values.data());
            else
                m_refusals.add(source->placeName(), source->place(), reasons.join(QLatin1String("; ")));

            // The callback runs only when the first two conditions hold, so a false result here
            // means that the operator cancelled.
            if (progress && rowsRead % ProgressEvery == 0 && !progress(rowsRead, source->fraction())) {
                writer->rollback();
                dropBackup();
                out.status = Status::Cancelled;
                out.message = QCoreApplication::translate("ImportJob", "Import cancelled; %1 is as it was.")
                                  .arg(QDir::toNativeSeparators(m_request.databasePath));
                return out;
            }
        }
        // Reports the rows read since the last multiple of ProgressEvery. The result is ignored:
        // from here on the choice is made through accept.
        if (progress)
            progress(rowsRead, 1.0);
        const qint64 importable = writer->rowsInserted();
        // An empty source must not reach the commit: in Replace mode that would leave the table
        // emptied. The place name "line" tells a text source, which has a header to mention, from
        // an Access table.
        if (rowsRead == 0) {
            writer->rollback();
            dropBackup();
            out.status = Status::NothingImported;
            out.message = source->placeName() == QLatin1String("line")
                ? QCoreApplication::translate("ImportJob",
                                              "%1 holds no rows below its header line; nothing was imported.")
                      .arg(QDir::toNativeSeparators(m_request.source.path))
                : QCoreApplication::translate("ImportJob", "Table %1 holds no rows; nothing was imported.")
                      .arg(m_request.source.accessTable);
            return out;
        }
        // Here too a commit in Replace mode would empty the table, and there is nothing to ask
        // since no row could be kept.
        if (importable == 0) {
            writer->rollback();
            dropBackup();
            out.status = Status::NothingImported;
            out.message = QCoreApplication::translate("ImportJob", "All %1 rows were refused; nothing was imported.")
                              .arg(rowsRead);
            return out;
        }
        // Without refusals nothing is asked. With 10 rows of which 2 were refused, accept gets the
        // log and 8; a caller that passes no accept function declines. The transaction stays open
        // while accept decides.
        if (m_refusals.count() > 0 && (!accept || !accept(m_refusals, importable))) {
            writer->rollback();
            dropBackup();
            out.status = Status::Cancelled;
            out.message = QCoreApplication::translate("ImportJob",
                                                      "Import cancelled: %1 rows were refused; nothing was imported.")
                              .arg(m_refusals.count());
            return out;
        }
        // The outcome is filled in only after the commit, which may still throw. The backup path
        // is set only here, so an outcome never names a copy that was removed. statusText comes
        // last because it reads the other fields.
        writer->commit();
        out.status = Status::Imported;
        out.imported = importable;
        out.backupPath = backupPath;
        out.message = statusText(out);
        return out;
    } catch (const OperationError &e) {
        // The writer is still null if opening the source or making the backup failed. It is rolled
        // back and destroyed before the backup is deleted, so the copy is there until the database
        // has been let go.
        if (writer)
            writer->rollback();
        writer.reset();
        dropBackup();
        out.status = Status::Failed;
        out.message = QCoreApplication::translate("ImportJob", "%1\nNothing was imported; the database is as it was.")
                          .arg(e.message());
        return out;
    }
}

// Reads the count, the backup path and the warnings but not the status, so it suits only an
// outcome whose rows were committed.
QString ImportJob::statusText(const Outcome &outcome)
{
    QString text = outcome.backupPath.isEmpty()
        ? QCoreApplication::translate("ImportJob", "%1 rows imported.").arg(outcome.imported)
        : QCoreApplication::translate("ImportJob", "%1 rows imported; the database before the import is kept as %2.")
              .arg(QString::number(outcome.imported), QDir::toNativeSeparators(outcome.backupPath));
    if (outcome.warnings > 0)
        text += QCoreApplication::translate(
                    "ImportJob",
                    " %1 values are longer than the unit's field or hold characters the line cannot carry; "
                    "they were stored as they are.")
                    .arg(outcome.warnings);
    return text;
}
