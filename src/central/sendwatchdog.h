// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends a statement that a server leaves unanswered. libpq waits for an answer as long as the
// connection stands, and a server that has stopped (but whose kernel still holds the connection)
// never answers: while armed with the connection's socket, the watchdog shuts the socket down
// once the time is up, so the waiting call fails at once and the caller can reconnect.
// It runs its own thread, which sleeps while nothing is armed.
class SendWatchdog
{
public:
    SendWatchdog();
    ~SendWatchdog();
    SendWatchdog(const SendWatchdog &) = delete;
    SendWatchdog &operator=(const SendWatchdog &) = delete;

    // The caller is about to wait on the socket for at most timeout.
    void arm(int socket, std::chrono::milliseconds timeout);
    // The wait is over; the socket may be closed after this returns. Returns true when the
    // watchdog shut the socket down meanwhile.
    bool disarm();
    // Shuts the armed socket down now, and any socket armed later at once (the program is
    // stopping).
    void abortNow();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_fired = false;
    bool m_aborted = false;
    bool m_quit = false;
    std::thread m_thread;
};
