// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Statements run on a connection of the test's own (SQLite's default rollback journal), for
// setting up or tampering with a database file. False with *error naming the statement on failure.
bool runStatements(const QString &path, const QStringList &statements, QString *error = nullptr);

// Another program holding the write lock of a database file: BEGIN IMMEDIATE on a connection of
// its own until release() (or the end of the object).
class WriteLock
{
public:
    WriteLock() = default;
    ~WriteLock() { release(); }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    bool hold(const QString &path);
    void release();

private:
    QString m_name;
};
