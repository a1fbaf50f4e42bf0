// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/qserialportdevice.h"

#include "serial/logging.h"
#include "serial/portlock.h"

#include <QEvent>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>

// The kernel's termios2 (with the exact speed in c_ispeed/c_ospeed) comes from asm/termbits.h,
// which must not meet glibc's <termios.h>; nothing here needs the latter.
#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The most received data held for the program before it reads it: as much as one line may hold.
// While the program holds its notifications (its output cannot leave), the rest waits in the
// driver, and the line's flow control (or the far end's own wait for answers) holds the far end:
// memory stays bounded, and no reading is longer than a pass of the window can take.
constexpr qint64 kReadBufferBytes = 64 * 1024;
constexpr cc_t kXon = 0x11;
constexpr cc_t kXoff = 0x13;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// An ioctl that a pseudo-terminal (or a driver without modem lines) does not know.
bool notSupported(int err)
{
    return err == ENOTTY || err == EINVAL || err == ENOTSUP;
}

QString stopBitsText(QSerialPort::StopBits s)
{
    switch (s) {
    case QSerialPort::OneAndHalfStop: return QStringLiteral("1.5");
    case QSerialPort::TwoStop: return QStringLiteral("2");
    default: return QStringLiteral("1");
    }
}

}   // namespace

QSerialPortDevice::QSerialPortDevice(QObject *parent) : SerialDevice(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        m_errorWindow.invalidate();   // data arrives: the line is alive
        emit readyRead();
    });
    connect(&m_port, &QSerialPort::bytesWritten, this, &SerialDevice::bytesWritten);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QSerialPortDevice::onErrorOccurred);
}

QSerialPortDevice::~QSerialPortDevice()
{
    m_port.disconnect(this);
    close();
}

bool QSerialPortDevice::open(const QString &deviceName, const Config &config, QString *error)
{
    close();
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    m_deviceName = deviceName;
    // Links (/dev/serial/by-id/..., a link made for a pseudo-terminal) are opened as the device
    // they point at, so that the lock file carries the device's own name ("LCK..ttyUSB0"), the
    // one every other program uses for it.
    // A bare name ("ttyUSB0") is a device in /dev, as QSerialPort reads it.
    const QFileInfo info(deviceName.startsWith(QLatin1Char('/')) ? deviceName : QStringLiteral("/dev/") + deviceName);
    const QString device = info.canonicalFilePath();
    if (device.isEmpty()) {
        if (info.isSymLink())
            return fail(QStringLiteral("the device it names, %1, is not present").arg(info.symLinkTarget()));
        const QString last = m_resolved.value(deviceName);
        if (!last.isEmpty() && last != deviceName)
            return fail(QStringLiteral("the device is not connected (it was %1)").arg(last));
        return fail(QStringLiteral("No such file or directory"));
    }
    m_resolved.insert(deviceName, device);
    m_isPty = device.startsWith(QLatin1String("/dev/pts/"));

    // QSerialPort takes over a lock file it thinks stale (older than 30 seconds) even when the
    // process that wrote it is still running; a live holder is respected here.
    const QString lockFile = PortLock::lockFilePath(device);
    if (const qint64 holder = PortLock::liveHolder(lockFile))
        return fail(QStringLiteral("the port is in use by another program (process %1, lock file %2)")
                        .arg(QString::number(holder), lockFile));

    m_port.setPortName(device);
    m_port.setReadBufferSize(kReadBufferBytes);
    if (!m_port.open(QIODevice::ReadWrite)) {
        QString why = m_port.errorString();
        if (m_port.error() == QSerialPort::PermissionError || m_port.error() == QSerialPort::DeviceNotFoundError) {
            if (const qint64 holder = PortLock::liveHolder(lockFile))
                why = QStringLiteral("the port is in use by another program (process %1, lock file %2)")
                          .arg(QString::number(holder), lockFile);
        }
        return fail(why);
    }
    // QSerialPort already set TIOCEXCL (further opens fail, except for root); the flock keeps out
    // every other program that locks this way, root included.
    if (!PortLock::lockDescriptor(m_port.handle())) {
        m_port.close();
        const qint64 holder = PortLock::flockHolder(device);
        return fail(holder
                        ? QStringLiteral("the port is in use by another program (process %1 holds a lock on %2)")
                              .arg(QString::number(holder), device)
                        : QStringLiteral("the port is in use by another program (it holds a lock on %1)").arg(device));
    }
    if (!applyConfig(config, error)) {
        m_port.close();
        return false;
    }
    // A freshly opened port starts with an empty input buffer: what the far end sent while nobody
    // had the port open (a pseudo-terminal keeps it, a USB adapter may) is stale.
    m_port.clear(QSerialPort::Input);
    m_config = config;
    // QSerialPort reads through a socket notifier of its own; watching it tells when its
    // readyRead is over. Without one (another Qt), the port works the same, a pass later.
    for (QSocketNotifier *notifier : m_port.findChildren<QSocketNotifier *>()) {
        if (notifier->type() == QSocketNotifier::Read) {
            m_readNotifier = notifier;
            notifier->installEventFilter(this);
            break;
        }
    }
    return true;
}

