// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "central/centralsettings.h"
#include "support/pgcluster.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TrailSigner;

// A private PostgreSQL cluster set up as a district's central results server: database
// "results" with the central schema; hosts enrolled each with a role of its own (password
// "kthost-secret") and a signing key; and "kthost", a role of the kind the hosts shared before,
// with a host's GRANTs but no host bound to it. Over the Unix socket a host needs no password;
// over TCP (127.0.0.1) it needs the password from a password file.
class CentralServer
{
public:
    static QString database() { return QStringLiteral("results"); }
    static QString hostRole() { return QStringLiteral("kthost"); }
    static QString hostPassword() { return QStringLiteral("kthost-secret"); }

    // A host enrolled as kt-central add-host does it: its role, id and key.
    struct Host
    {
        QString name;
        QString hostId;
        std::shared_ptr<TrailSigner> signer;
        CentralSettings settings;   // over the socket, as the host's own role
    };
    // Enrols a host; with a signer (or host id) given, that one. nullopt with errorString().
    std::optional<Host> enrol(const QString &name, std::shared_ptr<TrailSigner> signer = {},
                              const QString &hostId = QString());
    // The district's signature check (kt-central check): what verifies counts.
    bool check();
    // Runs statements connected as the given role (over the socket, as a host would). False with
    // errorString() naming the server's refusal.
    bool execAs(const QString &role, const QStringList &statements);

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
