// SPDX-License-Identifier: GPL-3.0-or-later
// kt-make-sample-db: writes a sample election database for demonstrations and tests.
#include "common/toolcommandline.h"
#include "sampledb/sampledata.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

// Turns command-line options into SampleOptions and has writeSampleDatabase build the file. The
// numbers are read as 64-bit values and checked against their limits before they are narrowed, and
// nothing is written until they all pass. The exit code is 2 for an argument refused here, 1 when
// the file already exists or the writing failed, and 0 once the database is in place.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt-make-sample-db"));
    installToolLanguage(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "KtSampleDb", "Writes a sample election database (VotersList, CandList, ResultsList)."));
    // --database as in every tool; --out, its first spelling, still works.
    const QCommandLineOption outOpt(QStringList{QStringLiteral("database"), QStringLiteral("out")},
                                    QCoreApplication::translate("KtSampleDb", "The database file to write."),
                                    QStringLiteral("path"), QStringLiteral("election1.mdb"));
    const QCommandLineOption votersOpt(QStringLiteral("voters"),
                                       QCoreApplication::translate("KtSampleDb", "Number of voters."),
                                       QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption candOpt(QStringLiteral("candidates"),
                                     QCoreApplication::translate("KtSampleDb", "Number of candidates."),
                                     QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption boothsOpt(QStringLiteral("booths"),
                                       QCoreApplication::translate("KtSampleDb", "Number of booths."),
                                       QStringLiteral("n"), QStringLiteral("12"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QCoreApplication::translate("KtSampleDb", "Seed of the generated data."),
                                     QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption forceOpt(QStringLiteral("force"),
                                      QCoreApplication::translate("KtSampleDb", "Replace the file if it exists."));
    parser.addOptions({outOpt, votersOpt, candOpt, boothsOpt, seedOpt, forceOpt});
    // Has to follow addOptions(), since the parser knows only the options it was given before.
    processToolCommandLine(parser, app);
    if (!parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << QCoreApplication::translate("KtSampleDb",
                                                           "kt-make-sample-db: unexpected argument \"%1\"\n"
                                                           "Try \"kt-make-sample-db --help\".\n")
                                   .arg(parser.positionalArguments().constFirst());
        return 2;
    }

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Reads one option as a whole number from 0 to max and complains on stderr otherwise. Text
    // such as "12x" fails through ok, -1 through the range. The defaults pass through here too, as
    // they are stored as text.
    auto number = [&](const QCommandLineOption &opt, qlonglong max, qlonglong *value) {
        bool ok = false;
        *value = parser.value(opt).toLongLong(&ok);
        if (!ok || *value < 0 || *value > max) {
            err << QCoreApplication::translate("KtSampleDb",
                                               "kt-make-sample-db: --%1 wants a whole number from 0 to %2\n")
                       .arg(opt.names().constFirst(), QString::number(max));
            return false;
        }
        return true;
    };
    qlonglong voters, candidates, booths, seed;
    // The tests stop at the first bad option, so one run reports one problem. The voter limit fits
    // an int and the seed limit is the largest quint32, so the casts below lose nothing. --booths
    // 0 passes here and is refused by writeSampleDatabase.
    if (!number(votersOpt, 100000000, &voters) || !number(candOpt, 32767, &candidates)
        || !number(boothsOpt, 100000, &booths) || !number(seedOpt, 0xffffffffLL, &seed))
        return 2;

    SampleOptions opts;
    opts.voters = int(voters);
    opts.candidates = int(candidates);
    opts.booths = int(booths);
    opts.seed = quint32(seed);
    opts.overwrite = parser.isSet(forceOpt);
    const QString path = parser.value(outOpt);

    QElapsedTimer timer;
    timer.start();
    QString error;
    // The error text is used only for Failed. AlreadyExists has its own message, and
    // writeSampleDatabase sets no text for it.
    switch (writeSampleDatabase(path, opts, &error)) {
    case SampleResult::AlreadyExists:
        // Nothing was written: a script must not take the old file for the one it asked for.
        err << QCoreApplication::translate(
                   "KtSampleDb", "kt-make-sample-db: %1 already exists and was left as it is (--force replaces it)\n")
                   .arg(path);
        return 1;
    case SampleResult::Failed: err << "kt-make-sample-db: " << error << "\n"; return 1;
    case SampleResult::Written: break;
    }
    // One factor is widened before the multiplication: 100000 booths times 32767 candidates is
    // 3276700000, more than an int holds. The size is read from the file under its final name.
    out << "Wrote " << path << ": " << opts.voters << " voters, " << opts.candidates << " candidates, " << opts.booths
        << " booths, " << qlonglong(opts.booths) * opts.candidates << " result rows, " << QFileInfo(path).size()
        << " bytes, in " << timer.elapsed() << " ms.\n";
    return 0;
}
