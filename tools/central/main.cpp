// SPDX-License-Identifier: GPL-3.0-or-later
// kt-central: the district's tool for the central results server.
//
//   kt-central [--conninfo CONNINFO] [--settings INI] COMMAND
//     init [--role NAME]   create the central schema (or bring it up to date) and print the GRANTs
//                          a host's role needs
//     tally [--csv]        totals per ward and candidate, the booths reported, conflicts
//     verify               every host's chain and the current results against the audited counts
//
// Without --conninfo the [Central] keys of the settings store say where the server is. The
// password comes from libpq's password file, never from the command line.
#include "central/centralconnection.h"
#include "central/centralreport.h"
#include "central/centralschema.h"
#include "central/centralsettings.h"
#include "central/conninfo.h"
#include "common/toolcommandline.h"
#include "common/version.h"
#include "config/settingsstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

enum Exit {
    Ok = 0,
    ProblemsFound = 1,
    Usage = 2,
    Failed = 3
};

QTextStream &out()
{
    return toolOut();
}
QTextStream &err()
{
    return toolErr();
}

int fail(const QString &text, int code = Failed)
{
    err() << "kt-central: " << text << Qt::endl;
    return code;
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt-central"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The central results server of Kestrun Terminal: create its schema, tally the results, "
                       "verify every host's audit trail.\n\n"
                       "Commands:\n"
                       "  init     create the central schema and print the GRANTs a host's role needs\n"
                       "  tally    totals per ward and candidate, the booths that reported, conflicts\n"
                       "  verify   check every host's chain and the results against the audited counts\n\n"
                       "The password comes from libpq's password file (~/.pgpass or PGPASSFILE)."));
    const QCommandLineOption connInfoOption(
        QStringLiteral("conninfo"),
        QStringLiteral("libpq connection string, e.g. \"host=db port=5432 dbname=results user=district\" "
                       "(default: the [Central] settings)"),
        QStringLiteral("conninfo"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            QStringLiteral("settings file to read instead of the user's"),
                                            QStringLiteral("ini"));
    const QCommandLineOption csvOption(QStringLiteral("csv"), QStringLiteral("tally: print CSV"));
    const QCommandLineOption roleOption(QStringLiteral("role"),
                                        QStringLiteral("init: the host role named in the GRANTs (default kt_host)"),
                                        QStringLiteral("name"), QStringLiteral("kt_host"));
    parser.addOptions({connInfoOption, settingsOption, csvOption, roleOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init, tally or verify"));
    processToolCommandLine(parser, app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return fail(QStringLiteral("give one command: init, tally or verify (see --help)"), Usage);
    const QString command = args.first();
    if (command != QLatin1String("init") && command != QLatin1String("tally") && command != QLatin1String("verify"))
        return fail(QStringLiteral("unknown command \"%1\": init, tally or verify").arg(command), Usage);

    ConnInfo info;
    if (parser.isSet(connInfoOption)) {
        QString error;
        if (!ConnInfo::parse(parser.value(connInfoOption), &info, &error))
            return fail(QStringLiteral("--conninfo: ") + error, Usage);
    } else {
        const SettingsStore store =
            parser.isSet(settingsOption) ? SettingsStore(parser.value(settingsOption)) : SettingsStore();
        const CentralSettings settings = CentralSettings::load(store);
        if (!settings.enabled())
            return fail(QStringLiteral("no server: give --conninfo, or set [Central] Host in %1").arg(store.filePath()),
                        Usage);
        info = ConnInfo::fromSettings(settings);
    }

    CentralConnection conn(QStringLiteral("tool"));
    if (!conn.open(info, 10))
        return fail(conn.problemText());
    QString error;
    if (command == QLatin1String("init")) {
        if (!CentralReport::initSchema(conn.database(), &error))
            return fail(QStringLiteral("%1: the schema cannot be created: %2").arg(conn.target(), error));
        out() << "The central schema " << CentralSchema::name() << " is ready on " << conn.target() << ".\n"
              << "A host's role needs these GRANTs and nothing else:\n";
        for (const QString &g : CentralSchema::grantStatements(parser.value(roleOption)))
            out() << g << ";\n";
        return Ok;
    }
    if (command == QLatin1String("tally")) {
        QList<CentralReport::WardTally> wards;
        if (!CentralReport::tally(conn.database(), &wards, &error))
            return fail(QStringLiteral("%1: %2").arg(conn.target(), error));
        out() << (parser.isSet(csvOption) ? CentralReport::tallyCsv(wards) : CentralReport::tallyText(wards));
        return Ok;
    }
    CentralReport::Verification result;
    if (!CentralReport::verify(conn.database(), &result, &error))
        return fail(QStringLiteral("%1: %2").arg(conn.target(), error));
    for (const QString &line : result.report)
        out() << line << "\n";
    for (const QString &p : result.problems)
        out() << "PROBLEM: " << p << "\n";
    out() << (result.ok() ? "verify: everything holds\n" : "verify: problems found\n");
    return result.ok() ? Ok : ProblemsFound;
}
