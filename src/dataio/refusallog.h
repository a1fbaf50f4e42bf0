// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QTemporaryFile>
#include <memory>

// The rows an import refused, each with its place in the source and the reasons. The first
// entries are kept in memory for the operator to read; all of them are written as they come to a
// temporary CSV file, so a file with a million bad rows does not fill the memory. save() copies
// that list to where the operator wants it.
class RefusalLog
{
public:
    struct Entry
    {
        QString placeName;   // "line", "row"
        qint64 place = 0;
        QString reason;
    };
    static constexpr int KeptInMemory = 1000;

    RefusalLog();
    ~RefusalLog();

    void add(const QString &placeName, qint64 place, const QString &reason);
    qint64 count() const { return m_count; }
    const QList<Entry> &first() const { return m_first; }   // up to KeptInMemory entries
    // One line per entry for a report: "line 7: WardNo: not a whole number ("7a")".
    static QString lineText(const Entry &entry);

    // Writes the whole list as CSV (header "Line,Reason") to path; throws OperationError.
    void save(const QString &path) const;

private:
    std::unique_ptr<QTemporaryFile> m_file;
    QList<Entry> m_first;
    qint64 m_count = 0;
    bool m_fileFailed = false;
};
