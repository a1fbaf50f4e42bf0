// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCommandLineParser;
class QCoreApplication;
class QString;
class QTextStream;

// Reads the command line of one of the project's Qt tools, after the tool has added its own
// options, in the same way for every tool: --help (also --help-all) prints the usage and
// --version prints "<application name> <KT_VERSION>", each ending the tool with 0; an unknown
// option or a missing value prints the error with a pointer to --help and ends the tool with 2.
// Set the application name before calling.
void processToolCommandLine(QCommandLineParser &parser, const QCoreApplication &app);

// The language of the tool's messages and help: --lang CODE (en, hi, mr) where given, otherwise
// the system's. Call once the application exists and before the parser's options are written;
// processToolCommandLine() then takes --lang as one of its options. Returns the code used.
QString installToolLanguage(const QCoreApplication &app);

// The tool's standard output and standard error as text streams (one of each for the process).
QTextStream &toolOut();
QTextStream &toolErr();
