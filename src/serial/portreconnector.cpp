// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/portreconnector.h"

#include "common/steptrap.h"
#include "serial/logging.h"
#include "serial/serialport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <sys/stat.h>

namespace {

// The link's own inode and change time, when the name is a link; -1 otherwise.
void linkStamp(const QString &name, qint64 *inode, qint64 *changed)
{
    struct stat st;
    *inode = -1;
    *changed = 0;
    if (::lstat(QFile::encodeName(name).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        *inode = qint64(st.st_ino);
        *changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    }
}

QString serialNumberOf(const QString &device)
{
    return device.isEmpty() ? QString() : QSerialPortInfo(QFileInfo(device).fileName()).serialNumber();
}

// The nearest folder on the way to a path that exists now.
QString nearestExistingFolder(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            return QString();
        folder = up;
    }
    return folder;
}

}   // namespace

PortReconnector::PortReconnector(SerialPort &port, std::function<bool()> enabled, QObject *parent)
    : QObject(parent), m_port(port), m_enabled(std::move(enabled))
{
    m_timer.setInterval(CheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PortReconnector::check);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        updateWatches();
        // Several events come together when a device appears; one attempt is enough for them.
        if (!m_lastAttempt.isValid() || m_lastAttempt.elapsed() >= 100)
            check();
    });
    connect(&m_port, &SerialPort::portLost, this, &PortReconnector::onLost);
    connect(&m_port, &SerialPort::portOpenChanged, this, [this](bool open) {
        if (open && waiting() && !m_reopening)
            stop();   // opened by other means (the port toggle)
        if (open)
            m_opened = identify(m_port.deviceName(), true);
    });
}

PortReconnector::~PortReconnector() = default;

PortReconnector::Identity PortReconnector::identify(const QString &name, bool withSerial)
{
    Identity id;
    id.device = QFileInfo(name).canonicalFilePath();
    linkStamp(name, &id.linkInode, &id.linkChanged);
    if (withSerial && !id.device.startsWith(QLatin1String("/dev/pts/")))
        id.serial = serialNumberOf(id.device);
    return id;
}

QString PortReconnector::notTheSameDevice()
{
    Identity now = identify(m_device, false);
    if (m_opened.device.startsWith(QLatin1String("/dev/pts/"))) {
        // A pseudo-terminal never comes back; its number may now be another line's. Only a new link
        // (made by whatever plays the far end) says where the line is now.
        if (now.linkInode < 0 || (now.linkInode == m_opened.linkInode && now.linkChanged == m_opened.linkChanged))
            return QStringLiteral("%1 still names the pseudo-terminal that went away").arg(m_device);
        return QString();
    }
    if (m_opened.serial.isEmpty())
        return QString();
    // Another adapter plugged in under the same name is not the device that went away.
    const QString key = now.device + QLatin1Char('|') + QString::number(now.linkInode) + QLatin1Char('|')
        + QString::number(now.linkChanged);
    if (key != m_checkedKey) {
        m_checkedKey = key;
        m_checkedSerial = serialNumberOf(now.device);
    }
    if (!m_checkedSerial.isEmpty() && m_checkedSerial != m_opened.serial)
        return QStringLiteral("%1 is now another device (serial number %2, not %3)")
            .arg(m_device, m_checkedSerial, m_opened.serial);
    return QString();
}

void PortReconnector::onLost()
{
    if (!m_enabled || !m_enabled())
        return;
    if (m_opened.device.startsWith(QLatin1String("/dev/pts/")) && m_opened.linkInode < 0) {
        qCInfo(lcSerial) << "a pseudo-terminal named by itself cannot come back: not waiting for it";
        return;
    }
    m_checkedKey.clear();
    m_device = m_port.deviceName();
    m_lastError.clear();
    m_lastAttempt.invalidate();
    qCInfo(lcSerial) << "waiting for" << m_device << "to come back";
    updateWatches();
    m_timer.start();
    emit waitingStarted(m_device);
}

void PortReconnector::stop()
{
    m_timer.stop();
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_device.clear();
}

void PortReconnector::updateWatches()
{
    if (!waiting())
        return;
    // The folder of the name (or the nearest one that exists, when the name's folder itself comes
    // and goes, as /dev/serial/by-id does), and the folder of what a link points at.
    QStringList want;
    const QString folder = nearestExistingFolder(m_device);
    if (!folder.isEmpty())
        want << folder;
    const QFileInfo info(m_device);
    if (info.isSymLink()) {
        const QString target = nearestExistingFolder(info.symLinkTarget());
        if (!target.isEmpty() && !want.contains(target))
            want << target;
    }
    const QStringList have = m_watcher.directories();
    for (const QString &d : have)
        if (!want.contains(d))
            m_watcher.removePath(d);
    for (const QString &d : want)
        if (!have.contains(d))
            m_watcher.addPath(d);
}

void PortReconnector::check()
{
    if (!waiting())
        return;
    if (!m_enabled || !m_enabled() || m_port.deviceName() != m_device || m_port.portOpen()) {
        qCInfo(lcSerial) << "no longer waiting for" << m_device;
        stop();
        return;
    }
    if (!QFileInfo::exists(m_device))
        return;
    if (const QString why = notTheSameDevice(); !why.isEmpty()) {
        if (why != m_lastError) {
            m_lastError = why;
            qCInfo(lcSerial) << "not yet:" << why;
        }
        return;
    }
    m_lastAttempt.start();
    StepTrap trap;
    m_reopening = true;
    trap.attempt([&] { m_port.setPortOpen(true); });
    m_reopening = false;
    if (trap.failed()) {
        // The name is back but the device cannot be opened yet (its permissions are being set,
        // the far end is not there): try again at the next check. Said once per reason.
        if (trap.lastMessage() != m_lastError) {
            m_lastError = trap.lastMessage();
            qCInfo(lcSerial) << "not yet:" << m_lastError;
        }
        return;
    }
    const QString device = m_device;
    stop();
    qCInfo(lcSerial) << "reconnected" << device;
    emit reconnected(device);
}
