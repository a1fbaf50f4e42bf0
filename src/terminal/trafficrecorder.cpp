// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/trafficrecorder.h"

#include "terminal/logging.h"

#include <QDateTime>

// Hands each chunk to the model and, while a file is open, also queues it as a UTF-8 text line in
// m_waiting. The first queued line starts a single-shot timer, whose timeout has flushFile() write
// the whole queue in one go. stopFile() flushes before it closes, and both startFile() and the
// destructor go through it, so waiting lines go to the file they were meant for.
TrafficRecorder::TrafficRecorder(qint64 memoryLimit, QObject *parent) : QObject(parent), m_model(memoryLimit)
{
    m_flush.setSingleShot(true);
    m_flush.setInterval(FileFlushMs);
    connect(&m_flush, &QTimer::timeout, this, &TrafficRecorder::flushFile);
}

TrafficRecorder::~TrafficRecorder()
{
    stopFile();
}

void TrafficRecorder::record(qint64 time, TrafficFormat::Direction direction, const QByteArray &bytes)
{
    m_model.append(time, direction, bytes);
    if (!m_file.isOpen())
        return;
    m_waiting += TrafficFormat::line(time, direction, bytes, m_model.hex()).toUtf8();
    m_waiting += '\n';
    // A running timer is not started again, so steady traffic cannot keep putting the write off.
    if (!m_flush.isActive())
        m_flush.start();
}

void TrafficRecorder::note(const QString &text)
{
    record(QDateTime::currentMSecsSinceEpoch(), TrafficFormat::Direction::Note, text.toUtf8());
}

bool TrafficRecorder::startFile(const QString &path, bool append, QString *error)
{
    stopFile();
    m_file.setFileName(path);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!m_file.open(mode)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}

void TrafficRecorder::stopFile()
{
    if (!m_file.isOpen())
        return;
    flushFile();
    m_file.close();
}

void TrafficRecorder::flushFile()
{
    m_flush.stop();
    if (!m_file.isOpen() || m_waiting.isEmpty())
        return;
    const qint64 written = m_file.write(m_waiting);
    if (written == m_waiting.size()) {
        m_waiting.clear();
        return;
    }
    // Both are copied first because close() clears the error string.
    const QString path = m_file.fileName();
    const QString error = m_file.errorString();
    qCWarning(lcTerminal) << "traffic file" << path << "failed:" << error;
    m_waiting.clear();
    m_file.close();
    emit fileFailed(path, error);
}
