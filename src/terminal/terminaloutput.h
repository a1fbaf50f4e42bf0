// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the exchanges write their verification texts.
class TerminalOutput
{
public:
    virtual ~TerminalOutput() = default;
    virtual void ShowTerminalText(const QString &text) = 0;
};
