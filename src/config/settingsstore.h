// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class QSettings;

// The per-user settings store: text values by section and key, application "Kestrun Terminal".
// On Linux the INI file "Kestrun Terminal/Kestrun Terminal.ini" in the user's configuration folder.
// A missing key reads as the empty text. A file that is missing, unreadable or garbled reads as an
// empty store. Writes replace the file atomically (a crash while saving leaves the old values).
class SettingsStore
{
public:
    SettingsStore();                                  // the user's store
    explicit SettingsStore(const QString &iniPath);   // a given file (tests)
    ~SettingsStore();

    QString value(const QString &section, const QString &key) const;
    // Returns false when the value could not be written to the file.
    bool setValue(const QString &section, const QString &key, const QString &text);
    QString filePath() const;

    // A file that could not be read (garbled, or not readable) is renamed to "<file>.garbled" and
    // the store starts empty. Returns the text to tell the operator, once; empty when the file
    // was fine (or missing).
    QString setAsideIfUnreadable();

    // Results/StallSeconds: how long a results collection waits for the unit's next text before
    // it holds, in whole seconds from 3 to 600 (default 10). A stored text that is no such number
    // is ignored, and *ignored then says so.
    int resultsStallSeconds(QString *ignored = nullptr) const;
    static constexpr int DefaultResultsStallSeconds = 10;

    // Monitor/TrafficMemoryMiB: the memory the traffic view's ring may take, whole MiB from 1 to
    // 1024 (default 2). Returns bytes; a stored text that is no such number is ignored, and
    // *ignored then says so.
    qint64 trafficMemoryBytes(QString *ignored = nullptr) const;
    static constexpr int DefaultTrafficMemoryMiB = 2;

    // Device behind a port number: section "Ports", keys "Com1".."Com16";
    // defaults /dev/ttyS0../dev/ttyS15 (COM1..COM16 on Windows).
    QString portDevice(int commPort) const;
    static QString defaultPortDevice(int commPort);
    // Maps a port number to a device ("Ports/ComN"); false when it could not be written.
    bool setPortDevice(int commPort, const QString &device);

    // Whether a lost device is reopened when it comes back: "Ports/Reconnect", "True" or "False";
    // on unless it says "False".
    bool reconnect() const;
    bool setReconnect(bool on);

    // View/Language: the language of the window, "en", "hi" or "mr"; empty (or anything else)
    // for the system's. Read at start: a change takes effect at the next start.
    QString language() const;
    bool setLanguage(const QString &code);

    // A value for SECTION/KEY as the program reads it. `section` and `key` come back in the
    // program's spelling when they name a known setting in another letter case. The result is
    // why the program would refuse the value (empty when it takes it); *unknown is set for a key
    // the program does not read.
    static QString problemWith(QString &section, QString &key, const QString &value, bool *unknown = nullptr);

private:
    void startAfresh();

    std::unique_ptr<QSettings> m_settings;
    bool m_readable = true;
};
