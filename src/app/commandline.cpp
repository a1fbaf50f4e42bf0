// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include "common/version.h"
#include "database/electiondatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

namespace {

// Turns the program's arguments into a decision to run, answer or refuse, and for a menu start
// moves the process into the per-user data folder. parse() stores the outcome, its text and two
// flags, which the other methods read. main() parses twice: first the raw arguments, where
// endsBeforeApplication() tells whether finish() can end the program without a display, then what
// QApplication has left of them. enterWorkingFolder() comes last, as it changes the current
// directory of the whole process.
const QString programName = QStringLiteral("kestrun-terminal");

// The descriptions are translated while the object is built, so each call makes its own; a static
// one would be built before main() installs the language and stay untranslated.
struct Options
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QCoreApplication::translate("CommandLine", "Displays this help and ends.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QCoreApplication::translate("CommandLine", "Displays the version and ends.")};
    QCommandLineOption fromMenu{
        QStringLiteral("from-menu"),
        QCoreApplication::translate("CommandLine",
                                    "Works in the per-user data folder (%1) instead of the current folder; "
                                    "the desktop menu entry starts the program so.")
            .arg(QStringLiteral("~/.local/share/Kestrun Terminal"))};
};

void prepare(QCommandLineParser &parser, const Options &o)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine",
                                    "Kestrun Terminal: the host end of the serial line to an election booth unit.\n"
                                    "Without options it works in the current folder: the election database is\n"
                                    "%1 there.")
            .arg(QStringLiteral("election1.mdb")));
    // Reads "-from-menu" as one long name, like "--from-menu"; the default mode would split it
    // into the letters f, r, o and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({o.help, o.version, o.fromMenu});
}

}   // namespace

QStringList CommandLine::arguments(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

QString CommandLine::usage()
{
    QCommandLineParser parser;
    const Options o;
    prepare(parser, o);
    // Qt's first line names the program by argv[0] (or "<executable_name>" before the application
    // object exists): the installed name is the one to show.
    const QString text = parser.helpText();
    // The cut starts at the first line break and keeps it, so the replaced line still ends there.
    return QCoreApplication::translate("CommandLine", "Usage: %1 [options]").arg(programName)
        + text.mid(text.indexOf(QLatin1Char('\n')));
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Options o;
    prepare(parser, o);
    CommandLine result;
    // parse() returns false on an unknown option where process() would end the program. The first
    // element counts as the program name, so an empty list is given one.
    const bool parsed = parser.parse(arguments.isEmpty() ? QStringList{programName} : arguments);
    // --help and --version win over anything else given, as in most programs.
    if (parser.isSet(o.help)) {
        result.m_outcome = Outcome::Answer;
        result.m_text = usage();
    } else if (parser.isSet(o.version)) {
        result.m_outcome = Outcome::Answer;
        result.m_text = QStringLiteral("Kestrun Terminal %1\n").arg(QStringLiteral(KT_VERSION));
    } else if (!parsed || !parser.positionalArguments().isEmpty()) {
        result.m_outcome = Outcome::UsageError;
        const QString why = parsed ? QCoreApplication::translate("CommandLine", "unexpected argument \"%1\"")
                                         .arg(parser.positionalArguments().constFirst())
                                   : parser.errorText();
        // Both values go into one arg() call, so a "%1" typed by the user inside the error text is
        // not replaced in turn.
        result.m_text =
            QCoreApplication::translate("CommandLine", "%1: %2\nTry \"%1 --help\".\n").arg(programName, why);
    }
    result.m_fromMenu = parser.isSet(o.fromMenu);
    for (const QString &arg : arguments.mid(1)) {
        if (arg == QLatin1String("--"))
            break;
        // "-platform=xcb" gives the name "platform", which is not ours, so the flag is set. "-h"
        // is too short to count, "--bogus" has two dashes, and "-help" is a known name.
        if (arg.size() > 2 && arg.startsWith(QLatin1Char('-')) && arg[1] != QLatin1Char('-')) {
            const QString name = arg.mid(1).section(QLatin1Char('='), 0, 0);
            if (!o.help.names().contains(name) && !o.version.names().contains(name)
                && !o.fromMenu.names().contains(name))
                result.m_foreignSingleDash = true;
        }
    }
    return result;
}

// With "-platform xcb" the first parse fails, yet the program must go on: QApplication takes both
// words out and the second parse succeeds.
bool CommandLine::endsBeforeApplication() const
{
    return m_outcome == Outcome::Answer || (m_outcome == Outcome::UsageError && !m_foreignSingleDash);
}

int CommandLine::finish() const
{
    const QByteArray bytes = m_text.toLocal8Bit();
    std::FILE *stream = m_outcome == Outcome::UsageError ? stderr : stdout;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
    return m_outcome == Outcome::UsageError ? 2 : 0;
}

QString CommandLine::menuFolder()
{
    // The path contains the application name, so main() sets that name first.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString CommandLine::enterWorkingFolder(QString *problem) const
{
    if (!m_fromMenu)
        return {};
    const QString folder = menuFolder();
    QString why;
    if (folder.isEmpty())
        why = QCoreApplication::translate("CommandLine", "no per-user data folder is known (HOME is not set)");
    else if (!QDir().mkpath(folder))
        why = QCoreApplication::translate("CommandLine", "cannot create the data folder %1")
                  .arg(QDir::toNativeSeparators(folder));
    else if (!QDir::setCurrent(folder))
        why = QCoreApplication::translate("CommandLine", "cannot enter the data folder %1")
                  .arg(QDir::toNativeSeparators(folder));
    if (!why.isEmpty()) {
        const QByteArray line = (programName + QStringLiteral(": ") + why + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        if (problem)
            *problem = why;
    }
    if (folder.isEmpty())
        return {};
    // Reached after a failed mkpath() or setCurrent() too: the path still points into the menu
    // folder, not the current one.
    return QDir(folder).filePath(ElectionDatabase::defaultFileName());
}
