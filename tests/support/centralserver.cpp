// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/centralserver.h"

#include "central/centralconnection.h"
#include "central/centralreport.h"
#include "central/centralschema.h"
#include "central/conninfo.h"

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

CentralSettings CentralServer::tcpSettings(const QString &hostId, const QString &hostName) const
{
    CentralSettings s = socketSettings(hostId, hostName);
    s.host = QStringLiteral("127.0.0.1");
    s.sslMode = QStringLiteral("disable");
    return s;
}

qint64 CentralServer::count(const QString &query)
{
    return pg.scalar(query, database()).toLongLong();
}
