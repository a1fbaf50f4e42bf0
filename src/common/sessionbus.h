// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Where no D-Bus session bus is running (a bare X session, a remote login, a kiosk), the D-Bus
// library that Qt's platform support loads starts one of its own ("autolaunch" through
// dbus-launch), and the window waits for it: seconds on some machines. The program does not need
// a session bus, so before the application object is made it names the bus to use: the one given
// in DBUS_SESSION_BUS_ADDRESS, else the user's bus socket in XDG_RUNTIME_DIR where there is one,
// else none at all ("disabled:", which the library refuses at once).
namespace SessionBus {

// The address to set, given the environment's: empty when DBUS_SESSION_BUS_ADDRESS is to stay as
// it is (it names a bus).
QByteArray addressFor(const QByteArray &current, const QByteArray &runtimeDir, bool runtimeBusExists);

// Sets DBUS_SESSION_BUS_ADDRESS as addressFor() says. Call before the QGuiApplication is made.
void avoidAutolaunch();

}   // namespace SessionBus
