// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/commlog.h"

#include "terminal/logging.h"

#include <QCoreApplication>
#include <QDir>

#include <sys/stat.h>

namespace {

// A failure names the log file, so the operator knows which file (and which disk) it is.
QString failureText(const QFile &file, const QString &why)
{
    return QCoreApplication::translate("CommLog", "The log file %1 cannot be written: %2")
        .arg(QDir::toNativeSeparators(file.fileName()), why);
}

}   // namespace

bool CommLog::open(const QString &path, QString *error)
{
    close();
    m_removed = false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = failureText(m_file, m_file.errorString());
        return false;
    }
    return true;
}

bool CommLog::write(const QByteArray &bytes, QString *error)
{
    if (!m_file.isOpen()) {
        if (error)
            *error = QCoreApplication::translate("CommLog", "Bad file name or number");
        return false;
    }
    // A log whose file was removed (or replaced) under it would take the text into a file that
    // no longer has a name: that is a failed write. A retry starts the file afresh under its name.
    if (m_removed) {
        const QString path = m_file.fileName();
        m_file.close();
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            if (error)
                *error = failureText(m_file, m_file.errorString());
            return false;
        }
        m_removed = false;
    }
    // Unbuffered write and flush: what was shown is on disk, and a full device fails here.
    const qint64 written = m_file.write(bytes);
    const bool flushed = m_file.flush();
    if (written != bytes.size() || !flushed) {
        qCWarning(lcTerminal) << "log file" << m_file.fileName() << "write failed:" << m_file.errorString();
        if (error)
            *error =
                failureText(m_file,
                            m_file.errorString().isEmpty() ? QCoreApplication::translate("CommLog", "Device I/O error")
                                                           : m_file.errorString());
        m_file.unsetError();
        return false;
    }
    if (stillNamed())
        return true;
    m_removed = true;
    if (error)
        *error =
            QCoreApplication::translate("CommLog", "The log file %1 was removed or replaced").arg(m_file.fileName());
    return false;
}

bool CommLog::stillNamed() const
{
    struct stat open
    {
    }, named{};
    if (::fstat(m_file.handle(), &open) != 0)
        return true;   // cannot tell: trust the write
    if (!S_ISREG(open.st_mode))
        return true;   // a device (e.g. a printer port) has no name to lose
    if (open.st_nlink == 0 || ::stat(QFile::encodeName(m_file.fileName()).constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void CommLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}
