// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <poll.h>
#include <thread>
#include <unistd.h>

// The far end of a pseudo-terminal that takes everything as fast as it comes: a thread reading
// the master side until stopped. It keeps the bytes, or only counts them.
class MasterDrain
{
public:
    explicit MasterDrain(int masterFd, bool keepBytes = true) : m_fd(masterFd), m_keep(keepBytes) {}
    ~MasterDrain() { stop(); }
    MasterDrain(const MasterDrain &) = delete;
    MasterDrain &operator=(const MasterDrain &) = delete;

    void start()
    {
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }
    // Works without a prior start() and when called twice, since only a joinable thread is joined;
    // the destructor relies on this. Once it returns, the thread has ended and bytes() no longer
    // grows.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 count() const { return m_count; }
    QByteArray bytes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_bytes;
    }
    void reset()
    {
        QMutexLocker lock(&m_mutex);
        m_bytes.clear();
        m_count = 0;
    }

private:
    void run()
    {
        static constexpr int Chunk = 1 << 16;
        char *buf = new char[Chunk];
        while (!m_stop) {
            pollfd pfd{m_fd, POLLIN, 0};
            // The 20 ms timeout bounds how long a quiet line keeps the loop from looking at
            // m_stop, and so how long stop() waits in join().
            if (::poll(&pfd, 1, 20) <= 0 || !(pfd.revents & POLLIN))
                continue;
            const ssize_t n = ::read(m_fd, buf, Chunk);
            if (n <= 0)
                continue;
            if (m_keep) {
                QMutexLocker lock(&m_mutex);
                m_bytes.append(buf, int(n));
            }
            // Raised only after the bytes are stored: a caller that waits for count() to reach a
            // size then finds at least that many in bytes(), if they are kept.
            m_count += n;
        }
        delete[] buf;
    }

    int m_fd;
    bool m_keep;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_count{0};
    mutable QMutex m_mutex;
    QByteArray m_bytes;
    std::thread m_thread;
};
