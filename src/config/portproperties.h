// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class SerialPort;
class SettingsStore;
class Prompter;
class WindowControls;

// The port's configuration as the operator sees and stores it: the settings text ("9600,n,8,1"),
// the port number, the flow-control code and the local echo flag; with them the device behind the
// port number and whether a lost device is reopened when it comes back. The properties dialog edits
// one, the start-up restore reads one from the store, and the OK of the dialog applies one to the
// port and saves it.
//
// Stored per user in section "Properties": "Settings", "CommPort", "Handshaking", "Echo", written
// together in that order; the device in "Ports/ComN" and reconnecting in "Ports/Reconnect".
struct PortProperties
{
    QString settings;       // empty when the port could not report it
    int commPort = 0;       // 1 to 16; 0 when unknown or not chosen
    int handshaking = -1;   // 0 none, 1 Xon/Xoff, 2 RTS, 3 Xon/RTS; -1 when unknown
    bool echo = false;
    QString device;   // the device behind commPort; empty: unknown or unchanged
    bool reconnect = true;

    static QString section() { return QStringLiteral("Properties"); }

    // What the port reports now, with the echo flag. A value the port cannot report stays unknown.
    static PortProperties fromPort(const SerialPort &port, bool echoOn);

    // Saves the four keys in their order. A save that fails is ignored (the store says so itself).
    void save(SettingsStore &store) const;

    bool operator==(const PortProperties &o) const;
};

// The start-up restore of the stored configuration onto the (still closed) port: "Settings", then
// "CommPort", then "Handshaking", then "Echo". A key that is missing is skipped. A Settings value
// the port rejects ends the restore silently; a CommPort that does not convert or is rejected is
// ignored; a Handshaking value that does not convert or is rejected is shown to the operator and
// ends the restore; an Echo that is not "True" or "False" (in any letter case) leaves echoOn as it is.
void restorePortConfiguration(SerialPort &port, const SettingsStore &store, Prompter &prompter, bool &echoOn);

// The Properties command: shows the port's configuration in an editor (the dialog) and applies the
// operator's choice when OK is pressed.
class PortPropertiesCommand
{
public:
    // The dialog as the command sees it. edit() shows the configuration and returns when the editor
    // closes; while it is open, each OK calls ok(choice), and the editor closes only when ok()
    // returns true.
    class Editor
    {
    public:
        virtual ~Editor() = default;
        virtual void edit(const PortProperties &shown, const std::function<bool(const PortProperties &choice)> &ok) = 0;
    };

    PortPropertiesCommand(SerialPort &port, SettingsStore &store, Prompter &prompter, WindowControls &window,
                          bool &echoOn);

    // The menu command: opens the editor on the port's configuration.
    void run(Editor &editor);

    // The configuration the editor starts from (the device and reconnecting from the store).
    PortProperties current() const;

    // The OK sequence, each step tested where it matters:
    //   the echo flag takes the choice at once (it stays even when a later test ends the sequence);
    //   a different port number, or another device for it, closes an open port, changes the number
    //   and the device ("Ports/ComN") and reopens it (the window's open-port commands follow the
    //   real state); a failure there is shown, the old number and device come back and the
    //   sequence ends;
    //   the settings text, then the flow control, are applied; a failure is shown and ends it;
    //   the four values, as the port now reports them, are saved, and reconnecting with them.
    // Returns true when the editor may close.
    bool apply(const PortProperties &choice);

private:
    SerialPort &m_port;
    SettingsStore &m_store;
    Prompter &m_prompter;
    WindowControls &m_window;
    bool &m_echoOn;
};
