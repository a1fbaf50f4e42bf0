// SPDX-License-Identifier: GPL-3.0-or-later
// Forwarding to a central server, measured with the program's own forwarder (one worker thread
// and one PostgreSQL connection per host, as in the program) against a private PostgreSQL 15
// cluster on this machine (Unix socket, fsync on, the central schema with its triggers), each
// host enrolled under a role and key of its own, every row signed:
//
//   0. signing and checking one row's signature (Ed25519 over the row's hash, libsodium), as the
//      results store signs and kt-audit and kt-central check;
//
//   1. catch-up: 20 hosts whose trails each hold ROWS count rows not yet sent (as after an
//      outage), all started at once: rows (counts) forwarded per second into the one server;
//   2. lag: 20 hosts each committing one count every 50 ms for LAG_SECONDS, as collections do:
//      the time from a row's local commit to the moment its forwarder reports the central
//      commit (median, p99, max);
//   3. idle: the 20 forwarders with nothing to send for IDLE_SECONDS: CPU time of the process;
//   4. the district's signature check of everything that arrived (kt-central check), then its
//      reads: verify (every hash and signature recomputed) and tally.
//
//   bench_central [rows per host] [lag seconds] [idle seconds]
#include "central/centraladmin.h"
#include "central/centralconnection.h"
#include "central/centralforwarder.h"
#include "central/centralreport.h"
#include "central/conninfo.h"
#include "signing/trailsigner.h"
#include "support/audittrail.h"
#include "support/centralserver.h"
#include "support/electiondbfixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int Hosts = 20;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Host
{
    QString db;
    QString id;
    CentralSettings settings;
    std::unique_ptr<AuditTrailWriter> trail;
    std::unique_ptr<CentralForwarder> forwarder;
    QHash<qint64, qint64> committedNs;   // seq -> when its local commit returned
};

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size())))];
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rowsPerHost = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int lagSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 10;

    // 0. One row's signature.
    {
        auto signer =
            std::make_shared<TrailSigner>(std::shared_ptr<const SigningKey>(SigningKey::generate(QStringLiteral("b"))));
        constexpr int Rows = 20000;
        QList<QByteArray> hashes;
        for (int i = 0; i < Rows; ++i)
            hashes << QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex();
        QList<QByteArray> signatures;
        QElapsedTimer t;
        t.start();
        for (const QByteArray &h : hashes)
            signatures << signer->signRow(h).signature;
        const double signUs = double(t.nsecsElapsed()) / 1e3 / Rows;
        const VerifierKey key = signer->publicKey();
        t.restart();
        int valid = 0;
        for (int i = 0; i < Rows; ++i)
            valid += TrailSigner::rowSignatureValid(key, hashes[i], signatures[i]) ? 1 : 0;
        const double checkUs = double(t.nsecsElapsed()) / 1e3 / Rows;
        std::printf("row signature (%d rows): signing %.1f us per row, checking %.1f us per row%s\n", Rows, signUs,
                    checkUs, valid == Rows ? "" : " FAILED");
    }

    CentralServer server;
    PgCluster::Options options;
    options.fsync = true;
    if (!server.start(true, options)) {
        std::fprintf(stderr, "bench_central: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QTemporaryDir dir;
    std::vector<Host> hosts(Hosts);
    for (int h = 0; h < Hosts; ++h) {
        Host &host = hosts[size_t(h)];
        host.db = dir.filePath(QStringLiteral("host%1.mdb").arg(h));
        const auto enrolled = server.enrol(QStringLiteral("bench-%1").arg(h));
        if (!enrolled) {
            std::fprintf(stderr, "bench_central: %s\n", qPrintable(server.errorString()));
            return 1;
        }
        host.id = enrolled->hostId;
        host.settings = enrolled->settings;
        writeElectionDb(host.db, ElectionRows());
        host.trail = std::make_unique<AuditTrailWriter>(host.db, enrolled->signer);
        for (int i = 0; i < rowsPerHost; ++i)
            host.trail->appendCount(QString::number(h * 100 + i / 64), h % 5, i % 64 + 1, i);
    }

    // 1. Catch-up.
    QElapsedTimer timer;
    timer.start();
    for (int h = 0; h < Hosts; ++h) {
        Host &host = hosts[size_t(h)];
        host.forwarder = std::make_unique<CentralForwarder>(host.db, host.settings);
        host.forwarder->start();
    }
    const bool caughtUp = QTest::qWaitFor(
        [&] {
            return std::all_of(hosts.begin(), hosts.end(),
                               [&](const Host &h) { return h.forwarder->status().confirmedSeq == rowsPerHost; });
        },
        600000);
    const double catchUpS = double(timer.nsecsElapsed()) / 1e9;
    if (!caughtUp) {
        std::fprintf(stderr, "bench_central: the forwarders did not catch up\n");
        return 1;
    }
    const qint64 total = qint64(Hosts) * rowsPerHost;
    std::printf("catch-up: %d hosts x %d count rows = %lld rows in %.2f s: %.0f counts/s into one server\n", Hosts,
                rowsPerHost, static_cast<long long>(total), catchUpS, double(total) / catchUpS);

    // 2. Lag under a steady load.
    auto nowNs = [] { return qint64(std::chrono::steady_clock::now().time_since_epoch().count()); };
    QList<double> lagsMs;
    for (Host &host : hosts) {
        Host *h = &host;
        QObject::connect(host.forwarder.get(), &CentralForwarder::confirmed, [h, &lagsMs, nowNs](qint64 seq) {
            const qint64 now = nowNs();
            for (auto it = h->committedNs.begin(); it != h->committedNs.end();) {
                if (it.key() <= seq) {
                    lagsMs << double(now - it.value()) / 1e6;
                    it = h->committedNs.erase(it);
                } else {
                    ++it;
                }
            }
        });
    }
    // Runs the event loop for a while without polling (QTest::qWait would wake every 10 ms).
    auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    QTimer tick;
    int tickCount = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Every 5 ms two hosts commit a count each: every host one every 50 ms.
        for (int k = 0; k < 2; ++k) {
            const int index = tickCount++ % Hosts;
            Host &host = hosts[size_t(index)];
            // A booth of the host's own: the same booth from two hosts would be a conflict.
            const AuditRecord r =
                host.trail->appendCount(QString::number(90000 + index), 1, tickCount % 64 + 1, tickCount);
            host.committedNs.insert(r.seq, nowNs());
            host.forwarder->notifyAppended();
        }
    });
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(5);
    const double cpuBeforeLoad = cpuSeconds();
    runFor(lagSeconds * 1000);
    tick.stop();
    const double loadCpu = cpuSeconds() - cpuBeforeLoad;
    if (!QTest::qWaitFor(
            [&] {
                return std::all_of(hosts.begin(), hosts.end(), [](const Host &h) { return h.committedNs.isEmpty(); });
            },
            60000))
        std::fprintf(stderr, "bench_central: some rows were not confirmed\n");
    std::printf("lag local commit -> central commit, %d hosts, one count per host every 50 ms for %d s (%lld counts): "
                "median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                Hosts, lagSeconds, static_cast<long long>(lagsMs.size()), percentile(lagsMs, 0.5),
                percentile(lagsMs, 0.99), percentile(lagsMs, 1.0));
    std::printf("CPU of the process under that load (its 20 forwarders and the writers): %.1f %% of one core\n",
                100.0 * loadCpu / lagSeconds);

    // 3. Idle.
    runFor(500);
    const double before = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    runFor(idleSeconds * 1000);
    const double idleCpu = cpuSeconds() - before;
    std::printf("idle: %d forwarders with nothing waiting for %.1f s: %.3f s CPU = %.3f %% of one core\n", Hosts,
                double(idle.elapsed()) / 1000.0, idleCpu, 100.0 * idleCpu / (double(idle.elapsed()) / 1000.0));
    for (Host &host : hosts)
        host.forwarder->stop();

    // 4. Verify and tally.
    ConnInfo admin;
    QString error;
    ConnInfo::parse(server.pg.adminConnInfo(CentralServer::database()), &admin, &error);
    CentralConnection conn(QStringLiteral("bench"));
    if (!conn.open(admin, 10)) {
        std::fprintf(stderr, "bench_central: %s\n", qPrintable(conn.problemText()));
        return 1;
    }
    const qint64 rows = server.count(QStringLiteral("SELECT count(*) FROM kt_central.audit"));
    timer.restart();
    CentralAdmin::CheckOutcome checked;
    const bool checkedOk = CentralAdmin::checkPending(conn.database(), &checked, &error) && checked.refusedRows == 0;
    const double checkS = double(timer.nsecsElapsed()) / 1e9;
    std::printf("check: %lld rows' signatures checked and counted in %.2f s (%.1f us per row)%s\n",
                static_cast<long long>(checked.counted), checkS,
                checkS * 1e6 / double(std::max<qint64>(1, checked.counted)), checkedOk ? "" : " FAILED");
    timer.restart();
    CentralReport::Verification verification;
    const bool verified = CentralReport::verify(conn.database(), &verification, &error) && verification.ok();
    const double verifyS = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    QList<CentralReport::WardTally> wards;
    const bool tallied = CentralReport::tally(conn.database(), &wards, &error);
    const double tallyS = double(timer.nsecsElapsed()) / 1e9;
    const qint64 current = server.count(QStringLiteral("SELECT count(*) FROM kt_central.results"));
    std::printf("verify: %lld audit rows of %d hosts in %.2f s (%.0f rows/s)%s\n", static_cast<long long>(rows), Hosts,
                verifyS, double(rows) / verifyS, verified ? "" : " FAILED");
    std::printf("tally: %lld current counts in %.3f s%s\n", static_cast<long long>(current), tallyS,
                tallied ? "" : " FAILED");
    return verified && tallied && checkedOk ? 0 : 1;
}
