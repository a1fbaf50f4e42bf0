// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/trafficcommands.h"

#include "common/prompter.h"
#include "common/windowcontrols.h"
#include "terminal/filechoice.h"
#include "terminal/trafficrecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

namespace {

Prompter::FileRequest textFileRequest(const QString &title)
{
    Prompter::FileRequest request;
    request.title = title;
    request.filter = QCoreApplication::translate("TrafficCommands", "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    request.defaultExt = QStringLiteral("txt");
    request.save = true;
    return request;
}

}   // namespace

TrafficCommands::TrafficCommands(TrafficRecorder &recorder, WindowControls &window, Prompter &prompter)
    : m_recorder(recorder), m_window(window), m_prompter(prompter)
{
    // The lambda holds this object, which is no QObject, so the recorder is the context too: the
    // connection ends when the recorder goes, not when these commands do, and they must outlive
    // its signals.
    QObject::connect(&recorder, &TrafficRecorder::fileFailed, &recorder,
                     [this](const QString &path, const QString &error) { fileFailed(path, error); });
}

void TrafficCommands::toggleHex()
{
    m_recorder.model().setHex(!m_recorder.model().hex());
    // Read back from the model after the change, so the mark shows the form in force.
    m_window.setCommandChecked(Command::TrafficHex, m_recorder.model().hex());
}

void TrafficCommands::clear()
{
    m_recorder.model().clear();
}

void TrafficCommands::saveAs()
{
    const FileChoice chosen = chooseFileToWrite(
        m_prompter, textFileRequest(QCoreApplication::translate("TrafficCommands", "Save Traffic As")), false);
    if (!chosen.chosen)
        return;
    // Written beside and renamed: a failure leaves a file that existed as it was.
    QSaveFile file(chosen.fileName);
    QString error;
    if (!file.open(QIODevice::WriteOnly)) {
        m_prompter.warn(file.errorString());
        return;
    }
    // The order matters: commit() is tried only after every line was written, and without it the
    // QSaveFile drops its temporary file. A failed write leaves its reason in error; a failed
    // commit leaves error empty, so the file's own text is shown.
    if (!m_recorder.model().write(file, &error) || !file.commit()) {
        m_prompter.warn(error.isEmpty() ? file.errorString() : error);
        return;
    }
    // entryCount() includes the entries waiting for a commit, as write() does, so the number
    // matches what was saved. Both values go into one arg() call, so a "%2" in the path is not
    // taken for a marker.
    m_window.setPanelText(
        Panel::Status,
        QCoreApplication::translate("TrafficCommands", "Status: The traffic view is saved in %1 (%2 lines)")
            .arg(QDir::toNativeSeparators(chosen.fileName), QString::number(m_recorder.model().entryCount())));
}

void TrafficCommands::toggleFile()
{
    if (m_recorder.fileOpen()) {
        m_recorder.stopFile();
        m_window.setCommandChecked(Command::TrafficFile, false);
        return;
    }
    const FileChoice chosen = chooseFileToWrite(
        m_prompter, textFileRequest(QCoreApplication::translate("TrafficCommands", "Log Traffic to File")), true);
    QString error;
    // Cancelling fails both tests, so nothing is started or reported. The replace answer goes in
    // inverted: true asks startFile() to append.
    if (chosen.chosen && !m_recorder.startFile(chosen.fileName, !chosen.replace, &error))
        m_prompter.warn(error);
    else if (chosen.chosen)
        m_window.setPanelText(Panel::Status,
                              QCoreApplication::translate("TrafficCommands", "Status: The traffic is logged to %1")
                                  .arg(QDir::toNativeSeparators(chosen.fileName)));
    // Reached after success, failure and cancel alike, so the mark is taken from the recorder
    // rather than assumed.
    m_window.setCommandChecked(Command::TrafficFile, m_recorder.fileOpen());
}

void TrafficCommands::fileFailed(const QString &path, const QString &error)
{
    // On the line's path: said in the status bar, no box that would hold the line.
    m_window.setCommandChecked(Command::TrafficFile, false);
    m_window.setPanelText(Panel::Status,
                          QCoreApplication::translate(
                              "TrafficCommands", "Status: The traffic file %1 could not be written (%2); it was closed")
                              .arg(path, error));
}
