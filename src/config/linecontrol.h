// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class SerialPort;
class Prompter;
class WindowControls;

// The commands of the "&MSComm" menu: direct access to five settings of the serial port and three
// line-state queries. They act on the port at once, never open or close it, and save nothing.
// Each slot is the Click of the menu item named beside it.
class LineControl : public QObject
{
    Q_OBJECT
public:
    LineControl(SerialPort &port, Prompter &prompter, WindowControls &window, QObject *parent = nullptr);

    // The input box's default text for a current value: " 5", " 0", "-5".
    static QString defaultText(int value);

public slots:
    void inputLen();        // mnuInputLen
    void rThreshold();      // mnuRThreshold
    void sThreshold();      // mnuSThreshold
    void parityReplace();   // mnuParRep
    void dtrEnable();       // mnuDTREnable: toggles DTR; the check mark shows the port's value
    void cdHolding();       // mnuHCD
    void ctsHolding();      // mnuHCTS
    void dsrHolding();      // mnuHDSR

private:
    void editNumber(int (SerialPort::*get)() const, void (SerialPort::*set)(int), const QString &prompt,
                    const QString &title);
    void showLineState(bool (SerialPort::*get)() const, const QString &name);

    SerialPort &m_port;
    Prompter &m_prompter;
    WindowControls &m_window;
};
