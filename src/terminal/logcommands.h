// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CommLog;
class WindowControls;
class Prompter;

// The Open Log File and Close Log File commands (menu items mnuOpenLog / mnuCloseLog, tool bar
// buttons "OpenLogFile" / "CloseLogFile"). The log itself is CommLog; ShowTerminalText writes to
// it while it is open.
class LogCommands
{
public:
    // The file dialog set up for choosing a log: Explorer style with the read-only box hidden.
    static constexpr int DialogFlags = 0x80004;

    LogCommands(CommLog &log, WindowControls &window, Prompter &prompter);

    // Asks for a file (and whether to replace it when it exists), opens it for appending and
    // names it in the caption. Cancelling the dialog ends the command with nothing changed.
    void openLogFile();
    // Closes the log (if any) and returns the window to its no-log state.
    void closeLogFile();

private:
    CommLog &m_log;
    WindowControls &m_window;
    Prompter &m_prompter;
};
