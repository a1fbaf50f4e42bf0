// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <optional>

// The device under SerialPort: the real one is QSerialPortDevice, tests use FakeSerialDevice.
// Methods that can fail return false (or -1) and put the device's own error text in *error.
class SerialDevice : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        qint32 baudRate = 9600;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
        QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
        bool xonXoffAndRts = false;   // Handshaking 3: RTS/CTS and Xon/Xoff together
        bool operator==(const Config &o) const;
    };
    // The modem lines: the inputs, and the two outputs as the driver holds them.
    struct Pins
    {
        bool cts = false, dsr = false, cd = false, ring = false;
        bool dtr = false, rts = false;
        bool operator==(const Pins &o) const
        {
            return cts == o.cts && dsr == o.dsr && cd == o.cd && ring == o.ring && dtr == o.dtr && rts == o.rts;
        }
        bool operator!=(const Pins &o) const { return !(*this == o); }
    };
    // Driver error counters (Linux TIOCGICOUNT); only increases matter.
    struct LineCounters
    {
        quint64 brk = 0, frame = 0, overrun = 0, bufOverrun = 0, parity = 0;
    };

    using QObject::QObject;
    ~SerialDevice() override = default;

    virtual bool open(const QString &deviceName, const Config &config, QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Applies a configuration to the open device; on failure the device keeps its previous one.
    virtual bool apply(const Config &config, QString *error) = 0;
    virtual bool write(const QByteArray &data, QString *error) = 0;
    virtual QByteArray read(qint64 maxSize) = 0;   // maxSize <= 0: everything available
    virtual qint64 bytesAvailable() const = 0;
    // Whether received bytes wait to be read: those the device holds and those still in the
    // driver's queue, not yet announced. Cheap enough to ask after every line.
    virtual bool inputWaiting() const { return bytesAvailable() > 0; }
    virtual qint64 bytesToWrite() const = 0;
    virtual bool setDtr(bool on, QString *error) = 0;
    // std::nullopt when the device cannot report them (a pseudo-terminal).
    virtual std::optional<Pins> pins() = 0;
    virtual std::optional<LineCounters> lineCounters() = 0;

signals:
    void readyRead();
    // The device has finished announcing what it read (readyRead returned, the device is out of
    // its own handling): a notification may be delivered right here, without waiting for the
    // event loop's next pass. A device that cannot tell never emits it.
    void readSettled();
    void bytesWritten(qint64 bytes);
    // The device went away (far end of a pseudo-terminal closed, adapter unplugged).
    // Emitted once; the device has already stopped all its notifications.
    void lost(const QString &message);
};
