// SPDX-License-Identifier: GPL-3.0-or-later
// Runs two kt_results_host processes (the program's session: serial port, receive path, results
// collection and its store worker), each on a pseudo-terminal and a database file of its own, one
// with the audit trail and one without (--no-audit, the one difference), and plays the unit for
// both in turns: whole collections of 64 counts, each echoed and acknowledged. Prints the counts
// stored per second of each (from the median collection) and what the trail costs; and the time
// from writing the "$OK" of a count to the host's commit of it (both sides read the monotonic
// clock; the host reports the moment its commit returned), with the trail.
//
//   bench_results [collections per host] [database folder]
#include "resultsbench.h"
#include "support/electiondbfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace resultsbench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int collections = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QTemporaryDir dir(argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).filePath("bench-results-XXXXXX")
                               : QDir::currentPath() + "/bench-results-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create the database folder\n");
        return 1;
    }
    const QString dbWith = dir.filePath("audit.mdb"), dbWithout = dir.filePath("plain.mdb");
    for (const QString &db : {dbWith, dbWithout}) {
        ElectionRows rows;
        for (int booth = 1; booth <= 20; ++booth)
            for (int c = 1; c <= 64; ++c)
                rows.results << QVariantList{booth, c, QVariant()};
        QString error;
        if (!writeElectionDb(db, rows, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    Host withTrail, without;
    if (!withTrail.start(dbWith) || !without.start(dbWithout, {"--no-audit"})) {
        std::fprintf(stderr, "the hosts did not start\n");
        return 1;
    }
    // In turns, one collection each, so that both see the same disk and the same machine load.
    std::vector<double> a, b;
    for (int n = 0; n < collections; ++n) {
        for (Host *h : {&withTrail, &without}) {
            const double s = h->collect(QByteArray::number(n % 20 + 1), n);
            if (s <= 0) {
                std::fprintf(stderr, "a collection went wrong\n");
                return 1;
            }
            (h == &withTrail ? a : b).push_back(s);
        }
    }
    const std::vector<double> latencyUs = withTrail.finish();
    const std::vector<double> plainUs = without.finish();
    const double rateA = 64 / percentile(a, 0.5), rateB = 64 / percentile(b, 0.5);
    std::printf("results collection over a pty, durable commits (WAL, synchronous=FULL), db in %s\n",
                qPrintable(dir.path()));
    std::printf("  %d collections of 64 counts on each of two hosts, in turns; rates from the median collection\n",
                collections);
    std::printf("  counts stored per second with the audit trail:    %.0f\n", rateA);
    std::printf("  counts stored per second without the audit trail: %.0f\n", rateB);
    std::printf("  the audit trail costs %.1f %% of the rate (goal: under 10 %%)\n", 100.0 * (rateB - rateA) / rateB);
    std::printf("  \"$OK\" to commit, with the trail (%zu counts): median %.0f us, p99 %.0f us, max %.0f us\n",
                latencyUs.size(), percentile(latencyUs, 0.5), percentile(latencyUs, 0.99), percentile(latencyUs, 1.0));
    std::printf("  \"$OK\" to commit, without the trail:            median %.0f us, p99 %.0f us\n",
                percentile(plainUs, 0.5), percentile(plainUs, 0.99));
    std::printf("  where it goes, medians with / without the trail:\n");
    std::printf("    candidate text to its echo (the booth looked up again):                %.0f / %.0f us\n",
                percentile(withTrail.candUs, 0.5), percentile(without.candUs, 0.5));
    std::printf("    \"$OK\" and count text to the count's echo (candidate lookup, echo row): %.0f / %.0f us\n",
                percentile(withTrail.countUs, 0.5), percentile(without.countUs, 0.5));
    return 0;
}
