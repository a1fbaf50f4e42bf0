// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QTableView>
#include <vector>

// The view of a record grid. It costs what is visible, not what is added: rows have one fixed
// height, nothing measures every row, rows appended at the end repaint only what comes into view,
// and scroll bars, row numbers and cells are painted plainly.
// Columns are as wide as their header and content, measured as cells arrive (only the new ones),
// up to MaxColumnWidth; the rest is reached by scrolling, and a cell whose text is cut shows "…"
// and all of its text as a tool tip. Columns without a header stay narrow until they hold text.
// While the last row is on view, the view follows the rows being added.
//
// Spare columns that a profile fills (the voters' ward and booth) can be shown first: the model
// keeps its columns as designed, only their places on screen move.
class GridView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int MaxColumnWidth = 280;

    explicit GridView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;
    // Shows these model columns first, in this order.
    void showColumnsFirst(const QList<int> &columns);
    // Lays out what the model announced now, instead of at the next pass of the event loop.
    void settle() { executeDelayedItemsLayout(); }

    // The width the column's header and content ask for (capped).
    int wantedWidth(int column) const;
    // True when the cell's text does not fit its column (its tool tip shows all of it).
    bool textCut(const QModelIndex &index) const;

protected:
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitHeaders();
    void rowsAppended(int first, int last);
    void measure(int firstRow, int lastRow, int firstColumn, int lastColumn);
    int textWidth(const QString &text) const;

    std::vector<int> m_wanted;
    // Widths of texts already measured: a list repeats its names, places and dates, and measuring
    // a text lays it out. Bounded; forgotten when the font changes.
    mutable QHash<QString, int> m_widths;
    bool m_follow = true;
    int m_appendedFirst = -1;   // the first row appended since the last layout; -1: none
};
