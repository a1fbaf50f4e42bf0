// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/steptrap.h"

#include <QObject>
#include <QString>
#include <QTimer>

class SerialPort;
class WindowControls;
class Prompter;
class ConnectionControl;
class SettingsStore;

// The Call menu: Dial (mnuDial, "DialPhoneNumber") sends one Hayes dial command and starts the
// connection clock; Hang Up (mnuHangUp, "HangUpPhone") sends the hang-up command, pulses DTR,
// closes the port and returns the window to its port-closed state. Neither waits for the modem:
// its answers arrive as ordinary received data. The hang-up lets "ATH" leave the port first: when
// the port cannot hand it to the driver at once, the rest of the hang-up follows once it has (or
// after HandOverMs), in a later pass.
class Dialer : public QObject
{
    Q_OBJECT
public:
    // Where the default dial number is stored; empty unless the operator's store holds one.
    static constexpr const char *NumberSection = "Call";
    static constexpr const char *NumberKey = "DefaultNumber";

    Dialer(SerialPort &port, WindowControls &window, Prompter &prompter, ConnectionControl &connection,
           SettingsStore &settings, QObject *parent = nullptr);

    void dial();
    void hangUp();
    // The number entered at the last dial prompt.
    const QString &phoneNumber() const { return m_phoneNumber; }

    // Longest time the hang-up lets its command leave the port before closing it.
    static constexpr int HandOverMs = 1000;

private:
    void finishHangUp();
    void showPortClosed();

    SerialPort &m_port;
    WindowControls &m_window;
    Prompter &m_prompter;
    ConnectionControl &m_connection;
    SettingsStore &m_settings;
    QString m_phoneNumber;
    StepTrap m_hangUpSteps;   // the hang-up's steps, across its wait for "ATH"
    QTimer m_handOver;
};
