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
        NotEnrolled,     // the host id is not bound to this user: the district enrols the host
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
    // A host id not bound to this user sets the problem NotEnrolled (and gives nullopt).
    std::optional<HeldRow> confirmedRow(const QString &hostId);
    // The size of the largest of this host's checkpoints the server holds (0: none); nullopt when
    // the server cannot say (the problem says why, when it refused).
    std::optional<qint64> confirmedCheckpoint(const QString &hostId);
    // The server's version text ("15.18"), empty when it cannot be read.
    QString serverVersion() const;

    Problem problem() const { return m_problem; }
    QString problemText() const { return m_problemText; }
    void setProblem(Problem problem, const QString &text);
    // Classifies a failed statement's error (and sets the problem).
    Problem takeError(const QSqlError &error);

    static QString applicationName() { return QStringLiteral("kestrun-central"); }

    // The SCRAM-SHA-256 verifier of a role's password, made here by libpq (as psql's \password
    // does), so that the password itself never reaches the server or its log. Empty with *error
    // set when the connection cannot make one.
    static QString encryptedPassword(const QSqlDatabase &db, const QString &password, const QString &role,
                                     QString *error);
    // A text as an SQL literal (libpq's quoting for the connection), for the statements that take
    // no parameters (CREATE ROLE). Empty with *error set when it cannot be quoted.
    static QString literal(const QSqlDatabase &db, const QString &text, QString *error);

private:
    Problem classifyConnectError(const QString &text) const;

    QString m_name;
    QString m_target;
    Problem m_problem = Problem::None;
    QString m_problemText;
};
