#include "app/gridview.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int kCellMargin = 10;     // the delegate's margins on both sides, and a little air
constexpr int kUnlabelledWidth = 18;

// The scroll bars repaint whenever rows arrive. The application style paints their groove with a
// gradient, which on a tall bar costs about a millisecond (the raster engine even hands it to
// worker threads); a plain groove costs a few microseconds. Slider and arrows stay as they were.
class PlainGrooveStyle : public QProxyStyle
{
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        painter->fillRect(option->rect, option->palette.window().color().darker(104));
        QStyleOptionSlider rest(*bar);
        rest.subControls &= ~(SC_ScrollBarGroove | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }
};

// Row numbers: the width follows the number of digits of the last row. QHeaderView would measure
// the first and last hundred sections each time rows are added.
class RowNumberHeader : public QHeaderView
{
public:
    explicit RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}

    QSize sizeHint() const override
    {
        const int digits = int(QString::number(std::max(count(), 1)).size());
        const int width = fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9'))) + 2 * kCellMargin;
        return QSize(width, defaultSectionSize());
    }
};

} // namespace

GridView::GridView(QWidget *parent)
    : QTableView(parent)
{
    setWordWrap(false);
    setVerticalHeader(new RowNumberHeader(this));
    auto *plain = new PlainGrooveStyle;
    plain->setParent(this);
    verticalScrollBar()->setStyle(plain);
    horizontalScrollBar()->setStyle(plain);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
}

void GridView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        old->disconnect(this);
    QTableView::setModel(model);
    m_appendedFirst = m_appendedLast = -1;
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first) {
        // The view follows the rows being added while it shows the last one.
        const QScrollBar *bar = verticalScrollBar();
        m_follow = first >= this->model()->rowCount() && bar->value() >= bar->maximum();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAppended(first, last); });
    connect(model, &QAbstractItemModel::modelReset, this, &GridView::fitHeaders);
    fitHeaders();
    if (model->rowCount() > 0)
        rowsAppended(0, model->rowCount() - 1);
}

int GridView::textWidth(const QString &text) const
{
    return fontMetrics().horizontalAdvance(text) + kCellMargin;
}

void GridView::fitHeaders()
{
    const QAbstractItemModel *m = model();
    const int columns = m ? m->columnCount() : 0;
    m_wanted.assign(size_t(columns), 0);
    const QFontMetrics header = horizontalHeader()->fontMetrics();
    for (int c = 0; c < columns; ++c) {
        const QString text = m->headerData(c, Qt::Horizontal).toString();
        m_wanted[size_t(c)] = text.isEmpty() ? kUnlabelledWidth
                                             : std::min(header.horizontalAdvance(text) + 2 * kCellMargin, MaxColumnWidth);
        setColumnWidth(c, m_wanted[size_t(c)]);
    }
}

void GridView::rowsAppended(int first, int last)
{
    const QAbstractItemModel *m = model();
    const int columns = int(m_wanted.size());
    // Only the new rows are measured; a column that reached the cap is not measured any more.
    for (int c = 0; c < columns; ++c) {
        int &wanted = m_wanted[size_t(c)];
        if (wanted >= MaxColumnWidth)
            continue;
        const int before = wanted;
        for (int r = first; r <= last && wanted < MaxColumnWidth; ++r) {
            const QString text = m->index(r, c).data().toString();
            if (!text.isEmpty())
                wanted = std::max(wanted, std::min(textWidth(text), MaxColumnWidth));
        }
        // A width the operator set by hand is kept.
        if (wanted != before && columnWidth(c) == before)
            setColumnWidth(c, wanted);
    }
    if (m_appendedFirst < 0)
        m_appendedFirst = first;
    m_appendedLast = std::max(m_appendedLast, last);
}

void GridView::doItemsLayout()
{
    if (m_appendedFirst < 0) {
        QTableView::doItemsLayout();
        return;
    }
    // Rows were appended: the rows above them did not move, so only the new ones are painted
    // (QTableView would repaint the whole viewport).
    const int first = m_appendedFirst;
    m_appendedFirst = m_appendedLast = -1;
    updateGeometries();
    if (m_follow) {
        scrollToBottom();   // scrolling repaints what comes into view
        return;
    }
    const int top = rowViewportPosition(first);
    if (top >= 0 && top < viewport()->height())
        viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
}

int GridView::wantedWidth(int column) const
{
    return column >= 0 && column < int(m_wanted.size()) ? m_wanted[size_t(column)] : 0;
}

bool GridView::textCut(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    const QString text = index.data().toString();
    return !text.isEmpty() && textWidth(text) > columnWidth(index.column());
}

bool GridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (textCut(index))
            QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}
