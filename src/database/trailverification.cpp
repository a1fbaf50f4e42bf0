// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/trailverification.h"

#include "database/resultsstore.h"
#include "signing/signingkey.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Rows per batch, and batches in flight per thread: a few thousand rows held at most, and never
// more than kMaxBatchesInFlight however many cores there are (the memory a reading takes does not
// grow with the machine).
constexpr size_t kBatchRows = 512;
constexpr int kBatchesPerThread = 2;
constexpr int kMaxBatchesInFlight = 32;

struct Batch
{
    // The four vectors run in parallel: index i in each stands for the same row. The reading
    // thread fills rows and rowids, one entry each per row, and the pool task sizes and fills the
    // other two.
    std::vector<AuditRecord> rows;
    std::vector<std::optional<qint64>> rowids;   // the counts' rows in ResultsList, looked up in reading
    std::vector<char> hashValid;
    std::vector<AuditTrail::SignatureRun::Verdict> verdicts;
};

// Ends the read transaction however the reading ends.
struct Snapshot
{
    // If beginReadSnapshot() throws, the object was never built and the destructor does not run,
    // so endReadSnapshot() is called only for a snapshot that was begun.
    explicit Snapshot(const ResultsStore &s) : store(s) { store.beginReadSnapshot(); }
    ~Snapshot() { store.endReadSnapshot(); }
    const ResultsStore &store;
};

}   // namespace

TrailVerification TrailVerification::run(ResultsStore &store, const QList<VerifierKey> &trusted,
                                         const QSet<qint64> &sizes)
{
    TrailVerification v;
    // Declared ahead of the checks and the pool, so it ends after them; the second readings and
    // the single-row lookups further down still see the same state of the file.
    const Snapshot snapshot(store);
    store.indexLookupsForReading();

    AuditTrail::ChainCheck chain;
    AuditTrail::CountsCheck counts(store);
    AuditTrail::SignatureRun signatures(trusted);

    // Declared after signatures, which the tasks use by reference: the pool is destroyed first,
    // and its destructor waits for running tasks.
    QThreadPool pool;
    const int threads = qMax(1, QThread::idealThreadCount());
    pool.setMaxThreadCount(threads);
    // With 4 threads this is 8 batches, or 4096 rows; with 24 threads the 48 are cut to 32, or
    // 16384 rows. One more batch may be filling or waiting for room in submit().
    const size_t maxInFlight = size_t(qMin(threads * kBatchesPerThread, kMaxBatchesInFlight));

    // Three stages: this thread reads the rows and makes the counts' lookups (the connection's
    // own thread), the pool checks hashes and signatures, and one thread of its own takes the
    // batches back in order and runs the checks that follow the rows one by one.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QFuture<std::shared_ptr<Batch>>> inFlight;
    // readingDone lets the consumer empty the queue and then return; stop makes it leave what is
    // still queued. Both are guarded by the mutex.
    bool readingDone = false;
    bool stop = false;
    std::exception_ptr consumerError;

    // Runs only on the consumer thread, so chain, counts and v need no lock: the calling thread
    // leaves them alone until finish() has joined. signatures is the exception, as pool threads
    // call its check() while add() runs here, so check() must not depend on what add() changes.
    auto consume = [&](const Batch &b) {
        for (size_t i = 0; i < b.rows.size(); ++i) {
            const AuditRecord &r = b.rows[i];
            chain.add(r, b.hashValid[i] != 0);
            counts.add(r, b.rowids[i]);
            signatures.add(r, b.verdicts[i]);
            v.collections.apply(r);
            if (sizes.contains(r.seq) && !v.hashAt.contains(r.seq))
                v.hashAt.insert(r.seq, r.hash);
            v.lastSeq = r.seq;
            ++v.rows;
        }
    };
    std::thread consumer([&] {
        for (;;) {
            QFuture<std::shared_ptr<Batch>> f;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stop || readingDone || !inFlight.empty(); });
                if (stop || inFlight.empty())
                    return;
                // The future is copied but stays in the queue until its rows are consumed, so a
                // batch still being worked on counts towards maxInFlight.
                f = inFlight.front();
            }
            // Waits without the lock, so that the reading thread can go on queueing batches.
            f.waitForFinished();
            try {
                consume(*f.result());
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                // An exception leaving a std::thread's function would end the program, so one
                // thrown by consume() is kept here and rethrown on the calling thread after the
                // join.
                consumerError = std::current_exception();
                stop = true;
                inFlight.pop_front();
                changed.notify_all();
                return;
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                inFlight.pop_front();
            }
            changed.notify_all();
        }
    });
    auto submit = [&](std::shared_ptr<Batch> batch) {
        // The task holds its own shared_ptr, so the rows stay alive after the reading thread has
        // gone on to a new batch.
        QFuture<std::shared_ptr<Batch>> f = QtConcurrent::run(&pool, [batch, &signatures] {
            const size_t n = batch->rows.size();
            batch->hashValid.resize(n);
            batch->verdicts.resize(n);
            for (size_t i = 0; i < n; ++i) {
                batch->hashValid[i] = batch->rows[i].hashValid() ? 1 : 0;
                batch->verdicts[i] = signatures.check(batch->rows[i]);
            }
            return batch;
        });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || inFlight.size() < maxInFlight; });
        if (stop) {
            lock.unlock();
            // This batch never entered the queue, so finish() would not wait for it.
            f.waitForFinished();
            return false;
        }
        inFlight.push_back(f);
        changed.notify_all();
        return true;
    };
    // Has to run once on every way out, because destroying a thread that was not joined ends the
    // program. After the join no other thread touches inFlight, so it is read without the lock.
    auto finish = [&](bool failed) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            readingDone = true;
            stop = stop || failed;
        }
        changed.notify_all();
        consumer.join();
        for (auto &f : inFlight)
            f.waitForFinished();
        inFlight.clear();
    };

    try {
        auto batch = std::make_shared<Batch>();
        batch->rows.reserve(kBatchRows);
        bool going = true;
        store.scanAudit([&](AuditRecord &&r) {
            if (!going)
                return;
            // The lookup comes before the move below, which empties r. A row that needs none still
            // gets an entry, to keep rowids in step with rows.
            batch->rowids.push_back(AuditTrail::CountsCheck::needsLookup(r) ? AuditTrail::CountsCheck::lookup(store, r)
                                                                            : std::nullopt);
            batch->rows.push_back(std::move(r));
            if (batch->rows.size() == kBatchRows) {
                going = submit(std::move(batch));
                batch = std::make_shared<Batch>();
                batch->rows.reserve(kBatchRows);
                batch->rowids.reserve(kBatchRows);
            }
        });
        // The last, partly filled batch: 1300 rows make two batches of 512 and one of 276.
        if (going && !batch->rows.empty())
            submit(std::move(batch));
    } catch (...) {
        finish(true);
        throw;
    }
    finish(false);
    if (consumerError)
        std::rethrow_exception(consumerError);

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
