// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialport.h"

#include "common/errors.h"
#include "common/steptrap.h"
#include "serial/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaMethod>
#include <QMetaObject>
#include <QStringList>

#include <algorithm>

bool SerialDevice::Config::operator==(const Config &o) const
{
    return baudRate == o.baudRate && parity == o.parity && dataBits == o.dataBits && stopBits == o.stopBits
        && flow == o.flow && xonXoffAndRts == o.xonXoffAndRts;
}

QByteArray SerialDevice::read(qint64 maxSize)
{
    QByteArray out(maxSize > 0 ? maxSize : bytesAvailable(), Qt::Uninitialized);
    const qint64 n = out.isEmpty() ? 0 : read(out.data(), out.size());
    out.truncate(qMax<qint64>(n, 0));
    return out;
}

namespace {

const QString kNotOpen = QStringLiteral("Operation valid only when the port is open");
constexpr int kMaxCommPort = 16;
constexpr int kMax16 = 32767;
// Transmit buffer size: the block length of a text file transmission.
constexpr int kOutBufferSize = 4096;
constexpr int kLinePollMs = 100;

[[noreturn]] void fail(const QString &message)
{
    throw OperationError(message);
}

void checkRange(const char *member, int value)
{
    if (value < 0 || value > kMax16)
        fail(QCoreApplication::translate("SerialPort", "Invalid property value: %1 must be 0 to %2")
                 .arg(QLatin1String(member), QString::number(kMax16)));
}

QChar parityLetter(QSerialPort::Parity p)
{
    switch (p) {
    case QSerialPort::EvenParity: return QLatin1Char('e');
    case QSerialPort::OddParity: return QLatin1Char('o');
    case QSerialPort::MarkParity: return QLatin1Char('m');
    case QSerialPort::SpaceParity: return QLatin1Char('s');
    default: return QLatin1Char('n');
    }
}

// Parses "speed,parity,data,stop". The flow fields of the result come from base.
SerialDevice::Config parseSettings(const QString &text, const SerialDevice::Config &base)
{
    auto invalid = [&](const QString &why) {
        fail(QCoreApplication::translate("SerialPort", "Invalid Port Settings \"%1\": %2").arg(text, why));
    };
    const QStringList f = text.split(QLatin1Char(','));
    if (f.size() != 4)
        invalid(QCoreApplication::translate("SerialPort", "expected speed,parity,data bits,stop bits"));

    SerialDevice::Config c = base;
    bool ok = false;
    const QString &speed = f.at(0);
    const bool digits = !speed.isEmpty()
        && std::all_of(speed.begin(), speed.end(), [](QChar ch) { return ch.isDigit() && ch.unicode() < 128; });
    const qint32 baud = digits ? speed.toInt(&ok) : 0;
    if (!digits || !ok || baud <= 0)
        invalid(QCoreApplication::translate("SerialPort", "the speed must be a positive whole number"));
    c.baudRate = baud;

    const QString parity = f.at(1).toLower();
    if (parity == QLatin1String("n"))
        c.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("e"))
        c.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("o"))
        c.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("m"))
        c.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("s"))
        c.parity = QSerialPort::SpaceParity;
    else
        invalid(QCoreApplication::translate("SerialPort", "the parity must be E, M, N, O or S"));

    const QString &data = f.at(2);
    if (data.size() != 1 || data.at(0) < QLatin1Char('5') || data.at(0) > QLatin1Char('8'))
        invalid(QCoreApplication::translate("SerialPort", "the data bits must be 5, 6, 7 or 8"));
    c.dataBits = QSerialPort::DataBits(data.at(0).unicode() - '0');

    const QString &stop = f.at(3);
    if (stop == QLatin1String("1"))
        c.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        c.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        c.stopBits = QSerialPort::TwoStop;
    else
        invalid(QCoreApplication::translate("SerialPort", "the stop bits must be 1, 1.5 or 2"));
    return c;
}

}   // namespace

struct SerialPort::Impl
{
    SerialPort *q = nullptr;
    std::unique_ptr<SerialDevice> device;
    PortResolver resolver;

    int commPort = 1;
    SerialDevice::Config config;
    int handshaking = 0;
    int inputLen = 0;
    int rThreshold = 1;
    int sThreshold = 0;
    QString parityReplace = QStringLiteral("?");
    bool dtrEnable = true;
    qint64 bytesOut = 0;

