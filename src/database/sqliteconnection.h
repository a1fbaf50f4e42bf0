// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

// One QSQLITE connection to an existing election database file, under a name of its own.
// The file is never created: it must exist, and it is opened with SQLite's "mode=rw" so that
// even a file removed between the check and the open is not created empty. A file that cannot be
// written (a write-protected file or folder, a read-only file system) is opened read-only
// ("mode=ro"), so nothing is attempted on it that could fail half way; writable() says so.
// An empty file is refused before SQLite sees it (SQLite would take it for an empty database and
// write a header and journal files into it).
// Every writable connection runs in WAL mode with synchronous=FULL and a busy timeout, so an open
// cursor on one connection does not block a commit on another, and a commit survives a crash.
// Recordsets share the connection through a shared_ptr; it is closed and removed when the
// last of them and its owner are gone.
class SqliteConnection
{
public:
    static constexpr int BusyTimeoutMs = 5000;

    struct Options
    {
        int busyTimeoutMs = BusyTimeoutMs;
        bool readOnly = false;   // open read-only even when the file could be written
    };

    // Throws OperationError with a text that names the file: it does not exist, is not a file,
    // is empty, is not a SQLite database, or cannot be opened.
    static std::shared_ptr<SqliteConnection> open(const QString &path, const QString &purpose);
    static std::shared_ptr<SqliteConnection> open(const QString &path, const QString &purpose, const Options &options);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    QSqlDatabase database() const;
    QString name() const { return m_name; }
    QString fileLabel() const { return m_label; }
    // False when the journal could not be switched to WAL (a write-protected file or folder).
    bool walActive() const { return m_walActive; }
    QString journalMode() const { return m_journalMode; }
    // False when the connection is read-only; notWritableReason() then says why ("the file is
    // write-protected", "it is on a read-only file system", ...).
    bool writable() const { return m_notWritable.isEmpty(); }
    QString notWritableReason() const { return m_notWritable; }

    // Why the file (or the folder its journal files go to) cannot be written, or an empty text.
    static QString whyNotWritable(const QString &path);

    // The name shown for a database file in messages: the path as the program was given it.
    static QString labelFor(const QString &path);

    // Checks that the table exists and that its leading columns are the given ones, in order
    // (SQLite compares names without regard to case, and so does this). Returns the problem
    // as one line naming the file and the table, or an empty string when all is well.
    QString checkTable(const QString &table, const QStringList &columns) const;

    // "SELECT <columns in order> FROM <table> ORDER BY rowid", the names quoted.
    static QString selectStatement(const QString &table, const QStringList &columns);
    static QString quoted(const QString &identifier);

private:
    SqliteConnection(QString name, QString label);

    QString m_name;
    QString m_label;
    bool m_walActive = false;
    QString m_journalMode;
    QString m_notWritable;
};
