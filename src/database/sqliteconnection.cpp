// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/sqliteconnection.h"

#include "common/errors.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>
#include <unistd.h>

namespace {

QAtomicInteger<quint64> connectionCounter;

// SQLite's primary result code for "file is not a database".
constexpr auto SqliteNotADatabase = "26";

// An Access/Jet file keeps its format name at byte 4 of the header.
bool looksLikeJetDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

}   // namespace

SqliteConnection::SqliteConnection(QString name, QString label) : m_name(std::move(name)), m_label(std::move(label)) {}

SqliteConnection::~SqliteConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString SqliteConnection::labelFor(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QSqlDatabase SqliteConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QString SqliteConnection::whyNotWritable(const QString &path)
{
    // access() asks the kernel, so a read-only mount counts as well as the permission bits.
    const QFileInfo info(path);
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    if (::access(file.constData(), W_OK) != 0) {
        if (errno == EROFS)
            return QCoreApplication::translate("SqliteConnection", "it is on a read-only file system");
        return QCoreApplication::translate("SqliteConnection", "the file is write-protected");
    }
    // The write-ahead log and its index are files beside the database.
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        return QCoreApplication::translate("SqliteConnection", "its folder %1 cannot be written")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    return QString();
}

std::shared_ptr<SqliteConnection> SqliteConnection::open(const QString &path, const QString &purpose)
{
    return open(path, purpose, Options());
}

std::shared_ptr<SqliteConnection> SqliteConnection::open(const QString &path, const QString &purpose,
                                                         const Options &options)
{
    const QString label = labelFor(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw OperationError(QCoreApplication::translate("SqliteConnection", "%1: the file does not exist").arg(label));
    if (!info.isFile())
        throw OperationError(QCoreApplication::translate("SqliteConnection", "%1: is not a file").arg(label));
    // SQLite takes an empty file for an empty database and writes into it at the first pragma;
    // a refused file must stay exactly as it was. (stat only: no descriptor is opened.)
    if (info.size() == 0)
        throw OperationError(
            QCoreApplication::translate("SqliteConnection", "%1: is empty (0 bytes), not an election database")
                .arg(label));

    const QString name = QStringLiteral("kt-%1-%2").arg(purpose).arg(++connectionCounter);
    std::shared_ptr<SqliteConnection> conn(new SqliteConnection(name, label));
    const QString cannotWrite = whyNotWritable(path);
    conn->m_notWritable = options.readOnly && cannotWrite.isEmpty()
        ? QCoreApplication::translate("SqliteConnection", "it was opened read-only")
        : cannotWrite;
    const bool readOnly = !conn->m_notWritable.isEmpty();
    // A file in WAL mode is read through its index file beside it (-shm), which a read-only
    // connection cannot create where nothing can be written. Without one no connection is
    // writing the file, and nothing can start to where it cannot be written: it is then read as
    // an unchanging file.
    const bool immutable = !cannotWrite.isEmpty() && !QFileInfo::exists(path + QStringLiteral("-shm"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // mode=rw: read and write, and fail rather than create a missing file; mode=ro where the
        // file cannot be written.
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setQuery(!readOnly       ? QStringLiteral("mode=rw")
                         : immutable ? QStringLiteral("mode=ro&immutable=1")
                                     : QStringLiteral("mode=ro"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        QString connectOptions = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs);
        if (readOnly)
            connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(connectOptions);
        if (!db.open())
            throw OperationError(QCoreApplication::translate("SqliteConnection", "%1: cannot be opened: %2")
                                     .arg(label, db.lastError().text()));

        // The first statement reads the header: this is where a file of another kind shows.
        // A read-only connection only asks for the journal mode; it cannot change it.
        QSqlQuery q(db);
        if (!q.exec(readOnly ? QStringLiteral("PRAGMA journal_mode") : QStringLiteral("PRAGMA journal_mode=WAL"))) {
            const QSqlError err = q.lastError();
            if (err.nativeErrorCode() == QLatin1String(SqliteNotADatabase)) {
                // Only now is the file opened a second time, to name its kind. Opening and closing
                // another descriptor on a healthy database would drop this process's POSIX locks
                // on it, and another process could then checkpoint and delete the WAL under our
                // feet, losing the commits that follow.
                if (looksLikeJetDatabase(path))
                    throw OperationError(
                        QCoreApplication::translate("SqliteConnection",
                                                    "%1: is an Access (Jet) database, not a SQLite database; "
                                                    "it must be converted to SQLite first")
                            .arg(label));
                throw OperationError(
                    QCoreApplication::translate("SqliteConnection", "%1: is not a SQLite database").arg(label));
            }
            if (readOnly)
                throw OperationError(
                    QCoreApplication::translate("SqliteConnection",
                                                "%1: cannot be written (%2), and reading it read-only failed: %3")
                        .arg(label, conn->m_notWritable, err.text()));
            throw OperationError(
                QCoreApplication::translate("SqliteConnection", "%1: cannot be read: %2").arg(label, err.text()));
        }
        conn->m_journalMode = q.next() ? q.value(0).toString().toLower() : QString();
        conn->m_walActive = conn->m_journalMode == QLatin1String("wal");
        q.finish();
        if (!readOnly && !q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
            throw OperationError(QCoreApplication::translate("SqliteConnection", "%1: cannot be read: %2")
                                     .arg(label, q.lastError().text()));
    }
    return conn;
}

QString SqliteConnection::quoted(const QString &identifier)
{
    QString id = identifier;
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

QString SqliteConnection::selectStatement(const QString &table, const QStringList &columns)
{
    QStringList cols;
    for (const QString &c : columns)
        cols << quoted(c);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cols.join(QLatin1String(", ")), quoted(table));
}

QString SqliteConnection::checkTable(const QString &table, const QStringList &columns) const
{
    const QString where = QCoreApplication::translate("SqliteConnection", "%1: table %2").arg(m_label, table);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // Only real tables: the cursors read in rowid order.
    q.prepare(QStringLiteral("SELECT type FROM sqlite_schema WHERE name = ? COLLATE NOCASE"));
    q.addBindValue(table);
    if (!q.exec())
        return QCoreApplication::translate("SqliteConnection", "%1 cannot be read: %2")
            .arg(where, q.lastError().text());
    if (!q.next())
        return QCoreApplication::translate("SqliteConnection", "%1 is missing").arg(where);
    if (q.value(0).toString() != QLatin1String("table"))
        return QCoreApplication::translate("SqliteConnection", "%1 is a %2, not a table")
            .arg(where, q.value(0).toString());
    q.finish();

    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    q.addBindValue(table);
    if (!q.exec())
        return QCoreApplication::translate("SqliteConnection", "%1 cannot be read: %2")
            .arg(where, q.lastError().text());
    QStringList actual;
    while (q.next())
        actual << q.value(0).toString();
    q.finish();

    QStringList missing;
    for (const QString &c : columns) {
        if (!actual.contains(c, Qt::CaseInsensitive))
            missing << c;
    }
    const QString expectedOrder = columns.join(QLatin1String(", "));
    if (!missing.isEmpty()) {
        return QCoreApplication::translate("SqliteConnection",
                                           "%1 has no column %2 (expected the columns %3, in this order)")
            .arg(where, missing.join(QLatin1String(", ")), expectedOrder);
    }
    for (int i = 0; i < columns.size(); ++i) {
        if (actual.at(i).compare(columns.at(i), Qt::CaseInsensitive) != 0) {
            return QCoreApplication::translate("SqliteConnection",
                                               "%1: column %2 is %3 where %4 is expected (expected the columns %5, "
                                               "in this order)")
                .arg(where, QString::number(i), actual.at(i), columns.at(i), expectedOrder);
        }
    }

    // The cursor's own statement must compile too (a table without rowid, for one, does not).
    QSqlQuery probe(database());
    if (!probe.prepare(selectStatement(table, columns)))
        return QCoreApplication::translate("SqliteConnection", "%1 cannot be read: %2")
            .arg(where, probe.lastError().text());
    return QString();
}