    // Notifications waiting to be delivered, oldest first. A zero timer is pending while the
    // queue is not empty and a notification may be delivered: none while a handler runs (it may
    // show a message box, whose event loop would otherwise deliver the next one inside it) and
    // none while the handler holds them. (A timer rather than a queued call: it costs no wake-up
    // of the event loop, which a byte that arrives on its own would otherwise pay twice.)
    std::deque<int> queue;
    QTimer delivery;
    bool receiveQueued = false;   // a code 2 is in the queue
    bool receiveUnread = false;   // a code 2 was delivered and input() has not been read since
    // A notification is due and the device's readSettled() will deliver it (no timer needed).
    bool settleDue = false;
    // Received bytes are read into this buffer, kept from read to read.
    QByteArray received;
    bool sendArmed = false;   // the output count was above SThreshold
    int handlerDepth = 0;
    int holds = 0;

    // Output pending with nothing leaving: said once after StallNoticeMs, until it leaves.
    QTimer stallTimer;
    bool stalled = false;

    QTimer lineTimer;
    bool pinsSupported = false;
    bool countersSupported = false;
    SerialDevice::Pins lastPins;
    SerialDevice::LineCounters lastCounters;
    qint64 receivedCount = 0;
    qint64 sentCount = 0;

    bool isOpen() const { return device->isOpen(); }

    void requireOpen() const
    {
        if (!isOpen())
            fail(kNotOpen);
    }

    void enqueue(int code)
    {
        queue.push_back(code);
        schedule();
    }

    bool mayDeliver() const { return handlerDepth == 0 && holds == 0; }

    void schedule()
    {
        if (delivery.isActive() || settleDue || queue.empty() || !mayDeliver())
            return;
        // Inside the device's announcement its readSettled() comes next: no timer to register
        // (and unregister) for a byte that arrives on its own.
        if (device->settlePending()) {
            settleDue = true;
            return;
        }
        delivery.start();
    }

    void deliverNext()
    {
        if (queue.empty() || !mayDeliver())
            return;   // scheduled again when the handler returns or releases them
        const int code = queue.front();
        queue.pop_front();
        if (code == EvReceive) {
            receiveQueued = false;
            // An earlier handler may have read everything meanwhile: nothing left to announce.
            if (!isOpen() || rThreshold <= 0 || device->bytesAvailable() == 0) {
                schedule();
                return;
            }
            receiveUnread = true;
        }
        ++handlerDepth;
        emit q->onComm(code);
        --handlerDepth;
        checkReceive();
        schedule();
    }

    // Announces buffered bytes when at least RThreshold of them are waiting. After a receive
    // notification whose handler read nothing, the remaining bytes are announced again only
    // when more arrive (otherwise an idle handler would be notified without end).
    void checkReceive()
    {
        if (!isOpen() || rThreshold <= 0 || receiveQueued || receiveUnread)
            return;
        if (device->bytesAvailable() >= rThreshold) {
            receiveQueued = true;
            enqueue(EvReceive);
        }
    }

    void onReadyRead()
    {
        receiveUnread = false;   // new bytes: worth a new announcement
        checkReceive();
    }

    void onBytesWritten()
    {
        const qint64 pending = device->bytesToWrite();
        if (sendArmed && sThreshold > 0 && pending <= sThreshold) {
            sendArmed = false;
            enqueue(EvSend);
        }
        // Something left: the stall is over, and a new one is counted from now.
        if (pending > 0)
            stallTimer.start();
        else
            stallTimer.stop();
        if (stalled) {
            stalled = false;
            emit q->outputResumed();
        }
        if (pending == 0)
            emit q->allSent();
    }

    void onStallTimeout()
    {
        if (!isOpen() || device->bytesToWrite() == 0 || stalled)
            return;
        stalled = true;
        const QString text = q->outputStalledText();
        qCInfo(lcSerial) << text;
        emit q->outputStalled(text);
    }

    // The port closed: a wait for output ends, a stall is no longer true.
    void outputEnded(bool pendingBefore)
    {
        stallTimer.stop();
        if (stalled) {
            stalled = false;
            emit q->outputResumed();
        }
        if (pendingBefore)
            emit q->allSent();
    }

    void reportTraffic(SerialPort::Direction direction, const QByteArray &bytes)
    {
        if (direction == SerialPort::Received)
            receivedCount += bytes.size();
        else
            sentCount += bytes.size();
        static const QMetaMethod signal = QMetaMethod::fromSignal(&SerialPort::traffic);
        if (q->isSignalConnected(signal))
            emit q->traffic(direction, QDateTime::currentMSecsSinceEpoch(), bytes);
    }

