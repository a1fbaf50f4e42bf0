// SPDX-License-Identifier: GPL-3.0-or-later
#include "modem/frmcancelsend.h"

#include "common/displaytext.h"
#include "modem/transmitstate.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Twips at 96 dots per inch.
constexpr int px(int twips)
{
    return twips / 15;
}
constexpr int ProgressSteps = 1000;
}   // namespace

FrmCancelSend::FrmCancelSend(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmCancelSend"));
    // A title of its own: it is not the main window.
    setWindowTitle(QStringLiteral("Transmitting Text File - Kestrun Terminal"));
    setModal(false);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(px(120), px(120), px(4932), px(492));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The progress sits between the label and the button; the window is taller than its
    // design size by that row.
    const int progressTop = px(120) + px(492) + 4;
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("lblProgress"));
    m_progressText->setGeometry(px(120), progressTop, px(2400), 20);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgSent"));
    m_progress->setGeometry(px(120) + px(2520), progressTop, px(4932) - px(2520), 20);
    m_progress->setRange(0, ProgressSteps);
    m_progress->setTextVisible(false);

    // Below the progress, why nothing is getting sent, when that is so.
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setGeometry(px(120), progressTop + 24, px(4932), 20);
    m_notice->setWordWrap(true);

    const int shift = 48;
    m_command1 = new QPushButton(QStringLiteral("Cancel"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(px(2160), px(840) + shift, px(972), px(372));
    m_command1->setAutoDefault(false);
    connect(m_command1, &QPushButton::clicked, this, [this] {
        if (m_transmit)
            m_transmit->cancelTransmit = true;
    });

    setFixedSize(px(5220), px(1290) + shift);
}

void FrmCancelSend::setLabelText(const QString &text)
{
    m_label1->setText(text);
}

void FrmCancelSend::setProgress(qint64 sent, qint64 total)
{
    m_progressText->setText(
        QStringLiteral("%1 of %2 bytes").arg(DisplayText::number(sent), DisplayText::number(total)));
    m_progress->setValue(total > 0 ? int(sent * ProgressSteps / total) : ProgressSteps);
}

void FrmCancelSend::setNotice(const QString &text)
{
    m_notice->setText(text);
}

void FrmCancelSend::showWindow()
{
    show();
    raise();
}

void FrmCancelSend::hideWindow()
{
    hide();
}

void FrmCancelSend::mainWindowActivated()
{
    if (m_transmit && !m_transmit->cancelTransmit)
        bringBack();
}

void FrmCancelSend::reject()
{
    m_command1->click();
}

void FrmCancelSend::bringBack()
{
    show();
    raise();
    activateWindow();
}
