// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/prompter.h"

#include <QString>

// A file chosen to be written: the file dialog, and for a file that exists the question whether
// to replace it ("Replace existing file - <name>?").
struct FileChoice
{
    bool chosen = false;    // false: the dialog was cancelled
    QString fileName;       // full path
    QString fileTitle;      // name without its folder
    bool exists = false;    // the file existed when it was chosen
    bool replace = false;   // it is to be replaced (otherwise a file that exists is appended to)
};

// The question has the buttons Yes, No and Cancel. With appendOffered: Yes replaces, No appends,
// Cancel shows the dialog again (with an empty file name). Without: Yes replaces, No shows the
// dialog again, Cancel ends the choice as the dialog's Cancel does.
FileChoice chooseFileToWrite(Prompter &prompter, Prompter::FileRequest request, bool appendOffered);