    void startLinePolling()
    {
        const auto p = device->pins();
        pinsSupported = p.has_value();
        if (p)
            lastPins = *p;
        const auto c = device->lineCounters();
        countersSupported = c.has_value();
        if (c)
            lastCounters = *c;
        if (pinsSupported || countersSupported)
            lineTimer.start(kLinePollMs);
    }

    void pollLines()
    {
        if (!isOpen()) {
            lineTimer.stop();
            return;
        }
        if (pinsSupported) {
            if (const auto p = device->pins()) {
                if (p->cts != lastPins.cts)
                    enqueue(EvCTS);
                if (p->dsr != lastPins.dsr)
                    enqueue(EvDSR);
                if (p->cd != lastPins.cd)
                    enqueue(EvCD);
                if (p->ring && !lastPins.ring)
                    enqueue(EvRing);
                const bool changed = *p != lastPins;
                lastPins = *p;
                if (changed)
                    emit q->lineStateChanged();
            } else {
                qCDebug(lcSerial) << "the modem lines can no longer be read; line-state events stop";
                pinsSupported = false;
                emit q->lineStateChanged();
            }
        }
        if (countersSupported) {
            if (const auto c = device->lineCounters()) {
                if (c->brk > lastCounters.brk)
                    enqueue(ErBreak);
                if (c->frame > lastCounters.frame)
                    enqueue(ErFrame);
                if (c->overrun > lastCounters.overrun)
                    enqueue(ErOverrun);
                if (c->bufOverrun > lastCounters.bufOverrun)
                    enqueue(ErRxOver);
                if (c->parity > lastCounters.parity)
                    enqueue(ErRxParity);
                lastCounters = *c;
            } else {
                qCDebug(lcSerial) << "the driver's error counters can no longer be read; line errors stop";
                countersSupported = false;
            }
        }
        if (!pinsSupported && !countersSupported)
            lineTimer.stop();
    }

    // A closed port raises nothing: pending notifications go with it.
    void resetAfterClose()
    {
        lineTimer.stop();
        queue.clear();
        settleDue = false;
        received = QByteArray();
        receiveQueued = false;
        receiveUnread = false;
        sendArmed = false;
    }

    void applyIfOpen(const SerialDevice::Config &next)
    {
        if (!isOpen())
            return;
        QString error;
        if (!device->apply(next, &error))
            fail(error.isEmpty() ? QStringLiteral("The port refused the settings") : error);
    }

    bool holding(bool SerialDevice::Pins::*pin) const
    {
        requireOpen();
        const auto p = device->pins();
        return p ? (*p).*pin : false;   // a device without modem lines holds none
    }
};

SerialPort::SerialPort(std::unique_ptr<SerialDevice> device, PortResolver resolver, QObject *parent)
    : QObject(parent), d(new Impl)
{
    d->q = this;
    d->device = std::move(device);
    d->resolver = std::move(resolver);
    connect(d->device.get(), &SerialDevice::readyRead, this, [this] { d->onReadyRead(); });
    connect(d->device.get(), &SerialDevice::readSettled, this, [this] {
        // Outside the device's readyRead: the notification that the read queued can run now
        // (a wait inside it still sees further notifications, nested).
        if (d->delivery.isActive() || d->settleDue) {
            d->settleDue = false;
            d->delivery.stop();
            d->deliverNext();
        }
    });
    connect(d->device.get(), &SerialDevice::bytesWritten, this, [this] { d->onBytesWritten(); });
    connect(d->device.get(), &SerialDevice::lost, this, [this](const QString &message) {
        d->device->close();
        d->resetAfterClose();
        d->outputEnded(true);
        qCInfo(lcSerial) << "port closed after the device was lost";
        emit portLost(message);
        emit portOpenChanged(false);
    });
    connect(&d->lineTimer, &QTimer::timeout, this, [this] { d->pollLines(); });
    d->delivery.setSingleShot(true);
    d->delivery.setInterval(0);
    connect(&d->delivery, &QTimer::timeout, this, [this] { d->deliverNext(); });
    d->stallTimer.setSingleShot(true);
    d->stallTimer.setInterval(StallNoticeMs);
    connect(&d->stallTimer, &QTimer::timeout, this, [this] { d->onStallTimeout(); });
}

