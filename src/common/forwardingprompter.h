// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/prompter.h"

#include <QObject>
#include <QPointer>
#include <QThread>

// The prompter of work that runs on a thread of its own: each question is put to `target` on
// the thread of `context` (the window's), and the worker waits for the answer, while the
// window's event loop goes on. Asked on the context's own thread, the question goes straight to
// the target. The context's thread must never wait for the worker, or both would wait for ever.
// Once the context is gone every question is answered Cancel (or empty).
class ForwardingPrompter : public Prompter
{
public:
    ForwardingPrompter(Prompter &target, QObject *context) : m_target(target), m_context(context) {}

    Answer message(const QString &text, Buttons buttons, Icon icon, const QString &title) override
    {
        Answer answer = Answer::Cancel;
        onContext([&] { answer = m_target.message(text, buttons, icon, title); });
        return answer;
    }
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        QString answer;
        onContext([&] { answer = m_target.input(prompt, title, defaultText); });
        return answer;
    }
    FileAnswer openFile(const FileRequest &request) override
    {
        FileAnswer answer;
        onContext([&] { answer = m_target.openFile(request); });
        return answer;
    }
    void beep() override
    {
        onContext([&] { m_target.beep(); });
    }

private:
    template <class F> void onContext(F ask)
    {
        QObject *context = m_context.data();
        if (!context)
            return;
        if (QThread::currentThread() == context->thread())
            ask();
        else
            QMetaObject::invokeMethod(context, ask, Qt::BlockingQueuedConnection);
    }

    Prompter &m_target;
    QPointer<QObject> m_context;
};
