// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class SerialPort;

// Brings a lost port back. When the device goes away (SerialPort::portLost) and reconnecting is
// enabled, it watches for the device's name to come back (a USB adapter plugged in again, its
// /dev/serial/by-id link reappearing, a new pseudo-terminal behind the same link) and reopens the
// port through SerialPort, with its settings unchanged, so that portOpenChanged(true) follows as
// after any opening.
//
// The wait uses no CPU to speak of: inotify on the folders on the way to the name
// (QFileSystemWatcher), and a check every 500 ms for what inotify cannot see (a device node that
// exists before its permissions allow the opening).
//
// Only the device that went away is reopened: a pseudo-terminal never comes back (its number may be
// given to another line), so its name must be a link made anew; a USB adapter with a serial number
// must come back with the same one.
//
// The wait ends when the port reopens, when the port is opened by other means, when the port's
// device name changes (another port number or mapping was chosen), or when reconnecting is turned
// off.
class PortReconnector : public QObject
{
    Q_OBJECT
public:
    static constexpr int CheckIntervalMs = 500;

    // enabled: read at each loss and at each check.
    PortReconnector(SerialPort &port, std::function<bool()> enabled, QObject *parent = nullptr);
    ~PortReconnector() override;

    bool waiting() const { return !m_device.isEmpty(); }
    void stop();

signals:
    // The port was lost and the wait for the device began.
    void waitingStarted(const QString &device);
    // The port is open again on the device.
    void reconnected(const QString &device);

private:
    // What the port was open on: the device behind the name, the link's own stamp (when the name is
    // a link) and the device's serial number (a USB adapter's).
    struct Identity
    {
        QString device;
        qint64 linkInode = -1;
        qint64 linkChanged = 0;
        QString serial;
    };
    static Identity identify(const QString &name, bool withSerial);
    // Why the name, back now, does not stand for the device that went away; empty when it does.
    QString notTheSameDevice();
    void onLost();
    void updateWatches();
    void check();

    SerialPort &m_port;
    std::function<bool()> m_enabled;
    QString m_device;
    QString m_lastError;
    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    QElapsedTimer m_lastAttempt;
    bool m_reopening = false;
    Identity m_opened;
    QString m_checkedKey;
    QString m_checkedSerial;
};
