// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/portproperties.h"

#include "common/errors.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "config/settingsstore.h"
#include "serial/serialport.h"

#include <QDir>

namespace {

// Moves the port's configuration between the serial port, the settings store and an editor. At
// start-up restorePortConfiguration reads stored texts, converts them and offers them to the port.
// Later PortPropertiesCommand::run builds a PortProperties from port and store, hands it to the
// editor and receives the choice in apply. There the port number and device come first, then the
// settings text, then flow control, and the save comes last, so a rejected choice ends before the
// four keys are written. Port calls that may throw run inside a StepTrap, whose message goes to
// the prompter. The echo flag is a reference shared with the caller.
bool toWholeNumber(const QString &text, int *out)
{
    bool ok = false;
    // Surrounding blanks are tolerated, so " 3 " gives 3, while "3x" and the empty text fail and
    // leave the caller's number as it was.
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *out = v;
    return ok;
}

}   // namespace

PortProperties PortProperties::fromPort(const SerialPort &port, bool echoOn)
{
    PortProperties p;
    p.echo = echoOn;
    // Whatever the port cannot report stays unknown.
    StepTrap trap;
    // Three separate attempts, with the members' defaults (empty, 0 and -1) standing for whatever
    // could not be read.
    trap.attempt([&] { p.settings = port.settings(); });
    trap.attempt([&] { p.commPort = port.commPort(); });
    trap.attempt([&] { p.handshaking = port.handshaking(); });
    return p;
}

void PortProperties::save(SettingsStore &store) const
{
    // An unknown settings text is stored empty, and the restore treats an empty value like a
    // missing key.
    store.setValue(section(), QStringLiteral("Settings"), settings);
    store.setValue(section(), QStringLiteral("CommPort"), QString::number(commPort));
    store.setValue(section(), QStringLiteral("Handshaking"), QString::number(handshaking));
    store.setValue(section(), QStringLiteral("Echo"), echo ? QStringLiteral("True") : QStringLiteral("False"));
}

bool PortProperties::operator==(const PortProperties &o) const
{
    // Compares the device and the reconnect option too, although save() does not write those two.
    return settings == o.settings && commPort == o.commPort && handshaking == o.handshaking && echo == o.echo
        && device == o.device && reconnect == o.reconnect;
}

