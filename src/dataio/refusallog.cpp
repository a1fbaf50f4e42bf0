// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/refusallog.h"

#include "common/errors.h"
#include "dataio/csvreader.h"

#include <QDir>
#include <QSaveFile>

// Collects refused rows one at a time and exports them on request. Each add() counts the row,
// keeps it in memory while there is room and appends it to a temporary CSV made on the first call.
// save() copies that CSV, or writes the in-memory entries when it is absent or has failed.
RefusalLog::RefusalLog() = default;
RefusalLog::~RefusalLog() = default;

void RefusalLog::add(const QString &placeName, qint64 place, const QString &reason)
{
    ++m_count;
    if (m_first.size() < KeptInMemory)
        m_first.append(Entry{placeName, place, reason});
    if (m_fileFailed)
        return;
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kt-refused-XXXXXX.csv"));
        if (!m_file->open()) {
            m_fileFailed = true;
            return;
        }
        // The first refused row's placeName fixes the header for the whole file.
        CsvWriter(*m_file).writeRow({placeName == QLatin1String("row") ? QStringLiteral("Row") : QStringLiteral("Line"),
                                     QStringLiteral("Reason")});
    }
    if (!CsvWriter(*m_file).writeRow({QString::number(place), reason}))
        m_fileFailed = true;
}

QString RefusalLog::lineText(const Entry &entry)
{
    return QStringLiteral("%1 %2: %3").arg(entry.placeName, QString::number(entry.place), entry.reason);
}

void RefusalLog::save(const QString &path) const
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw OperationError(
            QStringLiteral("%1: cannot be written: %2").arg(QDir::toNativeSeparators(path), out.errorString()));
    if (m_file && !m_fileFailed) {
        m_file->flush();
        m_file->seek(0);
        while (!m_file->atEnd()) {
            const QByteArray block = m_file->read(1 << 16);
            // Leaving the loop is enough: QSaveFile remembers a write error, so commit() below
            // fails and the target is not replaced.
            if (out.write(block) != block.size())
                break;
        }
        // Back to the end, so an add() after this save appends instead of overwriting rows.
        m_file->seek(m_file->size());
    } else {
        // The temporary file could not be written: what is in memory is what there is.
        CsvWriter w(out);
        // Also reached when nothing was refused: the output is then this header alone.
        w.writeRow({QStringLiteral("Line"), QStringLiteral("Reason")});
        for (const Entry &e : m_first)
            w.writeRow({QString::number(e.place), e.reason});
    }
    if (!out.commit())
        throw OperationError(
            QStringLiteral("%1: cannot be written: %2").arg(QDir::toNativeSeparators(path), out.errorString()));
}
