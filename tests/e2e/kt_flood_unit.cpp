// SPDX-License-Identifier: GPL-3.0-or-later
// kt_flood_unit: a far end that sends and does not read, on its standard input and output (the
// master side of a pseudo-terminal). For the stall tests: plain POSIX, no code of the host.
//
//   kt_flood_unit --seconds N [--pause-us U] [--xoff]
//
// 1. With --xoff: one XOFF (0x13) first.
// 2. For N seconds, 8-byte lines "$" + a six-digit counter + CR, each as soon as the line takes it
//    (or U microseconds apart), reading nothing.
// 3. With --xoff: XON (0x11).
// 4. Reads what the host sent until the line has been quiet for a second (at most 120 s).
// 5. Sends "$01" CR and waits up to 10 s for the host's answer, a line ended by CR.
// Prints "lines N, received B, answer TEXT" on standard error; exits 0 when an answer came, 3
// when none came, 4 when the line failed, 2 on a usage error.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Writes all of data, waiting for the line to take it; false when the line failed.
bool writeAll(const std::string &data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, data.data() + done, data.size() - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return true;
}

}   // namespace

int main(int argc, char **argv)
{
    long seconds = -1, pauseUs = 0;
    bool xoff = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::atol(argv[++i]);
        else if (a == "--pause-us" && i + 1 < argc)
            pauseUs = std::atol(argv[++i]);
        else if (a == "--xoff")
            xoff = true;
        else {
            std::fprintf(stderr, "usage: kt_flood_unit --seconds N [--pause-us U] [--xoff]\n");
            return 2;
        }
    }
    if (seconds < 0)
        return 2;
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);

    if (xoff && !writeAll("\x13"))
        return 4;
    const Clock::time_point start = Clock::now();
    long lines = 0;
    std::string pending;   // the rest of a line the line did not take at once
    char line[16];
    while (msSince(start) < seconds * 1000) {
        if (pending.empty()) {
            std::snprintf(line, sizeof line, "$%06ld\r", lines % 1000000);
            pending = line;
            ++lines;
        }
        const ssize_t n = ::write(STDOUT_FILENO, pending.data(), pending.size());
        if (n > 0) {
            pending.erase(0, std::size_t(n));
            if (pending.empty() && pauseUs > 0)
                ::usleep(useconds_t(pauseUs));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return 4;
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&p, 1, 50);   // the host does not take more: wait, the clock running
    }
    // The line in hand goes out whole, then XON; what the host sends meanwhile is read (it may
    // be waiting for this side to read before it takes more).
    long long received = 0;
    char buf[65536];
    if (xoff)
        pending += '\x11';
    while (!pending.empty()) {
        pollfd p[2] = {{STDOUT_FILENO, POLLOUT, 0}, {STDIN_FILENO, POLLIN, 0}};
        ::poll(p, 2, 100);
        const ssize_t w = ::write(STDOUT_FILENO, pending.data(), pending.size());
        if (w > 0)
            pending.erase(0, std::size_t(w));
        else if (w < 0 && errno != EAGAIN && errno != EINTR)
            return 4;
        const ssize_t r = ::read(STDIN_FILENO, buf, sizeof buf);
        if (r > 0)
            received += r;
    }

    // What the host sent meanwhile, until it is quiet.
    const Clock::time_point drainStart = Clock::now();
    Clock::time_point lastByte = Clock::now();
    while (msSince(lastByte) < 1000 && msSince(drainStart) < 120000) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            received += n;
            lastByte = Clock::now();
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return 4;
        }
    }

    // The line goes on: a request and its answer.
    if (!writeAll("$01\r"))
        return 4;
    std::string answer;
    const Clock::time_point asked = Clock::now();
    while (msSince(asked) < 10000 && (answer.empty() || answer.back() != '\r')) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1 && c != '\x11' && c != '\x13')   // the host's own flow control bytes aside
            answer += c;
        else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return 4;
    }
    std::string shown;
    for (char c : answer)
        shown += c == '\r' ? std::string("\\r") : std::string(1, c);
    std::fprintf(stderr, "lines %ld, received %lld, answer %s\n", lines, received, shown.c_str());
    return !answer.empty() && answer.back() == '\r' ? 0 : 3;
}
