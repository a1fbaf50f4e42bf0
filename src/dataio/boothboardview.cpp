// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/boothboardview.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

// Lays out a dock with a summary label above a read-only table and fills both from the model given
// to setModel(), which must not be null because it is read at once. The dock starts hidden, and
// its visibility is changed through setBoardVisible() or by the operator closing it, which
// closeEvent() reports as a signal.
BoothBoardView::BoothBoardView(QWidget *parent) : QDockWidget(tr("Booths"), parent)
{
    setObjectName(QStringLiteral("dckBooths"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    m_summary = new QLabel(body);
    m_summary->setObjectName(QStringLiteral("lblBoothSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::PlainText);
    m_table = new QTableView(body);
    m_table->setObjectName(QStringLiteral("tblBooths"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    setWidget(body);
    hide();
}

void BoothBoardView::setModel(BoothBoardModel *model)
{
    // The model goes in first: the header has no sections to size until the table knows its
    // columns.
    m_table->setModel(model);
    const QFontMetrics fm = m_table->fontMetrics();
    // With an average character 7 pixels wide, the first column gets 34 * 7 + 12 = 250 pixels.
    const int widths[] = {34, 6, 7, 5, 9, 9, 9, 9};   // characters per column, the notes stretch
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_table->setColumnWidth(c, fm.averageCharWidth() * widths[c] + 12);
    connect(model, &BoothBoardModel::summaryChanged, m_summary, &QLabel::setText);
    // The signal brings only later changes, so the current text is fetched once here.
    m_summary->setText(model->summaryText());
}

void BoothBoardView::setBoardVisible(bool visible)
{
    setVisible(visible);
}

bool BoothBoardView::boardVisible() const
{
    return isVisible();
}

void BoothBoardView::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    // Hiding through setBoardVisible() sends no close event and so does not emit this.
    emit closedByOperator();
}
