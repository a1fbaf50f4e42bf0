// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDataStream>

// What the Access reader (kt-access-reader, accesshelper.cpp) writes to its standard output:
// QDataStream messages, each a tag byte and its fields.
//
//   Database  QString format, QStringList tables        (asked for the tables)
//   Table     QStringList columns, QStringList types, qint64 rowCount
//   Row       QVariantList values, one per column
//   End       qint64 rowsRead                         (the table was read whole)
//   Error     QString message                         (the file or table cannot be read)
namespace AccessProtocol {

enum Tag : quint8 {
    Database = 'D',
    Table = 'T',
    Row = 'R',
    End = 'Z',
    Error = 'E',
};

inline constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;

// The reader's limits unless told otherwise.
inline constexpr int DefaultMemoryMb = 256;
inline constexpr int DefaultCpuSeconds = 10;

}   // namespace AccessProtocol
