// SPDX-License-Identifier: GPL-3.0-or-later
// kt-settings: reads and writes values of Kestrun Terminal's settings store from the command line,
// e.g. to point a port number at a device:  kt-settings --set "Ports/Com1=/dev/ttyUSB0"
// The --set and --get options run in the order given.
#include "common/toolcommandline.h"
#include "config/settingsstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QTextStream>

// Turns the command line into a list of steps, checks them all, then runs them against the
// settings store in the order typed. Nothing is written until each argument has parsed and each
// value to be set has been accepted, so a bad option late in the line stops the earlier ones too.
// The exit code is 0 on success, 1 for a refused value or failed write, and 2 for a usage error.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt-settings"));
    // Comes before the translate() calls below, which look up their text at once; a translator
    // installed later would not change those strings.
    installToolLanguage(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "KtSettings",
        "Reads and writes values of Kestrun Terminal's settings store\n"
        "(~/.config/Kestrun Terminal/Kestrun Terminal.ini). --set and --get run in the order given;\n"
        "each --get prints the value on a line of its own (a missing key prints an empty line)."));
    const QCommandLineOption fileOpt(
        QStringLiteral("file"),
        QCoreApplication::translate("KtSettings", "Use this INI file instead of the user's store."),
        QStringLiteral("ini"));
    const QCommandLineOption setOpt(QStringLiteral("set"),
                                    QCoreApplication::translate("KtSettings", "Write VALUE under SECTION/KEY."),
                                    QStringLiteral("section/key=value"));
    const QCommandLineOption getOpt(QStringLiteral("get"),
                                    QCoreApplication::translate("KtSettings", "Print the value under SECTION/KEY."),
                                    QStringLiteral("section/key"));
    parser.addOptions({fileOpt, setOpt, getOpt});
    processToolCommandLine(parser, app);

    QTextStream out(stdout), err(stderr);
    auto usageError = [&](const QString &why) {
        err << QCoreApplication::translate("KtSettings", "kt-settings: %1\nTry \"kt-settings --help\".\n").arg(why);
        return 2;
    };
    if (!parser.positionalArguments().isEmpty())
        return usageError(QCoreApplication::translate("KtSettings", "unexpected argument \"%1\"")
                              .arg(parser.positionalArguments().constFirst()));
    // value() returns only the last of several values, so a repeated --file would otherwise be
    // dropped silently.
    if (parser.values(fileOpt).size() > 1)
        return usageError(QCoreApplication::translate("KtSettings", "--file is given once"));

    // The options in the order given; each name's values come in order too.
    struct Step
    {
        bool set;
        QString section, key, value;
    };
    QList<Step> steps;
    // How many values of each option name have been consumed. optionNames() repeats a name for
    // each use, so with --set A --get B --set C the second "set" takes index 1 of its values,
    // which is C.
    QHash<QString, int> used;
    for (const QString &name : parser.optionNames()) {
        const bool set = setOpt.names().contains(name);
        if (!set && !getOpt.names().contains(name))
            continue;
        const QString arg = parser.values(name).at(used[name]++);
        const qsizetype slash = arg.indexOf(QLatin1Char('/'));
        // The search starts after the slash, and only the first "=" counts, so a value may itself
        // hold "/" or "=". "Ports/Com1=/dev/ttyUSB0" has slash 5 and eq 10, giving "Ports", "Com1"
        // and "/dev/ttyUSB0".
        const qsizetype eq = arg.indexOf(QLatin1Char('='), slash + 1);
        // Refuses a missing slash, an empty section and an empty key. The key ends at "=" for
        // --set; for --get an "=" is part of the key.
        if (slash <= 0 || slash + 1 == (set && eq >= 0 ? eq : arg.size()))
            return usageError(QCoreApplication::translate("KtSettings", "not SECTION/KEY: %1").arg(arg));
        // Only a missing "=" is an error here; "Ports/Com1=" goes on with an empty value.
        if (set && eq < 0)
            return usageError(QCoreApplication::translate("KtSettings", "no value: %1").arg(arg));
        if (set)
            steps.append({true, arg.left(slash), arg.mid(slash + 1, eq - slash - 1), arg.mid(eq + 1)});
        else
            steps.append({false, arg.left(slash), arg.mid(slash + 1), {}});
    }
    if (steps.isEmpty())
        return usageError(QCoreApplication::translate("KtSettings", "nothing to do: give --set or --get"));
    // A value the program would refuse is refused here, before anything is written; known names
    // take the program's spelling.
    for (Step &step : steps) {
        bool unknown = false;
        const QString problem = SettingsStore::problemWith(step.section, step.key, step.value, &unknown);
        // A --get step has no value to judge, so only the name check matters for it.
        if (step.set && !problem.isEmpty()) {
            err << QCoreApplication::translate("KtSettings", "kt-settings: %1/%2 = \"%3\" is refused: %4\n")
                       .arg(step.section, step.key, step.value, problem);
            return 1;
        }
        // An unknown name only draws a warning; its step still runs.
        if (unknown)
            err << QCoreApplication::translate("KtSettings",
                                               "kt-settings: warning: %1/%2 is not a setting Kestrun Terminal reads\n")
                       .arg(step.section, step.key);
    }

    SettingsStore store = parser.isSet(fileOpt) ? SettingsStore(parser.value(fileOpt)) : SettingsStore();
    for (const Step &step : steps) {
        if (!step.set) {
            out << store.value(step.section, step.key) << "\n";
            // Hands over each value as soon as it is read, before a later step can fail.
            out.flush();
        } else if (!store.setValue(step.section, step.key, step.value)) {
            // Steps before the failed one have already run and are not undone here; those after it
            // are skipped.
            err << QCoreApplication::translate("KtSettings", "kt-settings: cannot write %1\n").arg(store.filePath());
            return 1;
        }
    }
    return 0;
}
