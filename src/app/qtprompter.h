// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/prompter.h"

class QWidget;

// The operator's questions as Qt dialogs, modal to the main window.
class QtPrompter : public Prompter
{
public:
    explicit QtPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    Answer question(const QString &text, Buttons buttons, Icon icon, const QString &title,
                    Answer defaultAnswer) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    FileAnswer openFile(const FileRequest &request) override;
    void beep() override;

    // "Log Files (*.LOG)|*.log|All Files (*.*)|*.*" -> Qt's name filters.
    static QStringList nameFilters(const QString &filter);

private:
    QWidget *m_parent;
};
