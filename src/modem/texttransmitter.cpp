#include "modem/texttransmitter.h"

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
                                 CancelWindow &cancelWindow, TransmitState &transmit)
    : m_port(port), m_window(window), m_prompter(prompter), m_cancelWindow(cancelWindow), m_transmit(transmit)
{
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
    qint64 sent = 0;
    m_cancelWindow.setProgress(sent, length);

    QByteArray block;
    while (!file.atEnd() && !m_transmit.cancelTransmit) {
        // Only what the file holds goes out: the last block is exactly what remains.
        block.resize(blockSize);
        const qint64 got = file.read(block.data(), blockSize);
        if (got < 0) {
            m_prompter.warn(file.errorString());
            return;
        }
        if (got == 0)
            break;
        block.resize(int(got));
        if (!trap.attempt([&] { m_port.output(block); })) {
            qCWarning(lcModem) << "transmission stopped after" << sent << "bytes:" << trap.lastMessage();
            m_prompter.warn(trap.lastMessage());
            return;
        }
        sent += got;
        m_cancelWindow.setProgress(sent, length);

        // Wait for the port to take the block, letting the window run (the Cancel button, the
        // port's notifications, the operator's commands). Nested handlers may cancel, close the
        // port or hang up meanwhile; each pass looks at the state afresh.
        EventWait::processPending();
        m_port.waitUntilSent([this] { return m_transmit.cancelTransmit; }, WaitSliceMs);
    }
}
