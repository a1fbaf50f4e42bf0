// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SettingsStore;

// Where this host forwards its results: the [Central] keys of the settings store, so that an
// office can provision hosts by file. An empty Host turns forwarding off (the default); a Host
// that starts with "/" is a Unix socket folder, as libpq has it. SslMode takes libpq's names; an
// empty one means verify-full for any host other than this machine. The password is never a
// setting: libpq takes it from its password file (~/.pgpass or PGPASSFILE).
struct CentralSettings
{
    static constexpr int DefaultPort = 5432;

    QString host;
    int port = DefaultPort;
    QString database;
    QString user;
    QString sslMode;    // empty: defaultSslMode(host)
    QString hostName;   // this host's name on the server; empty: the machine's host name
    QString hostId;     // the key of this host's rows on the server: the enrolment's (a random one before)

    bool enabled() const { return !host.trimmed().isEmpty(); }
    QString effectiveSslMode() const { return sslMode.isEmpty() ? defaultSslMode(host) : sslMode; }
    QString effectiveHostName() const;
    // "user@host:port/database" for messages (never a password: there is none here).
    QString describe() const;

    static CentralSettings load(const SettingsStore &store);
    // Writes every key; false when the file could not be written.
    bool save(SettingsStore &store) const;
    // The stored HostId, created (and stored) when there is none or it is not a UUID.
    static QString ensureHostId(SettingsStore &store);

    // verify-full, except "prefer" for this machine (localhost, 127.0.0.1, ::1, a socket folder).
    static QString defaultSslMode(const QString &host);
    static bool isLocalHost(const QString &host);
    // libpq's sslmode values, weakest first.
    static const QStringList &sslModes();
    static QString section() { return QStringLiteral("Central"); }
};
