// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/textbox.h"

void StringTextBox::setSelection(int start, int length)
{
    m_start = qBound(0, start, int(m_text.size()));
    // The length is limited to what follows the clamped start: in a text of 5, (3, 10) selects 2
    // characters.
    m_length = qBound(0, length, int(m_text.size()) - m_start);
}

void StringTextBox::replaceSelection(const QString &text)
{
    m_text.replace(m_start, m_length, text);
    m_start += int(text.size());
    m_length = 0;
}
