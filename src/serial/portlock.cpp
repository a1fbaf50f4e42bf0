// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/portlock.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace PortLock {

QString lockFilePath(const QString &devicePath)
{
    // The folders QSerialPort (Qt 6) tries, in its order.
    static const QStringList folders{QStringLiteral("/var/lock"),
                                     QStringLiteral("/etc/locks"),
                                     QStringLiteral("/var/spool/locks"),
                                     QStringLiteral("/var/spool/uucp"),
                                     QStringLiteral("/tmp"),
                                     QStringLiteral("/var/tmp"),
                                     QStringLiteral("/var/lock/lockdev"),
                                     QStringLiteral("/run/lock"),
                                     QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        if (info.isReadable() && info.isWritable())
            return lockFilePath(devicePath, folder);
    }
    return QString();
}

QString lockFilePath(const QString &devicePath, const QString &lockFolder)
{
    QString name = devicePath.startsWith(QLatin1String("/dev/")) ? devicePath.mid(5) : devicePath;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return lockFolder + QStringLiteral("/LCK..") + name;
}

qint64 liveHolder(const QString &lockFile)
{
    QFile file(lockFile);
    if (lockFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    // UUCP writes the id as ten characters ("      1234"), some programs in binary (four bytes);
    // QLockFile writes it as text followed by the program's name and the host. Only text is read.
    const QList<QByteArray> lines = file.read(1024).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || pid == qint64(::getpid()))
        return 0;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return 0;   // the process is gone
    // QLockFile keeps a lock on its file for as long as its process holds the port; a file of that
    // form that nobody locks was left by a process that is gone (its number may belong to another
    // one by now).
    if (lines.size() > 2 && !lines.at(1).trimmed().isEmpty() && ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0) {
        ::flock(file.handle(), LOCK_UN);
        return 0;
    }
    return pid;
}

bool lockDescriptor(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // Only another holder refuses; a descriptor that cannot be locked at all (no support)
        // is not a reason to refuse the port.
        return errno != EWOULDBLOCK;
    }
}

qint64 flockHolder(const QString &devicePath)
{
    struct stat st;
    if (::stat(QFile::encodeName(devicePath).constData(), &st) != 0)
        return 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 00:05:123 0 EOF": the holder and the file's device and inode.
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QByteArray file = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(qulonglong(st.st_ino));
    // A /proc file reports no size: read it whole rather than testing for its end.
    const QList<QByteArray> lines = locks.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 6 && f.at(1) == "FLOCK" && f.at(5) == file) {
            bool ok = false;
            const qint64 pid = f.at(4).toLongLong(&ok);
            if (ok && pid != qint64(::getpid()))
                return pid;
        }
    }
    return 0;
}

}   // namespace PortLock
