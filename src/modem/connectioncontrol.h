// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the Call menu needs of the port connection: the port toggle (opens a closed port, or says
// why it cannot) and the connection clock.
class ConnectionControl
{
public:
    virtual ~ConnectionControl() = default;
    virtual void toggle() = 0;
    virtual void StartConnectClock() = 0;
    virtual void StopConnectClock() = 0;
};
