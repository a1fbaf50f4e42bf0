// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/batchtallies.h"

#include "common/errors.h"
#include "dataio/boothboard.h"
#include "dataio/csvreader.h"
#include "dataio/resultsreport.h"

#include <QDir>
#include <QSaveFile>

// Walks the report's wards twice over one column layout: the first pass builds the header and
// notes in firstColumn where each ward's candidates begin, the second writes the booths' rows by
// those offsets. Both passes depend on the same order of wards and candidates.
BatchTallies BatchTallies::save(const ResultsReadout &readout, const QString &path)
{
    const ResultsReport report = ResultsReport::build(readout, QDateTime::currentDateTime(), false);
    BoothBoard board;
    board.load(readout);

    const QString label = QDir::toNativeSeparators(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, out.errorString()));
    CsvWriter writer(out);

    BatchTallies t;
    QStringList header{QStringLiteral("Batch Name")};
    QList<int> firstColumn;   // per ward of the report: where its candidates' columns begin (-1: none)
    for (const ResultsReport::Ward &ward : report.wards) {
        // The header already holds "Batch Name", so the first numbered ward gets 1; if it has
        // three candidates, the next one gets 4.
        firstColumn << (ward.number.isValid() ? int(header.size()) : -1);
        if (!ward.number.isValid())
            continue;
        QStringList names;
        for (const ResultsReport::Candidate &c : ward.candidates)
            names << (c.name.isEmpty() ? QStringLiteral("Candidate %1").arg(ResultsReport::textOf(c.number)) : c.name);
        for (int c = 0; c < ward.candidates.size(); ++c) {
            // Two candidates of one name in a ward are told apart by their numbers.
            QString name = names[c];
            // names keeps the plain names, so both of two equal names get their number, not just
            // the second.
            if (names.count(name) > 1)
                name += QStringLiteral(" (No %1)").arg(ResultsReport::textOf(ward.candidates[c].number));
            header << QStringLiteral("%1 - %2").arg(ward.title, name);
        }
    }
    t.columns = int(header.size()) - 1;
    bool ok = writer.writeRow(header);
    QStringList row;
    for (int w = 0; w < report.wards.size() && ok; ++w) {
        const ResultsReport::Ward &ward = report.wards[w];
        for (const ResultsReport::Booth &booth : ward.booths) {
            const QString number = ResultsReport::textOf(booth.number);
            if (firstColumn[w] < 0) {
                t.wardNotKnown << number;
                continue;
            }
            if (!board.status(BoothTrail::keyOf(booth.number)).counted) {
                t.notCollected << number;
                continue;
            }
            // A fresh row of full width for each booth, so no count is carried over from the booth
            // before.
            row = QStringList(header.size(), QString());
            row[0] = QStringLiteral("Booth %1").arg(number);
            for (int c = 0; c < ward.candidates.size(); ++c) {
                const QVariant v = booth.counts.value(c);
                // A stored zero is written as 0; only a missing or null count leaves the cell
                // empty.
                if (v.isValid() && !v.isNull())
                    row[firstColumn[w] + c] = QString::number(v.toLongLong());
            }
            ok = writer.writeRow(row);
            ++t.rows;
            if (!ok)
                break;
        }
    }
    // After a failed write commit() is not called, and QSaveFile drops its temporary file, so a
    // file already at path stays as it was.
    if (!ok || !out.commit())
        throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, out.errorString()));
    return t;
}
