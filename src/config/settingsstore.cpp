// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/settingsstore.h"

#include "config/logging.h"
#include "serial/serialport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Keeps the program's settings as texts in an INI file and adds typed access on top. The typed
// readers go through value() and the writers through setValue(), so handling of an unreadable file
// sits in those two and in startAfresh(). While m_readable is false, reads give empty texts and
// callers fall back to their defaults; the first write, or setAsideIfUnreadable(), moves the file
// aside and starts a new one. Separately, problemWith() checks a section, key and value against a
// table of known settings without touching the file.
QString userIniPath()
{
    // <config folder>/Kestrun Terminal/Kestrun Terminal.ini
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/Kestrun Terminal/Kestrun Terminal.ini");
}
}   // namespace

SettingsStore::SettingsStore() : SettingsStore(userIniPath()) {}

SettingsStore::SettingsStore(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
    // A garbled or unreadable file reads as an empty store.
    m_readable = m_settings->status() == QSettings::NoError;
    // Only noted in the log here. The file stays where it is until something is written or
    // setAsideIfUnreadable() is called.
    if (!m_readable)
        qCWarning(lcConfig) << m_settings->fileName() << "cannot be read; it reads as an empty store";
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::value(const QString &section, const QString &key) const
{
    if (!m_readable)
        return {};
    // A missing key gives an invalid variant and so an empty text; callers cannot tell it from a
    // key stored empty. An unquoted Settings=9600,n,8,1 arrives as a list of four and is joined
    // back to "9600,n,8,1".
    const QVariant v = m_settings->value(section + QLatin1Char('/') + key);
    // A value written by hand without quotes may hold commas and read back as a list.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

bool SettingsStore::setValue(const QString &section, const QString &key, const QString &text)
{
    if (!m_readable)
        startAfresh();   // rather than merging into a garbled file; it is kept aside for inspection
    // QSettings writes the INI file through QSaveFile: the file is replaced atomically.
    m_settings->setValue(section + QLatin1Char('/') + key, text);
    // Writes at once instead of waiting for the event loop, so that the status tested next covers
    // this change.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void SettingsStore::startAfresh()
{
    // Copied first, because the object that knows the path is destroyed on the next line, before
    // its file is renamed.
    const QString path = m_settings->fileName();
    m_settings.reset();
    // QFile::rename does not overwrite, so an older .garbled file has to go first. One such file
    // is kept at a time.
    QFile::remove(path + QStringLiteral(".garbled"));
    QFile::rename(path, path + QStringLiteral(".garbled"));
    // With the old file moved away this opens on a missing file, which QSettings treats as empty
    // and not as an error.
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    m_readable = true;
}

QString SettingsStore::setAsideIfUnreadable()
{
    // Must be asked before the first write: setValue() also calls startAfresh(), after which the
    // store counts as readable and there is nothing left to report.
    if (m_readable)
        return QString();
    const QString path = m_settings->fileName();
    startAfresh();
    const QString kept = path + QStringLiteral(".garbled");
    // startAfresh() does not return whether the renaming worked, so the message is chosen by
    // looking for the kept file.
    if (!QFile::exists(kept))
        return QStringLiteral("The settings file %1 could not be read; using defaults; it could not be kept as %2.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept));
    return QStringLiteral("The settings file %1 could not be read; using defaults; the old file is kept as %2.")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept));
}

int SettingsStore::resultsStallSeconds(QString *ignored) const
{
    const QString text = value(QStringLiteral("Results"), QStringLiteral("StallSeconds")).trimmed();
    // A missing or blank value is the normal case and takes the default without a message; ignored
    // is filled when a value is present but unusable.
    if (text.isEmpty())
        return DefaultResultsStallSeconds;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // Both limits are allowed: 3 and 600 pass, 2 and 601 do not. The table in problemWith()
    // repeats this range, so change them together.
    if (ok && seconds >= 3 && seconds <= 600)
        return seconds;
    if (ignored)
        *ignored = QStringLiteral("The setting Results/StallSeconds = \"%1\" in %2 was ignored: it must be a whole "
                                  "number of seconds from 3 to 600; %3 s is used.")
                       .arg(text, QDir::toNativeSeparators(filePath()), QString::number(DefaultResultsStallSeconds));
    return DefaultResultsStallSeconds;
}

qint64 SettingsStore::trafficMemoryBytes(QString *ignored) const
{
    const qint64 fallback = qint64(DefaultTrafficMemoryMiB) << 20;
    const QString text = value(QStringLiteral("Monitor"), QStringLiteral("TrafficMemoryMiB")).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int mib = text.toInt(&ok);
    // Widened to 64 bits before the shift by 20, which multiplies by 1,048,576. The upper limit of
    // 1024 MiB gives 1,073,741,824 bytes. problemWith() repeats this range too.
    if (ok && mib >= 1 && mib <= 1024)
        return qint64(mib) << 20;
    if (ignored)
        *ignored = QStringLiteral("The setting Monitor/TrafficMemoryMiB = \"%1\" in %2 was ignored: it must be a "
                                  "whole number of MiB from 1 to 1024; %3 MiB is used.")
                       .arg(text, QDir::toNativeSeparators(filePath()), QString::number(DefaultTrafficMemoryMiB));
    return fallback;
}

QString SettingsStore::language() const
{
    return value(QStringLiteral("View"), QStringLiteral("Language")).trimmed();
}

bool SettingsStore::setLanguage(const QString &code)
{
    return setValue(QStringLiteral("View"), QStringLiteral("Language"), code);
}

// Returns an empty text when there is no objection, otherwise the reason. On a match section and
// key are rewritten in the table's spelling, so "properties" and "commport" become "Properties"
// and "CommPort". An unlisted key also returns an empty text, and only the unknown flag tells the
// two cases apart.
QString SettingsStore::problemWith(QString &section, QString &key, const QString &value, bool *unknown)
{
    enum class Kind {
        Any,
        Bool,
        Number,
        PortSettings,
    };
    struct Known
    {
        const char *section, *key;
        Kind kind;
        // The limits are inclusive and are read for Kind::Number alone.
        int low = 0, high = 0;
    };
    static const Known known[] = {
        {"Properties", "Settings", Kind::PortSettings},
        {"Properties", "CommPort", Kind::Number, 1, 16},
        {"Properties", "Handshaking", Kind::Number, 0, 3},
        {"Properties", "Echo", Kind::Bool},
        {"Ports", "Reconnect", Kind::Bool},
        {"Monitor", "Visible", Kind::Bool},
        {"Monitor", "Height", Kind::Number, 1, 100000},
        {"Monitor", "TrafficMemoryMiB", Kind::Number, 1, 1024},
        {"Results", "StallSeconds", Kind::Number, 3, 600},
        {"Call", "DefaultNumber", Kind::Any},
        {"Central", "Host", Kind::Any},
        {"Central", "Port", Kind::Number, 1, 65535},
        {"Central", "Database", Kind::Any},
        {"Central", "User", Kind::Any},
        {"Central", "SslMode", Kind::Any},
        {"Central", "HostName", Kind::Any},
        {"Central", "HostId", Kind::Any},
        {"View", "Language", Kind::Any},
    };
    if (unknown)
        *unknown = false;
    const QString text = value.trimmed();
    // Ports/Com1 ... Ports/Com16: the device behind a port number.
    if (section.compare(QLatin1String("Ports"), Qt::CaseInsensitive) == 0
        && key.startsWith(QLatin1String("Com"), Qt::CaseInsensitive)) {
        section = QStringLiteral("Ports");
        bool ok = false;
        const int n = key.mid(3).toInt(&ok);
        // Comparing with the number written back refuses other spellings of it: "Com01" converts
        // to 1, but "01" is not "1". Otherwise several keys could stand for one port.
        if (!ok || n < 1 || n > 16 || key.mid(3) != QString::number(n))
            return QStringLiteral("there is no port %1: the ports are Com1 to Com16").arg(key);
        key = QStringLiteral("Com") + QString::number(n);
        return text.isEmpty() ? QStringLiteral("the device of a port cannot be empty") : QString();
    }
    for (const Known &k : known) {
        if (section.compare(QLatin1String(k.section), Qt::CaseInsensitive) != 0
            || key.compare(QLatin1String(k.key), Qt::CaseInsensitive) != 0)
            continue;
        section = QString::fromLatin1(k.section);
        key = QString::fromLatin1(k.key);
        switch (k.kind) {
        case Kind::Any: return QString();
        case Kind::Bool:
            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                || text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return QString();
            return QStringLiteral("it is True or False");
        case Kind::Number: {
            bool ok = false;
            const int n = text.toInt(&ok);
            if (ok && n >= k.low && n <= k.high)
                return QString();
            return QStringLiteral("it is a whole number from %1 to %2")
                .arg(QString::number(k.low), QString::number(k.high));
        }
        // Gets the value untrimmed, unlike the other kinds, and leaves the verdict to the serial
        // port's own check.
        case Kind::PortSettings: return SerialPort::settingsProblem(value);
        }
    }
    if (unknown)
        *unknown = true;
    return QString();
}

QString SettingsStore::filePath() const
{
    return m_settings->fileName();
}

QString SettingsStore::portDevice(int commPort) const
{
    const QString configured = value(QStringLiteral("Ports"), QStringLiteral("Com%1").arg(commPort)).trimmed();
    // A blank entry counts as not configured, so the caller gets the platform's default name and
    // not an empty one.
    return configured.isEmpty() ? defaultPortDevice(commPort) : configured;
}

bool SettingsStore::setPortDevice(int commPort, const QString &device)
{
    // Storing an empty device therefore brings back the default name at the next portDevice().
    return setValue(QStringLiteral("Ports"), QStringLiteral("Com%1").arg(commPort), device.trimmed());
}

bool SettingsStore::reconnect() const
{
    // On unless the text is "False" in some letter case: a missing key, an unreadable file or an
    // unknown word leaves reconnecting on.
    return value(QStringLiteral("Ports"), QStringLiteral("Reconnect"))
               .trimmed()
               .compare(QLatin1String("False"), Qt::CaseInsensitive)
        != 0;
}

bool SettingsStore::setReconnect(bool on)
{
    return setValue(QStringLiteral("Ports"), QStringLiteral("Reconnect"),
                    on ? QStringLiteral("True") : QStringLiteral("False"));
}

QString SettingsStore::defaultPortDevice(int commPort)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(commPort);
#else
    // These device names count from 0 and the port numbers from 1, so Com1 is /dev/ttyS0 and Com16
    // is /dev/ttyS15.
    return QStringLiteral("/dev/ttyS%1").arg(commPort - 1);
#endif
}
