// SPDX-License-Identifier: GPL-3.0-or-later
#include "modem/texttransmitter.h"

#include "common/clock.h"
#include "common/displaytext.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "modem/cancelwindow.h"
#include "modem/logging.h"
#include "modem/transmitstate.h"
#include "serial/serialport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

TextTransmitter::TextTransmitter(SerialPort &port, WindowControls &window, Prompter &prompter,
                                 CancelWindow &cancelWindow, TransmitState &transmit, const Clock &clock,
                                 QObject *parent)
    : QObject(parent), m_port(port), m_window(window), m_prompter(prompter), m_cancelWindow(cancelWindow),
      m_transmit(transmit), m_clock(clock)
{
    m_look.setSingleShot(true);
    connect(&m_look, &QTimer::timeout, this, &TextTransmitter::waitForBlock);
    connect(&m_port, &SerialPort::allSent, this, [this] {
        // The block has been taken: the next one goes out in a pass of its own.
        if (m_blockWaits)
            m_look.start(0);
    });
}

QString TextTransmitter::flowControlText() const
{
    switch (m_port.handshaking()) {
    case 1: return QStringLiteral("Xon/Xoff");
    case 2: return QStringLiteral("RTS/CTS");
    case 3: return QCoreApplication::translate("TextTransmitter", "RTS/CTS and Xon/Xoff");
    default: return QCoreApplication::translate("TextTransmitter", "none");
    }
}

void TextTransmitter::showProgress(qint64 sent, qint64 total, bool now)
{
    // Repainting the progress after every block would cost more than writing the block.
    const qint64 ms = m_clock.elapsedMs();
    if (!now && ms - m_lastProgressMs < ProgressIntervalMs)
        return;
    m_lastProgressMs = ms;
    m_cancelWindow.setProgress(sent, total);
}

bool TextTransmitter::stalled(qint64 sent)
{
    if (m_transmit.cancelTransmit)
        return true;
    int pending = 0;
    StepTrap trap;
    if (!trap.attempt([&] { pending = m_port.outBufferCount(); }))
        return false;   // the port is gone: the wait ends by itself
    const qint64 taken = sent - pending;
    const qint64 ms = m_clock.elapsedMs();
    if (taken != m_lastTaken) {
        m_lastTaken = taken;
        m_lastMoveMs = ms;
        if (m_noticeSeconds > 0) {
            m_noticeSeconds = 0;
            m_cancelWindow.setNotice(QString());
        }
        return false;
    }
    const qint64 seconds = (ms - m_lastMoveMs) / 1000;
    if (ms - m_lastMoveMs >= StallNoticeMs && seconds != m_noticeSeconds) {
        m_noticeSeconds = seconds;
        m_cancelWindow.setNotice(
            QCoreApplication::translate("TextTransmitter",
                                        "waiting for the far end: nothing sent for %1 s; flow control %2")
                .arg(QString::number(seconds), flowControlText()));
    }
    return false;
}

void TextTransmitter::setCommandEnabled(bool enabled)
{
    // The command needs an open port: when the port was closed meanwhile (the toggle or a
    // hang-up run during the wait), it stays disabled as the port-closed state has it.
    enabled = enabled && m_port.portOpen();
    m_window.setCommandEnabled(Command::SendText, enabled);
}

void TextTransmitter::transmitTextFile()
{
    if (running())
        return;   // the command stays disabled while a transmission runs
    setCommandEnabled(false);

    Prompter::FileRequest request;
    request.title = QCoreApplication::translate("TextTransmitter", "Send Text File");
    request.filter = QCoreApplication::translate("TextTransmitter", "Text Files (*.TXT)|*.txt|All Files (*.*)|*.*");
    // The same dialog set-up as for the log (Explorer style, no read-only box), but no default
    // extension: a name typed without one is taken as it is.
    request.flags = 0x80004;

    QString path;
    for (;;) {
        request.fileName.clear();
        const Prompter::FileAnswer chosen = m_prompter.openFile(request);
        if (chosen.cancelled) {
            setCommandEnabled(true);
            return;
        }
        path = chosen.fileName;
        const QFileInfo info(path);
        if (info.exists() && !info.isDir())
            break;
        m_prompter.warn(QCoreApplication::translate("TextTransmitter", "%1 not found!").arg(path));
    }
    start(path);
}

