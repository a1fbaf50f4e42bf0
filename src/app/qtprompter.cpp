// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qtprompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Once the dialog is on screen it becomes the active window and its default control has the
// keyboard focus, so that Return answers it even when it comes up before the main window is
// shown or while another window of the program is active.
void takeFocusWhenShown(QDialog &dialog, QWidget *focus)
{
    QTimer::singleShot(0, &dialog, [&dialog, focus] {
        dialog.raise();
        dialog.activateWindow();
        if (focus)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    });
}

}   // namespace

Prompter::Answer QtPrompter::message(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    return question(text, buttons, icon, title, firstAnswer(buttons));
}

Prompter::Answer QtPrompter::question(const QString &text, Buttons buttons, Icon icon, const QString &title,
                                      Answer defaultAnswer)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case Buttons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    case Buttons::AbortRetryIgnore:
        box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        break;
    }
    // Return presses the default button: the first one, as the old message boxes had it, or the
    // safe one of a question that ends or loses something; Escape the safe way out.
    auto standard = [](Answer answer) {
        switch (answer) {
        case Answer::Ok: return QMessageBox::Ok;
        case Answer::Cancel: return QMessageBox::Cancel;
        case Answer::Yes: return QMessageBox::Yes;
        case Answer::No: return QMessageBox::No;
        case Answer::Retry: return QMessageBox::Retry;
        case Answer::Abort: return QMessageBox::Abort;
        case Answer::Ignore: return QMessageBox::Ignore;
        }
        return QMessageBox::Ok;
    };
    QMessageBox::StandardButton first = standard(defaultAnswer);
    if (!box.button(first))
        first = standard(firstAnswer(buttons));   // an answer the box does not offer
    box.setDefaultButton(first);
    if (defaultAnswer == Answer::No && box.button(QMessageBox::No))
        box.setEscapeButton(QMessageBox::No);
    takeFocusWhenShown(box, box.button(first));
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Ignore: return Answer::Ignore;
    default: return Answer::Cancel;
    }
}

QString QtPrompter::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    takeFocusWhenShown(dialog, nullptr);   // the text field has the focus within the dialog
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QStringList QtPrompter::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt reads the patterns from the parentheses that end the label, so the description's
        // own "(*.LOG)" is replaced by the patterns, in both letter cases (Linux names are
        // case-sensitive).
        QString label = parts[i].trimmed();
        if (label.endsWith(QLatin1Char(')')) && label.contains(QLatin1Char('(')))
            label = label.left(label.lastIndexOf(QLatin1Char('('))).trimmed();
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (p == QLatin1String("*.*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            patterns << p;
            if (p.toUpper() != p)
                patterns << p.toUpper();
        }
        out << QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
    }
    return out;
}

Prompter::FileAnswer QtPrompter::openFile(const FileRequest &request)
{
    QFileDialog dialog(m_parent, request.title);
    // A name that does not exist yet may be typed: the commands test for existence themselves.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A file to be written: the commands ask before replacing one (the log also offers to append).
    if (request.save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(nameFilters(request.filter));
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt.toLower());
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    takeFocusWhenShown(dialog, nullptr);
    FileAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.cancelled = false;
    answer.fileName = dialog.selectedFiles().constFirst();
    answer.fileTitle = QFileInfo(answer.fileName).fileName();
    return answer;
}

void QtPrompter::beep()
{
    QApplication::beep();
}
