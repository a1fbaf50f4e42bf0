// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/centralserver.h"

#include "central/centraladmin.h"
#include "central/centralconnection.h"
#include "central/centralreport.h"
#include "central/centralschema.h"
#include "central/conninfo.h"
#include "signing/trailsigner.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// Brings up a private PostgreSQL cluster, loads the central schema and lets tests work on it as
// administrator, as an enrolled host or as any other role. start() has to succeed first, since the
// other calls take the socket directory, the port or the admin connection string from pg. Failures
// of a connection or of the central library go to m_error, those of pg stay in pg, and
// errorString() prefers m_error; its text is meaningful only after a call that failed.
bool CentralServer::start(bool withSchema, const PgCluster::Options &options)
{
    if (!pg.start(options) || !pg.createDatabase(database()) || !pg.createRole(hostRole(), hostPassword()))
        return false;
    return !withSchema || initSchema();
}

bool CentralServer::initSchema()
{
    ConnInfo info;
    QString error;
    if (!ConnInfo::parse(pg.adminConnInfo(database()), &info, &error)) {
        m_error = error;
        return false;
    }
    CentralConnection conn(QStringLiteral("fixture"));
    if (!conn.open(info, 10)) {
        m_error = conn.problemText();
        return false;
    }
    if (!CentralReport::initSchema(conn.database(), &error)) {
        m_error = error;
        return false;
    }
    conn.close();
    // GRANT fails on objects that do not exist, so this follows the creation of the schema; the
    // role itself comes from start().
    return pg.exec(CentralSchema::grantStatements(hostRole()), database());
}

CentralSettings CentralServer::socketSettings(const QString &hostId, const QString &hostName) const
{
    CentralSettings s;
    s.host = pg.socketDir();
    s.port = pg.port();
    s.database = database();
    s.user = hostRole();
    s.hostId = hostId;
    s.hostName = hostName;
    return s;
}

// Starts from the socket settings and replaces only the address and the SSL mode, so port,
// database and role stay the same in both.
CentralSettings CentralServer::tcpSettings(const QString &hostId, const QString &hostName) const
{
    CentralSettings s = socketSettings(hostId, hostName);
    s.host = QStringLiteral("127.0.0.1");
    s.sslMode = QStringLiteral("disable");
    return s;
}

qint64 CentralServer::count(const QString &query)
{
    // Text that is not a number converts to 0.
    return pg.scalar(query, database()).toLongLong();
}

std::optional<CentralServer::Host> CentralServer::enrol(const QString &name, std::shared_ptr<TrailSigner> signer,
                                                        const QString &hostId)
{
    ConnInfo info;
    QString error;
    ConnInfo::parse(pg.adminConnInfo(database()), &info, &error);
    CentralConnection conn(QStringLiteral("fixture"));
    if (!conn.open(info, 10)) {
        m_error = conn.problemText();
        return std::nullopt;
    }
    // The signer has to exist before the request is filled in, because the request carries its
    // public key.
    if (!signer)
        signer = std::make_shared<TrailSigner>(std::shared_ptr<const SigningKey>(SigningKey::generate(name)));
    CentralAdmin::HostRequest request;
    request.name = name;
    request.key = signer->publicKey();
    request.hostId = hostId;
    request.password = hostPassword();
    CentralAdmin::HostEnrolled enrolled;
    if (!CentralAdmin::addHost(conn.database(), request, &enrolled, &error)) {
        m_error = error;
        return std::nullopt;
    }
    Host host;
    host.name = name;
    host.hostId = enrolled.hostId;
    // The id is known only once addHost() has succeeded. A signer passed in by the caller is
    // shared, so the caller's object gets the id too.
    signer->setHostId(enrolled.hostId);
    host.signer = signer;
    host.settings = socketSettings(enrolled.hostId, name);
    // socketSettings() puts in the shared role; an enrolled host connects under a role of its own
    // name.
    host.settings.user = name;
    return host;
}

bool CentralServer::check()
{
    ConnInfo info;
    QString error;
    ConnInfo::parse(pg.adminConnInfo(database()), &info, &error);
    CentralConnection conn(QStringLiteral("fixture"));
    if (!conn.open(info, 10)) {
        m_error = conn.problemText();
        return false;
    }
    CentralAdmin::CheckOutcome outcome;
    // The outcome stays local: callers learn only whether checkPending() succeeded.
    if (!CentralAdmin::checkPending(conn.database(), &outcome, &error)) {
        m_error = error;
        return false;
    }
    return true;
}

bool CentralServer::execAs(const QString &role, const QStringList &statements)
{
    m_error.clear();
    // addDatabase() replaces a connection of the same name, so each call makes a unique one.
    const QString name = QStringLiteral("as-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        // The enclosing block destroys db and q before removeDatabase(), which needs the
        // connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(pg.socketDir());
        db.setPort(pg.port());
        db.setDatabaseName(database());
        db.setUserName(role);
        if (!db.open()) {
            m_error = db.lastError().text();
            ok = false;
        } else {
            QSqlQuery q(db);
            for (const QString &s : statements) {
                // No transaction is opened here, so statements that ran before the first refusal
                // stay in effect unless the list brings its own BEGIN.
                if (!q.exec(s)) {
                    m_error = q.lastError().databaseText();
                    ok = false;
                    break;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