bool QSerialPortDevice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_readNotifier || event->type() != QEvent::SockAct)
        return SerialDevice::eventFilter(watched, event);
    // Let QSerialPort read and announce, then tell that it is done.
    QPointer<QObject> alive(watched);
    watched->event(event);
    if (alive && m_port.isOpen())
        emit readSettled();
    return true;
}

void QSerialPortDevice::close()
{
    if (m_readNotifier)
        m_readNotifier->removeEventFilter(this);
    m_readNotifier = nullptr;
    const bool lost = m_lossPending;
    m_lossPending = false;
    m_errorWindow.invalidate();
    if (m_port.isOpen()) {
        // Hand what is still queued to the driver first (without blocking): QSerialPort writes
        // its buffer only from the event loop and close() would discard it, so a last command
        // such as the modem's hang-up would never leave.
        if (!lost)
            m_port.flush();
        m_port.close();
    }
}

bool QSerialPortDevice::isOpen() const
{
    return m_port.isOpen();
}

bool QSerialPortDevice::apply(const Config &config, QString *error)
{
    if (!m_port.isOpen()) {
        if (error)
            *error = QStringLiteral("The port is not open");
        return false;
    }
    QString why;
    if (applyConfig(config, &why)) {
        m_config = config;
        return true;
    }
    if (error)
        *error = QStringLiteral("The port %1 does not accept the settings: %2").arg(m_deviceName, why);
    // Put the previous configuration back; it was accepted before.
    applyConfig(m_config, nullptr);
    return false;
}

