#pragma once

#include <QString>

// What the commands of the program change on the main window, addressed by the controls'
// design names: menu items ("mnuSendText"), tool bar buttons by key ("TransmitTextFile"),
// status panels by key ("Status"), header text boxes ("txtWardNO") and timers ("Timer1").
// The window implements it over its widgets; tests use a plain map.
class WindowControls
{
public:
    virtual ~WindowControls() = default;

    // Menu items by name and tool bar buttons by key.
    virtual void setCommandEnabled(const QString &name, bool enabled) = 0;
    virtual bool commandEnabled(const QString &name) const = 0;
    virtual void setCommandChecked(const QString &name, bool checked) = 0;
    virtual bool commandChecked(const QString &name) const = 0;

    virtual void setPanelText(const QString &key, const QString &text) = 0;
    virtual QString panelText(const QString &key) const = 0;

    // Brings imgConnected (true) or imgNotConnected (false) to the front.
    virtual void showConnected(bool connected) = 0;
    virtual bool connectedShown() const = 0;

    virtual void setCaption(const QString &caption) = 0;
    virtual QString caption() const = 0;

    virtual void setBoxText(const QString &name, const QString &text) = 0;
    virtual QString boxText(const QString &name) const = 0;

    // The grids flxVoters, flxCand, flxRes.
    virtual void setGridVisible(const QString &name, bool visible) = 0;
    virtual bool gridVisible(const QString &name) const = 0;

    virtual void setTimerInterval(const QString &name, int ms) = 0;
    virtual int timerInterval(const QString &name) const = 0;
    virtual void setTimerEnabled(const QString &name, bool enabled) = 0;
    virtual bool timerEnabled(const QString &name) const = 0;
};
