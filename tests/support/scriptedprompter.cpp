// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scriptedprompter.h"

#include <QFileInfo>

// Plays the operator from a queue: the expect methods append answers, and each question is first
// logged in m_asked, then served by take() from the front. Questions that do not fit are noted in
// m_failures and the test goes on, so the outcome shows only when verify() is called at the end.
void ScriptedPrompter::expectFile(const QString &path)
{
    Expected e{Asked::File, Answer::Ok, {}, {}};
    e.file.cancelled = false;
    e.file.fileName = path;
    e.file.fileTitle = QFileInfo(path).fileName();
    m_queue.push_back(e);
}

void ScriptedPrompter::expectFileCancel()
{
    Expected e{Asked::File, Answer::Cancel, {}, {}};
    e.file.cancelled = true;
    m_queue.push_back(e);
}

// On false *out is untouched and the caller gives its fallback answer. A question of the wrong
// kind still uses up the front entry: with an input and a message queued, a first message fails
// and drops the input, and a second message gets its answer.
bool ScriptedPrompter::take(Asked::Kind kind, Expected *out, const QString &what)
{
    if (m_queue.empty()) {
        m_failures << QStringLiteral("unexpected question: %1").arg(what);
        return false;
    }
    if (m_queue.front().kind != kind) {
        m_failures << QStringLiteral("question of another kind than expected: %1").arg(what);
        m_queue.pop_front();
        return false;
    }
    *out = m_queue.front();
    m_queue.pop_front();
    return true;
}

Prompter::Answer ScriptedPrompter::message(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    // Goes through question(), so both kinds of message box share one log and one queue, with the
    // first button as the default.
    return question(text, buttons, icon, title, firstAnswer(buttons));
}

Prompter::Answer ScriptedPrompter::question(const QString &text, Buttons buttons, Icon icon, const QString &title,
                                            Answer defaultAnswer)
{
    m_asked.append({Asked::Message, text, title, {}, buttons, icon, 0, false, defaultAnswer});
    Expected e;
    if (!take(Asked::Message, &e, QStringLiteral("message \"%1\"").arg(text)))
        return Answer::Cancel;
    return e.answer;
}

QString ScriptedPrompter::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    m_asked.append({Asked::Input, prompt, title, defaultText, Buttons::OkCancel, Icon::None, 0, false, Answer::Ok});
    Expected e;
    if (!take(Asked::Input, &e, QStringLiteral("input \"%1\"").arg(prompt)))
        return {};
    return e.text;
}

Prompter::FileAnswer ScriptedPrompter::openFile(const FileRequest &request)
{
    m_asked.append({Asked::File, request.title, request.filter, request.fileName, Buttons::OkCancel, Icon::None,
                    request.flags, request.save, Answer::Ok});
    Expected e;
    if (!take(Asked::File, &e, QStringLiteral("file dialog \"%1\"").arg(request.title)))
        return {};
    return e.file;
}

void ScriptedPrompter::beep()
{
    // Only counted: a beep uses no queued answer and cannot fail.
    ++m_beeps;
}

QList<ScriptedPrompter::Asked> ScriptedPrompter::messages() const
{
    QList<Asked> out;
    for (const auto &a : m_asked)
        if (a.kind == Asked::Message)
            out.append(a);
    return out;
}

void ScriptedPrompter::clear()
{
    m_queue.clear();
    m_asked.clear();
    m_failures.clear();
    m_beeps = 0;
}

// Changes nothing, so it can be called repeatedly. Left-over answers add one problem however many
// there are, and *why is empty on success.
bool ScriptedPrompter::verify(QString *why) const
{
    QStringList problems = m_failures;
    if (!m_queue.empty())
        problems << QStringLiteral("%1 queued answer(s) never asked for").arg(m_queue.size());
    if (why)
        *why = problems.join(QLatin1String("; "));
    return problems.isEmpty();
}
