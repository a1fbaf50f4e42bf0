// SPDX-License-Identifier: GPL-3.0-or-later
#include "modem/dialer.h"

#include "common/ansicodec.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "config/settingsstore.h"
#include "modem/connectioncontrol.h"
#include "serial/serialport.h"

#include <QCoreApplication>

Dialer::Dialer(SerialPort &port, WindowControls &window, Prompter &prompter, ConnectionControl &connection,
               SettingsStore &settings, QObject *parent)
    : QObject(parent), m_port(port), m_window(window), m_prompter(prompter), m_connection(connection),
      m_settings(settings)
{
    m_handOver.setSingleShot(true);
    m_handOver.setInterval(HandOverMs);
    // Bounded, so that output held back by flow control does not hold the hang-up.
    connect(&m_handOver, &QTimer::timeout, this, &Dialer::finishHangUp);
    connect(
        &m_port, &SerialPort::allSent, this,
        [this] {
            if (!m_handOver.isActive())
                return;
            int pending = 0;
            StepTrap count;   // gone, or left: the hang-up goes on
            if (!count.attempt([&] { pending = m_port.outBufferCount(); }) || pending == 0)
                finishHangUp();
        },
        Qt::QueuedConnection);
}

void Dialer::dial()
{
    // The default number is proposed every time, not the number dialled last.
    m_phoneNumber = m_settings.value(QLatin1String(NumberSection), QLatin1String(NumberKey));
    m_phoneNumber = m_prompter.input(QCoreApplication::translate("Dialer", "Enter Phone Number:"),
                                     QCoreApplication::translate("Dialer", "Dial Number"), m_phoneNumber);
    if (m_phoneNumber.isEmpty())
        return;

    if (!m_port.portOpen()) {
        m_connection.toggle();   // shows its own message when the port does not open
        if (!m_port.portOpen())
            return;
    }

    m_window.setCommandEnabled(Command::HangUp, true);

    // A failed write passes silently: the modem's silence is the operator's sign.
    StepTrap trap;
    trap.attempt(
        [&] { m_port.output(AnsiCodec::toBytes(QStringLiteral("ATDT") + m_phoneNumber + QStringLiteral("\r\n"))); });
    m_connection.StartConnectClock();
}

void Dialer::hangUp()
{
    if (m_handOver.isActive())
        return;   // a hang-up is under way
    // Each step is attempted; the last failure is reported once, and the window is reset anyway.
    m_hangUpSteps = StepTrap();
    int pending = 0;
    StepTrap count;   // a count that cannot be read has nothing to wait for
    if (m_hangUpSteps.attempt([&] { m_port.output(QByteArrayLiteral("ATH")); })   // no line end
        && count.attempt([&] { pending = m_port.outBufferCount(); }) && pending > 0) {
        // The port queues what the driver does not take at once and hands it over from the event
        // loop: let the three bytes leave before DTR is pulsed and the port closed, so the modem
        // reads "ATH" first.
        m_handOver.start();
        return;
    }
    finishHangUp();
}

void Dialer::finishHangUp()
{
    m_handOver.stop();
    StepTrap &trap = m_hangUpSteps;

    // Pulse DTR: remember, raise, drop, restore, with no pause between.
    bool saved = false;
    trap.attempt([&] { saved = m_port.dtrEnable(); });
    trap.attempt([&] { m_port.setDtrEnable(true); });
    trap.attempt([&] { m_port.setDtrEnable(false); });
    trap.attempt([&] { m_port.setDtrEnable(saved); });

    m_window.setCommandEnabled(Command::HangUp, false);

    trap.attempt([&] {
        if (m_port.portOpen())
            m_port.setPortOpen(false);
    });

    if (trap.failed())
        m_prompter.warn(trap.lastMessage());

    showPortClosed();
}

void Dialer::showPortClosed()
{
    m_window.setCommandEnabled(Command::SendText, false);
    m_window.setCommandEnabled(Command::HangUp, false);
    m_window.setCommandEnabled(Command::Dial, true);
    m_window.setPanelText(Panel::Settings, QStringLiteral("Settings: "));
    m_window.setCommandChecked(Command::PortOpen, false);
    m_window.showConnected(false);
    m_connection.StopConnectClock();
    m_window.setPanelText(Panel::Status, QStringLiteral("Status: "));
}
