// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/prompter.h"

#include <QList>
#include <QString>
#include <deque>

// The operator, scripted. A test queues the answers to the questions it expects, in order;
// a question that was not expected, or one of another kind, is recorded as a failure (and answered
// with Cancel / empty), and verify() fails on any queued answer that was never asked for.
class ScriptedPrompter : public Prompter
{
public:
    struct Asked
    {
        enum Kind {
            Message,
            Input,
            File,
            Beep
        } kind;
        QString text;          // message text, input prompt, or file dialog title
        QString title;         // message/input title; file dialog filter
        QString defaultText;   // input default text; file dialog proposed file name
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        int flags = 0;                       // file dialog flags
        bool save = false;                   // a file dialog in Save mode
        Answer defaultAnswer = Answer::Ok;   // message: what Return answers
    };

    void expectMessage(Answer answer) { m_queue.push_back({Asked::Message, answer, {}, {}}); }
    void expectInput(const QString &answer) { m_queue.push_back({Asked::Input, Answer::Ok, answer, {}}); }
    void expectFile(const QString &path);   // chosen file (full path)
    void expectFileCancel();

    Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    Answer question(const QString &text, Buttons buttons, Icon icon, const QString &title,
                    Answer defaultAnswer) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    FileAnswer openFile(const FileRequest &request) override;
    void beep() override;

    const QList<Asked> &asked() const { return m_asked; }
    QList<Asked> messages() const;   // only the message boxes asked
    int beeps() const { return m_beeps; }
    QStringList failures() const { return m_failures; }
    bool pending() const { return !m_queue.empty(); }
    void clear();

    // QVERIFY-friendly: true when every queued answer was used and nothing unexpected was asked.
    bool verify(QString *why = nullptr) const;

private:
    struct Expected
    {
        Asked::Kind kind;
        Answer answer;
        QString text;
        FileAnswer file;
    };
    bool take(Asked::Kind kind, Expected *out, const QString &what);

    std::deque<Expected> m_queue;
    QList<Asked> m_asked;
    QStringList m_failures;
    int m_beeps = 0;
};
