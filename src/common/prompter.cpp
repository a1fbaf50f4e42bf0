// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/prompter.h"

// Builds the shorter prompts on the virtual message() and question(), so an implementation that
// overrides those also decides how warn() and confirm() appear.
void Prompter::warn(const QString &text)
{
    message(text, Buttons::Ok, Icon::Warning, applicationTitle());
}

Prompter::Answer Prompter::question(const QString &text, Buttons buttons, Icon icon, const QString &title,
                                    Answer defaultAnswer)
{
    // message() takes no default answer, so this base version has none to pass on.
    Q_UNUSED(defaultAnswer);
    return message(text, buttons, icon, title);
}

bool Prompter::confirm(const QString &text)
{
    // Only Yes gives true; No, Cancel or another answer counts as a refusal.
    return question(text, Buttons::YesNo, Icon::Question, applicationTitle(), Answer::No) == Answer::Yes;
}

Prompter::Answer Prompter::firstAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    return Answer::Ok;
}
