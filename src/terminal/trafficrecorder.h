// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "terminal/trafficformat.h"
#include "terminal/trafficmodel.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

// Where the line's traffic goes for the operator to see: the traffic view's ring (TrafficModel)
// and, while the option is on, a text file with one line per chunk (the view's form, with its time
// stamp). Lines for the file are collected and written every 100 ms, so the line never waits for
// the disk; a write that fails stops the file and says why (fileFailed). The communications log of
// the terminal box is another file and keeps its own form.
class TrafficRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int FileFlushMs = 100;

    explicit TrafficRecorder(qint64 memoryLimit = TrafficModel::DefaultMemoryLimit, QObject *parent = nullptr);
    ~TrafficRecorder() override;

    TrafficModel &model() { return m_model; }

    void record(qint64 time, TrafficFormat::Direction direction, const QByteArray &bytes);
    // A note of the program (the port opened, lost, reopened), with the time now.
    void note(const QString &text);

    // Starts the file: a new file, or one that exists, appended to (append) or emptied.
    bool startFile(const QString &path, bool append, QString *error);
    // Writes what is still waiting and closes the file.
    void stopFile();
    bool fileOpen() const { return m_file.isOpen(); }
    QString filePath() const { return m_file.fileName(); }

signals:
    void fileFailed(const QString &path, const QString &error);

private:
    void flushFile();

    TrafficModel m_model;
    QFile m_file;
    QByteArray m_waiting;
    QTimer m_flush;
};
