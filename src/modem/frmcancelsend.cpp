// SPDX-License-Identifier: GPL-3.0-or-later
#include "modem/frmcancelsend.h"

#include "common/displaytext.h"
#include "modem/transmitstate.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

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
    setWindowTitle(tr("Transmitting Text File - Kestrun Terminal"));
    setModal(false);

    // Laid out, the design's width: the file's name, the progress, why nothing is getting sent
    // (two lines when it must) and the button; the window is as tall as they need.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(px(120), px(120), px(120), px(120));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setFixedWidth(px(4932));
    layout->addWidget(m_label1);

    auto *progressRow = new QHBoxLayout;
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("lblProgress"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgSent"));
    m_progress->setAccessibleName(tr("Bytes sent"));
    m_progress->setRange(0, ProgressSteps);
    m_progress->setTextVisible(false);
    progressRow->addWidget(m_progressText, 1);
    progressRow->addWidget(m_progress, 1);
    layout->addLayout(progressRow);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setWordWrap(true);
    m_notice->setFixedWidth(px(4932));
    m_notice->hide();
    layout->addWidget(m_notice);

    m_command1 = new QPushButton(tr("Cancel"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFixedSize(px(972), px(372));
    m_command1->setAutoDefault(false);
    layout->addWidget(m_command1, 0, Qt::AlignHCenter);
    connect(m_command1, &QPushButton::clicked, this, [this] {
        if (m_transmit)
            m_transmit->cancelTransmit = true;
    });
}

void FrmCancelSend::setLabelText(const QString &text)
{
    m_label1->setText(text);
}

void FrmCancelSend::setProgress(qint64 sent, qint64 total)
{
    // Before the first block has gone out there is nothing sent to count yet.
    m_progressText->setText(sent == 0 && total > 0
                                ? tr("Starting: %1 bytes to send").arg(DisplayText::number(total))
                                : tr("%1 of %2 bytes").arg(DisplayText::number(sent), DisplayText::number(total)));
    m_progress->setValue(total > 0 ? int(sent * ProgressSteps / total) : ProgressSteps);
}

void FrmCancelSend::setNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void FrmCancelSend::showWindow()
{
    show();
    raise();
}

void FrmCancelSend::hideWindow()
{
    hide();
    // The keyboard goes back to the main window (this window had it while the file was sent).
    if (QWidget *main = parentWidget()) {
        main->window()->raise();
        main->window()->activateWindow();
    }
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
