// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/databasebackup.h"

#include "common/errors.h"
#include "database/sqliteconnection.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Makes and checks copies of a SQLite database. backupBeside() writes straight to a free
// timestamped name, while copyTo() writes a temporary file, passes it through verify() and renames
// it over the target only if it holds up. verify() opens a Qt connection of its own, and this
// counter gives each one a distinct name, since adding a connection under a name in use replaces
// the existing one.
QAtomicInteger<quint64> verifyCounter;

QString freeName(const QString &path, const QDateTime &when)
{
    const QString base =
        QStringLiteral("%1.before-import-%2").arg(path, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString candidate = base;
    // The stamp is only as fine as a second, so two copies made within the same second meet here
    // and the later one gets "-2". The name is looked up, not reserved.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1-%2").arg(base, QString::number(n));
    return candidate;
}

}   // namespace

namespace DatabaseBackup {

QString backupBeside(const QString &path, const QDateTime &when)
{
    // VACUUM INTO refuses a target that already has content, so a free name is needed.
    const QString target = freeName(path, when);
    auto conn = SqliteConnection::open(path, QStringLiteral("backup"));
    QSqlQuery q(conn->database());
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(QFileInfo(target).absoluteFilePath());
    if (!q.exec()) {
        const QString why = q.lastError().text();
        // A failed VACUUM INTO can leave a partly written file behind.
        QFile::remove(target);
        throw OperationError(QCoreApplication::translate("DatabaseBackup", "%1: the copy %2 cannot be made: %3")
                                 .arg(conn->fileLabel(), SqliteConnection::labelFor(target), why));
    }
    return target;
}

// Matches the name backupBeside() picks only if both get the same time and no file takes that name
// in between.
QString proposedName(const QString &path, const QDateTime &when)
{
    return freeName(path, when);
}

void verify(const QString &path)
{
    const QString label = SqliteConnection::labelFor(path);
    if (!QFileInfo(path).isFile())
        throw OperationError(QCoreApplication::translate("DatabaseBackup", "%1: the file does not exist").arg(label));
    const QString name = QStringLiteral("kt-verify-%1").arg(++verifyCounter);
    // Failures are collected here and thrown after the block, because db and its query must be
    // gone before removeDatabase(); Qt otherwise warns that the connection is still in use.
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=ro"));
        // Full encoding keeps a '?' or '#' in the file name from being read as the start of the
        // query or fragment. SQLite parses the name as a URL only because of QSQLITE_OPEN_URI
        // below.
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // A sound file gives the single row "ok"; otherwise the rows describe problems, and
            // the first one becomes the error text.
            if (!q.exec(QStringLiteral("PRAGMA quick_check")))
                failure = q.lastError().text();
            else if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
                failure = q.value(0).toString();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw OperationError(
            QCoreApplication::translate("DatabaseBackup", "%1: is not a sound database: %2").arg(label, failure));
}

void copyTo(const QString &path, const QString &target)
{
    const QString finalPath = QFileInfo(target).absoluteFilePath();
    // Being in the target's own directory keeps both names on one file system, which the rename
    // below needs.
    const QString part = finalPath + QStringLiteral(".part");
    // A file left by an interrupted run would make VACUUM INTO fail.
    QFile::remove(part);
    {
        auto conn = SqliteConnection::open(path, QStringLiteral("copy"));
        QSqlQuery q(conn->database());
        q.prepare(QStringLiteral("VACUUM INTO ?"));
        q.addBindValue(part);
        if (!q.exec()) {
            const QString why = q.lastError().text();
            QFile::remove(part);
            throw OperationError(QCoreApplication::translate("DatabaseBackup", "%1: the copy %2 cannot be made: %3")
                                     .arg(conn->fileLabel(), SqliteConnection::labelFor(target), why));
        }
    }
    try {
        verify(part);
        // The copy must hold the results: its ResultsList and (where kept) its trail readable.
        auto copy = SqliteConnection::open(part, QStringLiteral("copy-check"), SqliteConnection::Options{1000, true});
        QSqlQuery q(copy->database());
        if (!q.exec(QStringLiteral("SELECT count(*) FROM ResultsList")) || !q.next())
            throw OperationError(
                QCoreApplication::translate("DatabaseBackup", "%1: the copy's results cannot be read: %2")
                    .arg(SqliteConnection::labelFor(target), q.lastError().text()));
    } catch (...) {
        // The query and the copy's connection pointer are already destroyed when this handler
        // runs, so neither still holds the file being removed.
        QFile::remove(part);
        throw;
    }
    // On POSIX systems rename() replaces an existing target in one step, so a reader finds either
    // the old file or the complete new one.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        // errno is read first, since removing the file could change it.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        throw OperationError(QCoreApplication::translate("DatabaseBackup", "%1: the copy cannot take its name: %2")
                                 .arg(SqliteConnection::labelFor(target), why));
    }
}

}   // namespace DatabaseBackup
