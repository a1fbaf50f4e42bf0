// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialdevice.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The program's serial port control. Member names and behaviour follow what the rest of the
// program relies on: a notification (onComm) for every port event, carrying its code, input()
// returning the received bytes, output() queueing data and returning at once, and setters that
// throw OperationError with the text the operator is shown.
//
// Notifications are delivered one at a time, each from the event loop in a pass of its own:
// never inside the handler of another one (a message box it shows included), and not while the
// handler holds them (holdNotifications(), while it waits for its output to leave). What arrives
// meanwhile waits in order and is delivered after.
//
// Event codes: 1 send, 2 receive, 3 CTS change, 4 DSR change, 5 CD change, 6 ring,
// 7 end of file; 1001 break, 1004 framing, 1006 overrun, 1008 receive buffer overflow,
// 1009 parity.
class SerialPort : public QObject
{
    Q_OBJECT
public:
    // Which way a chunk of traffic went.
    enum Direction {
        Received,
        Sent
    };

    enum Event {
        EvSend = 1,
        EvReceive = 2,
        EvCTS = 3,
        EvDSR = 4,
        EvCD = 5,
        EvRing = 6,
        EvEOF = 7,
        ErBreak = 1001,
        ErFrame = 1004,
        ErOverrun = 1006,
        ErRxOver = 1008,
        ErRxParity = 1009,
    };

    // Maps a port number (1 to 16) to a device name; read each time the port opens.
    using PortResolver = std::function<QString(int commPort)>;

    SerialPort(std::unique_ptr<SerialDevice> device, PortResolver resolver, QObject *parent = nullptr);
    ~SerialPort() override;

    bool portOpen() const;
    void setPortOpen(bool open);

    int commPort() const;
    void setCommPort(int port);   // 1 to 16, only while closed
    QString deviceName() const;   // device for the current commPort

    // "9600,n,8,1": speed, parity letter (e, m, n, o, s), data bits (5 to 8), stop bits (1, 1.5, 2).
    QString settings() const;
    void setSettings(const QString &settings);
    // Why setSettings() would refuse the text; empty when it takes it.
    static QString settingsProblem(const QString &settings);

    int handshaking() const;   // 0 none, 1 Xon/Xoff, 2 RTS, 3 Xon/RTS
    void setHandshaking(int code);

    QByteArray input();   // received bytes not yet read (at most inputLen when > 0)
    // Received bytes wait to be read (in the port's buffer or the driver's): the unit's next text
    // has come. False while closed.
    bool inputWaiting() const;
    void output(const QByteArray &data);
    qint64 bytesOutput() const;   // every byte output() has taken since the port was created
    int outBufferCount() const;   // bytes not yet handed to the driver; throws when closed
    int outBufferSize() const;

    int inputLen() const;
    void setInputLen(int value);
    int rThreshold() const;
    void setRThreshold(int value);
    int sThreshold() const;
    void setSThreshold(int value);
    QString parityReplace() const;
    void setParityReplace(const QString &value);

    bool dtrEnable() const;
    void setDtrEnable(bool on);
    bool cdHolding() const;
    bool ctsHolding() const;
    bool dsrHolding() const;

    // The modem lines as last read (at the opening and every 100 ms while open); none while the
    // port is closed or when the device has no modem lines (a pseudo-terminal).
    std::optional<SerialDevice::Pins> lineState() const;
    // Whether the open device can report its modem lines.
    bool modemLinesAvailable() const;
    // Bytes read by input() and queued by output() since the port last opened.
    qint64 receivedCount() const;
    qint64 sentCount() const;

    // While held (counted: each hold needs its release), notifications wait in the queue; the
    // release lets the first of them come in the next pass of the event loop.
    void holdNotifications();
    void releaseNotifications();
    bool notificationsHeld() const;

    // How long output may be pending with nothing leaving before outputStalled() says so.
    static constexpr int StallNoticeMs = 2000;
    // "output blocked: the far end is not reading", with what the flow control in use shows.
    QString outputStalledText() const;
    bool outputStalledNow() const;

signals:
    // A port event: code 2 (received data) is announced once for what has arrived; the handler
    // reads it with input().
    void onComm(int event);
    // The output count has become 0, or the port closed with output pending (the count cannot be
    // read any more): a wait for the output to leave ends here.
    void allSent();
    // Output has been pending for StallNoticeMs with nothing leaving (text: outputStalledText()),
    // and output leaves again (or the port closed).
    void outputStalled(const QString &text);
    void outputResumed();
    // Every chunk that input() returns and every chunk that output() queues, with the time
    // (milliseconds since the epoch): for views and logs of the line, which must not block.
    void traffic(SerialPort::Direction direction, qint64 time, const QByteArray &bytes);
    // A reading of the modem lines differs from the one before (see lineState()).
    void lineStateChanged();
    // The device went away; the port has closed itself. Emitted once per loss.
    void portLost(const QString &message);
    // The port was closed (by a command, or because the device went away) or opened.
    void portOpenChanged(bool open);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
