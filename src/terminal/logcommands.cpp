// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/logcommands.h"

#include "common/prompter.h"
#include "common/windowcontrols.h"
#include "terminal/commlog.h"
#include "terminal/filechoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

LogCommands::LogCommands(CommLog &log, WindowControls &window, Prompter &prompter)
    : m_log(log), m_window(window), m_prompter(prompter)
{}

void LogCommands::openLogFile()
{
    Prompter::FileRequest request;
    request.title = QCoreApplication::translate("LogCommands", "Open Communications Log File");
    request.filter = QCoreApplication::translate("LogCommands", "Log Files (*.LOG)|*.log|All Files (*.*)|*.*");
    request.flags = DialogFlags;
    request.defaultExt = QStringLiteral("LOG");
    request.save = true;   // a file to write: the dialog says Save, and this command asks about an existing one

    // Cancel in the replace question shows the dialog again, with an empty file name.
    const FileChoice chosen = chooseFileToWrite(m_prompter, request, true);
    if (!chosen.chosen)
        return;
    if (chosen.replace) {
        QFile old(chosen.fileName);
        if (!old.remove()) {
            m_prompter.warn(old.errorString());
            return;
        }
    }

    // CommLog opens for appending: after No the old content stays in front; a new or replaced
    // file starts empty.
    QString error;
    if (!m_log.open(chosen.fileName, &error)) {
        m_log.close();
        m_prompter.warn(error);
        return;
    }

    m_window.setCaption(applicationTitle() + QStringLiteral(" - ") + chosen.fileTitle);
    m_window.setPanelText(Panel::Status,
                          QCoreApplication::translate("LogCommands", "Status: The terminal text is logged to %1")
                              .arg(QDir::toNativeSeparators(chosen.fileName)));
    m_window.setCommandEnabled(Command::OpenLog, false);
    m_window.setCommandEnabled(Command::CloseLog, true);
}

void LogCommands::closeLogFile()
{
    m_log.close();
    m_window.setCommandEnabled(Command::OpenLog, true);
    m_window.setCommandEnabled(Command::CloseLog, false);
    m_window.setCaption(applicationTitle());
}
