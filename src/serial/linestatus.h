// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class SerialPort;

// What the status bar shows of the line: the device with its settings and flow control
// ("/dev/ttyUSB0 · 9600 8N1 · RTS/CTS"), the six modem lines as the port last read them (every
// 100 ms while open), and the bytes received and sent since the port opened. changed() tells the
// window when to look again: at once for an opening, a closing or a change of the lines, and for the
// byte counts at most every 250 ms (nothing runs per byte).
class LineStatus : public QObject
{
    Q_OBJECT
public:
    enum class Line {
        DTR,
        RTS,
        CTS,
        CD,
        DSR,
        RI
    };
    static constexpr Line Lines[] = {Line::DTR, Line::RTS, Line::CTS, Line::CD, Line::DSR, Line::RI};
    enum class State {
        Closed,
        Off,
        On,
        NotAvailable
    };
    static constexpr int CountsRefreshMs = 250;

    explicit LineStatus(SerialPort &port, QObject *parent = nullptr);

    QString deviceText() const;
    State state(Line line) const;
    // "RX 1,204 · TX 88"; empty while the port is closed.
    QString countsText() const;

    static QString lineName(Line line);
    // "9600,n,8,1" as "9600 8N1"; a text of another form stays as it is.
    static QString settingsText(const QString &settings);
    // The flow-control code as a name: "no flow control", "Xon/Xoff", "RTS/CTS", "RTS/CTS + Xon/Xoff".
    static QString flowText(int handshaking);

    // Says changed() now (the settings or the flow control were set while the port is open).
    void refresh() { emit changed(); }

signals:
    void changed();

private:
    SerialPort &m_port;
    QTimer m_counts;
    qint64 m_shownReceived = 0;
    qint64 m_shownSent = 0;
};
