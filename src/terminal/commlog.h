// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The communications log file: plain bytes, appended at its end, flushed after every write so a
// crash loses nothing that was shown.
class CommLog
{
public:
    // Opens (creating if missing) for appending. On failure returns false with the error text.
    bool open(const QString &path, QString *error);
    // Writes and flushes; on failure returns false with the error text (the log stays open).
    bool write(const QByteArray &bytes, QString *error);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    // The old file number of the log: 1 while a log is open, 0 when none.
    int logFileNumber() const { return isOpen() ? 1 : 0; }
    QString path() const { return m_file.fileName(); }

private:
    bool stillNamed() const;

    QFile m_file;
    bool m_removed = false;   // the file was removed or replaced while open
};
