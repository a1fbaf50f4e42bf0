// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Every question the program puts to the operator goes through this interface: message boxes,
// input boxes and the file dialog. The window uses a Qt implementation; tests script the answers.
class Prompter
{
public:
    enum class Icon {
        None,
        Warning,
        Question,
        Error,
        Information
    };
    enum class Buttons {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel,
        RetryCancel,
        AbortRetryIgnore
    };
    enum class Answer {
        Ok,
        Cancel,
        Yes,
        No,
        Retry,
        Abort,
        Ignore
    };

    struct FileRequest
    {
        QString title;
        QString filter;   // "Description|pattern|Description|pattern"
        int flags = 0;
        QString fileName;   // proposed file name (cleared by the callers)
        QString defaultExt;
        // A file to be written: the dialog says Save, and takes a name that does not exist yet.
        // The commands ask themselves before an existing file is replaced (or appended to).
        bool save = false;
    };
    struct FileAnswer
    {
        bool cancelled = true;   // the dialog's Cancel (reported as error 32755 by the old dialog)
        QString fileName;        // full path
        QString fileTitle;       // name without its folder
    };

    virtual ~Prompter() = default;

    // Return answers with the first button.
    virtual Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) = 0;
    // A question whose Return answer is the given one: on a question that ends or loses
    // something, the safe answer (No, Cancel).
    virtual Answer question(const QString &text, Buttons buttons, Icon icon, const QString &title,
                            Answer defaultAnswer);
    // The text in the box when OK is pressed; the empty text when the box is cancelled.
    virtual QString input(const QString &prompt, const QString &title, const QString &defaultText) = 0;
    virtual FileAnswer openFile(const FileRequest &request) = 0;
    virtual void beep() = 0;

    // Warning icon, OK button, the application title: the standard failure report.
    void warn(const QString &text);
    // Yes or No, with No the default: true on Yes.
    bool confirm(const QString &text);

    // The answer of the first button of a set (Return's, unless a question says otherwise).
    static Answer firstAnswer(Buttons buttons);
};

inline const QString &applicationTitle()
{
    static const QString title = QStringLiteral("Kestrun Terminal");
    return title;
}