void TextTransmitter::start(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        m_prompter.warn(file->errorString());
        setCommandEnabled(true);
        m_transmit.cancelTransmit = true;
        m_cancelWindow.hideWindow();
        emit finished();
        return;
    }

    m_transmit.cancelTransmit = false;
    m_cancelWindow.setLabelText(
        QCoreApplication::translate("TextTransmitter", "Transmitting Text File - %1").arg(path));
    m_cancelWindow.setNotice(QString());
    m_cancelWindow.showWindow();

    m_file = std::move(file);
    m_sent = 0;
    m_length = m_file->size();
    m_lastTaken = -1;
    m_noticeSeconds = 0;
    StepTrap trap;
    trap.attempt([&] { m_blockSize = m_port.outBufferSize(); });
    if (trap.failed()) {
        end(QString(), trap.lastMessage());
        return;
    }
    m_blockSize = qMax(m_blockSize, 1);
    m_startMs = m_clock.elapsedMs();
    showProgress(m_sent, m_length, true);
    sendBlock();
}

QString TextTransmitter::stoppedAt(const QString &why) const
{
    return QCoreApplication::translate("TextTransmitter", "Stopped after %1 of %2 bytes: %3")
        .arg(DisplayText::number(m_sent), DisplayText::number(m_length), why);
}

void TextTransmitter::sendBlock()
{
    m_blockWaits = false;
    QFile &file = *m_file;
    if (file.atEnd() || m_transmit.cancelTransmit) {
        end(QString());
        return;
    }
    // Only what the file holds goes out: the last block is exactly what remains.
    m_block.resize(m_blockSize);
    const qint64 got = file.read(m_block.data(), m_blockSize);
    if (got < 0) {
        end(stoppedAt(file.errorString()), file.errorString());
        return;
    }
    if (got == 0) {
        end(QString());
        return;
    }
    m_block.resize(int(got));
    StepTrap trap;
    if (!trap.attempt([&] { m_port.output(m_block); })) {
        qCWarning(lcModem) << "transmission stopped after" << m_sent << "bytes:" << trap.lastMessage();
        end(stoppedAt(trap.lastMessage()), trap.lastMessage());
        return;
    }
    m_sent += got;
    showProgress(m_sent, m_length, false);

    // The last block that the driver has taken at once needs no wait.
    int pending = 0;
    StepTrap count;
    if (file.atEnd() && (!count.attempt([&] { pending = m_port.outBufferCount(); }) || pending == 0)) {
        end(QString());
        return;
    }
    // Wait for the port to take the block, the window running (the Cancel button, the port's
    // notifications, the operator's commands, which may cancel, close the port or hang up): the
    // next look comes in a pass of its own.
    m_blockWaits = true;
    m_look.start(0);
}

void TextTransmitter::waitForBlock()
{
    if (!m_blockWaits || !m_file)
        return;
    if (stalled(m_sent)) {
        sendBlock();   // cancelled: ends there
        return;
    }
    int pending = 0;
    StepTrap count;
    // Taken, or the port is gone (the next write says why).
    if (!count.attempt([&] { pending = m_port.outBufferCount(); }) || pending == 0) {
        sendBlock();
        return;
    }
    m_look.start(WaitSliceMs);
}

void TextTransmitter::end(const QString &resultText, const QString &warning)
{
    m_look.stop();
    m_blockWaits = false;
    const qint64 sent = m_sent, length = m_length;
    if (m_noticeSeconds > 0)
        m_cancelWindow.setNotice(QString());
    QString text = resultText;
    if (text.isEmpty() && warning.isEmpty()) {
        if (m_transmit.cancelTransmit && sent < length)
            text = QCoreApplication::translate("TextTransmitter", "Cancelled after %1 of %2 bytes")
                       .arg(DisplayText::number(sent), DisplayText::number(length));
        else if (!m_port.portOpen() && sent < length)
            text = stoppedAt(QCoreApplication::translate("TextTransmitter", "the port was closed"));
        else
            text = QCoreApplication::translate("TextTransmitter", "Sent %1 bytes in %2")
                       .arg(DisplayText::number(sent), DisplayText::duration(m_clock.elapsedMs() - m_startMs));
    }
    // The result stays in the "Status" panel.
    if (!text.isEmpty()) {
        showProgress(sent, length, true);
        m_window.setPanelText(Panel::Status, QStringLiteral("Status: ") + text);
    }
    if (!warning.isEmpty())
        m_prompter.warn(warning);
    m_file.reset();

    // The end steps, whatever happened while sending. The flag is set before the window is
    // hidden, so that hiding it does not make it show itself again.
    setCommandEnabled(true);
    m_transmit.cancelTransmit = true;
    m_cancelWindow.hideWindow();
    emit finished();
}
