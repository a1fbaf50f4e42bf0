// SPDX-License-Identifier: GPL-3.0-or-later
// Import of a voter CSV: rows per second of kt-import against sqlite3's own ".import" of the same
// file into the same table of the same kind of database, in the same run, and the peak memory of
// each (flat in the file size when the import streams). Both run as the programs users run, each
// in a process of its own started by posix_spawn and measured by wait4 (wall time, peak RSS).
// Medians of three, interleaved.
#include "sampledb/sampledata.h"
#include "spawnmeasure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

void writeVoterCsv(const QString &path, int rows)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block = "WardNo,BoothNo,City,SlNo,FName,MName,LName,Sex,Age,DOB,Address1,Address2\n";
    for (int i = 1; i <= rows; ++i) {
        block += QByteArray::number(1 + i % 99) + ',' + QByteArray::number(1 + i / 1000) + ",Kolhapur,"
            + QByteArray::number(1 + i % 1000) + ",Venkatesh,Ramesh,Deshmukh,M," + QByteArray::number(18 + i % 80)
            + ",14/03/1981,\"14, Shivaji Nagar\",\"Near Bus Stand, 411005\"\n";
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
}

// A fresh database with an empty VotersList (the sample writer's tables, WAL mode).
bool freshDatabase(const QString &path)
{
    for (const char *s : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(s));
    SampleOptions opts;
    opts.voters = 0;
    opts.candidates = 0;
    opts.booths = 1;
    opts.overwrite = true;
    return writeSampleDatabase(path, opts) == SampleResult::Written;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString importTool = QStringLiteral(KT_IMPORT_TOOL);
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        out << "sqlite3 (Debian sqlite3) is not installed\n";
        return 1;
    }
    QTemporaryDir dir;
    const int big = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int small = big / 10;
    out << "Import of a voter CSV into VotersList (replacing its rows, one transaction, WAL, synchronous=FULL)\n";
    for (int rows : {small, big}) {
        const QString csv = dir.filePath(QStringLiteral("voters-%1.csv").arg(rows));
        writeVoterCsv(csv, rows);
        const QString db = dir.filePath(QStringLiteral("election1.mdb"));
        std::vector<double> ours, theirs;
        long oursKb = 0, theirsKb = 0;
        for (int i = 0; i < 3; ++i) {
            if (!freshDatabase(db))
                return 1;
            const ProcessRun a =
                spawnAndMeasure({importTool, QStringLiteral("--table"), QStringLiteral("VotersList"), csv}, dir.path());
            if (!freshDatabase(db))
                return 1;
            const ProcessRun b = spawnAndMeasure(
                {sqlite, db, QStringLiteral(".import --csv --skip 1 %1 VotersList").arg(csv)}, dir.path());
            if (!a.ok() || !b.ok()) {
                out << "a run failed (kt-import " << a.ok() << ", sqlite3 " << b.ok() << ")\n";
                return 1;
            }
            ours.push_back(a.seconds);
            theirs.push_back(b.seconds);
            oursKb = std::max(oursKb, a.peakKb);
            theirsKb = std::max(theirsKb, b.peakKb);
            for (const QString &f : QDir(dir.path()).entryList({QStringLiteral("election1.mdb.before-import-*")}))
                QFile::remove(dir.filePath(f));
        }
        const double oursRate = rows / median(ours), theirsRate = rows / median(theirs);
        out << QStringLiteral("%1 rows (%2 MB): kt-import %3 rows/s, sqlite3 .import %4 rows/s, ratio %5; "
                              "peak memory kt-import %6 MB, sqlite3 %7 MB\n")
                   .arg(rows)
                   .arg(QFileInfo(csv).size() / 1e6, 0, 'f', 1)
                   .arg(qRound64(oursRate))
                   .arg(qRound64(theirsRate))
                   .arg(oursRate / theirsRate, 0, 'f', 2)
                   .arg(oursKb / 1024.0, 0, 'f', 1)
                   .arg(theirsKb / 1024.0, 0, 'f', 1);
        out.flush();
    }
    return 0;
}
