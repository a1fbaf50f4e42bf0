// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/devicecatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

namespace DeviceCatalog {

// Builds the operator's list of serial devices and describes a stored name against it. The
// system's ports are copied into plain PortInfo records, byIdLinks() maps each real device path to
// its stable link, and the two-argument overload joins both. describe() then searches such a list,
// and asks the file system only when nothing in it matches.
QList<Device> devices()
{
    QList<PortInfo> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.systemLocation(), info.manufacturer(), info.description(), info.serialNumber()});
    return devices(ports, QStringLiteral("/dev/serial/by-id"));
}

QList<Device> devices(const QList<PortInfo> &ports, const QString &byIdFolder)
{
    const QHash<QString, QString> links = byIdLinks(byIdFolder);
    QList<Device> out;
    for (const PortInfo &p : ports) {
        Device d;
        d.device = p.systemLocation;
        // The lookup uses the resolved path because byIdLinks() keys its links that way; without a
        // link the system location becomes the name.
        d.name = links.value(QFileInfo(p.systemLocation).canonicalFilePath(), p.systemLocation);
        QStringList parts;
        const QString maker = p.manufacturer.trimmed();
        const QString product = p.product.trimmed();
        // Avoids naming the maker twice: "FTDI" with "FTDI FT232R" gives "FTDI FT232R", while
        // "FTDI" with "FT232R" gives the same text by joining.
        if (!maker.isEmpty() || !product.isEmpty())
            parts << (product.startsWith(maker) ? product : (maker + QLatin1Char(' ') + product).trimmed());
        if (!p.serialNumber.trimmed().isEmpty())
            parts << QStringLiteral("serial ") + p.serialNumber.trimmed();
        parts << p.systemLocation;
        d.description = parts.join(QStringLiteral(", "));
        out.append(d);
    }
    return out;
}

QHash<QString, QString> byIdLinks(const QString &byIdFolder)
{
    QHash<QString, QString> links;
    const QDir dir(byIdFolder);
    // QDir::System is needed to list links to device nodes, which are not regular files. Sorting
    // by name makes the choice repeatable when several links share a target: the first is kept.
    for (const QFileInfo &link : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!link.isSymLink())
            continue;
        const QString target = link.canonicalFilePath();
        // A dangling link resolves to an empty path and is left out.
        if (!target.isEmpty() && !links.contains(target))
            links.insert(target, link.absoluteFilePath());
    }
    return links;
}

QString describe(const QString &name, const QList<Device> &found)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return QString();
    const QFileInfo info(wanted);
    const QString canonical = info.canonicalFilePath();
    // Comparing resolved paths also finds a device stored under a different link to it.
    for (const Device &d : found)
        if (d.name == wanted || d.device == wanted
            || (!canonical.isEmpty() && QFileInfo(d.device).canonicalFilePath() == canonical))
            return d.description;
    if (canonical.isEmpty())
        return info.isSymLink() ? QCoreApplication::translate("DeviceCatalog", "points to %1, which is not present")
                                      .arg(info.symLinkTarget())
                                : QCoreApplication::translate("DeviceCatalog", "not present on this machine");
    // The resolved path is added only when it differs from the name given, as it does for a
    // symbolic link.
    return canonical == info.absoluteFilePath()
        ? QCoreApplication::translate("DeviceCatalog", "present")
        : QCoreApplication::translate("DeviceCatalog", "present, %1").arg(canonical);
}

}   // namespace DeviceCatalog
