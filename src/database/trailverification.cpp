// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/trailverification.h"

#include "database/resultsstore.h"
#include "signing/signingkey.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <memory>

namespace {

// Rows per batch, and batches in flight per thread: a few thousand rows held at most.
constexpr size_t kBatchRows = 512;
constexpr int kBatchesPerThread = 2;

struct Batch
{
    std::vector<AuditRecord> rows;
    std::vector<char> hashValid;
    std::vector<AuditTrail::SignatureRun::Verdict> verdicts;
};

// Ends the read transaction however the reading ends.
struct Snapshot
{
    explicit Snapshot(const ResultsStore &s) : store(s) { store.beginReadSnapshot(); }
    ~Snapshot() { store.endReadSnapshot(); }
    const ResultsStore &store;
};

}   // namespace

TrailVerification TrailVerification::run(ResultsStore &store, const QList<VerifierKey> &trusted,
                                         const QSet<qint64> &sizes)
{
    TrailVerification v;
    const Snapshot snapshot(store);
    store.indexLookupsForReading();

    AuditTrail::ChainCheck chain;
    AuditTrail::CountsCheck counts(store);
    AuditTrail::SignatureRun signatures(trusted);

    QThreadPool pool;
    const int threads = qMax(1, QThread::idealThreadCount());
    pool.setMaxThreadCount(threads);
    const size_t maxInFlight = size_t(threads * kBatchesPerThread);
    std::deque<QFuture<std::shared_ptr<Batch>>> inFlight;

    auto consume = [&](const Batch &b) {
        for (size_t i = 0; i < b.rows.size(); ++i) {
            const AuditRecord &r = b.rows[i];
            chain.add(r, b.hashValid[i] != 0);
            counts.add(r);
            signatures.add(r, b.verdicts[i]);
            v.collections.apply(r);
            if (sizes.contains(r.seq) && !v.hashAt.contains(r.seq))
                v.hashAt.insert(r.seq, r.hash);
            v.lastSeq = r.seq;
            ++v.rows;
        }
    };
    auto takeOldest = [&] {
        QFuture<std::shared_ptr<Batch>> f = inFlight.front();
        inFlight.pop_front();
        f.waitForFinished();
        consume(*f.result());
    };
    auto submit = [&](std::shared_ptr<Batch> batch) {
        inFlight.push_back(QtConcurrent::run(&pool, [batch, &signatures] {
            const size_t n = batch->rows.size();
            batch->hashValid.resize(n);
            batch->verdicts.resize(n);
            for (size_t i = 0; i < n; ++i) {
                batch->hashValid[i] = batch->rows[i].hashValid() ? 1 : 0;
                batch->verdicts[i] = signatures.check(batch->rows[i]);
            }
            return batch;
        }));
        while (inFlight.size() >= maxInFlight)
            takeOldest();
    };

    try {
        auto batch = std::make_shared<Batch>();
        batch->rows.reserve(kBatchRows);
        store.scanAudit([&](AuditRecord &&r) {
            batch->rows.push_back(std::move(r));
            if (batch->rows.size() == kBatchRows) {
                submit(std::move(batch));
                batch = std::make_shared<Batch>();
                batch->rows.reserve(kBatchRows);
            }
        });
        if (!batch->rows.empty())
            submit(std::move(batch));
        while (!inFlight.empty())
            takeOldest();
    } catch (...) {
        for (auto &f : inFlight)
            f.waitForFinished();
        throw;
    }

    AuditTrail::DuplicatesCheck duplicates;
    store.scanRows([&](const ResultsStore::Row &row) {
        counts.addStored(row);
        duplicates.add(row);
    });
    if (chain.needsSecondReading())
        store.scanAudit([&](AuditRecord &&r) { chain.addAgain(r); });
    if (duplicates.needsSecondReading())
        store.scanRows([&](const ResultsStore::Row &row) { duplicates.addAgain(row); });

    v.chain = chain.finish();
    v.counts = counts.countFindings([&](qint64 seq) { return store.readAuditRow(seq).value_or(AuditRecord()); });
    v.unaudited = counts.unauditedFindings();
    v.duplicates = duplicates.finish();
    v.signatures = signatures.finish();
    return v;
}
