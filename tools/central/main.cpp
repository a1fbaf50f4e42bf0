// SPDX-License-Identifier: GPL-3.0-or-later
// kt-central: the district's tool for the central results server.
//
//   kt-central [--conninfo CONNINFO] [--settings INI] COMMAND
//     init                 create the central schema (or bring it up to date)
//     add-host NAME --key KEY [--host-id ID] [--unsigned-rows N] [--password-stdin] [--server HOST[:PORT]]
//              [--replace-key]
//                          make the host's own role, bind it to a host id and the host's public key,
//                          and print the host's enrolment
//     check                check the signatures of what the hosts sent; what verifies counts
//     tally [--csv]        (after the check) totals per ward and candidate, the booths reported,
//                          conflicts
//     resolve BOOTH --host NAME [--note TEXT]
//                          the counts of a booth two hosts reported that count: the named host's
//     verify               every host's chain, signatures, roles and checkpoints, conflicts, and the
//                          current results against the audited counts
//
// Without --conninfo the [Central] keys of the settings store say where the server is. The
// password comes from libpq's password file, never from the command line.
#include "central/centraladmin.h"
#include "central/centralconnection.h"
#include "central/centralreport.h"
#include "central/centralschema.h"
#include "central/centralsettings.h"
#include "central/conninfo.h"
#include "central/enrolment.h"
#include "common/toolcommandline.h"
#include "common/version.h"
#include "config/settingsstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

// Each run carries out one command over one server connection and reports how it ended as one of
// these statuses. main() checks the command and finds the server before it connects, then hands
// the open connection to the command's code. Problems found by verify share ProblemsFound with a
// refused add-host or resolve. Failed is what fail() returns when the caller gives no code, which
// fits a server that cannot be reached or queried. NotAllSigned is apart from Ok so that a script
// can tell a trail with old unsigned rows from one that is signed throughout.
enum Exit {
    Ok = 0,
    ProblemsFound = 1,
    Usage = 2,
    Failed = 3,
    NotAllSigned = 4
};

// Carries the results a caller may redirect: the enrolment text, the tally, the verify report. It
// returns a reference to one shared stream, so text written from addHost and from main stays in
// order.
QTextStream &out()
{
    return toolOut();
}
// Carries what must not mix with the results: errors, the remarks around an enrolment, and the
// outcome of the check that runs before a tally.
QTextStream &err()
{
    return toolErr();
}

// Prints the message and hands the code back, so that a caller can write "return fail(...)". It
// returns instead of exiting the process, which lets the connection and the application object be
// destroyed in the normal way.
int fail(const QString &text, int code = Failed)
{
    err() << "kt-central: " << text << Qt::endl;
    return code;
}

// The first line of standard input, without its line end.
QString passwordFromStdin()
{
    QFile in;
    // A standard input that cannot be opened gives an empty string, just as an empty first line
    // does; addHost refuses both with the same message.
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    // Reads up to the first line end, but no more than 4096 bytes.
    QByteArray line = in.readLine(4096);
    // Strips every trailing CR and LF, so "abc\r\n" from a Windows file becomes "abc". Spaces
    // stay, because they may belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const QString password = QString::fromUtf8(line);
    // Overwrites the raw bytes. This has to come after fromUtf8, which makes the decoded copy that
    // is returned.
    line.fill('\0');
    return password;
}

// The public key: the text itself, or a file holding it (as kt-audit key or the dialog gives it).
bool readKey(const QString &given, VerifierKey *key, QString *error)
{
    QString text = given;
    // A file wins over key text: if the argument names an existing file, relative to the current
    // folder or absolute, its contents are parsed, otherwise the argument itself is.
    if (QFile::exists(given)) {
        QFile f(given);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: %2").arg(given, f.errorString());
            return false;
        }
        // A public key is short, so the first 4096 bytes are enough, and a huge file named by
        // mistake is not loaded whole.
        text = QString::fromUtf8(f.read(4096));
    }
    // The parser fills in the error text on failure. The caller's key is written only after a
    // successful parse, so a false result leaves it as it was.
    const auto parsed = VerifierKey::parse(text, error);
    if (!parsed)
        return false;
    *key = *parsed;
    return true;
}

