// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gridview.h"

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStaticText>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int kCellMargin = 10;   // the delegate's margins on both sides, and a little air
constexpr int kUnlabelledWidth = 18;
constexpr qsizetype kWidthsKept = 1024;   // texts whose widths are kept

// The scroll bars repaint whenever rows arrive. The application style paints their groove and
// slider with gradients, which on a tall bar costs about a millisecond (the raster engine even
// hands the fills to worker threads); plain fills cost a few microseconds. The arrows stay as
// the style draws them.
class PlainScrollBarStyle : public QProxyStyle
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
        const QPalette &pal = option->palette;
        painter->fillRect(option->rect, pal.window().color().darker(104));
        const QRect slider = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        if (slider.isValid() && bar->maximum > bar->minimum) {
            const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
            const QRect body = slider.adjusted(1, 1, -2, -2);
            painter->fillRect(body, pressed ? pal.mid() : pal.button());
            painter->setPen(pal.mid().color());
            painter->drawRect(body);
        }
        QStyleOptionSlider arrows(*bar);
        arrows.subControls &= SC_ScrollBarAddLine | SC_ScrollBarSubLine;
        QProxyStyle::drawComplexControl(control, &arrows, painter, widget);
    }
};

// Texts laid out once and kept (QStaticText): the grids repaint the same texts over and over while
// they follow a load, and laying text out is most of the cost of painting it.
class LaidOutTexts
{
public:
    const QStaticText &laidOut(const QString &text, const QFont &font)
    {
        if (font != m_font) {
            m_texts.clear();
            m_font = font;
        }
        auto it = m_texts.find(text);
        if (it == m_texts.end()) {
            if (m_texts.size() >= kKept)
                m_texts.clear();   // a few screens' worth is plenty
            QStaticText laidOut(text);
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.prepare(QTransform(), font);
            it = m_texts.insert(text, laidOut);
        }
        return it.value();
    }

private:
    static constexpr qsizetype kKept = 1024;   // a screen shows a few hundred
    QHash<QString, QStaticText> m_texts;
    QFont m_font;
};

// Row headers: the model's header of each row (a record grid's row number, the results grid's
// booth with its ward and the mark of a booth to collect again, painted in the warning colour).
// The width follows the number of digits of the last row for numbers (QHeaderView would measure
// the first and last hundred sections each time rows are added), and the widest text measured as
// rows come for texts; a section is a plain panel with its text: the header repaints all its
// visible sections whenever rows are added.
class RowHeader : public QHeaderView
{
public:
    static QString markText() { return QStringLiteral("\u26A0"); }

    explicit RowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}

    QSize sizeHint() const override
    {
        const int digits = int(QString::number(std::max(count(), 1)).size());
        const int numbers = fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9')));
        return QSize(std::max(numbers, m_textWidth) + 2 * kCellMargin, defaultSectionSize());
    }

    // Measures the texts of these rows' headers (numbers are not measured).
    void measure(int first, int last)
    {
        const QAbstractItemModel *m = model();
        if (!m)
            return;
        int widest = m_textWidth;
        for (int r = first; r <= last; ++r) {
            const QVariant v = m->headerData(r, Qt::Vertical, Qt::DisplayRole);
            if (v.typeId() == QMetaType::QString)
                widest = std::max(widest, fontMetrics().horizontalAdvance(v.toString()) + 4);
        }
        if (widest != m_textWidth) {
            m_textWidth = widest;
            updateGeometry();
            if (auto *view = qobject_cast<QTableView *>(parentWidget()))
                view->updateGeometry();
        }
    }
    void forget() { m_textWidth = 0; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        const QPalette &pal = palette();
        painter->fillRect(rect, pal.button());
        painter->setPen(pal.mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        const QVariant v = model() ? model()->headerData(logicalIndex, Qt::Vertical, Qt::DisplayRole) : QVariant();
        QString text = v.isValid() ? v.toString() : QString::number(logicalIndex + 1);
        const bool marked = text.endsWith(markText());
        if (marked)
            text.chop(markText().size());
        const QRect box = rect.adjusted(kCellMargin / 2, 0, -kCellMargin / 2, 0);
        qreal right = box.right() + 1;
        if (marked) {
            const QStaticText &mark = m_texts.laidOut(markText(), font());
            right -= mark.size().width();
            painter->setPen(QColor(0xb3, 0x4d, 0x00));
            painter->drawStaticText(QPointF(right, box.top() + (box.height() - mark.size().height()) / 2), mark);
        }
        painter->setPen(pal.buttonText().color());
        const QStaticText &laidOut = m_texts.laidOut(text.trimmed(), font());
        const QSizeF size = laidOut.size();
        const qreal x =
            marked ? right - size.width() - fontMetrics().horizontalAdvance(QLatin1Char(' ')) : right - size.width();
        painter->drawStaticText(QPointF(x, box.top() + (box.height() - size.height()) / 2), laidOut);
    }

private:
    mutable LaidOutTexts m_texts;
    int m_textWidth = 0;
};

