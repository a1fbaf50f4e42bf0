// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The lock on a serial device that other terminal programs respect:
// - the UUCP lock file "LCK..<name>" in the lock folder (/var/lock on Debian), holding the process
//   id as text on its first line. QSerialPort writes and removes it itself (with QLockFile); what it
//   does not do is respect a lock of another program that is older than QLockFile's stale time, so
//   the holder of a lock file is checked before opening;
// - an exclusive flock() on the open device, which covers every name of the same device and the
//   programs that lock that way.
namespace PortLock {

// The lock file QSerialPort uses for a device path: the first writable folder of its list, then
// "LCK.." and the path without "/dev/", slashes as underscores ("/dev/ttyUSB0": "LCK..ttyUSB0").
QString lockFilePath(const QString &devicePath);
QString lockFilePath(const QString &devicePath, const QString &lockFolder);

// The process id in a lock file when that process is alive and is not this one; 0 when there is
// no such file, it names no process, or the process is gone (a stale lock). A lock file in
// QLockFile's form counts only while its writer still locks it.
qint64 liveHolder(const QString &lockFile);

// Takes an exclusive flock on an open descriptor. False when another open file of the device
// holds one.
bool lockDescriptor(int fd);

// The process that holds a flock on the device (read from /proc/locks); 0 when none is found.
qint64 flockHolder(const QString &devicePath);

}   // namespace PortLock
