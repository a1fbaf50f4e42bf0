// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modem/connectioncontrol.h"

#include <QDateTime>

class SerialPort;
class WindowControls;
class Prompter;
class Clock;

// The port toggle and the connection clock: after every toggle the window's commands and
// indicators follow the port's real state.
class PortConnection : public ConnectionControl
{
public:
    PortConnection(SerialPort &port, WindowControls &window, Prompter &prompter, Clock &clock);

    // Flips the port between open and closed and brings the window into line.
    void toggle() override;
    // Applies the open or closed state to the menu check mark, commands, indicator, "Settings"
    // panel and clock, as after a toggle.
    void applyPortState(bool open);
    // The "Settings" panel shows the settings the port has now (after a change while it is open).
    void showSettings();

    void StartConnectClock() override;
    void StopConnectClock() override;
    void clockTick();   // Timer1, every second while enabled: the whole seconds elapsed
    QDateTime connectStart() const { return m_connectStart; }
    // "hh:nn:ss" of the time-of-day part of the elapsed time.
    static QString formatElapsed(qint64 elapsedMs);

private:
    SerialPort &m_port;
    WindowControls &m_window;
    Prompter &m_prompter;
    Clock &m_clock;
    QDateTime m_connectStart;   // zero date and time until the clock first starts
};
