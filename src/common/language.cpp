// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace Language {

namespace {

QString &installed()
{
    static QString code = QStringLiteral("en");
    return code;
}

// The default locale before the first install: English gives it back.
const QLocale &originalDefault()
{
    static const QLocale locale;
    return locale;
}

QLocale &shownLocale()
{
    static QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// The translators live as long as the program: the application only keeps pointers to them.
QTranslator *&ours()
{
    static QTranslator *t = nullptr;
    return t;
}
QTranslator *&qts()
{
    static QTranslator *t = nullptr;
    return t;
}

void drop(QTranslator *&t)
{
    if (!t)
        return;
    QCoreApplication::removeTranslator(t);
    delete t;
    t = nullptr;
}

// The button texts of Qt's own boxes and dialogs: Qt has no Hindi or Marathi catalogue, so ours
// carries them (looked up by Qt under its own context).
[[maybe_unused]] const char *const kQtButtons[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),       QT_TRANSLATE_NOOP("QPlatformTheme", "Save"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save All"), QT_TRANSLATE_NOOP("QPlatformTheme", "Open"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),     QT_TRANSLATE_NOOP("QPlatformTheme", "Yes to &All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),      QT_TRANSLATE_NOOP("QPlatformTheme", "N&o to All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Abort"),    QT_TRANSLATE_NOOP("QPlatformTheme", "Retry"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Ignore"),   QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),   QT_TRANSLATE_NOOP("QPlatformTheme", "Discard"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Help"),     QT_TRANSLATE_NOOP("QPlatformTheme", "Apply"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Reset"),    QT_TRANSLATE_NOOP("QPlatformTheme", "Restore Defaults"),
};

}   // namespace

QStringList codes()
{
    return {QStringLiteral("en"), QStringLiteral("hi"), QStringLiteral("mr")};
}

QString nativeName(const QString &code)
{
    if (code == QLatin1String("hi"))
        return QStringLiteral("हिन्दी");
    if (code == QLatin1String("mr"))
        return QStringLiteral("मराठी");
    return QStringLiteral("English");
}

QString resolve(const QString &choice, const QStringList &system)
{
    const QString wanted = choice.trimmed().toLower();
    if (codes().contains(wanted))
        return wanted;
    for (const QString &language : system) {
        // "hi-IN", "mr_IN", "en-US": the part before the region.
        const QString code = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (codes().contains(code))
            return code;
    }
    return QStringLiteral("en");
}

QStringList translationFolders()
{
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QDir(QCoreApplication::applicationDirPath())
                       .absoluteFilePath(QStringLiteral("../share/kestrun-terminal/translations"));
    folders << QStringLiteral(KT_TRANSLATIONS_BUILD_DIR);
    return folders;
}

QString install(const QString &choice, const QStringList &folders)
{
    const QString code = resolve(choice);
    originalDefault();
    drop(ours());
    drop(qts());
    installed() = code;
    if (code == QLatin1String("en")) {
        shownLocale() = QLocale(QLocale::English, QLocale::UnitedStates);
        QLocale::setDefault(originalDefault());
        return code;
    }
    const QLocale locale(code == QLatin1String("hi") ? QLocale::Hindi : QLocale::Marathi, QLocale::India);
    shownLocale() = locale;
    QLocale::setDefault(locale);
    // Qt's own texts where Qt has a catalogue for the language; our catalogue carries the button
    // texts the operator sees either way.
    auto *qt = new QTranslator;
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qts() = qt;
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
    auto *own = new QTranslator;
    for (const QString &folder : folders.isEmpty() ? translationFolders() : folders) {
        if (own->load(QStringLiteral("kestrun-terminal_") + code, folder)) {
            ours() = own;
            // Installed last, so looked up first: it holds over Qt's where both have a text.
            QCoreApplication::installTranslator(own);
            return code;
        }
    }
    delete own;
    return code;
}

QString current()
{
    return installed();
}

QLocale displayLocale()
{
    return shownLocale();
}

QString fromArguments(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--"))
            break;
        if (a.startsWith(QLatin1String("--lang=")))
            return a.mid(7);
        if (a == QLatin1String("--lang") && i + 1 < arguments.size())
            return arguments.at(i + 1);
    }
    return {};
}

}   // namespace Language
