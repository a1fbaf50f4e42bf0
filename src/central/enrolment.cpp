// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/enrolment.h"

#include "signing/signingkey.h"

#include <QStringList>
#include <QUrl>
#include <QUuid>

namespace {

// Writes an enrolment as one line of name=value parts and reads it back. Percent-encoding keeps
// spaces and equals signs out of the values, so parse can split at spaces and then at the first
// "=": the name "Booth 3" travels as name=Booth%203. parse checks everything before it returns a
// value, and applyTo relies on that, above all for the host id. applyTo changes only the settings
// struct; storing it is up to the caller.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}   // namespace

QString Enrolment::text() const
{
    QStringList parts{prefix(),
                      QStringLiteral("host=") + encoded(host),
                      QStringLiteral("port=%1").arg(port),
                      QStringLiteral("dbname=") + encoded(database),
                      QStringLiteral("user=") + encoded(user),
                      QStringLiteral("hostid=") + encoded(hostId),
                      QStringLiteral("name=") + encoded(hostName),
                      QStringLiteral("key=") + encoded(key)};
    // Left out when empty, so the receiving host keeps its own mode.
    if (!sslMode.isEmpty())
        parts << QStringLiteral("sslmode=") + encoded(sslMode);
    return parts.join(QLatin1Char(' '));
}

std::optional<Enrolment> Enrolment::parse(const QString &text, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Enrolment> {
        *error = why;
        return std::nullopt;
    };
    // simplified turns line breaks and runs of blanks into single spaces, so a line that was
    // wrapped when pasted still parses.
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.first() != prefix())
        return fail(QStringLiteral("not an enrolment (it starts with \"%1\")").arg(prefix()));
    Enrolment e;
    bool portSeen = false;
    for (const QString &part : parts.mid(1)) {
        // Only the first "=" divides the pair, so a value may hold more of them; a part that
        // starts with "=" has no name and is refused.
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return fail(QStringLiteral("\"%1\" is not a name=value pair").arg(part));
        const QString name = part.left(eq);
        const QString value = QUrl::fromPercentEncoding(part.mid(eq + 1).toLatin1());
        if (name == QLatin1String("host"))
            e.host = value;
        else if (name == QLatin1String("port")) {
            bool ok = false;
            e.port = value.toInt(&ok);
            if (!ok || e.port <= 0 || e.port > 65535)
                return fail(QStringLiteral("the port \"%1\" is not a port number").arg(value));
            // The port has a default, so its value alone cannot show whether the text gave one.
            portSeen = true;
        } else if (name == QLatin1String("dbname"))
            e.database = value;
        else if (name == QLatin1String("user"))
            e.user = value;
        else if (name == QLatin1String("hostid"))
            e.hostId = value;
        else if (name == QLatin1String("name"))
            e.hostName = value;
        else if (name == QLatin1String("key"))
            e.key = value;
        else if (name == QLatin1String("sslmode"))
            e.sslMode = value;
        // Other names are for later versions: passed over.
    }
    // The host id and key are not in this test because the checks below refuse them with messages
    // of their own.
    if (e.host.isEmpty() || !portSeen || e.database.isEmpty() || e.user.isEmpty() || e.hostName.isEmpty())
        return fail(QStringLiteral("the enrolment lacks the server, the port, the database, the user or the name"));
    if (QUuid::fromString(e.hostId).isNull())
        return fail(QStringLiteral("the host id \"%1\" is not a UUID").arg(e.hostId));
    QString why;
    if (!VerifierKey::parse(e.key, &why))
        return fail(QStringLiteral("the key: ") + why);
    // An absent mode is allowed; one that is present must match a libpq name exactly, in lower
    // case.
    if (!e.sslMode.isEmpty() && !CentralSettings::sslModes().contains(e.sslMode))
        return fail(QStringLiteral("the TLS mode \"%1\" is not one of libpq's").arg(e.sslMode));
    return e;
}

void Enrolment::applyTo(CentralSettings &settings) const
{
    settings.host = host;
    settings.port = port;
    settings.database = database;
    settings.user = user;
    // parse accepts any spelling QUuid reads and keeps it as given; here it takes the form without
    // braces that ensureHostId also returns.
    settings.hostId = QUuid::fromString(hostId).toString(QUuid::WithoutBraces);
    settings.hostName = hostName;
    // An enrolment without a mode leaves the one already in the settings.
    if (!sslMode.isEmpty())
        settings.sslMode = sslMode;
}
