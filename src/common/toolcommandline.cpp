// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolcommandline.h"

#include "common/language.h"
#include "common/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

void processToolCommandLine(QCommandLineParser &parser, const QCoreApplication &app)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(KT_VERSION));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addVersionOption();
    // Read already (installToolLanguage), before the help was written; named here so that it is taken.
    parser.addOption(QCommandLineOption(
        QStringLiteral("lang"),
        QCoreApplication::translate("ToolCommandLine",
                                    "The language of the messages: en, hi or mr (default: the system's)."),
        QStringLiteral("CODE")));
    // Errors first, so that they end with the usage-error code; Qt's process() would end with 1.
    // --help given beside an error still prints the usage.
    if (!parser.parse(app.arguments()) && !parser.isSet(help)) {
        const QString name = QCoreApplication::applicationName();
        const QString text = QCoreApplication::translate("ToolCommandLine", "%1: %2\nTry \"%1 --help\".\n")
                                 .arg(name, parser.errorText());
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::exit(2);
    }
    if (parser.isSet(help)) {
        // Qt's usage line names the program by the path it was started with: show its name.
        QString text = parser.helpText();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        text.replace(0, lineEnd,
                     text.left(lineEnd).replace(app.arguments().constFirst(), QCoreApplication::applicationName()));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::exit(0);
    }
    parser.process(app);   // --help-all and --version
}

QString installToolLanguage(const QCoreApplication &app)
{
    return Language::install(Language::fromArguments(app.arguments()));
}

QTextStream &toolOut()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &toolErr()
{
    static QTextStream s(stderr);
    return s;
}
