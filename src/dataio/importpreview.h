// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/importtarget.h"
#include "dataio/rowsource.h"

#include <QList>
#include <QString>

// The first rows of a source as the import would store them in the target table, each cell with
// the reason it would be refused (or the warning it carries).
struct ImportPreview
{
    struct Cell
    {
        QString text;     // as stored
        QString reason;   // empty when the value is fine
        bool refused = false;
    };
    struct Row
    {
        qint64 place = 0;
        QString rowReason;   // a row refused as a whole (its field count)
        QList<Cell> cells;   // one per target column
    };
    QStringList sourceColumns;
    QList<Row> rows;
    QString error;   // the source cannot be read

    static ImportPreview read(const SourceSpec &origin, const QString &table, const ColumnMapping *mapping,
                              int maxRows = 20);
};
