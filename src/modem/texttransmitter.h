// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class SerialPort;
class WindowControls;
class Prompter;
class CancelWindow;
class Clock;
struct TransmitState;

// Transmit Text File (mnuSendText, "TransmitTextFile"): sends the bytes of a chosen file over the
// open port, raw, in blocks of the port's output buffer size. After each block it waits, the
// window running, until the port has taken the block, the operator cancels, or the count cannot
// be read: the next block goes out in a later pass (the port's allSent(), or a look every
// WaitSliceMs). Exactly the file's bytes go out; an empty file sends nothing. The file is read
// block by block, so memory stays flat whatever its size.
//
// The cancel window shows the bytes sent at most ProgressIntervalMs apart (and at the end), and,
// once nothing has left for StallNoticeMs, that the far end is not reading (with the flow
// control in use). The end leaves its result in the "Status" panel: "Sent 1,120,000 bytes in
// 3.2 s", "Cancelled after 28,672 of 1,120,000 bytes", or where and why it stopped.
class TextTransmitter : public QObject
{
    Q_OBJECT
public:
    TextTransmitter(SerialPort &port, WindowControls &window, Prompter &prompter, CancelWindow &cancelWindow,
                    TransmitState &transmit, const Clock &clock, QObject *parent = nullptr);

    // Chooses the file and sends its first block; the rest follows block by block. A file that
    // leaves in one block has ended when this returns.
    void transmitTextFile();
    bool running() const { return m_file != nullptr; }

    // Longest time between two looks at the port while a block waits; the port's allSent()
    // normally comes much earlier.
    static constexpr int WaitSliceMs = 50;
    static constexpr int ProgressIntervalMs = 100;
    static constexpr int StallNoticeMs = 5000;

signals:
    // The transmission has ended (sent, cancelled or stopped); its result is in the "Status" panel.
    void finished();

private:
    void start(const QString &path);
    void sendBlock();
    void waitForBlock();   // one look at the port while a block waits
    void end(const QString &resultText, const QString &warning = {});
    void setCommandEnabled(bool enabled);
    void showProgress(qint64 sent, qint64 total, bool now);
    bool stalled(qint64 sent);   // the wait's test: updates the notice; true when cancelled
    QString flowControlText() const;
    QString stoppedAt(const QString &why) const;

    SerialPort &m_port;
    WindowControls &m_window;
    Prompter &m_prompter;
    CancelWindow &m_cancelWindow;
    TransmitState &m_transmit;
    const Clock &m_clock;
    qint64 m_lastProgressMs = 0;
    qint64 m_lastTaken = -1;      // bytes the driver had taken at the last look
    qint64 m_lastMoveMs = 0;      // when they last grew
    qint64 m_noticeSeconds = 0;   // the seconds the notice shows; 0: no notice

    // The transmission in hand.
    std::unique_ptr<QFile> m_file;
    int m_blockSize = 0;
    qint64 m_length = 0;
    qint64 m_sent = 0;
    qint64 m_startMs = 0;
    QByteArray m_block;
    bool m_blockWaits = false;   // a block was written; the next waits for the port to take it
    QTimer m_look;
};
