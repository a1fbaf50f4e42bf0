// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolcommandline.h"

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
    // Errors first, so that they end with the usage-error code; Qt's process() would end with 1.
    // --help given beside an error still prints the usage.
    if (!parser.parse(app.arguments()) && !parser.isSet(help)) {
        const QString name = QCoreApplication::applicationName();
        std::fprintf(stderr, "%s: %s\nTry \"%s --help\".\n", qPrintable(name), qPrintable(parser.errorText()),
                     qPrintable(name));
        std::exit(2);
    }
    if (parser.isSet(help)) {
        // Qt's usage line names the program by the path it was started with: show its name.
        QString text = parser.helpText();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        text.replace(0, lineEnd,
                     text.left(lineEnd).replace(app.arguments().constFirst(), QCoreApplication::applicationName()));
        std::fputs(qPrintable(text), stdout);
        std::exit(0);
    }
    parser.process(app);   // --help-all and --version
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
