#include "commlog.h"

bool CommLog::open(const QString &path, QString *error)
{
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}

bool CommLog::write(const QByteArray &bytes, QString *error)
{
    if (!m_file.isOpen()) {
        if (error)
            *error = QStringLiteral("Bad file name or number");
        return false;
    }
    // Unbuffered write and flush: what was shown is on disk, and a full device fails here.
    const qint64 written = m_file.write(bytes);
    const bool flushed = m_file.flush();
    if (written != bytes.size() || !flushed) {
        if (error)
            *error = m_file.errorString().isEmpty() ? QStringLiteral("Device I/O error") : m_file.errorString();
        m_file.unsetError();
        return false;
    }
    return true;
}

void CommLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}
