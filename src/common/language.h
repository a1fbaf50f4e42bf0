// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The operator's language: English (the texts as the sources have them), Hindi or Marathi.
// The choice is "en", "hi", "mr", or empty (or "system") for the system's language (LANG,
// LANGUAGE); a system language the program does not speak gives English.
namespace Language {

// The languages the program speaks, by code: "en", "hi", "mr".
QStringList codes();
// A language's name as its speakers write it: "English", "हिन्दी", "मराठी".
QString nativeName(const QString &code);

// The code a choice comes to on a system whose languages, in order of preference, are `system`.
QString resolve(const QString &choice, const QStringList &system = QLocale::system().uiLanguages());

// Loads the program's catalogue and Qt's own for the chosen language into the application, and
// makes the language's locale the one of the numbers and dates the window and the report show
// (DisplayText, QLocale's default). English loads nothing and keeps the numbers as they always
// were ("1,120,000"). Catalogues are looked up in `folders` (default: translationFolders()).
// Returns the code used.
QString install(const QString &choice, const QStringList &folders = {});

// Where the compiled catalogues are: the installed share/kestrun-terminal/translations beside
// the program's bin folder, then the build tree's.
QStringList translationFolders();

// The language installed last ("en" before any install).
QString current();
// The locale of displayed numbers and dates: the chosen language's, or English (United States).
QLocale displayLocale();

// The tools' --lang: the value of "--lang CODE" or "--lang=CODE" in `arguments`, empty when not
// given. Read before the tool builds its help, so that the help is in the language asked for.
QString fromArguments(const QStringList &arguments);

}   // namespace Language
