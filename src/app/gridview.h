#pragma once

#include <QTableView>
#include <vector>

// The view of a record grid. It costs what is visible, not what is added: rows have one fixed
// height, nothing measures every row, and a batch of rows appended at the end repaints only the
// rows that became visible (none when they are below the visible part). Columns are as wide as
// their header and content, measured as rows arrive (only the new ones), up to MaxColumnWidth;
// the rest is reached by scrolling, and a cell whose text is cut shows all of it as a tool tip.
// Columns without a header stay narrow until they hold text. While the last row is on view, the
// view follows the rows being added.
class GridView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int MaxColumnWidth = 320;

    explicit GridView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;
    // Lays out what the model announced now, instead of at the next pass of the event loop.
    void settle() { executeDelayedItemsLayout(); }

    // The width the column's header and content ask for (capped).
    int wantedWidth(int column) const;
    // True when the cell's text does not fit its column (its tool tip shows all of it).
    bool textCut(const QModelIndex &index) const;

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void fitHeaders();
    void rowsAppended(int first, int last);
    int textWidth(const QString &text) const;

    std::vector<int> m_wanted;
    int m_appendedFirst = -1;   // rows appended since the last layout; -1: none
    int m_appendedLast = -1;
    bool m_follow = true;
};
