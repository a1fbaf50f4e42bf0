// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/linecontrol.h"

#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "config/numberreading.h"
#include "serial/serialport.h"

LineControl::LineControl(SerialPort &port, Prompter &prompter, WindowControls &window, QObject *parent)
    : QObject(parent), m_port(port), m_prompter(prompter), m_window(window)
{}

QString LineControl::defaultText(int value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

void LineControl::editNumber(int (SerialPort::*get)() const, void (SerialPort::*set)(int), const QString &prompt,
                             const QString &title)
{
    // A value that cannot be read leaves the default at 0; only reading the answer and setting
    // the member are reported.
    SerialPort &port = m_port;
    int current = 0;
    StepTrap().attempt([&port, &current, get] { current = (port.*get)(); });

    const QString answer = m_prompter.input(prompt, title, defaultText(current));
    if (answer.isEmpty())
        return;

    StepTrap trap;
    trap.attempt([&port, &answer, set] {
        const qint16 value = readNumber16(answer);
        (port.*set)(value);
    });
    if (trap.failed())
        m_prompter.warn(trap.lastMessage());
}

void LineControl::inputLen()
{
    editNumber(&SerialPort::inputLen, &SerialPort::setInputLen, QStringLiteral("Enter New InputLen:"),
               QStringLiteral("InputLen"));
}

void LineControl::rThreshold()
{
    editNumber(&SerialPort::rThreshold, &SerialPort::setRThreshold, QStringLiteral("Enter New RThreshold:"),
               QStringLiteral("RThreshold"));
}

void LineControl::sThreshold()
{
    editNumber(&SerialPort::sThreshold, &SerialPort::setSThreshold, QStringLiteral("Enter New SThreshold Value"),
               QStringLiteral("SThreshold"));
}

void LineControl::parityReplace()
{
    QString current;
    StepTrap().attempt([&] { current = m_port.parityReplace(); });

    // A cancelled box answers the empty text, which clears the replacement character.
    const QString answer =
        m_prompter.input(QStringLiteral("Enter Replace Character"), QStringLiteral("ParityReplace"), current);
    StepTrap trap;
    trap.attempt([&] { m_port.setParityReplace(answer.left(1)); });
    if (trap.failed())
        m_prompter.warn(trap.lastMessage());
}

void LineControl::dtrEnable()
{
    StepTrap trap;
    trap.attempt([&] { m_port.setDtrEnable(!m_port.dtrEnable()); });
    bool on = false;
    trap.attempt([&] { on = m_port.dtrEnable(); });
    m_window.setCommandChecked(Command::DTREnable, on);
    // The check mark already shows what the port holds; a refusal is still worth telling.
    if (trap.failed())
        m_prompter.warn(trap.lastMessage());
}

void LineControl::showLineState(bool (SerialPort::*get)() const, const QString &name)
{
    const SerialPort &port = m_port;
    bool held = false;
    StepTrap trap;
    trap.attempt([&port, &held, get] { held = (port.*get)(); });
    // A line that cannot be read is reported as such rather than shown as "False".
    if (trap.failed()) {
        m_prompter.warn(trap.lastMessage());
        return;
    }
    // A device without modem lines (a pseudo-terminal) holds none; "False" would mislead.
    const QString state = !port.modemLinesAvailable() ? QStringLiteral("not available (the device has no modem lines)")
        : held                                        ? QStringLiteral("True")
                                                      : QStringLiteral("False");
    m_prompter.message(name + QLatin1String(" = ") + state, Prompter::Buttons::Ok, Prompter::Icon::None,
                       applicationTitle());
}

void LineControl::cdHolding()
{
    showLineState(&SerialPort::cdHolding, QStringLiteral("CDHolding"));
}

void LineControl::ctsHolding()
{
    showLineState(&SerialPort::ctsHolding, QStringLiteral("CTSHolding"));
}

void LineControl::dsrHolding()
{
    showLineState(&SerialPort::dsrHolding, QStringLiteral("DSRHolding"));
}
