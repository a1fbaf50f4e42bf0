// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/portconnection.h"

#include "common/clock.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "serial/serialport.h"

PortConnection::PortConnection(SerialPort &port, WindowControls &window, Prompter &prompter, Clock &clock)
    : m_port(port), m_window(window), m_prompter(prompter), m_clock(clock)
{}

void PortConnection::toggle()
{
    StepTrap trap;
    trap.attempt([&] { m_port.setPortOpen(!m_port.portOpen()); });
    if (trap.failed())
        m_prompter.warn(trap.lastMessage());
    applyPortState(m_port.portOpen());
}

void PortConnection::applyPortState(bool open)
{
    m_window.setCommandChecked(Command::PortOpen, open);
    m_window.setCommandEnabled(Command::SendText, open);
    m_window.setCommandEnabled(Command::Dial, true);
    m_window.setCommandEnabled(Command::HangUp, open);
    m_window.showConnected(open);
    QString settings;
    if (open) {
        StepTrap trap;
        trap.attempt([&] { settings = m_port.settings(); });
    }
    m_window.setPanelText(Panel::Settings, QStringLiteral("Settings: ") + settings);
    if (open)
        StartConnectClock();
    else
        StopConnectClock();
}

void PortConnection::showSettings()
{
    if (!m_port.portOpen())
        return;
    StepTrap trap;
    QString settings;
    trap.attempt([&] { settings = m_port.settings(); });
    m_window.setPanelText(Panel::Settings, QStringLiteral("Settings: ") + settings);
}

void PortConnection::StartConnectClock()
{
    m_connectStart = m_clock.now();
    m_window.setTimerEnabled(WindowTimer::ConnectClock, true);
}

void PortConnection::StopConnectClock()
{
    m_window.setTimerEnabled(WindowTimer::ConnectClock, false);
    m_window.setPanelText(Panel::ConnectTime, QString());
}

void PortConnection::clockTick()
{
    const QDateTime now = m_clock.now();
    // Until the clock first starts, connectStart is the zero date and time (midnight), so the
    // panel shows the local time of day.
    const qint64 elapsed =
        m_connectStart.isValid() ? m_connectStart.msecsTo(now) : qint64(now.time().msecsSinceStartOfDay());
    // A tick is due at a whole second but may come a little before or after it; the panel shows
    // that whole second (rounding down would lose one whenever the timer fires early).
    const qint64 wholeSeconds = (elapsed >= 0 ? elapsed + 500 : elapsed - 500) / 1000;
    m_window.setPanelText(Panel::ConnectTime, formatElapsed(wholeSeconds * 1000) + QLatin1Char(' '));
}

QString PortConnection::formatElapsed(qint64 elapsedMs)
{
    constexpr qint64 day = 24LL * 3600 * 1000;
    qint64 ms = elapsedMs % day;
    if (ms < 0)
        ms += day;
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
