// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads a CSV file as the booth-unit simulator writes it (comma-separated, the line's bytes read
// as Windows-1252) through the program's own CSV reader. Every row is returned, the header row
// included.
QList<QStringList> readCsvFile(const QString &path);
