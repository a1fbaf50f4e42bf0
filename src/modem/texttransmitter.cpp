// SPDX-License-Identifier: GPL-3.0-or-later
#include "modem/texttransmitter.h"

#include "common/clock.h"
#include "common/displaytext.h"
#include "common/eventwait.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "common/windowcontrols.h"
#include "modem/cancelwindow.h"
#include "modem/logging.h"
#include "modem/transmitstate.h"
#include "serial/serialport.h"

#include <QFile>
#include <QFileInfo>

TextTransmitter::TextTransmitter(SerialPort &port, WindowControls &window, Prompter &prompter,
                                 CancelWindow &cancelWindow, TransmitState &transmit, const Clock &clock)
    : m_port(port), m_window(window), m_prompter(prompter), m_cancelWindow(cancelWindow), m_transmit(transmit),
      m_clock(clock)
{}

QString TextTransmitter::flowControlText() const
{
    switch (m_port.handshaking()) {
    case 1: return QStringLiteral("Xon/Xoff");
    case 2: return QStringLiteral("RTS/CTS");
    case 3: return QStringLiteral("RTS/CTS and Xon/Xoff");
    default: return QStringLiteral("none");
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
        m_cancelWindow.setNotice(QStringLiteral("waiting for the far end: nothing sent for %1 s; flow control %2")
                                     .arg(seconds)
                                     .arg(flowControlText()));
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
    setCommandEnabled(false);

    Prompter::FileRequest request;
    request.title = QStringLiteral("Send Text File");
    request.filter = QStringLiteral("Text Files (*.TXT)|*.txt|All Files (*.*)|*.*");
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
        m_prompter.warn(path + QStringLiteral(" not found!"));
    }

    send(path);

    // The end steps, whatever happened while sending. The flag is set before the window is
    // hidden, so that hiding it does not make it show itself again.
    setCommandEnabled(true);
    m_transmit.cancelTransmit = true;
    m_cancelWindow.hideWindow();
}

void TextTransmitter::send(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompter.warn(file.errorString());
        return;
    }

    m_transmit.cancelTransmit = false;
    m_cancelWindow.setLabelText(QStringLiteral("Transmitting Text File - ") + path);
    m_cancelWindow.setNotice(QString());
    m_cancelWindow.showWindow();

    StepTrap trap;
    int blockSize = 0;
    trap.attempt([&] { blockSize = m_port.outBufferSize(); });
    if (trap.failed()) {
        m_prompter.warn(trap.lastMessage());
        return;
    }
    blockSize = qMax(blockSize, 1);
    const qint64 length = file.size();
    const qint64 startMs = m_clock.elapsedMs();
    qint64 sent = 0;
    m_lastTaken = -1;
    m_noticeSeconds = 0;
    showProgress(sent, length, true);
    // The result stays in the "Status" panel.
    auto result = [&](const QString &text) {
        showProgress(sent, length, true);
        m_window.setPanelText(Panel::Status, QStringLiteral("Status: ") + text);
    };
    auto stoppedAt = [&](const QString &why) {
        return QStringLiteral("Stopped after %1 of %2 bytes: %3")
            .arg(DisplayText::number(sent), DisplayText::number(length), why);
    };

    QByteArray block;
    while (!file.atEnd() && !m_transmit.cancelTransmit) {
        // Only what the file holds goes out: the last block is exactly what remains.
        block.resize(blockSize);
        const qint64 got = file.read(block.data(), blockSize);
        if (got < 0) {
            result(stoppedAt(file.errorString()));
            m_prompter.warn(file.errorString());
            return;
        }
        if (got == 0)
            break;
        block.resize(int(got));
        if (!trap.attempt([&] { m_port.output(block); })) {
            qCWarning(lcModem) << "transmission stopped after" << sent << "bytes:" << trap.lastMessage();
            result(stoppedAt(trap.lastMessage()));
            m_prompter.warn(trap.lastMessage());
            return;
        }
        sent += got;
        showProgress(sent, length, false);

        // Wait for the port to take the block, letting the window run (the Cancel button, the
        // port's notifications, the operator's commands). Nested handlers may cancel, close the
        // port or hang up meanwhile; each pass looks at the state afresh.
        EventWait::processPending();
        m_port.waitUntilSent([&] { return stalled(sent); }, WaitSliceMs);
    }
    if (m_noticeSeconds > 0)
        m_cancelWindow.setNotice(QString());
    if (m_transmit.cancelTransmit && sent < length)
        result(QStringLiteral("Cancelled after %1 of %2 bytes")
                   .arg(DisplayText::number(sent), DisplayText::number(length)));
    else if (!m_port.portOpen() && sent < length)
        result(stoppedAt(QStringLiteral("the port was closed")));
    else
        result(QStringLiteral("Sent %1 bytes in %2")
                   .arg(DisplayText::number(sent), DisplayText::duration(m_clock.elapsedMs() - startMs)));
}
