// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centralsettings.h"

#include "config/settingsstore.h"

#include <QStringList>
#include <QSysInfo>
#include <QUuid>

// Moves the central server's settings between the settings store and the struct, and works out
// what was left blank. load trims each value and replaces an unusable port, but keeps other blanks
// as blanks; effectiveHostName and defaultSslMode fill those in at the time of use. ensureHostId
// works on the store directly, not on a loaded struct.
QString CentralSettings::effectiveHostName() const
{
    const QString name = hostName.trimmed();
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
}

QString CentralSettings::describe() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, host, QString::number(port), database);
}

CentralSettings CentralSettings::load(const SettingsStore &store)
{
    CentralSettings s;
    const QString sec = section();
    s.host = store.value(sec, QStringLiteral("Host")).trimmed();
    bool ok = false;
    const int port = store.value(sec, QStringLiteral("Port")).trimmed().toInt(&ok);
    // A missing or non-numeric port leaves ok false, and 70000 fails the range test; both end as
    // 5432.
    s.port = ok && port > 0 && port < 65536 ? port : DefaultPort;
    s.database = store.value(sec, QStringLiteral("Database")).trimmed();
    s.user = store.value(sec, QStringLiteral("User")).trimmed();
    s.sslMode = store.value(sec, QStringLiteral("SslMode")).trimmed().toLower();
    s.hostName = store.value(sec, QStringLiteral("HostName")).trimmed();
    s.hostId = store.value(sec, QStringLiteral("HostId")).trimmed();
    return s;
}

bool CentralSettings::save(SettingsStore &store) const
{
    const QString sec = section();
    bool ok = store.setValue(sec, QStringLiteral("Host"), host);
    // The write stands before "&& ok" so that it runs even after an earlier one failed; the other
    // way round, one failure would skip the remaining keys.
    ok = store.setValue(sec, QStringLiteral("Port"), QString::number(port)) && ok;
    ok = store.setValue(sec, QStringLiteral("Database"), database) && ok;
    ok = store.setValue(sec, QStringLiteral("User"), user) && ok;
    ok = store.setValue(sec, QStringLiteral("SslMode"), sslMode) && ok;
    ok = store.setValue(sec, QStringLiteral("HostName"), hostName) && ok;
    // A struct without an id leaves the one in the store as it is.
    if (!hostId.isEmpty())
        ok = store.setValue(sec, QStringLiteral("HostId"), hostId) && ok;
    return ok;
}

QString CentralSettings::ensureHostId(SettingsStore &store)
{
    const QString stored = store.value(section(), QStringLiteral("HostId")).trimmed();
    // An id stored with braces or capitals is returned in lower case without braces; the stored
    // text is not rewritten.
    if (!QUuid::fromString(stored).isNull())
        return QUuid::fromString(stored).toString(QUuid::WithoutBraces);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.setValue(section(), QStringLiteral("HostId"), id);
    return id;
}

bool CentralSettings::isLocalHost(const QString &host)
{
    const QString h = host.trimmed().toLower();
    return h.startsWith(QLatin1Char('/')) || h == QLatin1String("localhost") || h == QLatin1String("127.0.0.1")
        || h == QLatin1String("::1");
}

QString CentralSettings::defaultSslMode(const QString &host)
{
    return isLocalHost(host) ? QStringLiteral("prefer") : QStringLiteral("verify-full");
}

// Enrolment::parse refuses a mode that is not in this list.
const QStringList &CentralSettings::sslModes()
{
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}
