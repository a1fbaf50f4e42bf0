// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SerialPort;
class WindowControls;
class Prompter;
class ConnectionControl;
class SettingsStore;
struct ExchangeState;

// The Call menu: Dial (mnuDial, "DialPhoneNumber") sends one Hayes dial command and starts the
// connection clock; Hang Up (mnuHangUp, "HangUpPhone") sends the hang-up command, pulses DTR,
// closes the port and returns the window to its port-closed state. Neither waits for the modem:
// its answers arrive as ordinary received data.
class Dialer
{
public:
    // Where the default dial number is stored; empty unless the operator's store holds one.
    static constexpr const char *NumberSection = "Call";
    static constexpr const char *NumberKey = "DefaultNumber";

    Dialer(SerialPort &port, WindowControls &window, Prompter &prompter, ConnectionControl &connection,
           SettingsStore &settings, ExchangeState &state);

    void dial();
    void hangUp();

    // Longest time the hang-up lets its command leave the port before closing it.
    static constexpr int HandOverMs = 1000;

private:
    void handOver();
    void showPortClosed();

    SerialPort &m_port;
    WindowControls &m_window;
    Prompter &m_prompter;
    ConnectionControl &m_connection;
    SettingsStore &m_settings;
    ExchangeState &m_state;
};
