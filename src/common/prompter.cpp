#include "common/prompter.h"

void Prompter::warn(const QString &text)
{
    message(text, Buttons::Ok, Icon::Warning, applicationTitle());
}
