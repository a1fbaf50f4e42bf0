// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/batchtallies.h"

#include "common/errors.h"
#include "dataio/boothboard.h"
#include "dataio/csvreader.h"
#include "dataio/resultsreport.h"

#include <QDir>
#include <QSaveFile>

BatchTallies BatchTallies::build(const ResultsReadout &readout)
{
    const ResultsReport report = ResultsReport::build(readout);
    BoothBoard board;
    board.load(readout);

    BatchTallies t;
    t.header << QStringLiteral("Batch Name");
    struct Column
    {
        int ward;
        int candidate;
    };
    QList<Column> columns;
    for (int w = 0; w < report.wards.size(); ++w) {
        const ResultsReport::Ward &ward = report.wards[w];
        if (!ward.number.isValid())
            continue;
        QStringList names;
        for (const ResultsReport::Candidate &c : ward.candidates)
            names << (c.name.isEmpty() ? QStringLiteral("Candidate %1").arg(ResultsReport::textOf(c.number)) : c.name);
        for (int c = 0; c < ward.candidates.size(); ++c) {
            // Two candidates of one name in a ward are told apart by their numbers.
            QString name = names[c];
            if (names.count(name) > 1)
                name += QStringLiteral(" (No %1)").arg(ResultsReport::textOf(ward.candidates[c].number));
            t.header << QStringLiteral("%1 - %2").arg(ward.title, name);
            columns << Column{w, c};
        }
    }
    for (int w = 0; w < report.wards.size(); ++w) {
        const ResultsReport::Ward &ward = report.wards[w];
        for (const ResultsReport::Booth &booth : ward.booths) {
            const QString number = ResultsReport::textOf(booth.number);
            if (!ward.number.isValid()) {
                t.wardNotKnown << number;
                continue;
            }
            if (!board.status(BoothTrail::keyOf(booth.number)).counted) {
                t.notCollected << number;
                continue;
            }
            QStringList row{QStringLiteral("Booth %1").arg(number)};
            for (const Column &col : std::as_const(columns)) {
                if (col.ward != w) {
                    row << QStringLiteral("0");
                    continue;
                }
                const QVariant v = booth.counts.value(col.candidate);
                row << (v.isValid() && !v.isNull() ? QString::number(v.toLongLong()) : QString());
            }
            t.rows << row;
        }
    }
    return t;
}

void BatchTallies::save(const QString &path) const
{
    const QString label = QDir::toNativeSeparators(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, out.errorString()));
    CsvWriter writer(out);
    bool ok = writer.writeRow(header);
    for (const QStringList &row : rows) {
        if (!ok)
            break;
        ok = writer.writeRow(row);
    }
    if (!ok || !out.commit())
        throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, out.errorString()));
}