// A cell is its text on one line, clipped to the cell, with "…" where it is cut (the tool tip
// shows all of it). The style's item painting lays every cell's text out twice (to elide it, then
// to draw it) on every repaint; here each text is laid out once and kept.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        if (selected)
            painter->fillRect(option.rect, pal.highlight());
        if (text.isEmpty())
            return;
        const QRect box = option.rect.adjusted(kCellMargin / 2, 0, -kCellMargin / 2, 0);
        const QStaticText &laidOut = m_texts.laidOut(text, option.font);
        const QSizeF size = laidOut.size();
        const QPointF at(box.left(), box.top() + (box.height() - size.height()) / 2);
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        if (size.width() <= box.width()) {
            painter->drawStaticText(at, laidOut);
            return;
        }
        painter->save();
        painter->setClipRect(option.rect);
        painter->drawStaticText(at, laidOut);
        const QStaticText &ellipsis = m_texts.laidOut(QString(QChar(0x2026)), option.font);
        const int width = int(ellipsis.size().width()) + 2;
        const QRect end(box.right() - width + 1, option.rect.top(), width + kCellMargin / 2, option.rect.height());
        painter->fillRect(end, selected ? pal.highlight() : pal.base());
        painter->drawStaticText(QPointF(end.left(), at.y()), ellipsis);
        painter->restore();
    }

private:
    mutable LaidOutTexts m_texts;
};

}   // namespace

GridView::GridView(QWidget *parent) : QTableView(parent)
{
    setWordWrap(false);
    setItemDelegate(new CellDelegate(this));
    setVerticalHeader(new RowHeader(this));
    auto *plain = new PlainScrollBarStyle;
    plain->setParent(this);
    verticalScrollBar()->setStyle(plain);
    horizontalScrollBar()->setStyle(plain);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(kUnlabelledWidth);
    horizontalHeader()->setStretchLastSection(false);
}

void GridView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        old->disconnect(this);
    QTableView::setModel(model);
    m_appendedFirst = -1;
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first) {
        // The view follows the rows being added while it shows the last one.
        const QScrollBar *bar = verticalScrollBar();
        m_follow = first >= this->model()->rowCount() && bar->value() >= bar->maximum();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAppended(first, last); });
    // Cells written after their row was shown are measured as they come.
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        measure(from.row(), to.row(), from.column(), to.column());
    });
    connect(model, &QAbstractItemModel::modelReset, this, &GridView::fitHeaders);
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o == Qt::Vertical)
            static_cast<RowHeader *>(verticalHeader())->measure(first, last);
    });
    fitHeaders();
    if (model->rowCount() > 0)
        rowsAppended(0, model->rowCount() - 1);
}

