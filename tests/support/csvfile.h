#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads a CSV file as the booth-unit simulator writes it: fields separated by commas, rows by
// LF, a field in double quotes may hold commas and line ends ("" stands for one quote). Bytes are
// read as Windows-1252. Every row is returned, the header row included.
QList<QStringList> readCsvFile(const QString &path);
