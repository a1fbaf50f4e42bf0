// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// libpq's password file: ~/.pgpass, or the file PGPASSFILE names. Lines of
// "host:port:database:user:password", ":" and "\" escaped with "\"; libpq ignores the file
// unless only its owner may read it (mode 0600), and so it is always written that way.
class PgPassFile
{
public:
    static QString path();

    // Stores the password for exactly this host, port, database and user, replacing an entry
    // for the same four, keeping every other line. The file is written beside and renamed, with
    // mode 0600 from its first byte. False with *error when it cannot be written.
    static bool store(const QString &host, int port, const QString &database, const QString &user,
                      const QString &password, QString *error);
    // Whether the file has an entry for exactly these four (the dialog says so).
    static bool hasEntry(const QString &host, int port, const QString &database, const QString &user);

    static QString escaped(const QString &field);
};