bool QSerialPortDevice::applyConfig(const Config &config, QString *error)
{
    // The texts say what was refused; the caller adds which port and when.
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    auto qtError = [&] { return m_port.errorString(); };
    // Linux keeps a pseudo-terminal at 8 data bits without parity (there is no line to frame).
    const QString ptyNote =
        m_isPty ? QStringLiteral("a pseudo-terminal carries 8 data bits without parity only") : QString();

    QSerialPort::StopBits stopBits = config.stopBits;
    if (config.stopBits == QSerialPort::OneAndHalfStop) {
        if (config.dataBits != QSerialPort::Data5)
            return fail(QStringLiteral("1.5 stop bits are possible with 5 data bits only"));
        stopBits = QSerialPort::TwoStop;   // with 5 data bits the UART sends 1.5 stop bits
    } else if (config.stopBits == QSerialPort::TwoStop && config.dataBits == QSerialPort::Data5) {
        return fail(QStringLiteral("2 stop bits are not possible with 5 data bits"));
    }

    if (!m_port.setBaudRate(config.baudRate))
        return fail(
            QStringLiteral("the speed %1 is not supported (%2)").arg(QString::number(config.baudRate), qtError()));
    struct termios2 tio;
    if (::ioctl(m_port.handle(), TCGETS2, &tio) == 0 && tio.c_ospeed != speed_t(config.baudRate))
        return fail(QStringLiteral("the speed %1 is not supported (the driver set %2)")
                        .arg(QString::number(config.baudRate), QString::number(tio.c_ospeed)));
    if (!m_port.setDataBits(config.dataBits))
        return fail(QStringLiteral("%1 data bits are not supported (%2)")
                        .arg(QString::number(int(config.dataBits)), ptyNote.isEmpty() ? qtError() : ptyNote));
    if (!m_port.setParity(config.parity))
        return fail(QStringLiteral("the parity is not supported (%1)").arg(ptyNote.isEmpty() ? qtError() : ptyNote));
    if (!m_port.setStopBits(stopBits))
        return fail(
            QStringLiteral("%1 stop bits are not supported (%2)").arg(stopBitsText(config.stopBits), qtError()));
    // QSerialPort does not always notice that the driver kept other bits than it asked for
    // (a pseudo-terminal drops the parity); compare with what the driver now holds.
    if (::ioctl(m_port.handle(), TCGETS2, &tio) == 0) {
        static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        const tcflag_t size = sizes[qBound(5, int(config.dataBits), 8) - 5];
        if ((tio.c_cflag & CSIZE) != size)
            return fail(QStringLiteral("%1 data bits are not supported (%2)")
                            .arg(QString::number(int(config.dataBits)),
                                 ptyNote.isEmpty() ? QStringLiteral("the driver set other values") : ptyNote));
        tcflag_t want = 0;
        tcflag_t mask = PARENB;
        switch (config.parity) {
        case QSerialPort::EvenParity:
            want = PARENB;
            mask |= PARODD | CMSPAR;
            break;
        case QSerialPort::OddParity:
            want = PARENB | PARODD;
            mask |= PARODD | CMSPAR;
            break;
        case QSerialPort::MarkParity:
            want = PARENB | PARODD | CMSPAR;
            mask |= PARODD | CMSPAR;
            break;
        case QSerialPort::SpaceParity:
            want = PARENB | CMSPAR;
            mask |= PARODD | CMSPAR;
            break;
        default: break;
        }
        if ((tio.c_cflag & mask) != want)
            return fail(QStringLiteral("the parity is not supported (%1)")
                            .arg(ptyNote.isEmpty() ? QStringLiteral("the driver set other values") : ptyNote));
        if (bool(tio.c_cflag & CSTOPB) != (stopBits == QSerialPort::TwoStop))
            return fail(QStringLiteral("%1 stop bits are not supported (the driver set other values)")
                            .arg(stopBitsText(config.stopBits)));
    }
    const QSerialPort::FlowControl flow = config.xonXoffAndRts ? QSerialPort::HardwareControl : config.flow;
    if (!m_port.setFlowControl(flow))
        return fail(QStringLiteral("the flow control is not supported (%1)").arg(qtError()));
    // QSerialPort clears IXON/IXOFF when it sets RTS/CTS (both are added back on the handle), and
    // sets IXANY with Xon/Xoff: then any byte from the unit, not only XON, restarts our output.
    // Xon/Xoff as operators expect it is without IXANY.
    if (::ioctl(m_port.handle(), TCGETS2, &tio) != 0)
        return fail(QStringLiteral("the flow control cannot be read back (%1)").arg(systemError()));
    const tcflag_t iflag =
        config.xonXoffAndRts ? ((tio.c_iflag | IXON | IXOFF) & ~tcflag_t(IXANY)) : (tio.c_iflag & ~tcflag_t(IXANY));
    // XON and XOFF are the characters the driver acts on; QSerialPort leaves them as it found
    // them, and a device set up by another program (or a pseudo-terminal made with them cleared)
    // would otherwise take neither.
    const bool xonXoff = config.xonXoffAndRts || config.flow == QSerialPort::SoftwareControl;
    const bool chars = xonXoff && (tio.c_cc[VSTART] != kXon || tio.c_cc[VSTOP] != kXoff);
    if (iflag != tio.c_iflag || chars) {
        tio.c_iflag = iflag;
        if (xonXoff) {
            tio.c_cc[VSTART] = kXon;
            tio.c_cc[VSTOP] = kXoff;
        }
        if (::ioctl(m_port.handle(), TCSETS2, &tio) != 0)
            return fail(QStringLiteral("Xon/Xoff is not supported (%1)").arg(systemError()));
    }
    return true;
}

