// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/csvfile.h"

#include "dataio/csvreader.h"

// Hands the path to readCsvRecords() with one fixed format for callers.
QList<QStringList> readCsvFile(const QString &path)
{
    return readCsvRecords(path, CsvReader::Format{',', TextEncoding::Windows1252});
}
