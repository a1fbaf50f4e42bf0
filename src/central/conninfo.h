// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct CentralSettings;
class QSqlDatabase;

// The parameters of one PostgreSQL connection as libpq keywords (host, port, dbname, user,
// sslmode, ...), in the order given. A password is never one of them: libpq reads it from its
// password file, so it appears neither on a command line nor in a settings file.
class ConnInfo
{
public:
    ConnInfo() = default;

    // From the [Central] settings: host, port, dbname, user, sslmode.
    static ConnInfo fromSettings(const CentralSettings &settings);
    // A libpq connection string ("host=... port=... dbname=... user=...", or a postgresql://
    // URI), read by libpq itself. False with *error for a malformed string or one that holds a
    // password.
    static bool parse(const QString &text, ConnInfo *out, QString *error);

    void set(const QString &keyword, const QString &value);
    QString value(const QString &keyword) const;
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<QPair<QString, QString>> &items() const { return m_items; }

    // A value as a connection string holds it: in single quotes, "\\" and "'" escaped.
    static QString quoted(const QString &value);

    // "user@host:port/dbname" for messages.
    QString describe() const;

    // Hands the parameters to a QPSQL connection (with the given connect timeout in seconds and
    // application name). False with *error when a value cannot be passed on (QPSQL joins its
    // options with ";").
    bool applyTo(QSqlDatabase &db, int connectTimeoutSeconds, const QString &applicationName, QString *error) const;

private:
    QList<QPair<QString, QString>> m_items;
};
