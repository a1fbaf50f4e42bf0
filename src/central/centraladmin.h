// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "signing/signingkey.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the district does on the central server, besides reading it (CentralReport): enrol hosts,
// check the signatures of what they sent before it counts, and resolve a booth two hosts reported.
// The connection is the caller's, as the schema's owner (or a role with its rights).
namespace CentralAdmin {

struct HostRequest
{
    QString name;              // the host's name, and its role's
    VerifierKey key;           // the public key it signs with
    QString hostId;            // empty: a new id; else the id a host sent under before it had a role
    qint64 unsignedRows = 0;   // how many of its first rows may come unsigned (a trail of before signing)
    QString password;          // empty: the role gets no password (pg_hba.conf authenticates it otherwise)
    bool replaceKey = false;   // the host is enrolled already and gets a new key (its old one was lost)
};

struct HostEnrolled
{
    QString hostId;
    bool newRole = false;   // the role was made here (else it existed and was bound)
    bool keyReplaced = false;
    QStringList notes;
};

// Makes the host's role (or binds an existing one that no host has), binds it to the host id and
// the public key, and grants it exactly what a host needs, in one transaction. With replaceKey the
// key is added to the host enrolled under that name: rows its old key signed stay valid, later
// ones must carry the new key once it has signed.
bool addHost(const QSqlDatabase &db, const HostRequest &request, HostEnrolled *out, QString *error);
// Role and host names: a lower-case letter or "_", then up to 62 lower-case letters, digits, "_" or "-".
bool validHostName(const QString &name);

struct CheckOutcome
{
    qint64 counted = 0;       // rows whose signatures verified, now counted
    qint64 refusedRows = 0;   // rows set aside (a signature that does not verify, and those after it)
    qint64 checkpointsValid = 0;
    qint64 checkpointsRefused = 0;
    QStringList refusals;   // one line for each row or checkpoint set aside

    QString summary() const;
};

// Checks the signature of every row and checkpoint that waits, against the keys enrolled for its
// host: the good ones up to a host's first bad row count (their counts enter the results), the bad
// row and every row after it are set aside with the reason, so the host's true rows can follow.
bool checkPending(const QSqlDatabase &db, CheckOutcome *out, QString *error);

// Records that the counts of the booth that count are the named host's (a booth two hosts
// reported): *summary says what now counts.
bool resolve(const QSqlDatabase &db, const QString &booth, const QString &hostName, const QString &note,
             QString *summary, QString *error);

// Host ids with rows on the server but no host bound to them (sent under the shared role of
// before): "id (name, N rows)".
QStringList unboundHosts(const QSqlDatabase &db, QString *error);

}   // namespace CentralAdmin
