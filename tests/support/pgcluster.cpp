// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pgcluster.h"

#include "central/conninfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Builds and drives a throwaway PostgreSQL server through its own command-line programs, and talks
// SQL to it through Qt. start() picks the installed binaries, makes the folder, sweeps up dead
// runs, runs initdb, writes the settings and tries ports until the server comes up. Every server
// program goes through run(), which switches user when the test is root; every SQL helper goes
// through withAdmin(), which opens a fresh socket connection. Failures leave their text in
// m_error, and m_running decides what stop(), startAgain() and the destructor still have to do.
const char *ServerUser = "ktpg";

// Picks the highest installed version that has initdb. The sort compares the folder above bin as a
// number, because as text "9" would come after "15"; a name that is not a number counts as 0 and
// so sorts below real versions. Empty when nothing is found.
QString findBinDir()
{
    QStringList found;
    QDirIterator it(QStringLiteral("/usr/lib/postgresql"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next() + QStringLiteral("/bin");
        if (QFile::exists(dir + QStringLiteral("/initdb")))
            found << dir;
    }
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        return QFileInfo(QFileInfo(a).path()).fileName().toInt() < QFileInfo(QFileInfo(b).path()).fileName().toInt();
    });
    return found.isEmpty() ? QString() : found.last();
}

// A TCP port of 127.0.0.1 that nothing listens on just now.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname() reads back which one. The
    // socket is closed before the server binds, so another process can take the port in between;
    // start() retries for that reason. The result is 0 when a socket call fails.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Gives the folder itself and then everything below it to the user, stopping at the first failure.
// Inside the tree lchown() changes a symbolic link itself and not the file it points to.
bool chownTree(const QString &path, uid_t uid, gid_t gid)
{
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        return false;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (::lchown(QFile::encodeName(it.next()).constData(), uid, gid) != 0)
            return false;
    return true;
}

// Whether the process runs (a zombie that nobody reaped has ended).
bool processAlive(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself contain ")", so the search runs from
    // the end. In "42 (my) prog) Z 1" the last ")" is at 12 and the state letter at 14. A process
    // whose state cannot be read counts as alive, which keeps its folder.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

// The file in a cluster's folder that names the test process that made it.
const char *OwnerFile = "owner.pid";

}   // namespace

PgCluster::PgCluster() = default;

void PgCluster::removeAbandoned()
{
    // A test that was killed (a time-out, a crash) left its server running: stop it by its
    // folder and remove the folder, once its owner is gone.
    QDirIterator it(QDir::tempPath(), {QStringLiteral("ktpg-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString folder = it.next();
        // A folder without a readable owner file is left alone, since it may belong to a test that
        // is just starting. The same goes for an id that does not parse to a positive number.
        QFile owner(folder + QLatin1Char('/') + QLatin1String(OwnerFile));
        if (!owner.open(QIODevice::ReadOnly))
            continue;
        const qint64 pid = owner.readAll().trimmed().toLongLong();
        if (pid <= 0 || processAlive(pid))
            continue;
        const QString data = folder + QStringLiteral("/data");
        if (QFile::exists(data + QStringLiteral("/postmaster.pid")))
            run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                 QStringLiteral("stop")});
        QDir(folder).removeRecursively();
    }
}