bool QSerialPortDevice::write(const QByteArray &data, QString *error)
{
    // QSerialPort writes only when the event loop next runs. With nothing queued before it, the
    // data goes to the driver at once, so a reply never waits for other events; what the driver
    // does not take (a full buffer, flow control) is queued behind it, and QSerialPort writes it
    // (and reports any failure) as the driver takes more.
    qint64 done = 0;
    if (m_port.bytesToWrite() == 0) {
        while (done < data.size()) {
            const ssize_t n = ::write(m_port.handle(), data.constData() + done, size_t(data.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }
    if (done < data.size() && m_port.write(data.constData() + done, data.size() - done) < 0) {
        if (error)
            *error = m_port.errorString();
        return false;
    }
    return true;
}

QByteArray QSerialPortDevice::read(qint64 maxSize)
{
    return maxSize > 0 ? m_port.read(maxSize) : m_port.readAll();
}

qint64 QSerialPortDevice::bytesAvailable() const
{
    return m_port.bytesAvailable();
}

bool QSerialPortDevice::inputWaiting() const
{
    if (m_port.bytesAvailable() > 0)
        return true;
    if (!m_port.isOpen())
        return false;
    int queued = 0;
    return ::ioctl(m_port.handle(), FIONREAD, &queued) == 0 && queued > 0;
}

qint64 QSerialPortDevice::bytesToWrite() const
{
    // Qt's own write buffer only: bytes the kernel has taken are no longer counted.
    return m_port.bytesToWrite();
}

bool QSerialPortDevice::setDtr(bool on, QString *error)
{
    if (!m_port.isOpen())
        return true;   // applied at the next opening
    int bits = TIOCM_DTR;
    if (::ioctl(m_port.handle(), on ? TIOCMBIS : TIOCMBIC, &bits) == 0 || notSupported(errno))
        return true;   // a pseudo-terminal has no DTR line: nothing to drive
    if (error)
        *error = QStringLiteral("The port %1 refused DTR: %2").arg(m_deviceName, systemError());
    return false;
}

std::optional<SerialDevice::Pins> QSerialPortDevice::pins()
{
    int bits = 0;
    if (!m_port.isOpen() || ::ioctl(m_port.handle(), TIOCMGET, &bits) != 0)
        return std::nullopt;
    Pins p;
    p.cts = bits & TIOCM_CTS;
    p.dsr = bits & TIOCM_DSR;
    p.cd = bits & TIOCM_CAR;
    p.ring = bits & TIOCM_RNG;
    p.dtr = bits & TIOCM_DTR;
    p.rts = bits & TIOCM_RTS;
    return p;
}

std::optional<SerialDevice::LineCounters> QSerialPortDevice::lineCounters()
{
    struct serial_icounter_struct ic;
    std::memset(&ic, 0, sizeof ic);
    if (!m_port.isOpen() || ::ioctl(m_port.handle(), TIOCGICOUNT, &ic) != 0)
        return std::nullopt;
    LineCounters c;
    c.brk = quint64(ic.brk);
    c.frame = quint64(ic.frame);
    c.overrun = quint64(ic.overrun);
    c.bufOverrun = quint64(ic.buf_overrun);
    c.parity = quint64(ic.parity);
    return c;
}

bool QSerialPortDevice::hangUpSeen() const
{
    pollfd pfd;
    pfd.fd = m_port.handle();
    pfd.events = POLLIN;
    pfd.revents = 0;
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void QSerialPortDevice::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || m_lossPending || !m_port.isOpen())
        return;
    switch (error) {
    case QSerialPort::ResourceError: declareLost(); return;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::UnknownError: {
        const QString path =
            m_deviceName.startsWith(QLatin1Char('/')) ? m_deviceName : QStringLiteral("/dev/") + m_deviceName;
        if (hangUpSeen() || !QFileInfo::exists(path)) {
            declareLost();
            return;
        }
        break;
    }
    default: return;   // a refused setting or an unsupported request: the device is still there
    }
    // Safety net: an error loop with nothing read in between means the device is gone even if
    // neither poll() nor the file system shows it.
    if (!m_errorWindow.isValid() || m_errorWindow.elapsed() > 1000) {
        m_errorWindow.start();
        m_errorsInWindow = 0;
    }
    if (++m_errorsInWindow >= 100) {
        qCWarning(lcSerial) << m_deviceName << "keeps failing with nothing read in between: taken as lost";
        declareLost();
    }
}

void QSerialPortDevice::declareLost()
{
    // Closing here would delete QSerialPort's notifier while it is being dispatched; close from
    // the event loop instead. Errors until then are ignored.
    m_lossPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_lossPending)
                return;   // closed (or reopened) meanwhile
            const QString message = QStringLiteral("The port %1 was disconnected").arg(m_deviceName);
            qCInfo(lcSerial) << message;
            close();
            emit lost(message);
        },
        Qt::QueuedConnection);
}
