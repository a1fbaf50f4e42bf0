// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakewindowcontrols.h"

#include <QtGlobal>

namespace {

// Records command and timer states in sets keyed by design name, and turns names into enum values
// for the name-based overloads. Each such lookup passes through known(), which ends the process
// with qFatal() when nothing matches, so callers need no error path and the dereference is reached
// only with a value.
template <typename T> T known(const std::optional<T> &value, const char *what, const QString &name)
{
    if (!value)
        qFatal("FakeWindowControls: no %s is named \"%s\"", what, qPrintable(name));
    return *value;
}

}   // namespace

// The set holds the exceptions, so a command that was never touched counts as enabled.
void FakeWindowControls::setCommandEnabled(Command c, bool enabled)
{
    if (enabled)
        disabled.remove(menuName(c));
    else
        disabled.insert(menuName(c));
}

void FakeWindowControls::setCommandChecked(Command c, bool on)
{
    if (on)
        checked.insert(menuName(c));
    else
        checked.remove(menuName(c));
}

// Here membership means on, the reverse of the disabled set: an untouched timer reads as off.
void FakeWindowControls::setTimerEnabled(WindowTimer t, bool enabled)
{
    if (enabled)
        timersOn.insert(timerName(t));
    else
        timersOn.remove(timerName(t));
}

Command FakeWindowControls::command(const QString &name)
{
    return known(commandForName(name), "command", name);
}

Panel FakeWindowControls::panel(const QString &key)
{
    return known(panelForKey(key), "status panel", key);
}

WindowTimer FakeWindowControls::timer(const QString &name)
{
    return known(timerForName(name), "timer", name);
}

HeaderBox FakeWindowControls::box(const QString &name)
{
    return known(boxForName(name), "header box", name);
}

Grid FakeWindowControls::grid(const QString &name)
{
    return known(gridForName(name), "grid", name);
}

DataControl FakeWindowControls::dataControl(const QString &name)
{
    return known(dataControlForName(name), "data control", name);
}
