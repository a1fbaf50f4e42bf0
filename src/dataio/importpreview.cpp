// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/importpreview.h"

#include "common/errors.h"
#include "dataio/cellconversion.h"

// Shows how the first rows of a source would convert for a table, without opening any database.
// Rows go through the same mapping and CellConversion calls as in ImportJob::run, so a change to
// the rules there has to be matched here. A null mapping means the automatic one. If reading fails
// with an OperationError, its message goes into the result and the rows read before it are kept.
ImportPreview ImportPreview::read(const SourceSpec &origin, const QString &table, const ColumnMapping *mapping,
                                  int maxRows)
{
    ImportPreview out;
    const QList<TargetColumn> targets = ImportTargets::columns(table);
    try {
        auto source = RowSource::open(origin);
        out.sourceColumns = source->columnNames();
        const ColumnMapping m = mapping ? *mapping : ColumnMapping::automatic(out.sourceColumns, targets);
        const bool text = origin.kind == SourceSpec::Kind::Csv;
        // The size is tested first, so no row beyond maxRows is read.
        while (out.rows.size() < maxRows && source->next()) {
            Row row;
            row.place = source->place();
            // Unlike the import, the cells are still filled in, so the row keeps one cell per
            // target column.
            if (text && source->valueCount() != out.sourceColumns.size())
                row.rowReason = QStringLiteral("%1 fields where the header has %2")
                                    .arg(source->valueCount())
                                    .arg(out.sourceColumns.size());
            for (int t = 0; t < targets.size(); ++t) {
                Cell cell;
                const int s = m.sourceFor(t);
                QByteArray scratch;
                if (s < 0) {
                    cell.text = CellConversion::displayText(CellConversion::unmapped(targets[t]));
                } else {
                    const SourceValue v = source->value(s);
                    CellIssue issue;
                    const BulkValue stored = CellConversion::convert(v, targets[t], &issue, &scratch);
                    cell.refused = CellConversion::refuses(issue);
                    // A refused value is shown as the source holds it.
                    cell.text = !cell.refused         ? CellConversion::displayText(stored)
                        : v.kind == SourceValue::Text ? QString::fromUtf8(v.text)
                                                      : QString();
                    // Also asked for accepted values, so a warning carries its text while refused
                    // stays false.
                    cell.reason = CellConversion::describe(issue, targets[t], v);
                }
                row.cells << cell;
            }
            out.rows << row;
        }
    } catch (const OperationError &e) {
        out.error = e.message();
    }
    return out;
}
