// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class TrafficRecorder;
class WindowControls;
class Prompter;

// The traffic view's commands of the View menu (and of the monitor pane's buttons): hex or text,
// Clear, Save As and the traffic file.
class TrafficCommands
{
public:
    TrafficCommands(TrafficRecorder &recorder, WindowControls &window, Prompter &prompter);

    void toggleHex();
    void clear();
    // Asks for a file (replace it when it exists, or choose another) and writes every entry of the
    // view to it, one line each, in the view's form.
    void saveAs();
    // Starts the traffic file (a file that exists may be replaced or appended to), or stops it.
    void toggleFile();

private:
    void fileFailed(const QString &path, const QString &error);

    TrafficRecorder &m_recorder;
    WindowControls &m_window;
    Prompter &m_prompter;
};
