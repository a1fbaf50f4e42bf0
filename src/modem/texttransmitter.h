// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SerialPort;
class WindowControls;
class Prompter;
class CancelWindow;
class Clock;
struct TransmitState;

// Transmit Text File (mnuSendText, "TransmitTextFile"): sends the bytes of a chosen file over the
// open port, raw, in blocks of the port's output buffer size. After each block it lets the window
// run until the port has taken the block, the operator cancels, or the count cannot be read.
// Exactly the file's bytes go out; an empty file sends nothing. The file is read block by block,
// so memory stays flat whatever its size.
//
// The cancel window shows the bytes sent at most ProgressIntervalMs apart (and at the end), and,
// once nothing has left for StallNoticeMs, that the far end is not reading (with the flow
// control in use). The end leaves its result in the "Status" panel: "Sent 1,120,000 bytes in
// 3.2 s", "Cancelled after 28,672 of 1,120,000 bytes", or where and why it stopped.
class TextTransmitter
{
public:
    TextTransmitter(SerialPort &port, WindowControls &window, Prompter &prompter, CancelWindow &cancelWindow,
                    TransmitState &transmit, const Clock &clock);

    void transmitTextFile();

    // Longest sleep of one pass of the wait after a block; the port's write notifications
    // normally wake it much earlier.
    static constexpr int WaitSliceMs = 50;
    static constexpr int ProgressIntervalMs = 100;
    static constexpr int StallNoticeMs = 5000;

private:
    void send(const QString &path);
    void setCommandEnabled(bool enabled);
    void showProgress(qint64 sent, qint64 total, bool now);
    bool stalled(qint64 sent);   // the wait's test: updates the notice; true when cancelled
    QString flowControlText() const;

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
};
