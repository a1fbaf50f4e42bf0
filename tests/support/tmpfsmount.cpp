// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tmpfsmount.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// Mounts a size-limited tmpfs through mount(2) and detaches it at the latest on destruction.
// mount() stores the folder and size only once the system call has succeeded, so a non-empty
// m_folder marks a mount to undo. remountReadOnly() reuses both values and therefore has to follow
// a successful mount().
TmpfsMount::~TmpfsMount()
{
    unmount();
}

bool TmpfsMount::mount(const QString &folder, qint64 bytes)
{
    // A root user without the mount capability passes this check and gets the errno text further
    // down instead.
    if (::geteuid() != 0) {
        m_error = QStringLiteral("mounting a tmpfs needs root");
        return false;
    }
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_error =
            QStringLiteral("cannot mount a tmpfs on %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_folder = folder;
    m_bytes = bytes;
    return true;
}

bool TmpfsMount::remountReadOnly()
{
    const QByteArray path = QFile::encodeName(m_folder);
    const QByteArray options = "size=" + QByteArray::number(m_bytes);
    // A remount sets the flags anew, so nosuid and nodev are repeated beside read-only; source and
    // type are ignored.
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        m_error =
            QStringLiteral("cannot make %1 read-only: %2").arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// MNT_DETACH frees the folder at once, even while files on the mount are still open. Clearing
// m_folder turns a second call, such as the destructor's, into a no-op.
void TmpfsMount::unmount()
{
    if (m_folder.isEmpty())
        return;
    ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    m_folder.clear();
}
