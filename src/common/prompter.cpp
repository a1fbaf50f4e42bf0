// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/prompter.h"

void Prompter::warn(const QString &text)
{
    message(text, Buttons::Ok, Icon::Warning, applicationTitle());
}
