// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>

class QSqlDatabase;

// A private PostgreSQL cluster for one test: initdb in a temporary folder, the server on a Unix
// socket in that folder and on a free TCP port of 127.0.0.1. Local (socket) connections are
// trusted; TCP connections need a password (scram-sha-256). The superuser is "ktadmin".
//
// PostgreSQL refuses to run as root: when the test runs as root the server's programs run as the
// unprivileged user "ktpg" (created by scripts/install-deps.sh) through runuser, and the folder is
// given to that user. The destructor stops the server (immediately) and removes the folder, so a
// failing test leaves nothing running; a cluster whose test process was killed is removed by the
// next start().
class PgCluster
{
public:
    struct Options
    {
        bool fsync = false;        // off for tests; the benchmark turns it on
        QStringList extraConfig;   // more lines for postgresql.conf
    };

    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    // initdb and start. False with errorString() when anything fails.
    bool start(const Options &options);
    bool start() { return start(Options()); }
    // Stops the server ("fast", or "immediate" as after a crash) and starts it again on the
    // same folder and port.
    bool stop(bool immediate = false);
    bool restart();
    // Starts a stopped server again (same folder, same port).
    bool startAgain();
    bool isRunning() const { return m_running; }

    QString errorString() const { return m_error; }
    QString socketDir() const { return m_dir ? m_dir->path() : QString(); }
    int port() const { return m_port; }
    QString logText() const;
    static QString adminUser() { return QStringLiteral("ktadmin"); }
    // A libpq connection string for the superuser over the Unix socket.
    QString adminConnInfo(const QString &database = QStringLiteral("postgres")) const;

    // Runs statements as the superuser (one connection per call). False with errorString().
    bool exec(const QStringList &statements, const QString &database = QStringLiteral("postgres"));
    bool exec(const QString &statement, const QString &database = QStringLiteral("postgres"))
    {
        return exec(QStringList{statement}, database);
    }
    // The rows a query returns, as the superuser; empty on error (errorString() says why).
    QList<QVariantList> rows(const QString &query, const QString &database = QStringLiteral("postgres"));
    QVariant scalar(const QString &query, const QString &database = QStringLiteral("postgres"));

    // A login role with a password, and a database owned by the superuser.
    bool createRole(const QString &name, const QString &password);
    bool createDatabase(const QString &name);

    // The process ids of the server's backends whose application_name is the given one.
    QList<qint64> backendPids(const QString &applicationName);

private:
    void removeAbandoned();
    bool withAdmin(const QString &database, const std::function<bool(QSqlDatabase &)> &work);
    bool run(const QString &program, const QStringList &args, QString *output = nullptr, int timeoutMs = 60000);
    bool startServer();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_binDir;
    QString m_dataDir;
    QString m_logFile;
    int m_port = 0;
    bool m_running = false;
    bool m_asRoot = false;
    QString m_error;
};
