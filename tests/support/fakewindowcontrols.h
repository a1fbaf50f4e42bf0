// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/windowcontrols.h"

#include <QHash>
#include <QSet>

// The main window's controls as plain values, for tests of commands without widgets. Values are
// kept under the controls' design names, so tests read them by the names the window shows
// ("mnuSendText", "TransmitTextFile", "Status", "txtseats", "Timer1"); a name that no control has
// stops the test at once (a misspelt name would otherwise pass silently).
class FakeWindowControls : public WindowControls
{
public:
    void setCommandEnabled(Command command, bool enabled) override;
    bool commandEnabled(Command command) const override { return !disabled.contains(menuName(command)); }
    void setCommandChecked(Command command, bool on) override;
    bool commandChecked(Command command) const override { return checked.contains(menuName(command)); }
    void setPanelText(Panel panel, const QString &text) override { panels[panelKey(panel)] = text; }
    QString panelText(Panel panel) const override { return panels.value(panelKey(panel)); }
    void setProgressBar(int value, int maximum) override
    {
        progress = value;
        progressMax = maximum;
    }
    int progressValue() const override { return progress; }
    int progressMaximum() const override { return progressMax; }
    void showConnected(bool connected) override { connected_ = connected; }
    bool connectedShown() const override { return connected_; }
    void setCaption(const QString &caption) override { caption_ = caption; }
    QString caption() const override { return caption_; }
    void setBoxText(HeaderBox box, const QString &text) override { boxes[boxName(box)] = text; }
    QString boxText(HeaderBox box) const override { return boxes.value(boxName(box)); }
    void setBoxWarning(HeaderBox box, const QString &warning) override { boxWarnings[boxName(box)] = warning; }
    QString boxWarning(HeaderBox box) const override { return boxWarnings.value(boxName(box)); }
    void setGridVisible(Grid grid, bool visible) override { gridsShown[gridName(grid)] = visible; }
    bool gridVisible(Grid grid) const override { return gridsShown.value(gridName(grid)); }
    void setDataControlText(DataControl c, const QString &text) override { dataControls[dataControlName(c)] = text; }
    QString dataControlText(DataControl c) const override { return dataControls.value(dataControlName(c)); }
    void setTimerInterval(WindowTimer timer, int ms) override { intervals[timerName(timer)] = ms; }
    int timerInterval(WindowTimer timer) const override { return intervals.value(timerName(timer)); }
    void setTimerEnabled(WindowTimer timer, bool enabled) override;
    bool timerEnabled(WindowTimer timer) const override { return timersOn.contains(timerName(timer)); }

    // The same by design name: a menu item's name or a tool bar key, a panel key, a timer's name.
    void setCommandEnabled(const QString &name, bool enabled) { setCommandEnabled(command(name), enabled); }
    bool commandEnabled(const QString &name) const { return commandEnabled(command(name)); }
    void setCommandChecked(const QString &name, bool on) { setCommandChecked(command(name), on); }
    bool commandChecked(const QString &name) const { return commandChecked(command(name)); }
    void setPanelText(const QString &key, const QString &text) { setPanelText(panel(key), text); }
    QString panelText(const QString &key) const { return panelText(panel(key)); }
    void setTimerEnabled(const QString &name, bool enabled) { setTimerEnabled(timer(name), enabled); }
    bool timerEnabled(const QString &name) const { return timerEnabled(timer(name)); }
    int timerInterval(const QString &name) const { return timerInterval(timer(name)); }
    void setBoxText(const QString &name, const QString &text) { setBoxText(box(name), text); }
    QString boxText(const QString &name) const { return boxText(box(name)); }
    bool gridVisible(const QString &name) const { return gridVisible(grid(name)); }
    QString dataControlText(const QString &name) const { return dataControlText(dataControl(name)); }

    static Command command(const QString &name);
    static Panel panel(const QString &key);
    static WindowTimer timer(const QString &name);
    static HeaderBox box(const QString &name);
    static Grid grid(const QString &name);
    static DataControl dataControl(const QString &name);

    QSet<QString> disabled;   // menu item names of the commands disabled; all others are enabled
    QSet<QString> checked;
    QHash<QString, QString> panels;
    QHash<QString, QString> boxes;
    QHash<QString, QString> boxWarnings;
    QHash<QString, int> intervals;
    QHash<QString, bool> gridsShown;
    QHash<QString, QString> dataControls;
    int progress = 0;
    int progressMax = 0;
    QSet<QString> timersOn;
    bool connected_ = false;
    QString caption_ = QStringLiteral("Kestrun Terminal");
};
