#include "support/fakewindowcontrols.h"

void FakeWindowControls::setCommandEnabled(const QString &name, bool enabled)
{
    if (enabled)
        disabled.remove(name);
    else
        disabled.insert(name);
}

bool FakeWindowControls::commandEnabled(const QString &name) const
{
    return !disabled.contains(name);
}

void FakeWindowControls::setCommandChecked(const QString &name, bool on)
{
    if (on)
        checked.insert(name);
    else
        checked.remove(name);
}

bool FakeWindowControls::commandChecked(const QString &name) const
{
    return checked.contains(name);
}

void FakeWindowControls::setTimerEnabled(const QString &name, bool enabled)
{
    if (enabled)
        timersOn.insert(name);
    else
        timersOn.remove(name);
}
