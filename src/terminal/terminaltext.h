// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "terminal/terminaloutput.h"

#include <functional>

class TextBox;
class CommLog;
class Prompter;
class SerialPort;

// The terminal box: appends text the way a terminal does (backspace deletes, CR starts a new line,
// the oldest text is cut past a size cap) and copies every appended piece to the log.
class TerminalText : public TerminalOutput
{
public:
    static constexpr int SizeCap = 16000;
    static constexpr int CutLength = 4096;

    TerminalText(TextBox &box, CommLog &log, Prompter &prompter);

    // Runs the Close Log File command; called when the operator cancels after a failed log write.
    void setCloseLogCommand(std::function<void()> closeLog) { m_closeLog = std::move(closeLog); }

    void ShowTerminalText(const QString &text) override;

    // The key press handler of the box: returns the key to let through (0 cancels it).
    // Sends the key when the port is open; without local echo the key is not shown.
    int keyPress(int key, SerialPort &port, bool echoOn);

    // The processing of ShowTerminalText applied to a text alone: backspaces inside the text,
    // line feeds dropped, one LF after every CR. A backspace with nothing in front of it sets *eraseLast.
    static QString process(const QString &text, bool *eraseLast);

private:
    TextBox &m_box;
    CommLog &m_log;
    Prompter &m_prompter;
    std::function<void()> m_closeLog;
};
