/*
 * Replays up to four stored texts onto the port and the caller's echo flag, giving each port call
 * its own StepTrap so that a failure is judged here and does not reach the caller. An empty text
 * skips its step, so an empty store changes nothing. The order counts: a failure that returns
 * early leaves echoOn as the caller set it.
 */
#include "config/startuprestore.h"

#include "common/errors.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "config/settingsstore.h"
#include "serial/serialport.h"

namespace {
const QString kSection = QStringLiteral("Properties");

// Surrounding spaces are accepted: " 3 " gives 3, while "3x" or a number too big for int returns
// false and leaves *out alone.
bool toWholeNumber(const QString &text, int *out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *out = v;
    return ok;
}
} // namespace

void restorePortConfiguration(SerialPort &port, const SettingsStore &store, Prompter &prompter,
                              bool &echoOn)
{
    const QString settings = store.value(kSection, QStringLiteral("Settings"));
    if (!settings.isEmpty()) {
        StepTrap trap;
        trap.attempt([&] { port.setSettings(settings); });
        if (trap.failed())
            return;   // silently: nothing else is restored
    }

    const QString commPort = store.value(kSection, QStringLiteral("CommPort"));
    if (!commPort.isEmpty()) {
        int number = 0;
        if (toWholeNumber(commPort, &number)) {
            StepTrap trap;
            trap.attempt([&] { port.setCommPort(number); });   // a rejected number is ignored
        }
    }

    const QString handshaking = store.value(kSection, QStringLiteral("Handshaking"));
    if (!handshaking.isEmpty()) {
        int code = 0;
        StepTrap trap;
        // Text that is no number is thrown inside the trap, so it takes the same path to the
        // operator as a code the port rejects.
        if (!toWholeNumber(handshaking, &code))
            trap.attempt([&] { throw OperationError(QStringLiteral("Type mismatch")); });
        else
            trap.attempt([&] { port.setHandshaking(code); });
        if (trap.failed()) {
            prompter.warn(trap.lastMessage());
            return;
        }
    }

    const QString echo = store.value(kSection, QStringLiteral("Echo")).trimmed();
    if (echo.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        echoOn = true;
    else if (echo.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        echoOn = false;
    // Anything else (missing, not a Boolean): echoOn keeps its value.
}