SerialPort::~SerialPort()
{
    d->device->disconnect(this);
    d->lineTimer.stop();
    d->device->close();
}

bool SerialPort::portOpen() const
{
    return d->isOpen();
}

void SerialPort::setPortOpen(bool open)
{
    if (!open) {
        const bool wasOpen = d->isOpen();
        const bool pending = wasOpen && d->device->bytesToWrite() > 0;
        if (wasOpen)
            d->device->close();
        d->resetAfterClose();
        d->outputEnded(pending);
        if (wasOpen)
            emit portOpenChanged(false);
        return;
    }
    if (d->isOpen())
        fail(QCoreApplication::translate("SerialPort", "Port already open"));
    const QString name = deviceName();
    QString error;
    d->resetAfterClose();
    if (!d->device->open(name, d->config, &error))
        fail(QCoreApplication::translate("SerialPort", "Cannot open %1: %2").arg(name, error));
    if (!d->device->setDtr(d->dtrEnable, &error)) {
        d->device->close();
        fail(error);
    }
    d->receivedCount = 0;
    d->sentCount = 0;
    d->startLinePolling();
    d->checkReceive();
    emit portOpenChanged(true);
}

int SerialPort::commPort() const
{
    return d->commPort;
}

void SerialPort::setCommPort(int port)
{
    if (port < 1 || port > kMaxCommPort)
        fail(QCoreApplication::translate("SerialPort", "Invalid Port Number"));
    if (d->isOpen())
        fail(QCoreApplication::translate("SerialPort", "Operation valid only when the port is closed"));
    d->commPort = port;
}

QString SerialPort::deviceName() const
{
    if (d->resolver)
        return d->resolver(d->commPort);
    return QStringLiteral("/dev/ttyS%1").arg(d->commPort - 1);
}

QString SerialPort::settings() const
{
    const auto &c = d->config;
    QString stop = QStringLiteral("1");
    if (c.stopBits == QSerialPort::OneAndHalfStop)
        stop = QStringLiteral("1.5");
    else if (c.stopBits == QSerialPort::TwoStop)
        stop = QStringLiteral("2");
    return QStringLiteral("%1,%2,%3,%4").arg(c.baudRate).arg(parityLetter(c.parity)).arg(int(c.dataBits)).arg(stop);
}

QString SerialPort::settingsProblem(const QString &settings)
{
    try {
        parseSettings(settings, SerialDevice::Config());
    } catch (const OperationError &e) {
        return e.message();
    }
    return QString();
}

void SerialPort::setSettings(const QString &settings)
{
    const SerialDevice::Config next = parseSettings(settings, d->config);
    d->applyIfOpen(next);
    d->config = next;
}

int SerialPort::handshaking() const
{
    return d->handshaking;
}

void SerialPort::setHandshaking(int code)
{
    if (code < 0 || code > 3)
        fail(QCoreApplication::translate("SerialPort", "Invalid property value: Handshaking must be 0 to 3"));
    SerialDevice::Config next = d->config;
    static const QSerialPort::FlowControl flows[] = {QSerialPort::NoFlowControl, QSerialPort::SoftwareControl,
                                                     QSerialPort::HardwareControl, QSerialPort::HardwareControl};
    next.flow = flows[code];
    next.xonXoffAndRts = code == 3;
    d->applyIfOpen(next);
    d->config = next;
    d->handshaking = code;
}

bool SerialPort::inputWaiting() const
{
    return d->isOpen() && d->device->inputWaiting();
}

QByteArray SerialPort::input()
{
    return inputView().toByteArray();
}

QByteArrayView SerialPort::inputView()
{
    if (!d->isOpen())
        return {};
    d->receiveUnread = false;
    qint64 want = d->device->bytesAvailable();
    if (d->inputLen > 0)
        want = qMin<qint64>(want, d->inputLen);
    // The buffer keeps its size between reads; one that a burst made large is given back.
    constexpr qint64 keep = qint64(1) << 16;
    if (d->received.capacity() > keep && want <= keep)
        d->received = QByteArray();
    d->received.resize(want);
    const qint64 n = want > 0 ? d->device->read(d->received.data(), want) : 0;
    d->received.resize(qMax<qint64>(n, 0));
    if (!d->received.isEmpty())
        d->reportTraffic(Received, d->received);
    if (d->handlerDepth == 0)
        d->checkReceive();   // read outside a notification: announce what InputLen left behind
    return d->received;
}

