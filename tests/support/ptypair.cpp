// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ptypair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// The kernel's termios2 layout for the exact speed. glibc's <termios.h> does not define it and
// <asm/termbits.h> cannot be included next to <termios.h>.
struct KernelTermios2
{
    // Field order and sizes must match the kernel's, which fills this structure directly: four
    // 4-byte flags, 1 + 19 bytes and two 4-byte speeds make 44 bytes.
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed, c_ospeed;
};
// The request number contains the structure's size, so a changed layout would give a different
// request.
constexpr unsigned long kTcGets2 = _IOR('T', 0x2A, KernelTermios2);
}   // namespace

PtyPair::PtyPair()
{
    char name[256] = {};
    termios raw;
    // cfmakeraw() only edits the fields it is given, so they must start from known values.
    std::memset(&raw, 0, sizeof raw);
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        m_master = m_slave = -1;
        return;
    }
    m_slaveName = QString::fromLocal8Bit(name);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

// A write may take only part of the data, so the loop goes on from where it stopped and repeats
// after a signal. With the master closed only empty data succeeds.
bool PtyPair::writeMaster(const QByteArray &data)
{
    qint64 done = 0;
    while (m_master >= 0 && done < data.size()) {
        const ssize_t n = ::write(m_master, data.constData() + done, size_t(data.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            return false;
    }
    return done == data.size();
}

// Can return more than expected, since one read takes up to 4096 bytes. With a negative expected
// it lasts the full timeout.
QByteArray PtyPair::readMaster(int timeoutMs, qint64 expected)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (m_master >= 0 && (expected < 0 || out.size() < expected) && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollfd pfd{m_master, POLLIN, 0};
        // The descriptor blocks, so it is read only when poll() reports data; otherwise the
        // timeout could not be kept.
        if (::poll(&pfd, 1, 10) > 0 && (pfd.revents & POLLIN)) {
            char buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0)
                out.append(buf, int(n));
        }
    }
    return out;
}

void PtyPair::closeMaster()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

std::optional<termios> PtyPair::slaveTermios() const
{
    termios t;
    if (m_slave < 0 || ::tcgetattr(m_slave, &t) != 0)
        return std::nullopt;
    return t;
}

qint64 PtyPair::slaveSpeed() const
{
    KernelTermios2 t;
    if (m_slave < 0 || ::ioctl(m_slave, kTcGets2, &t) != 0)
        return -1;
    return qint64(t.c_ospeed);
}

// Sets 7 data bits with parity on a pair of its own and reads the settings back, because
// tcsetattr() can succeed without applying all of them. The answer is worked out once per process.
bool PtyPair::carriesFraming()
{
    static const bool result = [] {
        PtyPair probe;
        auto t = probe.slaveTermios();
        if (!t)
            return false;
        t->c_cflag = (t->c_cflag & ~CSIZE) | CS7 | PARENB;
        ::tcsetattr(probe.m_slave, TCSANOW, &*t);
        const auto back = probe.slaveTermios();
        return back && (back->c_cflag & CSIZE) == CS7 && (back->c_cflag & PARENB);
    }();
    return result;
}

void PtyPair::startOnMaster(QProcess &process, const QString &program, const QStringList &args)
{
    // The modifier runs in the child before the program is executed. The copies made by dup2() do
    // not inherit close-on-exec, so they stay open in the program.
    const int fd = m_master;
    process.setChildProcessModifier([fd] {
        ::dup2(fd, STDIN_FILENO);
        ::dup2(fd, STDOUT_FILENO);
    });
    process.start(program, args);
}
