// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/controls.h"

#include <QString>

// What the commands of the program change on the main window, addressed by the controls of
// common/controls.h. The window implements it over its widgets; tests use plain values.
class WindowControls
{
public:
    virtual ~WindowControls() = default;

    // A command's menu item and, where it has one, its tool bar button, together.
    virtual void setCommandEnabled(Command command, bool enabled) = 0;
    virtual bool commandEnabled(Command command) const = 0;
    virtual void setCommandChecked(Command command, bool checked) = 0;
    virtual bool commandChecked(Command command) const = 0;

    virtual void setPanelText(Panel panel, const QString &text) = 0;
    virtual QString panelText(Panel panel) const = 0;
    // The progress bar of the "Progress" panel: value of maximum; a maximum of 0 hides it.
    virtual void setProgressBar(int value, int maximum) = 0;
    virtual int progressValue() const = 0;
    virtual int progressMaximum() const = 0;

    // Brings imgConnected (true) or imgNotConnected (false) to the front.
    virtual void showConnected(bool connected) = 0;
    virtual bool connectedShown() const = 0;

    virtual void setCaption(const QString &caption) = 0;
    virtual QString caption() const = 0;

    virtual void setBoxText(HeaderBox box, const QString &text) = 0;
    virtual QString boxText(HeaderBox box) const = 0;
    // Marks a header box with what is wrong with it (its tool tip says it); an empty text clears
    // the mark. The operator's own typing in the box clears it too.
    virtual void setBoxWarning(HeaderBox box, const QString &warning)
    {
        Q_UNUSED(box);
        Q_UNUSED(warning);
    }
    virtual QString boxWarning(HeaderBox box) const
    {
        Q_UNUSED(box);
        return QString();
    }

    virtual void setGridVisible(Grid grid, bool visible) = 0;
    virtual bool gridVisible(Grid grid) const = 0;

    virtual void setDataControlText(DataControl control, const QString &text) = 0;
    virtual QString dataControlText(DataControl control) const = 0;

    virtual void setTimerInterval(WindowTimer timer, int ms) = 0;
    virtual int timerInterval(WindowTimer timer) const = 0;
    virtual void setTimerEnabled(WindowTimer timer, bool enabled) = 0;
    virtual bool timerEnabled(WindowTimer timer) const = 0;
};
