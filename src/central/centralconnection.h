// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "central/conninfo.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

class QSqlError;

// One QPSQL connection to the central server, for the thread that opens it, with what went wrong
// classified for the operator: the server out of reach (retried) or refusing (the password, TLS,
// a missing schema or privilege: retried too, but the operator must act).
class CentralConnection
{
public:
    enum class Problem {
        None,
        Unreachable,     // no answer, refused TCP connection, lost connection, timeout
        Refused,         // authentication, TLS, database or role missing
        SchemaMissing,   // the central schema is absent: kt-central init
        NotPermitted,    // the user lacks a privilege the forwarding needs
        Gap,             // the server lacks rows before the ones sent (it lost rows): send all again
        Rejected,        // the server refused rows (they differ from the ones it holds)
    };

    explicit CentralConnection(const QString &purpose);
    ~CentralConnection();
    CentralConnection(const CentralConnection &) = delete;
    CentralConnection &operator=(const CentralConnection &) = delete;

    // Connects. A password given here is passed to libpq in memory only (the dialog's test of a
    // password typed but not stored yet); otherwise libpq reads its password file.
    bool open(const ConnInfo &info, int connectTimeoutSeconds, const QString &password = QString());
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    QString target() const { return m_target; }

    // The connection's socket, -1 when there is none.
    int socketDescriptor() const;
    // True when libpq reports the connection broken.
    bool broken() const;

    // Whether the server is ready to take this host's rows: the central schema is there and this
    // user may insert into it. Sets the problem when not.
    bool checkForwarding();
    // The last of this host's rows the server holds: its number (0: none) and hash. nullopt when
    // the server cannot say (a schema or grants from before the question existed).
    struct HeldRow
    {
        qint64 seq = 0;
        QByteArray hash;
    };
    std::optional<HeldRow> confirmedRow(const QString &hostId);
    // The server's version text ("15.18"), empty when it cannot be read.
    QString serverVersion() const;

    Problem problem() const { return m_problem; }
    QString problemText() const { return m_problemText; }
    void setProblem(Problem problem, const QString &text);
    // Classifies a failed statement's error (and sets the problem).
    Problem takeError(const QSqlError &error);

    static QString applicationName() { return QStringLiteral("kestrun-central"); }

private:
    Problem classifyConnectError(const QString &text) const;

    QString m_name;
    QString m_target;
    Problem m_problem = Problem::None;
    QString m_problemText;
};
