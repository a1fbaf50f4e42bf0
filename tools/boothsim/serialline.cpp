// SPDX-License-Identifier: GPL-3.0-or-later
#include "serialline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Call it before anything else that may change errno, such as the close() calls when cleaning up.
std::string errnoText(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

// B0 marks a rate that is not in the list. makeRaw() then leaves the speed as it was, since
// setting B0 on a real line would ask for a hang-up.
speed_t speedFor(int baud)
{
    switch (baud) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

void makeRaw(int fd, int baud)
{
    termios t;
    if (::tcgetattr(fd, &t) != 0)
        return;   // not a terminal (a pipe, say): nothing to set
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect works; CREAD
    // enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    // With a minimum of 0, an idle line may read as 0 bytes, which fill() takes for a closed line.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    const speed_t s = speedFor(baud);
    if (s != B0) {
        ::cfsetispeed(&t, s);
        ::cfsetospeed(&t, s);
    }
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        throw SimFailure(SimFailure::Device, errnoText("cannot set raw mode"));
}

// fill() and writeAtoms() depend on this: they try first and call poll() only after EAGAIN, which
// is what lets them keep their time limits.
void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}   // namespace

// Makes control bytes visible in error messages: a CR shows as \r, and byte 0x04, which has no
// short form, as \x04.
std::string quoted(const std::string &bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\b': out += "\\b"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c >= 0x20 && c < 0x7f) {
                out += char(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
    }
    return out + "\"";
}

SerialLine SerialLine::openDevice(const std::string &path, int baud)
{
    SerialLine line;
    // The standard streams are borrowed: m_ownsFds = false keeps the destructor from closing them.
    // They are also not switched to raw mode here.
    if (path == "-") {
        line.m_in = STDIN_FILENO;
        line.m_out = STDOUT_FILENO;
        line.m_ownsFds = false;
    } else {
        // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps
        // open() from waiting for a carrier.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            throw SimFailure(SimFailure::Device, errnoText("cannot open " + path));
        line.m_in = line.m_out = fd;
        makeRaw(fd, baud);
    }
    setNonBlocking(line.m_in);
    setNonBlocking(line.m_out);
    return line;
}

// Creates the pair already in raw mode, so no byte is echoed or translated before the host sets
// its own modes. The unit talks through the master; the host opens the slave through the link.
SerialLine SerialLine::createPty(const std::string &linkPath)
{
    SerialLine line;
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw;
    std::memset(&raw, 0, sizeof raw);
    ::cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0)
        throw SimFailure(SimFailure::Device, errnoText("cannot create a pseudo-terminal"));
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // A new link replaces the old one in one step, so the host never sees a missing device name.
    const std::string tmp = linkPath + ".new";
    ::unlink(tmp.c_str());
    // symlink() cannot overwrite an existing name, so the link is made under a temporary name and
    // rename() puts it in place.
    if (::symlink(name, tmp.c_str()) != 0 || ::rename(tmp.c_str(), linkPath.c_str()) != 0) {
        // The message is built before the close() calls, which could change errno.
        const std::string why = errnoText("cannot link " + linkPath + " to " + name);
        ::close(master);
        ::close(slave);
        throw SimFailure(SimFailure::Device, why);
    }
    line.m_in = line.m_out = master;
    // Holding the slave open keeps the master usable while the host has not opened the device yet
    // or has closed it; with no slave open, reads would fail with EIO and fill() would report the
    // line as closed.
    line.m_keepSlave = slave;
    line.m_link = linkPath;
    setNonBlocking(master);
    return line;
}

// Closing both ends makes the host's open device hang up; after a short gap a new pair appears
// under the same link. Split and pace settings stay, but unread bytes of the old line are dropped.
void SerialLine::replacePty()
{
    if (m_link.empty())
        throw SimFailure(SimFailure::Device,
                         "only a pseudo-terminal of the simulator's own (--pty-link) can be dropped");
    ::close(m_in);
    if (m_keepSlave >= 0)
        ::close(m_keepSlave);
    // Reset before createPty(), which may throw: the destructor then has no closed descriptor to
    // close again.
    m_in = m_out = m_keepSlave = -1;
    m_buf.clear();
    m_pos = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));   // a moment without a line
    SerialLine fresh = createPty(m_link);
    m_in = m_out = fresh.m_in;
    m_keepSlave = fresh.m_keepSlave;
    // Ownership has passed to this object, so fresh must forget the descriptors or its destructor
    // would close the new line.
    fresh.m_in = fresh.m_out = fresh.m_keepSlave = -1;
    fresh.m_link.clear();
}