// Works in three steps: fill the request from the options, let CentralAdmin::addHost carry it out
// in the database, then print the enrolment built from the connection, the request and the answer.
// The option checks come before the database call, so a usage error leaves the database unchanged.
int addHost(const QCommandLineParser &parser, const QStringList &args, const ConnInfo &info, CentralConnection &conn)
{
    // args[0] is the command word itself, so two entries mean exactly one host name.
    if (args.size() != 2)
        return fail(QCoreApplication::translate("KtCentral",
                                                "add-host takes the host's name: kt-central add-host NAME --key KEY"),
                    Usage);
    CentralAdmin::HostRequest request;
    request.name = args[1];
    QString error;
    if (!parser.isSet(QStringLiteral("key")))
        return fail(
            QCoreApplication::translate(
                "KtCentral", "add-host needs the host's public key (--key; kt-audit key prints it on the host)"),
            Usage);
    // readKey takes the key as text or as a file name. An unreadable file or a malformed key
    // counts as a usage error, since no request was sent yet.
    if (!readKey(parser.value(QStringLiteral("key")), &request.key, &error))
        return fail(QCoreApplication::translate("KtCentral", "--key: %1").arg(error), Usage);
    // Without --host-id this stays empty, which asks for a new id; the id really used comes back
    // in enrolled.hostId.
    request.hostId = parser.value(QStringLiteral("host-id"));
    request.replaceKey = parser.isSet(QStringLiteral("replace-key"));
    if (parser.isSet(QStringLiteral("unsigned-rows"))) {
        bool ok = false;
        request.unsignedRows = parser.value(QStringLiteral("unsigned-rows")).toLongLong(&ok);
        // Text that is not a whole number, such as "12x", clears ok; "-1" converts, but the second
        // test refuses it. 0 is accepted and equals the documented default.
        if (!ok || request.unsignedRows < 0)
            return fail(QCoreApplication::translate("KtCentral", "--unsigned-rows takes a number of rows"), Usage);
    }
    if (parser.isSet(QStringLiteral("password-stdin"))) {
        // Standard input is read only on request, so a run without the option never waits for a
        // password.
        request.password = passwordFromStdin();
        if (request.password.isEmpty())
            return fail(QCoreApplication::translate("KtCentral", "--password-stdin: no password on standard input"),
                        Usage);
    }
    // The enrolment starts with the address of this connection. That is often right, but the hosts
    // may reach the server under another name, which --server then puts in its place.
    Enrolment enrolment;
    enrolment.host = info.value(QStringLiteral("host"));
    // A connection string may leave the port out; the enrolment has to name one, so the default is
    // written in.
    enrolment.port = info.value(QStringLiteral("port")).isEmpty() ? CentralSettings::DefaultPort
                                                                  : info.value(QStringLiteral("port")).toInt();
    enrolment.database = info.value(QStringLiteral("dbname"));
    if (parser.isSet(QStringLiteral("server"))) {
        const QString server = parser.value(QStringLiteral("server"));
        // Splits at the last colon: "db:5433" has it at position 2, which gives host "db" and port
        // 5433. With no colon the position is -1, the whole text is the host, and the port stays
        // that of the connection.
        const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
        enrolment.host = colon > 0 ? server.left(colon) : server;
        if (colon > 0) {
            bool ok = false;
            enrolment.port = server.mid(colon + 1).toInt(&ok);
            // Port 0 is refused along with text that is not a number and values above 65535, so
            // nothing outside 1 to 65535 is taken from --server.
            if (!ok || enrolment.port <= 0 || enrolment.port > 65535)
                return fail(
                    QCoreApplication::translate("KtCentral", "--server: \"%1\" is not HOST or HOST:PORT").arg(server),
                    Usage);
        }
    }
    // For libpq a host that starts with a slash is the directory of a local socket, which another
    // machine cannot use. This is only a note: the enrolment is still made, because the hosts may
    // run on this same machine.
    if (enrolment.host.isEmpty() || enrolment.host.startsWith(QLatin1Char('/')))
        err() << QCoreApplication::translate(
                     "KtCentral",
                     "kt-central: note: the enrolment names the server as this connection reaches it (%1); "
                     "give --server HOST[:PORT] for the address the hosts use\n")
                     .arg(enrolment.host.isEmpty() ? QCoreApplication::translate("KtCentral", "the local socket")
                                                   : enrolment.host);

    CentralAdmin::HostEnrolled enrolled;
    // Nothing has gone to out() up to here, so a refused request leaves no half enrolment in a
    // redirected file. The refusal ends with status 1, unlike a lost server, which ends with 3.
    if (!CentralAdmin::addHost(conn.database(), request, &enrolled, &error))
        return fail(QCoreApplication::translate("KtCentral", "%1: add-host: %2").arg(conn.target(), error),
                    ProblemsFound);
    // The database role carries the host's name, so the user and the host name of the enrolment
    // are the same text.
    enrolment.user = request.name;
    // Taken from the answer and not from the request, whose id is empty when the server side chose
    // a new one.
    enrolment.hostId = enrolled.hostId;
    enrolment.hostName = request.name;
    // The text comes from the parsed key, so the enrolment holds the key itself even when --key
    // named a file.
    enrolment.key = request.key.text();
    // The three values are filled in by one arg() call, which replaces all the places at once; a
    // host name that contains "%2" is therefore not expanded a second time.
    err() << (enrolled.keyReplaced
                  ? QCoreApplication::translate("KtCentral",
                                                "A new key is enrolled for host %1 (host id %2), key %3.\n")
                  : QCoreApplication::translate("KtCentral", "Host %1 (host id %2) is enrolled, key %3.\n"))
                 .arg(request.name, enrolled.hostId, request.key.keyIdHex());
    for (const QString &note : enrolled.notes)
        err() << "  " << note << "\n";
    // The hint is for a role made just now without a password. A role that existed before may have
    // one already, so nothing is said about it.
    if (request.password.isEmpty() && enrolled.newRole)
        err() << QCoreApplication::translate(
                     "KtCentral",
                     "  The role has no password: set one with psql's \\password %1, or let pg_hba.conf "
                     "authenticate it otherwise.\n")
                     .arg(request.name);
    err() << QCoreApplication::translate(
        "KtCentral",
        "Give the host this enrolment (Database > Central Results..., or a file); its operator "
        "types the password there:\n");
    // The enrolment is the only thing add-host writes to out(), so the output can go straight to a
    // file for the host. The password is not put into it.
    out() << enrolment.text() << "\n";
    return Ok;
}

}   // namespace