void restorePortConfiguration(SerialPort &port, const SettingsStore &store, Prompter &prompter, bool &echoOn)
{
    const QString section = PortProperties::section();
    // A stored value the port does not take is ignored, and the operator is told which one.
    auto ignored = [&](const QString &key, const QString &value, const QString &why) {
        // Takes the reason as a ready-made clause, because it ends up between a colon and the
        // final full stop of the sentence.
        prompter.warn(QStringLiteral("The stored setting %1/%2 = \"%3\" in %4 was ignored: %5.")
                          .arg(section, key, value, QDir::toNativeSeparators(store.filePath()), why));
    };
    const QString settings = store.value(section, QStringLiteral("Settings"));
    if (!settings.isEmpty()) {
        StepTrap trap;
        trap.attempt([&] { port.setSettings(settings); });
        if (trap.failed()) {
            // Nothing else is restored.
            ignored(QStringLiteral("Settings"), settings,
                    trap.lastMessage() + QStringLiteral("; the port keeps ") + port.settings()
                        + QStringLiteral(" and no other stored setting is restored"));
            // Leaves before the echo key as well, so echoOn keeps the caller's value.
            return;
        }
    }

    const QString commPort = store.value(section, QStringLiteral("CommPort"));
    if (!commPort.isEmpty()) {
        int number = 0;
        StepTrap trap;
        // The conversion error is thrown inside the trap so that it is reported through the same
        // failed() and lastMessage() path as a refusal by the port.
        if (!toWholeNumber(commPort, &number))
            trap.attempt([&] { throw OperationError(QStringLiteral("not a port number")); });
        else
            trap.attempt([&] { port.setCommPort(number); });
        // Unlike the other two port values, a bad port number does not end the restore; the
        // handshaking and echo keys are still read.
        if (trap.failed())
            ignored(QStringLiteral("CommPort"), commPort,
                    trap.lastMessage() + QStringLiteral("; port %1 is used").arg(port.commPort()));
    }

    const QString handshaking = store.value(section, QStringLiteral("Handshaking"));
    if (!handshaking.isEmpty()) {
        int code = 0;
        StepTrap trap;
        if (!toWholeNumber(handshaking, &code))
            trap.attempt([&] { throw OperationError(QStringLiteral("Type mismatch")); });
        else
            trap.attempt([&] { port.setHandshaking(code); });
        if (trap.failed()) {
            // Here the message is shown as it stands, without the key and file that ignored()
            // would add, and the echo key is not read.
            prompter.warn(trap.lastMessage());
            return;
        }
    }

    // Compared without regard to letter case, so a hand-written "true" counts as well as the
    // "True" that save() writes.
    const QString echo = store.value(section, QStringLiteral("Echo")).trimmed();
    if (echo.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        echoOn = true;
    else if (echo.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        echoOn = false;
    // Anything else (missing, not a Boolean): echoOn keeps its value.
}

PortPropertiesCommand::PortPropertiesCommand(SerialPort &port, SettingsStore &store, Prompter &prompter,
                                             WindowControls &window, bool &echoOn)
    : m_port(port), m_store(store), m_prompter(prompter), m_window(window), m_echoOn(echoOn)
{}

void PortPropertiesCommand::run(Editor &editor)
{
    // Every opening starts afresh from the port.
    editor.edit(current(), [this](const PortProperties &choice) { return apply(choice); });
}

PortProperties PortPropertiesCommand::current() const
{
    PortProperties p = PortProperties::fromPort(m_port, m_echoOn);
    // Without a known port number there is no Ports/ComN key to look up, and the device stays
    // empty.
    if (p.commPort >= 1)
        p.device = m_store.portDevice(p.commPort);
    p.reconnect = m_store.reconnect();
    return p;
}

bool PortPropertiesCommand::apply(const PortProperties &choice)
{
    // Local echo changes at once and stays changed even when a later test ends the sequence.
    m_echoOn = choice.echo;

    int oldPort = 0;
    // Uses a trap of its own, so a port that cannot report its number simply leaves oldPort at 0.
    StepTrap().attempt([&] { oldPort = m_port.commPort(); });
    const int newPort = choice.commPort;   // 0 without a selection
    // Another device for the port number: stored before the opening, which reads it.
    const QString oldDevice = newPort >= 1 ? m_store.portDevice(newPort) : QString();
    // Both sides are compared trimmed, as portDevice() trims what it returns. An empty device
    // field means "unchanged": with /dev/ttyS0 stored for port 1, neither "" nor " /dev/ttyS0 "
    // counts as another device.
    const bool newDevice = newPort >= 1 && !choice.device.trimmed().isEmpty() && choice.device.trimmed() != oldDevice;

    if (newPort != oldPort || newDevice) {
        StepTrap trap;
        bool wasOpen = false;
        trap.attempt([&] {
            if (m_port.portOpen()) {
                // Noted before closing, since this flag decides whether the port is opened again
                // under its new number.
                wasOpen = true;
                m_port.setPortOpen(false);
            }
        });
        trap.attempt([&] { m_port.setCommPort(newPort); });
        if (!trap.failed() && newDevice && !m_store.setPortDevice(newPort, choice.device))
            trap.attempt(
                [&] { throw OperationError(QStringLiteral("The device could not be stored for Com%1").arg(newPort)); });
        if (!trap.failed() && wasOpen) {
            trap.attempt([&] { m_port.setPortOpen(true); });
            bool open = false;
            // Asks the port instead of relying on the attempt above. If the question itself fails,
            // open stays false and sending text is disabled.
            StepTrap().attempt([&] { open = m_port.portOpen(); });
            m_window.setCommandChecked(Command::PortOpen, open);
            m_window.setCommandEnabled(Command::SendText, open);
        }
        if (trap.failed()) {
            // The old number and device come back; a port closed above stays closed.
            m_prompter.warn(trap.lastMessage());
            // Undone for newPort, the number whose mapping was changed; the entry of oldPort was
            // not touched.
            if (newDevice)
                m_store.setPortDevice(newPort, oldDevice);
            StepTrap().attempt([&] { m_port.setCommPort(oldPort); });
            return false;
        }
    }

    // A list without a selection contributes the empty text; the port then rejects the string.
    StepTrap settingsTrap;
    settingsTrap.attempt([&] { m_port.setSettings(choice.settings); });
    if (settingsTrap.failed()) {
        m_prompter.warn(settingsTrap.lastMessage());
        // Keeps the editor open. A port number or device changed above stays in effect, but the
        // four keys are not saved.
        return false;
    }

    StepTrap flowTrap;
    flowTrap.attempt([&] { m_port.setHandshaking(choice.handshaking); });
    if (flowTrap.failed()) {
        m_prompter.warn(flowTrap.lastMessage());
        return false;
    }

    // The four values in their order, as the port now reports them; then reconnecting.
    PortProperties::fromPort(m_port, m_echoOn).save(m_store);
    m_store.setReconnect(choice.reconnect);
    return true;
}