// Only the server is ended here; the folder goes afterwards, when m_dir is destroyed as a member.
// The first line of postmaster.pid holds the server's process id, which SIGKILL needs once pg_ctl
// has failed.
PgCluster::~PgCluster()
{
    if (m_running && !stop(true)) {
        // The server did not stop: end it by the id it wrote.
        QFile pidFile(m_dataDir + QStringLiteral("/postmaster.pid"));
        if (pidFile.open(QIODevice::ReadOnly)) {
            const qint64 pid = pidFile.readLine().trimmed().toLongLong();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
    }
}

// Runs one server program to its end and returns true only for a normal exit with code 0. Standard
// error is merged into the output so that m_error can quote what the program complained about.
// Needs m_dir, m_binDir and m_asRoot, which start() sets before its first call.
bool PgCluster::run(const QString &program, const QStringList &args, QString *output, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(m_dir->path());
    const QString path = m_binDir + QLatin1Char('/') + program;
    if (m_asRoot)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QString::fromLatin1(ServerUser), QStringLiteral("--"), path} + args);
    else
        p.start(path, args);
    if (!p.waitForStarted(10000)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return false;
    }
    const bool finished = p.waitForFinished(timeoutMs);
    const QString out = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = out;
    // The process is killed and waited for here, so that p is not destroyed while its program
    // still runs.
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
        m_error = QStringLiteral("%1 did not finish: %2").arg(program, out);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("%1 failed: %2").arg(program, out);
        return false;
    }
    return true;
}

bool PgCluster::start(const Options &options)
{
    m_binDir = findBinDir();
    if (m_binDir.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL's initdb is not installed (Debian package postgresql)");
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ktpg-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir->errorString();
        return false;
    }
    m_asRoot = ::geteuid() == 0;
    // The sweep uses run(), so it has to follow the three assignments above. This cluster's own
    // folder has no owner file yet and is passed over.
    removeAbandoned();
    {
        QFile owner(m_dir->filePath(QLatin1String(OwnerFile)));
        if (owner.open(QIODevice::WriteOnly))
            owner.write(QByteArray::number(qint64(::getpid())));
    }
    if (m_asRoot) {
        const passwd *pw = ::getpwnam(ServerUser);
        if (!pw) {
            m_error = QStringLiteral("the tests run as root and PostgreSQL refuses root; the user %1 is missing "
                                     "(scripts/install-deps.sh creates it)")
                          .arg(QString::fromLatin1(ServerUser));
            return false;
        }
        // Done after the owner file is written, so that file changes hands too, and before initdb,
        // which runs as that user and must create the data folder inside.
        if (!chownTree(m_dir->path(), pw->pw_uid, pw->pw_gid)) {
            m_error = QStringLiteral("cannot give %1 to %2").arg(m_dir->path(), QString::fromLatin1(ServerUser));
            return false;
        }
    }
    m_dataDir = m_dir->filePath(QStringLiteral("data"));
    m_logFile = m_dir->filePath(QStringLiteral("server.log"));
    // Trust on the socket lets the superuser connect without a password, while TCP clients have to
    // authenticate. Skipping the sync only saves time, as the data need not survive a crash of the
    // machine.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), m_dataDir, QStringLiteral("-U"), adminUser(), QStringLiteral("--auth-local=trust"),
              QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C"), QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")}))
        return false;

    QStringList conf{QStringLiteral("listen_addresses = '127.0.0.1'"),
                     QStringLiteral("unix_socket_directories = '%1'").arg(m_dir->path()),
                     QStringLiteral("max_connections = 100"), QStringLiteral("shared_buffers = 16MB"),
                     QStringLiteral("fsync = %1").arg(options.fsync ? "on" : "off")};
    // For a setting given twice PostgreSQL takes the last one, so a test's extra lines can
    // override the defaults above, but not the port, which is appended after them.
    conf += options.extraConfig;
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        // PostgreSQL reads postgresql.auto.conf after postgresql.conf, so these lines win over
        // what initdb wrote. The file is truncated on each attempt, which leaves just one port
        // line in it.
        QFile file(m_dataDir + QStringLiteral("/postgresql.auto.conf"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("cannot write %1").arg(file.fileName());
            return false;
        }
        file.write((conf + QStringList{QStringLiteral("port = %1").arg(m_port)}).join(QLatin1Char('\n')).toUtf8()
                   + '\n');
        file.close();
        if (startServer())
            return true;
        // Another test may have taken the port meanwhile: try another.
        if (!logText().contains(QLatin1String("could not bind")) && !logText().contains(QLatin1String("in use")))
            return false;
    }
    return false;
}