// Goes from cheap checks to costly ones: command line, command word, server address, connection,
// then the command. The commands return one by one as they match, and verify is what remains at
// the end.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt-central"));
    // The option texts below are translated at the moment the parser is built, so the language has
    // to be set up before them.
    installToolLanguage(app);
    QCoreApplication::setApplicationVersion(QStringLiteral(KT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "KtCentral",
        "The central results server of Kestrun Terminal: create its schema, enrol the hosts, check "
        "and tally the results, verify every host's audit trail.\n\n"
        "Commands:\n"
        "  init                 create the central schema or bring it up to date\n"
        "  add-host NAME        make the host's own role bound to a host id and its public key\n"
        "                       (--key), and print the host's enrolment\n"
        "  check                check the signatures of what the hosts sent; what verifies counts\n"
        "  tally                (checks first) totals per ward and candidate, the booths that\n"
        "                       reported, conflicts\n"
        "  resolve BOOTH        the counts of the booth that count are those of --host NAME\n"
        "  verify               check every host's chain, signatures, roles and checkpoints,\n"
        "                       the conflicts, and the results against the audited counts\n\n"
        "The password comes from libpq's password file (~/.pgpass or PGPASSFILE).\n"
        "Exit status: 0 success; 1 verify found problems, or add-host or resolve was refused;\n"
        "2 usage error; 3 the server cannot be reached or lacks the schema; 4 verify found\n"
        "nothing wrong, but rows are unsigned because they predate signing."));
    const QCommandLineOption connInfoOption(
        QStringLiteral("conninfo"),
        QCoreApplication::translate("KtCentral",
                                    "libpq connection string, e.g. \"host=db port=5432 dbname=results user=district\" "
                                    "(default: the [Central] settings)"),
        QStringLiteral("conninfo"));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QCoreApplication::translate("KtCentral", "settings file to read instead of the user's"), QStringLiteral("ini"));
    const QCommandLineOption csvOption(QStringLiteral("csv"),
                                       QCoreApplication::translate("KtCentral", "tally: print CSV"));
    const QCommandLineOption keyOption(
        QStringLiteral("key"),
        QCoreApplication::translate("KtCentral", "add-host: the host's public key, or a file holding it"),
        QStringLiteral("key"));
    const QCommandLineOption hostIdOption(
        QStringLiteral("host-id"),
        QCoreApplication::translate(
            "KtCentral", "add-host: the id the host sent under before it had a role of its own (default: a new id)"),
        QStringLiteral("uuid"));
    const QCommandLineOption unsignedOption(
        QStringLiteral("unsigned-rows"),
        QCoreApplication::translate(
            "KtCentral",
            "add-host: how many of the host's first rows may come unsigned (a trail begun before "
            "hosts signed theirs, never sent; default 0)"),
        QStringLiteral("n"));
    const QCommandLineOption passwordOption(
        QStringLiteral("password-stdin"),
        QCoreApplication::translate("KtCentral",
                                    "add-host: the role's password from the first line of standard input"));
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QCoreApplication::translate(
            "KtCentral", "add-host: the server's address as the hosts reach it (default: this connection's)"),
        QStringLiteral("host[:port]"));
    const QCommandLineOption replaceKeyOption(
        QStringLiteral("replace-key"),
        QCoreApplication::translate(
            "KtCentral", "add-host: the host is enrolled already and gets a new key (its old one was lost)"));
    const QCommandLineOption hostOption(
        QStringLiteral("host"),
        QCoreApplication::translate("KtCentral", "resolve: the host whose counts of the booth count"),
        QStringLiteral("name"));
    const QCommandLineOption noteOption(QStringLiteral("note"),
                                        QCoreApplication::translate("KtCentral", "resolve: why, for the record"),
                                        QStringLiteral("text"));
    parser.addOptions({connInfoOption, settingsOption, csvOption, keyOption, hostIdOption, unsignedOption,
                       passwordOption, serverOption, replaceKeyOption, hostOption, noteOption});
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QCoreApplication::translate("KtCentral", "init, add-host, check, tally, resolve or verify"));
    processToolCommandLine(parser, app);

    const QStringList args = parser.positionalArguments();
    const QStringList commands{QStringLiteral("init"),  QStringLiteral("add-host"), QStringLiteral("check"),
                               QStringLiteral("tally"), QStringLiteral("resolve"),  QStringLiteral("verify")};
    if (args.isEmpty())
        return fail(QCoreApplication::translate("KtCentral", "give one command: %1 (see --help)")
                        .arg(commands.join(QLatin1String(", "))),
                    Usage);
    const QString command = args.first();
    if (!commands.contains(command))
        return fail(QCoreApplication::translate("KtCentral", "unknown command \"%1\": %2")
                        .arg(command, commands.join(QLatin1String(", "))),
                    Usage);
    // Only these two commands take a further word. The count for resolve is checked just below;
    // the count for add-host is checked in addHost, after the connection is open.
    const bool takesArgument = command == QLatin1String("add-host") || command == QLatin1String("resolve");
    if (!takesArgument && args.size() != 1)
        return fail(QCoreApplication::translate("KtCentral", "%1 takes no argument").arg(command), Usage);
    // Checked before connecting, so a wrong call is answered with status 2 even when the server is
    // down. It also guarantees that args[1] exists when resolve runs below.
    if (command == QLatin1String("resolve") && (args.size() != 2 || !parser.isSet(hostOption)))
        return fail(QCoreApplication::translate(
                        "KtCentral", "resolve takes the booth and the host: kt-central resolve BOOTH --host NAME"),
                    Usage);

    ConnInfo info;
    // A connection string replaces the settings altogether; the settings store is then not even
    // created, and --settings has no effect.
    if (parser.isSet(connInfoOption)) {
        QString error;
        if (!ConnInfo::parse(parser.value(connInfoOption), &info, &error))
            return fail(QCoreApplication::translate("KtCentral", "--conninfo: %1").arg(error), Usage);
    } else {
        const SettingsStore store =
            parser.isSet(settingsOption) ? SettingsStore(parser.value(settingsOption)) : SettingsStore();
        const CentralSettings settings = CentralSettings::load(store);
        // Settings that name no server are a usage error, not a failed connection, and the message
        // says which file was looked at.
        if (!settings.enabled())
            return fail(
                QCoreApplication::translate("KtCentral", "no server: give --conninfo, or set [Central] Host in %1")
                    .arg(store.filePath()),
                Usage);
        info = ConnInfo::fromSettings(settings);
    }

    CentralConnection conn(QStringLiteral("tool"));
    // Every command needs the server, so one connection is opened here for all of them. A failure
    // uses the default code of fail(), status 3.
    if (!conn.open(info, 10))
        return fail(conn.problemText());
    QString error;
    if (command == QLatin1String("init")) {
        if (!CentralReport::initSchema(conn.database(), &error))
            return fail(QCoreApplication::translate("KtCentral", "%1: the schema cannot be created: %2")
                            .arg(conn.target(), error));
        out() << "The central schema " << CentralSchema::name() << " is ready on " << conn.target() << ".\n"
              << "Each host sends under a role of its own: enrol each one with\n"
              << "  kt-central add-host NAME --key KEY\n"
              << "(KEY: the host's public key, which kt-audit key or its Central Results dialog shows).\n";
        const QStringList unbound = CentralAdmin::unboundHosts(conn.database(), &error);
        // Ids without a role are work left for the district, not a failure of init, so they are
        // listed and the status stays Ok.
        if (!unbound.isEmpty()) {
            out() << "These host ids sent rows before hosts had roles of their own; their rows are refused until "
                     "each is enrolled under its id:\n";
            for (const QString &u : unbound)
                out() << "  " << u << "\n";
            out() << "  kt-central add-host NAME --host-id ID --key KEY   (one for each)\n"
                  << "A role the hosts shared before takes no rows any more.\n";
        }
        return Ok;
    }
    if (command == QLatin1String("add-host"))
        return addHost(parser, args, info, conn);
    // tally runs the same check first, so that rows sent since the last check are judged before
    // the totals are made. If the check itself cannot run, no tally is printed.
    if (command == QLatin1String("check") || command == QLatin1String("tally")) {
        CentralAdmin::CheckOutcome checked;
        if (!CentralAdmin::checkPending(conn.database(), &checked, &error))
            return fail(QCoreApplication::translate("KtCentral", "%1: the signatures cannot be checked: %2")
                            .arg(conn.target(), error));
        // The tally's own output stays what it is (CSV to a file); what the check did goes aside.
        QTextStream &report = command == QLatin1String("check") ? out() : err();
        report << checked.summary() << "\n";
        // Rows that were set aside are named one by one but do not change the exit status; a
        // script that needs a verdict has to use verify.
        for (const QString &r : checked.refusals)
            report << "SET ASIDE: " << r << "\n";
        if (command == QLatin1String("check"))
            return Ok;
        QList<CentralReport::WardTally> wards;
        if (!CentralReport::tally(conn.database(), &wards, &error))
            return fail(QStringLiteral("%1: %2").arg(conn.target(), error));
        out() << (parser.isSet(csvOption) ? CentralReport::tallyCsv(wards) : CentralReport::tallyText(wards));
        return Ok;
    }
    if (command == QLatin1String("resolve")) {
        QString summary;
        // --note is optional and arrives as an empty string when absent. A refusal returns 1, as
        // for add-host.
        if (!CentralAdmin::resolve(conn.database(), args[1], parser.value(hostOption), parser.value(noteOption),
                                   &summary, &error))
            return fail(QCoreApplication::translate("KtCentral", "resolve: %1").arg(error), ProblemsFound);
        out() << summary << "\n";
        return Ok;
    }
    // The command word was checked against the list and the other five have returned, so this is
    // verify.
    CentralReport::Verification result;
    // False means that the verification could not be carried out, which gives status 3. Problems
    // in the data come back in the result with true and give status 1 below.
    if (!CentralReport::verify(conn.database(), &result, &error))
        return fail(QStringLiteral("%1: %2").arg(conn.target(), error));
    for (const QString &line : result.report)
        out() << line << "\n";
    // Notes are for the reader only and do not affect the verdict.
    for (const QString &note : result.notes)
        out() << "NOTE: " << note << "\n";
    for (const QString &p : result.problems)
        out() << "PROBLEM: " << p << "\n";
    // Tested before the unsigned rows: a run with both problems and unsigned rows has to end with
    // 1, not with the milder 4.
    if (!result.ok()) {
        out() << "verify: problems found\n";
        return ProblemsFound;
    }
    if (result.unsignedRows > 0) {
        out() << "verify: nothing wrong found, but " << result.unsignedRows
              << " row(s) are unsigned because they predate signing\n";
        return NotAllSigned;
    }
    out() << "verify: everything holds\n";
    return Ok;
}
