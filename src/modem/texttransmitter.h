#pragma once

#include <QString>

class SerialPort;
class WindowControls;
class Prompter;
class CancelWindow;
struct TransmitState;

// Transmit Text File (mnuSendText, "TransmitTextFile"): sends the bytes of a chosen file over the
// open port, raw, in blocks of the port's output buffer size. After each block it lets the window
// run until the port has taken the block, the operator cancels, or the count cannot be read.
// Exactly the file's bytes go out; an empty file sends nothing. The file is read block by block,
// so memory stays flat whatever its size.
class TextTransmitter
{
public:
    TextTransmitter(SerialPort &port, WindowControls &window, Prompter &prompter, CancelWindow &cancelWindow,
                    TransmitState &transmit);

    void transmitTextFile();

    // Longest sleep of one pass of the wait after a block; the port's write notifications
    // normally wake it much earlier.
    static constexpr int WaitSliceMs = 50;

private:
    void send(const QString &path);
    void setCommandEnabled(bool enabled);

    SerialPort &m_port;
    WindowControls &m_window;
    Prompter &m_prompter;
    CancelWindow &m_cancelWindow;
    TransmitState &m_transmit;
};
