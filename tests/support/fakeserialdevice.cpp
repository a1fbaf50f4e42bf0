// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakeserialdevice.h"

#include <cstring>

#include <QTimer>

// Plays a serial port in memory: write() appends to m_written, and receive() fills m_input until
// read() takes the bytes out. m_pending counts written bytes still held back; it grows only while
// blocked and shrinks through drain() or unblocking, which emit bytesWritten with the amount
// released. close() drops input and pending bytes but keeps m_written for the test to inspect.
bool FakeSerialDevice::open(const QString &deviceName, const Config &config, QString *error)
{
    if (!m_openError.isEmpty()) {
        if (error)
            *error = m_openError;
        return false;
    }
    m_open = true;
    m_config = config;
    m_openedNames << deviceName;
    return true;
}

void FakeSerialDevice::close()
{
    m_open = false;
    m_input.clear();
    m_pending = 0;
}

bool FakeSerialDevice::apply(const Config &config, QString *error)
{
    // A refused configuration leaves the previous one in m_config.
    if (!m_applyError.isEmpty()) {
        if (error)
            *error = m_applyError;
        return false;
    }
    m_config = config;
    return true;
}

bool FakeSerialDevice::write(const QByteArray &data, QString *error)
{
    if (!m_open || !m_writeError.isEmpty()) {
        if (error)
            *error = m_open ? m_writeError : QStringLiteral("The port is not open");
        return false;
    }
    m_written += data;
    if (m_blocked) {
        m_pending += data.size();
    } else {
        // Handed over at once; the notification comes later, as from a real port.
        const qint64 n = data.size();
        // With this as context, the call is dropped if the device is destroyed first.
        QTimer::singleShot(0, this, [this, n] { emit bytesWritten(n); });
    }
    return true;
}

qint64 FakeSerialDevice::read(char *data, qint64 maxSize)
{
    ++m_readCalls;
    // With 5 bytes buffered and maxSize 3, 3 are copied and 2 remain; a negative maxSize reads
    // nothing.
    const qint64 n = qBound<qint64>(0, maxSize, m_input.size());
    if (n > 0)
        std::memcpy(data, m_input.constData(), size_t(n));
    m_input.remove(0, n);
    return n;
}

bool FakeSerialDevice::setDtr(bool on, QString *error)
{
    if (!m_dtrError.isEmpty()) {
        if (error)
            *error = m_dtrError;
        return false;
    }
    m_dtr = on;
    return true;
}

void FakeSerialDevice::receive(const QByteArray &bytes)
{
    if (!m_open)
        return;
    m_input += bytes;
    emit readyRead();
}

void FakeSerialDevice::setBlocked(bool blocked)
{
    m_blocked = blocked;
    if (!blocked && m_pending > 0) {
        const qint64 n = m_pending;
        // Reset before the signal, because a connected slot may write again or ask bytesToWrite().
        m_pending = 0;
        emit bytesWritten(n);
    }
}

void FakeSerialDevice::drain(qint64 count)
{
    // With 10 bytes pending, drain(4) leaves 6, while drain(20) releases just the 10.
    const qint64 n = qMin(count, m_pending);
    if (n <= 0)
        return;
    m_pending -= n;
    emit bytesWritten(n);
}

void FakeSerialDevice::simulateLoss(const QString &message)
{
    if (!m_open)
        return;
    // Closed first, so slots of lost() already find isOpen() false; a second call then does
    // nothing until the device is reopened.
    close();
    emit lost(message);
}