SerialLine::SerialLine(SerialLine &&o) noexcept
    : m_in(o.m_in), m_out(o.m_out), m_keepSlave(o.m_keepSlave), m_ownsFds(o.m_ownsFds), m_split(o.m_split),
      m_pauseUs(o.m_pauseUs), m_slot(o.m_slot), m_outClock(o.m_outClock), m_inClock(o.m_inClock),
      m_chunkTime(o.m_chunkTime), m_link(std::move(o.m_link)), m_buf(std::move(o.m_buf)), m_pos(o.m_pos)
{
    // The moved-from object gives up its descriptors, so each is closed only once.
    o.m_in = o.m_out = o.m_keepSlave = -1;
    o.m_link.clear();
}

// A device or pseudo-terminal uses one descriptor for both directions, hence the comparison that
// avoids closing it twice.
SerialLine::~SerialLine()
{
    if (m_ownsFds && m_in >= 0)
        ::close(m_in);
    if (m_ownsFds && m_out >= 0 && m_out != m_in)
        ::close(m_out);
    if (m_keepSlave >= 0)
        ::close(m_keepSlave);
}

void SerialLine::setSplitBytes(bool on, int pauseMicroseconds)
{
    m_split = on;
    m_pauseUs = pauseMicroseconds;
}

// A byte takes ten bits on the line, so at 9600 baud a slot is 10,000,000,000 / 9600 = 1,041,666
// ns. A rate of 0 turns pacing off.
void SerialLine::setPace(int baud)
{
    m_slot = baud > 0 ? std::chrono::nanoseconds(10'000'000'000LL / baud) : std::chrono::nanoseconds(0);
    // The default timer slack (50 us) is more than half a slot at 115,200 baud.
    if (baud > 0)
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

// With neither splitting nor pacing the text goes out as one piece; otherwise each byte becomes
// its own atom.
void SerialLine::write(const std::string &bytes)
{
    if (!m_split && m_slot.count() == 0) {
        writeAtoms({bytes});
        return;
    }
    std::vector<std::string> atoms;
    for (char c : bytes)
        atoms.emplace_back(1, c);
    writeAtoms(atoms);
}

// An atom is written in one go and followed by the split pause. Pacing takes precedence: it sends
// single bytes whatever the atoms are and uses no split pause.
void SerialLine::writeAtoms(const std::vector<std::string> &atoms)
{
    // A non-blocking write may take only part of the data, so done tracks the progress. When the
    // output is full, poll() waits up to 10 seconds for room before this gives up.
    auto writeAll = [this](const std::string &data) {
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(m_out, data.data() + done, data.size() - done);
            if (n > 0) {
                done += std::size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) {
                pollfd p{m_out, POLLOUT, 0};
                if (::poll(&p, 1, 10000) <= 0)
                    throw SimFailure(SimFailure::Timeout, "the line takes no more bytes (output blocked)");
                continue;
            }
            throw SimFailure(SimFailure::Device, errnoText("write failed"));
        }
    };
    if (m_slot.count() > 0) {
        // A burst goes out byte after byte in consecutive slots from the moment the line is free;
        // a late wake-up does not move the slots after it.
        auto t = std::max(m_outClock, Clock::now());
        for (const auto &a : atoms) {
            for (char c : a) {
                // The slot is added before the write, so a byte leaves at the end of its slot: at
                // 9600 baud the third byte goes about 3.1 ms after the start.
                t += m_slot;
                std::this_thread::sleep_until(t);
                writeAll(std::string(1, c));
            }
        }
        m_outClock = t;
        m_writeEnd = t;
        m_awaitingAnswer = true;
        return;
    }
    if (!m_split) {
        std::string all;
        for (const auto &a : atoms)
            all += a;
        writeAll(all);
    } else {
        for (const auto &a : atoms) {
            writeAll(a);
            if (m_pauseUs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(m_pauseUs));
        }
    }
    // Starts the measurement that fill() ends when the next chunk arrives; the time between goes
    // into m_answerUs in microseconds.
    m_writeEnd = Clock::now();
    m_awaitingAnswer = true;
}

void SerialLine::discardUnread()
{
    ::tcflush(m_out, TCOFLUSH);
}

// Leaves at least one unread byte at m_pos when it returns Data. Bytes still buffered are reported
// without touching the line, and a timeout of 0 takes only what is already there.
SerialLine::Fill SerialLine::fill(int timeoutMs)
{
    if (m_pos < m_buf.size())
        return Fill::Data;
    m_buf.clear();
    m_pos = 0;
    // Fixed once before the loop, so interrupted or empty wake-ups do not extend the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        char chunk[4096];
        const ssize_t n = ::read(m_in, chunk, sizeof chunk);
        if (n > 0) {
            m_buf.assign(chunk, chunk + n);
            m_chunkTime = Clock::now();
            if (m_awaitingAnswer) {
                m_awaitingAnswer = false;
                m_answerUs.push_back(std::chrono::duration<double, std::micro>(m_chunkTime - m_writeEnd).count());
            }
            return Fill::Data;
        }
        // A result of 0 is tested first because errno means nothing then.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return Fill::Closed;   // end of file, or EIO once the other side is gone
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Fill::Timeout;
        pollfd p{m_in, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left.count()));
        if (r == 0)
            return Fill::Timeout;
        // A hang-up can arrive together with last bytes; while POLLIN is set the loop goes round
        // and reads them first.
        if (r > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN))
            return Fill::Closed;
    }
}

