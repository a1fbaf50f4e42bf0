// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one collection cycle at the end of a large ResultsList against a small one: two
// kt_results_host processes (the program's session), one on a database whose ResultsList has
// 1,000,000 rows (15,625 booths of 64 candidates), one on a database of 100 rows, each collecting
// the last booth of its table, in turns. The lookups use the index on (Booth_No, Cand_No) that
// the store creates when it is absent; a first collection on each host is not counted (it waits
// for that index to be built). Prints the time per cycle (median collection / 64) of both and
// their ratio (goal: at most 1.5).
//
//   bench_results_scale [collections per host] [database folder]
#include "resultsbench.h"
#include "support/electiondbfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace resultsbench;

namespace {

// booths × 64 candidates (and the first booth cut to make up an exact row count), no votes yet.
bool writeResults(const QString &path, int rows, QString *error)
{
    if (!writeElectionDb(path, {}, error))
        return false;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-write"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // Rows are numbered so that the last 64 are the last booth's candidates 1 to 64.
            ok = q.exec(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                               "INSERT INTO ResultsList SELECT (i + %2) / 64 + 1, (i + %2) % 64 + 1, NULL FROM n")
                    .arg(rows)
                    .arg((64 - rows % 64) % 64));
            if (!ok)
                *error = q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-write"));
    return ok;
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int collections = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir(argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).filePath("bench-scale-XXXXXX")
                               : QDir::currentPath() + "/bench-scale-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create the database folder\n");
        return 1;
    }
    struct Table
    {
        int rows;
        QString db;
        QByteArray lastBooth;
        Host host;
        std::vector<double> seconds;
    };
    Table small{100, dir.filePath("small.mdb"), {}, {}, {}};
    Table large{1000000, dir.filePath("large.mdb"), {}, {}, {}};
    for (Table *t : {&small, &large}) {
        QString error;
        if (!writeResults(t->db, t->rows, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        t->lastBooth = QByteArray::number((t->rows + (64 - t->rows % 64) % 64) / 64);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-count"));
            db.setDatabaseName(t->db);
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("SELECT count(*), max(Booth_No) FROM ResultsList")) && q.next())
                std::printf("  %s: %lld rows, last booth %lld\n", qPrintable(QFileInfo(t->db).fileName()),
                            q.value(0).toLongLong(), q.value(1).toLongLong());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-count"));
        if (!t->host.start(t->db) || t->host.collect(t->lastBooth, 0) <= 0) {
            std::fprintf(stderr, "the host on %d rows did not collect\n", t->rows);
            return 1;
        }
    }
    for (int n = 1; n <= collections; ++n) {
        for (Table *t : {&small, &large}) {
            const double s = t->host.collect(t->lastBooth, n);
            if (s <= 0) {
                std::fprintf(stderr, "a collection went wrong\n");
                return 1;
            }
            t->seconds.push_back(s);
        }
    }
    const double perSmall = percentile(small.seconds, 0.5) / 64 * 1e6;
    const double perLarge = percentile(large.seconds, 0.5) / 64 * 1e6;
    std::printf("results collection cycle at the end of ResultsList, over a pty, db in %s\n", qPrintable(dir.path()));
    std::printf("  %d collections of the last booth on each host, in turns; medians\n", collections);
    std::printf("  per cycle, 100 rows:       %.0f us\n", perSmall);
    std::printf("  per cycle, 1,000,000 rows: %.0f us\n", perLarge);
    std::printf("  ratio %.2f (goal: at most 1.5)\n", perLarge / perSmall);
    small.host.finish();
    large.host.finish();
    return 0;
}
