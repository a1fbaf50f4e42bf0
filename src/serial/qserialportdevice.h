// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialdevice.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSerialPort>

// The real device: a QSerialPort, plus what Qt 6.4 does not give on Linux.
//
// - Loss of the device. When the far end of a pseudo-terminal closes or a USB adapter is
//   unplugged, read() returns 0 and QSerialPort reports ReadError (from a stale errno, with its
//   read notifier still on) or ResourceError, over and over at full CPU. This class recognises
//   that state, closes itself once and emits lost() once.
// - Modem lines and the driver's error counters are read with ioctl on the handle (TIOCMGET,
//   TIOCGICOUNT), so an unsupported device (a pseudo-terminal) gives std::nullopt and leaves the
//   QSerialPort's error state alone.
// - The speed is checked after it was set: the rate the driver reports must be the one asked for.
// - 1.5 stop bits: Linux has no setting for them; a UART sends 1.5 stop bits when two are chosen
//   with 5 data bits, so "1.5" is accepted with 5 data bits only (other combinations are refused,
//   as QSerialPort would silently use one stop bit).
// - A pseudo-terminal: Linux keeps it at 8 data bits without parity, so other framing is
//   refused with a text that says why.
// - Opening: a link is opened as the device it points at; a live lock of another program is
//   respected and an exclusive flock is taken (see PortLock); input that waited before the opening
//   is discarded.
// - Handshaking 3 (RTS/CTS and Xon/Xoff): QSerialPort knows one flow control at a time, so
//   hardware flow control is set through Qt and IXON/IXOFF are added on the handle afterwards.
// - Received data is held up to a bound (64 KiB) until the program reads it; beyond it the
//   driver keeps it, so a far end that floods while the program waits cannot grow memory.
// - readSettled(): emitted right after QSerialPort has handled the activation of its read
//   notifier (its readyRead has returned), so that a byte that arrives on its own is handled in
//   the same pass of the event loop instead of the next.
class QSerialPortDevice final : public SerialDevice
{
    Q_OBJECT
public:
    explicit QSerialPortDevice(QObject *parent = nullptr);
    ~QSerialPortDevice() override;

    bool open(const QString &deviceName, const Config &config, QString *error) override;
    void close() override;
    bool isOpen() const override;
    bool apply(const Config &config, QString *error) override;
    bool write(const QByteArray &data, QString *error) override;
    QByteArray read(qint64 maxSize) override;
    qint64 bytesAvailable() const override;
    bool inputWaiting() const override;
    qint64 bytesToWrite() const override;
    bool setDtr(bool on, QString *error) override;
    std::optional<Pins> pins() override;
    std::optional<LineCounters> lineCounters() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onErrorOccurred(QSerialPort::SerialPortError error);
    bool hangUpSeen() const;
    void declareLost();
    bool applyConfig(const Config &config, QString *error);

    QSerialPort m_port;
    QPointer<QObject> m_readNotifier;   // QSerialPort's own, watched for readSettled()
    QString m_deviceName;
    QHash<QString, QString> m_resolved;   // the device each name last stood for
    Config m_config;
    bool m_isPty = false;
    bool m_lossPending = false;
    // Safety net against an error loop that neither poll() nor the device node reveals.
    QElapsedTimer m_errorWindow;
    int m_errorsInWindow = 0;
};
