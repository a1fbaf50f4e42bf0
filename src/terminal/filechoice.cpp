// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/filechoice.h"

#include <QCoreApplication>
#include <QFileInfo>

// Repeats the file dialog and the replace question until a file is settled on or the choice is
// cancelled.
FileChoice chooseFileToWrite(Prompter &prompter, Prompter::FileRequest request, bool appendOffered)
{
    const Prompter::Answer again = appendOffered ? Prompter::Answer::Cancel : Prompter::Answer::No;
    for (;;) {
        // Cleared on the first pass too, so a name preset by the caller is dropped.
        request.fileName.clear();
        const Prompter::FileAnswer answer = prompter.openFile(request);
        FileChoice choice;
        if (answer.cancelled)
            return choice;
        choice.chosen = true;
        choice.fileName = answer.fileName;
        choice.fileTitle = answer.fileTitle;
        choice.exists = QFileInfo::exists(answer.fileName);
        if (!choice.exists)
            return choice;
        const Prompter::Answer reply = prompter.question(
            QCoreApplication::translate("FileChoice", "Replace existing file - %1?").arg(answer.fileName),
            Prompter::Buttons::YesNoCancel, Prompter::Icon::Question, applicationTitle(),
            Prompter::Answer::No);   // the file is kept unless replacing is chosen
        if (reply == again)
            continue;
        // No has already looped back, so this is Cancel; choice.chosen is already true, hence the
        // fresh FileChoice.
        if (!appendOffered && reply != Prompter::Answer::Yes)
            return FileChoice();
        // Reached with Yes, or with No when appending is offered, which leaves replace false.
        choice.replace = reply == Prompter::Answer::Yes;
        return choice;
    }
}