void GridView::showColumnsFirst(const QList<int> &columns)
{
    QHeaderView *header = horizontalHeader();
    for (int place = 0; place < columns.size(); ++place)
        header->moveSection(header->visualIndex(columns.at(place)), place);
}

int GridView::textWidth(const QString &text) const
{
    auto it = m_widths.constFind(text);
    if (it != m_widths.cend())
        return it.value();
    if (m_widths.size() >= kWidthsKept)
        m_widths.clear();
    // The delegate's margins, the grid line and a little air.
    const int width = fontMetrics().horizontalAdvance(text) + kCellMargin + 6;
    m_widths.insert(text, width);
    return width;
}

void GridView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_widths.clear();
    QTableView::changeEvent(event);
}

void GridView::fitHeaders()
{
    static_cast<RowHeader *>(verticalHeader())->forget();
    const QAbstractItemModel *m = model();
    const int columns = m ? m->columnCount() : 0;
    m_wanted.assign(size_t(columns), 0);
    const QFontMetrics header = horizontalHeader()->fontMetrics();
    for (int c = 0; c < columns; ++c) {
        const QString text = m->headerData(c, Qt::Horizontal).toString();
        m_wanted[size_t(c)] = text.isEmpty()
            ? kUnlabelledWidth
            : std::min(header.horizontalAdvance(text) + 2 * kCellMargin, MaxColumnWidth);
        setColumnWidth(c, m_wanted[size_t(c)]);
    }
}

void GridView::rowsAppended(int first, int last)
{
    measure(first, last, 0, int(m_wanted.size()) - 1);
    static_cast<RowHeader *>(verticalHeader())->measure(first, last);
    if (m_appendedFirst < 0)
        m_appendedFirst = first;
    if (m_follow)
        scrollToBottom();   // lays the rows out at once and scrolls them into view
}

void GridView::doItemsLayout()
{
    const int first = m_appendedFirst;
    m_appendedFirst = -1;
    const int top = verticalHeader()->offset();
    const int left = horizontalHeader()->offset();
    if (first < 0) {
        QTableView::doItemsLayout();
        return;
    }
    // Rows were appended at the end: the rows above them keep their places, so only the new rows
    // need painting (QTableView repaints everything). When the layout moves the rows up (the last
    // one kept aligned with the bottom), what is shown moves with them; scrolling to follow the
    // new rows then repaints what comes into view by itself.
    updateGeometries();
    if (horizontalHeader()->offset() != left) {
        viewport()->update();
        return;
    }
    if (verticalHeader()->offset() != top)
        viewport()->scroll(0, top - verticalHeader()->offset());
    const int y = rowViewportPosition(first);
    if (y >= 0 && y < viewport()->height())
        viewport()->update(QRect(0, y, viewport()->width(), viewport()->height() - y));
}

void GridView::measure(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    const QAbstractItemModel *m = model();
    // Only these cells are measured; a column that reached the cap is not measured any more.
    for (int c = std::max(firstColumn, 0); c <= lastColumn && c < int(m_wanted.size()); ++c) {
        int &wanted = m_wanted[size_t(c)];
        if (wanted >= MaxColumnWidth)
            continue;
        const int before = wanted;
        for (int r = firstRow; r <= lastRow && wanted < MaxColumnWidth; ++r) {
            const QString text = m->index(r, c).data().toString();
            if (!text.isEmpty())
                wanted = std::max(wanted, std::min(textWidth(text), MaxColumnWidth));
        }
        // A width the operator set by hand is kept.
        if (wanted != before && columnWidth(c) == before)
            setColumnWidth(c, wanted);
    }
}

void GridView::showEvent(QShowEvent *event)
{
    m_appendedFirst = -1;   // a grid that comes into view is laid out and painted whole
    QTableView::showEvent(event);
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
        // A cut text shows whole; otherwise what the model says of the cell (whose count it is).
        const QString tip = textCut(index) ? index.data().toString() : index.data(Qt::ToolTipRole).toString();
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}
