// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/sessionbus.h"

#include <QtGlobal>

#include <sys/stat.h>

namespace SessionBus {

QByteArray addressFor(const QByteArray &current, const QByteArray &runtimeDir, bool runtimeBusExists)
{
    // A value of blanks alone counts as unset. The empty result tells avoidAutolaunch() to leave
    // the variable alone.
    if (!current.trimmed().isEmpty())
        return QByteArray();
    // With a socket in /run/user/1000 this gives "unix:path=/run/user/1000/bus".
    if (!runtimeDir.isEmpty() && runtimeBusExists)
        return QByteArrayLiteral("unix:path=") + runtimeDir + QByteArrayLiteral("/bus");
    return QByteArrayLiteral("disabled:");
}

void avoidAutolaunch()
{
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    bool busExists = false;
    if (!runtimeDir.isEmpty()) {
        struct stat st
        {};
        const QByteArray socket = runtimeDir + QByteArrayLiteral("/bus");
        // The entry must be a socket: a plain file or folder named "bus" does not count, and a
        // failed stat() means no bus.
        busExists = ::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
    const QByteArray address = addressFor(qgetenv("DBUS_SESSION_BUS_ADDRESS"), runtimeDir, busExists);
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

}   // namespace SessionBus
