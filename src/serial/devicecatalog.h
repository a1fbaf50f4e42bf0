// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The serial devices found on this machine, for the operator to choose from: USB adapters (ttyUSB,
// ttyACM) and real UARTs as QSerialPortInfo lists them, each with its maker, product and serial
// number, and the stable name under /dev/serial/by-id where one exists. That name is the one to
// store for a USB device: it stays the same when the adapter is plugged into another socket (the
// ttyUSB number may not).
namespace DeviceCatalog {

struct Device
{
    QString name;          // the name to store: the by-id link where there is one, else the device
    QString device;        // the device itself: /dev/ttyUSB0
    QString description;   // "FTDI FT232R USB UART, serial A50285BI, /dev/ttyUSB0"
};

// What QSerialPortInfo says of one port.
struct PortInfo
{
    QString systemLocation;
    QString manufacturer;
    QString product;
    QString serialNumber;
};

QList<Device> devices();

// The devices from given port information and a given by-id folder (tests use their own).
QList<Device> devices(const QList<PortInfo> &ports, const QString &byIdFolder);

// The links of a by-id folder by the device each one points at.
QHash<QString, QString> byIdLinks(const QString &byIdFolder);

// A line about the device behind a name: the description of a device found, else what the name
// points at or that it is not present.
QString describe(const QString &name, const QList<Device> &found);

}   // namespace DeviceCatalog
