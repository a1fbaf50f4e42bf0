// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "central/centralsettings.h"
#include "support/pgcluster.h"

#include <QString>

// A private PostgreSQL cluster set up as a district's central results server: database
// "results" with the central schema, and a host role "kthost" (password "kthost-secret") with
// exactly the GRANTs kt-central init prints. Over the Unix socket the host needs no password;
// over TCP (127.0.0.1) it needs the password from a password file.
class CentralServer
{
public:
    static QString database() { return QStringLiteral("results"); }
    static QString hostRole() { return QStringLiteral("kthost"); }
    static QString hostPassword() { return QStringLiteral("kthost-secret"); }

    // withSchema false: the database and role exist, the schema does not.
    bool start(bool withSchema = true, const PgCluster::Options &options = PgCluster::Options());
    QString errorString() const { return m_error.isEmpty() ? pg.errorString() : m_error; }

    // The [Central] settings of a host: over the socket, or over TCP with sslmode disable.
    CentralSettings socketSettings(const QString &hostId, const QString &hostName = QStringLiteral("host-a")) const;
    CentralSettings tcpSettings(const QString &hostId, const QString &hostName = QStringLiteral("host-a")) const;

    bool initSchema();
    // The number of rows a query on the results database gives back as its first value.
    qint64 count(const QString &query);

    PgCluster pg;

private:
    QString m_error;
};