// With -w pg_ctl returns only once the server accepts connections or the wait has failed, so
// callers may connect as soon as this is true. The port comes from the settings file, which is why
// a later start keeps it.
bool PgCluster::startServer()
{
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), m_dataDir, QStringLiteral("-l"), m_logFile, QStringLiteral("-w"),
              QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}))
        return false;
    m_running = true;
    return true;
}

// Stopping a stopped cluster succeeds. "fast" disconnects the clients and shuts down in order;
// "immediate" skips the shutdown checkpoint, so the next start goes through recovery. On failure
// m_running stays true, and the destructor tries again.
bool PgCluster::stop(bool immediate)
{
    if (!m_running)
        return true;
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"),
              immediate ? QStringLiteral("immediate") : QStringLiteral("fast"), QStringLiteral("-w"),
              QStringLiteral("stop")}))
        return false;
    m_running = false;
    return true;
}

// Also starts a cluster that is already stopped, because stop() then returns true at once. A
// failed stop leaves the server as it is.
bool PgCluster::restart()
{
    return stop() && startServer();
}

bool PgCluster::startAgain()
{
    return m_running || startServer();
}

QString PgCluster::logText() const
{
    QFile file(m_logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString PgCluster::adminConnInfo(const QString &database) const
{
    // A host that begins with a slash makes libpq treat it as a socket folder. The port is still
    // needed there, because it is part of the socket file's name.
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(ConnInfo::quoted(socketDir()))
        .arg(m_port)
        .arg(ConnInfo::quoted(database), adminUser());
}

// Runs work on a new superuser connection to the database, then removes the connection.
bool PgCluster::withAdmin(const QString &database, const std::function<bool(QSqlDatabase &)> &work)
{
    // Connection names are global to the process, so a fresh UUID keeps calls, nested ones too,
    // from replacing each other's connection. The inner block ends the life of db before
    // removeDatabase(), which must not be called while a handle is in use.
    const QString name = QStringLiteral("pgcluster-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(socketDir());
        db.setPort(m_port);
        db.setDatabaseName(database);
        db.setUserName(adminUser());
        if (!db.open())
            m_error = db.lastError().text();
        else
            ok = work(db);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Stops at the first statement that fails and names it in m_error. There is no surrounding
// transaction, so earlier statements keep their effect, and CREATE DATABASE, which PostgreSQL
// refuses inside a transaction block, can go through here.
bool PgCluster::exec(const QStringList &statements, const QString &database)
{
    return withAdmin(database, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        for (const QString &s : statements) {
            if (!q.exec(s)) {
                m_error = s + QStringLiteral(": ") + q.lastError().text();
                return false;
            }
        }
        return true;
    });
}

// An empty list stands for no rows as well as for a failed connection or query.
QList<QVariantList> PgCluster::rows(const QString &query, const QString &database)
{
    QList<QVariantList> out;
    withAdmin(database, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec(query)) {
            m_error = q.lastError().text();
            return false;
        }
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return true;
    });
    return out;
}

// The first column of the first row; an invalid QVariant when there is none. An SQL NULL comes
// back as a null value instead.
QVariant PgCluster::scalar(const QString &query, const QString &database)
{
    const QList<QVariantList> r = rows(query, database);
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

bool PgCluster::createRole(const QString &name, const QString &password)
{
    // Names and passwords come from the tests themselves.
    return exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(name, password));
}

bool PgCluster::createDatabase(const QString &name)
{
    return exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
}

// One id for each matching connection, so a client with several connections under one name yields
// several.
QList<qint64> PgCluster::backendPids(const QString &applicationName)
{
    QList<qint64> pids;
    for (const QVariantList &r :
         rows(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = '%1'").arg(applicationName)))
        pids << r.value(0).toLongLong();
    return pids;
}
