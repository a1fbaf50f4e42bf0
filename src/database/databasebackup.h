// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// A copy of an election database beside it, taken before its tables are rewritten:
// "<file>.before-import-<yyyyMMdd-HHmmss>" (a further "-2", "-3" ... when that name is taken).
// The copy is made by SQLite itself (VACUUM INTO), so it is a consistent database even while
// other connections of the program read or write the file, and the write-ahead log's committed
// rows are in it. Throws OperationError naming the file.
namespace DatabaseBackup {

QString backupBeside(const QString &path, const QDateTime &when = QDateTime::currentDateTime());

// The name backupBeside() would give the copy now.
QString proposedName(const QString &path, const QDateTime &when);

// Opens the file read-only and runs SQLite's quick check; throws OperationError when the file
// is not a sound SQLite database.
void verify(const QString &path);

// A consistent copy of the database under the name target, made the same way (VACUUM INTO, from
// one snapshot, while other connections go on), written beside the target first and verified
// (quick check, the results table readable) before it takes the name, replacing a file there.
// Throws OperationError naming the file; a copy that failed leaves nothing behind.
void copyTo(const QString &path, const QString &target);

}   // namespace DatabaseBackup
