// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The program's command line.
//
// With no arguments the program works in the folder it was started in ("election1.mdb" there).
// --from-menu, which the desktop entry passes, makes it work in the per-user data folder instead
// (~/.local/share/Kestrun Terminal/ with the XDG defaults), created when missing.
// --help and --version are answered from the arguments alone, before any display is needed.
class CommandLine
{
public:
    enum class Outcome {
        Run,          // start the window
        Answer,       // --help or --version: print the text and end with 0
        UsageError,   // print the error and end with 2
    };

    static QStringList arguments(int argc, char *argv[]);
    // arguments: the program name first, as QCoreApplication::arguments() gives them.
    static CommandLine parse(const QStringList &arguments);

    Outcome outcome() const { return m_outcome; }
    // The text for standard output (Answer) or standard error (UsageError).
    const QString &text() const { return m_text; }
    // Prints text() where it belongs and returns the program's exit code.
    int finish() const;

    // True when the program can end here, before the application object takes Qt's own options
    // (-platform, -style ...) out of the arguments: --help, --version, or a usage error that no Qt
    // option can explain (Qt's options are single-dash words).
    bool endsBeforeApplication() const;

    bool fromMenu() const { return m_fromMenu; }

    // The folder the program works in when started from the menu (the application's data folder).
    static QString menuFolder();

    // Makes the working folder current and returns the election database to open: empty for
    // "election1.mdb" in the current folder (no change), or its full path in the menu folder, so
    // the start-up message about a missing or unusable database names where the program looked.
    // A menu folder that cannot be made or entered is reported on standard error (and in
    // *problem when given); the program goes on.
    QString enterWorkingFolder(QString *problem = nullptr) const;

    static QString usage();

private:
    Outcome m_outcome = Outcome::Run;
    QString m_text;
    bool m_fromMenu = false;
    bool m_foreignSingleDash = false;
};
