// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct TransmitState;

// The window shown while a text file is sent (frmCancelSend), as the transmitter sees it.
// Its Cancel button sets TransmitState::cancelTransmit; tests use a fake.
class CancelWindow
{
public:
    virtual ~CancelWindow() = default;

    // The flag its Cancel sets; given once by whoever owns the transmission.
    virtual void attach(TransmitState &transmit) { (void)transmit; }

    virtual void setLabelText(const QString &text) = 0;        // Label1
    virtual void setProgress(qint64 sent, qint64 total) = 0;   // bytes sent of the file's length
    // Why the transmission is not getting on (the far end stopped reading); empty: it is.
    virtual void setNotice(const QString &text) { (void)text; }
    virtual void showWindow() = 0;   // not modal
    virtual void hideWindow() = 0;   // stays loaded
};

// The transmission's window where there is none to show (a session without widgets).
class NoCancelWindow : public CancelWindow
{
public:
    void setLabelText(const QString &) override {}
    void setProgress(qint64, qint64) override {}
    void showWindow() override {}
    void hideWindow() override {}
};
