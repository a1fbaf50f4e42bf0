// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialdevice.h"

#include <QByteArray>
#include <QStringList>

// A scriptable device for tests of SerialPort and its users.
// - Opening fails with openError() text while it is set.
// - Everything written is recorded in written(). While blocked, written bytes stay pending
//   (bytesToWrite() > 0); unblocking hands them over and emits bytesWritten.
// - receive() adds bytes to the input buffer and emits readyRead, as a real device does.
// - Pins and counters are set by the test; std::nullopt plays a device that has none.
// - apply() and setDtr() fail while an error text is set for them.
class FakeSerialDevice : public SerialDevice
{
    Q_OBJECT
public:
    using SerialDevice::SerialDevice;

    bool open(const QString &deviceName, const Config &config, QString *error) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool apply(const Config &config, QString *error) override;
    bool write(const QByteArray &data, QString *error) override;
    qint64 read(char *data, qint64 maxSize) override;
    using SerialDevice::read;
    qint64 bytesAvailable() const override { return m_input.size(); }
    qint64 bytesToWrite() const override { return m_pending; }
    bool setDtr(bool on, QString *error) override;
    std::optional<Pins> pins() override { return m_pins; }
    std::optional<LineCounters> lineCounters() override { return m_counters; }

    // Scripting.
    void setOpenError(const QString &text) { m_openError = text; }
    void setApplyError(const QString &text) { m_applyError = text; }
    void setWriteError(const QString &text) { m_writeError = text; }
    void setDtrError(const QString &text) { m_dtrError = text; }
    void receive(const QByteArray &bytes);
    void setBlocked(bool blocked);
    void drain(qint64 count);   // hands count pending bytes over and emits bytesWritten
    void setPins(std::optional<Pins> pins) { m_pins = pins; }
    void setLineCounters(std::optional<LineCounters> counters) { m_counters = counters; }
    // The device vanishes: it closes itself and emits lost() once.
    void simulateLoss(const QString &message = QStringLiteral("The port was disconnected"));

    // What the port did to the device.
    QByteArray written() const { return m_written; }
    void clearWritten() { m_written.clear(); }
    Config lastConfig() const { return m_config; }
    bool dtr() const { return m_dtr; }
    QStringList openedNames() const { return m_openedNames; }   // one entry per successful open
    int readCalls() const { return m_readCalls; }

private:
    bool m_open = false;
    bool m_blocked = false;
    bool m_dtr = false;
    QString m_openError, m_applyError, m_writeError, m_dtrError;
    QByteArray m_input;
    QByteArray m_written;
    qint64 m_pending = 0;
    Config m_config;
    std::optional<Pins> m_pins;
    std::optional<LineCounters> m_counters;
    QStringList m_openedNames;
    int m_readCalls = 0;
};
