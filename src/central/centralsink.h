// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

class CentralConnection;

// Sends a host's audit rows to the central server: one INSERT of many rows, every value bound,
// ON CONFLICT DO NOTHING, so a row sent again is stored once (the key (host_id, seq) is the
// table's one unique key; naming it as the conflict target would need SELECT on it). The server's triggers update the
// current results in the same statement (one transaction): a batch is on the server whole or
// not at all.
class CentralSink
{
public:
    CentralSink(CentralConnection &connection, const QString &hostId, const QString &hostName);

    // The rows must follow each other in Seq order. False when the server did not take them:
    // the connection's problem says why.
    bool send(const QList<AuditRecord> &rows);
    // The host's checkpoints, each naming a row the server holds already; the same sent again is
    // stored once. False when the server did not take them.
    bool sendCheckpoints(const QList<AuditCheckpoint> &checkpoints);
    // Drops the prepared statements (the connection is about to close).
    void reset();

    static QString insertStatement(int rows);

private:
    CentralConnection &m_connection;
    QString m_hostId;
    QString m_hostName;
    int m_preparedRows = 0;
    QSqlQuery m_query;
};
