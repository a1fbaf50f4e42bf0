// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/conninfo.h"

#include "central/centralsettings.h"

#include <QSqlDatabase>
#include <libpq-fe.h>

// Gathers libpq connection parameters as an ordered keyword list, either from the settings or from
// a connection string, and hands them to a Qt database as one options string. Both ways in go
// through set, which holds each keyword once. Here an empty database or user is left out, so that
// libpq applies its own default instead of receiving an empty value. applyTo must run before the
// database is opened, since the options take effect on opening.
ConnInfo ConnInfo::fromSettings(const CentralSettings &settings)
{
    ConnInfo c;
    c.set(QStringLiteral("host"), settings.host);
    c.set(QStringLiteral("port"), QString::number(settings.port));
    if (!settings.database.isEmpty())
        c.set(QStringLiteral("dbname"), settings.database);
    if (!settings.user.isEmpty())
        c.set(QStringLiteral("user"), settings.user);
    c.set(QStringLiteral("sslmode"), settings.effectiveSslMode());
    return c;
}

bool ConnInfo::parse(const QString &text, ConnInfo *out, QString *error)
{
    char *message = nullptr;
    // libpq allocates both the option array and the message; each is released below with its own
    // function, PQconninfoFree or PQfreemem.
    PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &message);
    if (!options) {
        *error = message ? QString::fromUtf8(message).trimmed() : QStringLiteral("out of memory");
        PQfreemem(message);
        return false;
    }
    ConnInfo result;
    bool hasPassword = false;
    // The array lists the keywords libpq knows and ends at a null keyword; one that the text did
    // not give has a null value.
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString keyword = QString::fromUtf8(o->keyword);
        if (keyword == QLatin1String("password"))
            hasPassword = true;
        else
            result.set(keyword, QString::fromUtf8(o->val));
    }
    // The values were copied into QStrings, so the array can go before the password check, which
    // then has no cleanup of its own.
    PQconninfoFree(options);
    if (hasPassword) {
        *error = QStringLiteral("the connection string holds a password, which any user of this machine can read "
                                "on a command line; put it in the password file (~/.pgpass or PGPASSFILE) instead");
        return false;
    }
    *out = result;
    return true;
}

// Backslashes are doubled first; in the other order, the backslash added before a quote would be
// doubled too. The value a'b\c becomes 'a\'b\\c'.
QString ConnInfo::quoted(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// A repeated keyword takes the new value but keeps its first position.
void ConnInfo::set(const QString &keyword, const QString &value)
{
    for (auto &item : m_items) {
        if (item.first == keyword) {
            item.second = value;
            return;
        }
    }
    m_items.append({keyword, value});
}

// A keyword that is not in the list gives a null string, which callers such as describe test with
// isEmpty.
QString ConnInfo::value(const QString &keyword) const
{
    for (const auto &item : m_items)
        if (item.first == keyword)
            return item.second;
    return {};
}

QString ConnInfo::describe() const
{
    const QString host = value(QStringLiteral("host"));
    const QString port = value(QStringLiteral("port"));
    QString out = value(QStringLiteral("user"));
    if (!out.isEmpty())
        out += QLatin1Char('@');
    out += host.isEmpty() ? QStringLiteral("(default host)") : host;
    if (!port.isEmpty())
        out += QLatin1Char(':') + port;
    const QString db = value(QStringLiteral("dbname"));
    if (!db.isEmpty())
        out += QLatin1Char('/') + db;
    return out;
}

bool ConnInfo::applyTo(QSqlDatabase &db, int connectTimeoutSeconds, const QString &applicationName,
                       QString *error) const
{
    QStringList options;
    bool hasTimeout = false;
    bool hasName = false;
    for (const auto &item : m_items) {
        // QPSQL splits its options at semicolons, and quoting does not protect one inside a value.
        // Returning here leaves db untouched, as its options are set only at the end.
        if (item.second.contains(QLatin1Char(';'))) {
            *error =
                QStringLiteral("the value of %1 holds a \";\", which the connection cannot pass on").arg(item.first);
            return false;
        }
        hasTimeout = hasTimeout || item.first == QLatin1String("connect_timeout");
        hasName = hasName || item.first == QLatin1String("application_name");
        options << item.first + QLatin1Char('=') + quoted(item.second);
    }
    // A timeout or application name given in the connection string wins over the caller's.
    if (!hasTimeout)
        options << QStringLiteral("connect_timeout=%1").arg(connectTimeoutSeconds);
    if (!hasName && !applicationName.isEmpty())
        options << QStringLiteral("application_name=") + quoted(applicationName);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return true;
}
