// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

// Runs `work` on a thread of its own and hands its result to `done` on the thread of `context`
// (the window's, for a widget) once it is there: the caller's event loop never waits for it. When
// `context` is gone by then, the result is dropped. The thread ends by itself; nothing waits for
// it (work that may take long must be bounded by itself, as the Access reader is).
template <class Result>
void runInBackground(QObject *context, std::function<Result()> work, std::function<void(Result)> done)
{
    auto result = std::make_shared<Result>();
    QThread *thread = QThread::create([work = std::move(work), result] { *result = work(); });
    QPointer<QObject> guard(context);
    QObject::connect(thread, &QThread::finished, context, [guard, done = std::move(done), result] {
        if (guard)
            done(std::move(*result));
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
