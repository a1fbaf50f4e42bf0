// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/linestatus.h"

#include "serial/serialport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

// Turns the port's state into status bar texts and decides when they are due for a redraw.
// Openings, closings and modem line changes are passed on as changed() at once, while byte counts
// are polled by a timer that runs only while the port is open. The text and state methods read the
// port afresh on each call; only the last announced counts are kept here.
LineStatus::LineStatus(SerialPort &port, QObject *parent) : QObject(parent), m_port(port)
{
    m_counts.setInterval(CountsRefreshMs);
    connect(&m_counts, &QTimer::timeout, this, [this] {
        // An idle line causes no redraw: changed() goes out only if a count moved since the last
        // tick.
        if (m_port.receivedCount() == m_shownReceived && m_port.sentCount() == m_shownSent)
            return;
        m_shownReceived = m_port.receivedCount();
        m_shownSent = m_port.sentCount();
        emit changed();
    });
    connect(&m_port, &SerialPort::portOpenChanged, this, [this](bool open) {
        m_shownReceived = m_shownSent = 0;
        if (open)
            m_counts.start();
        else
            m_counts.stop();
        emit changed();
    });
    connect(&m_port, &SerialPort::lineStateChanged, this, &LineStatus::changed);
}

QString LineStatus::deviceText() const
{
    QString text = m_port.deviceName() + QStringLiteral(" · ") + settingsText(m_port.settings()) + QStringLiteral(" · ")
        + flowText(m_port.handshaking());
    if (!m_port.portOpen())
        text = QCoreApplication::translate("LineStatus", "%1 · closed").arg(text);
    return text;
}

// Closed is tested before the pins are read, so NotAvailable means an open port whose lines could
// not be obtained.
LineStatus::State LineStatus::state(Line line) const
{
    if (!m_port.portOpen())
        return State::Closed;
    const auto pins = m_port.lineState();
    if (!pins)
        return State::NotAvailable;
    bool on = false;
    switch (line) {
    case Line::DTR: on = pins->dtr; break;
    case Line::RTS: on = pins->rts; break;
    case Line::CTS: on = pins->cts; break;
    case Line::CD: on = pins->cd; break;
    case Line::DSR: on = pins->dsr; break;
    case Line::RI: on = pins->ring; break;
    }
    return on ? State::On : State::Off;
}

QString LineStatus::countsText() const
{
    if (!m_port.portOpen())
        return QString();
    // The C locale leaves out group separators by default; resetting the number options brings
    // them back, so 1204 becomes "1,204".
    QLocale grouped = QLocale::c();   // "1,204" whatever the user's locale
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return QStringLiteral("RX %1 · TX %2")
        .arg(grouped.toString(m_port.receivedCount()), grouped.toString(m_port.sentCount()));
}

QString LineStatus::lineName(Line line)
{
    switch (line) {
    case Line::DTR: return QStringLiteral("DTR");
    case Line::RTS: return QStringLiteral("RTS");
    case Line::CTS: return QStringLiteral("CTS");
    case Line::CD: return QStringLiteral("CD");
    case Line::DSR: return QStringLiteral("DSR");
    case Line::RI: return QStringLiteral("RI");
    }
    return QString();
}

QString LineStatus::settingsText(const QString &settings)
{
    // The fields are speed, parity, data bits and stop bits; parity moves behind the data bits, so
    // "9600,n,8,1" gives "9600 8N1".
    const QStringList f = settings.split(QLatin1Char(','));
    if (f.size() != 4)
        return settings;
    return f.at(0) + QLatin1Char(' ') + f.at(2) + f.at(1).toUpper() + f.at(3);
}

QString LineStatus::flowText(int handshaking)
{
    // Any code other than 1 to 3 reads as no flow control.
    switch (handshaking) {
    case 1: return QStringLiteral("Xon/Xoff");
    case 2: return QStringLiteral("RTS/CTS");
    case 3: return QCoreApplication::translate("LineStatus", "RTS/CTS + Xon/Xoff");
    default: return QCoreApplication::translate("LineStatus", "no flow control");
    }
}