// The time limit applies to this one byte. With pacing, bytes read in one chunk are handed out a
// slot apart, so three bytes at 9600 baud take about 3.1 ms.
char SerialLine::readByte(int timeoutMs, const std::string &what)
{
    switch (fill(timeoutMs)) {
    case Fill::Data:
        if (m_slot.count() > 0) {
            // The byte has arrived once its slot after the one before it (or after the moment
            // its chunk was read, when the line was idle) has passed.
            m_inClock = std::max(m_inClock, m_chunkTime) + m_slot;
            std::this_thread::sleep_until(m_inClock);
        }
        return m_buf[m_pos++];
    case Fill::Timeout:
        throw SimFailure(SimFailure::Timeout, "no answer within " + std::to_string(timeoutMs) + " ms: " + what);
    case Fill::Closed: break;
    }
    throw SimFailure(SimFailure::Device, "the line closed: " + what);
}

// Returns the line with its CR. An LF after it stays unread and is the first byte of the next
// read. The limit runs anew for each byte, so a slow line may take longer than timeoutMs in total.
std::string SerialLine::readLine(int timeoutMs, const std::string &what, std::size_t maxLength)
{
    std::string out;
    try {
        while (out.size() < maxLength) {
            out += readByte(timeoutMs, what);
            if (out.back() == '\r')
                return out;
        }
    } catch (const SimFailure &f) {
        // Keeps the kind, and so the exit status, and adds the bytes that did arrive.
        throw SimFailure(f.kind, std::string(f.what()) + "; received so far " + quoted(out));
    }
    throw SimFailure(SimFailure::Mismatch,
                     what + ": no CR within " + std::to_string(maxLength) + " bytes; received "
                         + quoted(out.substr(0, 200)));
}

std::string SerialLine::readExact(std::size_t n, int timeoutMs, const std::string &what)
{
    std::string out;
    try {
        while (out.size() < n)
            out += readByte(timeoutMs, what);
    } catch (const SimFailure &f) {
        throw SimFailure(f.kind, std::string(f.what()) + "; received so far " + quoted(out));
    }
    return out;
}

// Every chunk restarts the quiet time, so this returns only once nothing has come for quietMs or
// the line has closed; the caller cannot tell which. Pacing is not applied to these bytes.
std::string SerialLine::drain(int quietMs)
{
    std::string out;
    for (;;) {
        if (fill(quietMs) != Fill::Data)
            return out;
        out.append(m_buf.begin() + std::ptrdiff_t(m_pos), m_buf.end());
        m_pos = m_buf.size();
    }
}

// Unlike drain(), waits only for the first bytes, up to waitMs; an empty result means that none
// came or the line closed.
std::string SerialLine::pending(int waitMs)
{
    std::string out;
    if (fill(waitMs) != Fill::Data)
        return out;
    out.append(m_buf.begin() + std::ptrdiff_t(m_pos), m_buf.end());
    m_pos = m_buf.size();
    // Whatever else is already there belongs to the same stray burst.
    out += drain(0);
    return out;
}
