// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/boothboardmodel.h"

#include <QDockWidget>

class QLabel;
class QTableView;

// View > Booths: the booth board in a dock of the main window (dckBooths): the summary line
// (lblBoothSummary) above the table of booths (tblBooths), most attention first. Rows have one
// fixed height, so a changed booth repaints one row.
class BoothBoardView : public QDockWidget, public BoothBoardDisplay
{
    Q_OBJECT
public:
    explicit BoothBoardView(QWidget *parent = nullptr);
    void setModel(BoothBoardModel *model);
    QTableView *table() const { return m_table; }
    QLabel *summary() const { return m_summary; }

    void setBoardVisible(bool visible) override;
    bool boardVisible() const override;

signals:
    // The operator closed the dock by its own button.
    void closedByOperator();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_summary;
    QTableView *m_table;
};