void SerialPort::output(const QByteArray &data)
{
    d->requireOpen();
    QString error;
    if (!d->device->write(data, &error))
        fail(error.isEmpty() ? QStringLiteral("The port refused the data") : error);
    if (!data.isEmpty())
        d->reportTraffic(Sent, data);
    d->bytesOut += data.size();
    const qint64 pending = d->device->bytesToWrite();
    if (d->sThreshold > 0 && pending > d->sThreshold)
        d->sendArmed = true;
    if (pending > 0 && !d->stallTimer.isActive() && !d->stalled)
        d->stallTimer.start();
}

qint64 SerialPort::bytesOutput() const
{
    return d->bytesOut;
}

int SerialPort::outBufferCount() const
{
    d->requireOpen();
    // Bytes still in Qt's write buffer; what the kernel has taken is not visible here. The
    // count is a 16-bit value for the callers, so it is capped.
    return int(qMin<qint64>(d->device->bytesToWrite(), kMax16));
}

int SerialPort::outBufferSize() const
{
    return kOutBufferSize;
}

int SerialPort::inputLen() const
{
    return d->inputLen;
}

void SerialPort::setInputLen(int value)
{
    checkRange("InputLen", value);
    d->inputLen = value;
}

int SerialPort::rThreshold() const
{
    return d->rThreshold;
}

void SerialPort::setRThreshold(int value)
{
    checkRange("RThreshold", value);
    d->rThreshold = value;
    d->checkReceive();
}

int SerialPort::sThreshold() const
{
    return d->sThreshold;
}

void SerialPort::setSThreshold(int value)
{
    checkRange("SThreshold", value);
    d->sThreshold = value;
    d->sendArmed = value > 0 && d->isOpen() && d->device->bytesToWrite() > value;
}

QString SerialPort::parityReplace() const
{
    return d->parityReplace;
}

void SerialPort::setParityReplace(const QString &value)
{
    if (value.size() > 1)
        fail(QCoreApplication::translate("SerialPort", "Invalid property value: ParityReplace takes one character"));
    d->parityReplace = value;
}

bool SerialPort::dtrEnable() const
{
    return d->dtrEnable;
}

void SerialPort::setDtrEnable(bool on)
{
    if (d->isOpen()) {
        QString error;
        if (!d->device->setDtr(on, &error))
            fail(error.isEmpty() ? QStringLiteral("The port refused DTR") : error);
    }
    d->dtrEnable = on;
}

bool SerialPort::cdHolding() const
{
    return d->holding(&SerialDevice::Pins::cd);
}

bool SerialPort::ctsHolding() const
{
    return d->holding(&SerialDevice::Pins::cts);
}

bool SerialPort::dsrHolding() const
{
    return d->holding(&SerialDevice::Pins::dsr);
}

std::optional<SerialDevice::Pins> SerialPort::lineState() const
{
    if (!d->isOpen() || !d->pinsSupported)
        return std::nullopt;
    return d->lastPins;
}

bool SerialPort::modemLinesAvailable() const
{
    return d->isOpen() && d->device->pins().has_value();
}

qint64 SerialPort::receivedCount() const
{
    return d->receivedCount;
}

qint64 SerialPort::sentCount() const
{
    return d->sentCount;
}

void SerialPort::holdNotifications()
{
    ++d->holds;
}

void SerialPort::releaseNotifications()
{
    if (d->holds == 0)
        return;
    if (--d->holds == 0) {
        d->checkReceive();
        d->schedule();
    }
}

bool SerialPort::notificationsHeld() const
{
    return d->holds > 0;
}

QString SerialPort::outputStalledText() const
{
    QString text = QStringLiteral("output blocked: the far end is not reading");
    const bool xonXoff = d->handshaking == 1 || d->handshaking == 3;
    const bool rtsCts = d->handshaking == 2 || d->handshaking == 3;
    // What the lines show is said; XOFF cannot be seen (the driver takes it), so with Xon/Xoff
    // it is named as what holds the output unless CTS is seen low.
    const std::optional<SerialDevice::Pins> pins = lineState();
    if (rtsCts && pins && !pins->cts)
        text += QStringLiteral(" (RTS/CTS: CTS is low)");
    else if (xonXoff)
        text += QStringLiteral(" (flow control XON/XOFF: XOFF received)");
    return text;
}

bool SerialPort::outputStalledNow() const
{
    return d->stalled;
}
