// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modem/cancelwindow.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
struct TransmitState;

// frmCancelSend: the small window shown while a text file is sent, under a title of its own. It
// names the file (Label1), shows the bytes sent of the file's length (lblProgress, prgSent), says
// when the far end is not reading (lblNotice) and carries the Cancel button (Command1, also
// pressed by Esc), which sets cancelTransmit and does nothing else. It has no minimize, maximize
// or close box and stays above other windows.
class FrmCancelSend : public QDialog, public CancelWindow
{
    Q_OBJECT
public:
    explicit FrmCancelSend(QWidget *parent = nullptr);

    // CancelWindow
    void attach(TransmitState &transmit) override { m_transmit = &transmit; }
    void setLabelText(const QString &text) override;
    void setProgress(qint64 sent, qint64 total) override;
    void setNotice(const QString &text) override;
    void showWindow() override;
    void hideWindow() override;

    // The main window calls this when it becomes active: while a transmission runs, the cancel
    // window shows itself again in front of it.
    void mainWindowActivated();

public slots:
    // Esc and the window system's close request press Cancel; the window stays until the
    // transmission ends and hides it.
    void reject() override;

private:
    void bringBack();

    TransmitState *m_transmit = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_progressText = nullptr;
    QLabel *m_notice = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_command1 = nullptr;
};
