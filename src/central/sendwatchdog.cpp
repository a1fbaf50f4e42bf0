// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/sendwatchdog.h"

#include <sys/socket.h>

// The caller's thread and the watchdog's own loop in run() meet only in the socket, deadline and
// flags, which are read and changed under m_mutex. arm() sets them and wakes the loop, which then
// sleeps until the deadline and shuts the socket down. disarm() withdraws the socket and tells
// whether that happened.
SendWatchdog::SendWatchdog() : m_thread([this] { run(); }) {}

SendWatchdog::~SendWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SendWatchdog::arm(int socket, std::chrono::milliseconds timeout)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_socket = socket;
        m_deadline = std::chrono::steady_clock::now() + timeout;
        m_fired = false;
        if (m_aborted && m_socket >= 0) {
            ::shutdown(m_socket, SHUT_RDWR);
            m_fired = true;
        }
    }
    m_wake.notify_all();
}

bool SendWatchdog::disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_socket = -1;
    return m_fired;
}

void SendWatchdog::abortNow()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aborted = true;
    if (m_socket >= 0 && !m_fired) {
        ::shutdown(m_socket, SHUT_RDWR);
        m_fired = true;
    }
}

void SendWatchdog::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_socket < 0 || m_fired) {
            m_wake.wait(lock);
            continue;
        }
        // The mutex is free during the wait, so a disarm() or a later arm() may have changed
        // everything: the state and the current deadline are checked again before the shutdown.
        if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_socket >= 0 && !m_fired
            && std::chrono::steady_clock::now() >= m_deadline) {
            // The socket stays open until disarm() has returned, so it is still the connection's.
            ::shutdown(m_socket, SHUT_RDWR);
            m_fired = true;
        }
    }
}
