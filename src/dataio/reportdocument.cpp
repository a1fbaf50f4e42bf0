// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/reportdocument.h"

#include "common/language.h"

#include "common/errors.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <qrencode.h>

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// An invalid or null value becomes an en dash, so that a count that is not there can be told from
// a count of 0. The text is escaped here, the entity is not, so the result goes into html as it
// is; escaping it again would print the entity's letters.
QString cellText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? esc(v.toString()) : QStringLiteral("&ndash;");
}

// The result is already escaped, number by number, so makeParts() puts it into its html without
// esc(). print() takes another way: its numbers stay plain there and its listOr escapes the joined
// list once.
QString joinNumbers(const QList<QVariant> &values)
{
    QStringList out;
    for (const QVariant &v : values)
        out << esc(ResultsReport::textOf(v));
    return out.join(QLatin1String(", "));
}

// DejaVu Sans, and for names and texts in Devanagari Noto Sans Devanagari (which the package
// depends on), named rather than left to the system's fallback, so that every report looks
// the same and embeds the same fonts.
QFont reportFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Devanagari")});
    return font;
}

// The label is plain text. makeParts() escapes it for its html, while the charts and the painter's
// cells draw it as it is.
QString candidateLabel(const ResultsReport::Candidate &c)
{
    return c.listed ? c.name : QCoreApplication::translate("ReportDocument", "(not in CandList)");
}

}   // namespace

namespace {

// A paragraph of the report's html texts (those the translations hold), as the painter draws it.
struct Paragraph
{
    // The style is one number because runs do not nest: a mark inside bold text is stored as 2,
    // and ReportPainter sets marks in bold anyway.
    QList<std::pair<QString, int>> runs;   // text, and its style: 1 bold, 2 mark
    bool small = false;
    bool pre = false;
    bool heading = false;
};

// The few elements and entities the report's texts use: p (class "small"), h1, b, the mark's
// span, pre, br; &nbsp; &amp; &lt; &gt; &quot; &ndash; &#39;. Anything else is left out.
QList<Paragraph> paragraphsOf(const QString &html)
{
    QList<Paragraph> out;
    Paragraph current;
    QString text;
    int bold = 0;
    bool mark = false;
    // Closes the run gathered so far with the style now in force, so it has to be called before
    // bold or mark is changed; afterwards the earlier text would take the later style.
    auto flushRun = [&] {
        if (!text.isEmpty())
            current.runs.push_back({text, mark ? 2 : bold > 0 ? 1 : 0});
        text.clear();
    };
    // Paragraphs without text are dropped, so an empty p takes no room on the page; a pre is kept
    // even when empty. The fresh Paragraph also clears the small, heading and pre flags, which is
    // why the opening tags set them after this call and not before.
    auto endParagraph = [&] {
        flushRun();
        if (!current.runs.isEmpty() || current.pre)
            out << current;
        current = Paragraph();
    };
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar ch = html[i];
        if (ch == QLatin1Char('<')) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            // A "<" with no ">" after it is no tag: the rest of the text is kept as it stands and
            // the pass ends.
            if (end < 0) {
                text += html.mid(i);
                break;
            }
            const QString tag = html.mid(i + 1, end - i - 1).trimmed();
            const QString name = tag.section(QLatin1Char(' '), 0, 0).toLower();
            // Moves on to the ">"; the loop's own step then passes it, so nothing of the tag
            // reaches the text.
            i = end;
            if (name == QLatin1String("p") || name == QLatin1String("h1") || name == QLatin1String("pre")) {
                endParagraph();
                // The attributes are not parsed. The class is found by its quoted word in the tag,
                // so the texts, translations included, must write it with double quotes.
                current.small = tag.contains(QLatin1String("\"small\""));
                current.heading = name == QLatin1String("h1");
                current.pre = name == QLatin1String("pre");
            } else if (name == QLatin1String("/p") || name == QLatin1String("/h1") || name == QLatin1String("/pre")) {
                endParagraph();
            } else if (name == QLatin1String("b") || name == QLatin1String("/b")) {
                flushRun();
                // Bold is a depth, not a flag, so nested b elements end with the outermost one. A
                // closing tag too many leaves it at 0 instead of making the next b ineffective.
                bold = std::max(0, bold + (name == QLatin1String("b") ? 1 : -1));
            } else if (name == QLatin1String("span") || name == QLatin1String("/span")) {
                flushRun();
                mark = name == QLatin1String("span") && tag.contains(QLatin1String("mark"));
            } else if (name == QLatin1String("br") || name == QLatin1String("br/")) {
                text += QLatin1Char('\n');
            }
        } else if (ch == QLatin1Char('&')) {
            const qsizetype end = html.indexOf(QLatin1Char(';'), i);
            const QString entity = end > i ? html.mid(i + 1, end - i - 1) : QString();
            static const QHash<QString, QChar> entities{
                {QStringLiteral("nbsp"), QChar(0x00a0)},    {QStringLiteral("amp"), QLatin1Char('&')},
                {QStringLiteral("lt"), QLatin1Char('<')},   {QStringLiteral("gt"), QLatin1Char('>')},
                {QStringLiteral("quot"), QLatin1Char('"')}, {QStringLiteral("#39"), QLatin1Char('\'')},
                {QStringLiteral("ndash"), QChar(0x2013)}};
            const auto it = entities.constFind(entity);
            // An unknown entity, or an ampersand with no semicolon after it, keeps its "&", and
            // the characters behind it follow as ordinary text. A known one is replaced by its
            // character and skipped up to the semicolon.
            if (it == entities.constEnd()) {
                text += ch;
            } else {
                text += *it;
                i = end;
            }
        } else {
            text += ch;
        }
    }
    endParagraph();
    return out;
}

// The report painted straight onto a paged device: fonts and their metrics made once, each
// table's columns measured once, each row drawn where it falls, a page begun where the next
// row, line or picture no longer fits. Lengths are the device's; the style follows the
// document's (9 pt text, 16 and 13 pt headings, grid tables with a tinted header row, marks in
// red), 2 cm inside the device's page, the page's number at its foot.
class ReportPainter
{
public:
    struct Run
    {
        QString text;
        bool bold = false;
        bool mark = false;
    };
    using Runs = QList<Run>;
    struct Cell
    {
        Runs runs;
        bool right = false;
        bool bold = false;
    };
    using Row = QList<Cell>;

    // Painting on the device begins here, and the page's size and resolution are read just this
    // once, so both must be set on the device beforehand. At 300 dpi a CSS pixel is 3.125 device
    // units and the 2 cm margin about 236.
    explicit ReportPainter(QPagedPaintDevice &device) : m_device(device), m_painter(&device)
    {
        const double dpi = device.logicalDpiY();
        m_unit = dpi / 96.0;   // one CSS pixel
        m_margin = 2 / 2.54 * dpi;
        m_left = m_margin;
        m_width = device.width() - 2 * m_margin;
        m_bottom = device.height() - m_margin;
        m_base = font(9, false);
        m_bold = font(9, true);
        m_small = font(8, false);
        m_smallBold = font(8, true);
        m_h1 = font(16, true);
        m_h2 = font(13, true);
        // The metrics are tied to the device. Without it they would be those of the screen's
        // resolution, and the widths measured would not match the text drawn.
        m_baseMetrics = QFontMetricsF(m_base, &device);
        m_boldMetrics = QFontMetricsF(m_bold, &device);
        cellFont(9);
        m_y = m_margin;
        m_painter.setPen(Qt::black);
    }
    // A page gets its number when it is left, and the last page is left only here. The
    // destructor's body runs before the members are destroyed, so m_painter can still draw.
    ~ReportPainter() { pageNumber(); }
    ReportPainter(const ReportPainter &) = delete;
    ReportPainter &operator=(const ReportPainter &) = delete;

    QFont font(double points, bool bold) const
    {
        QFont f = reportFont();
        f.setPointSizeF(points);
        f.setBold(bold);
        // No ligatures: the PDF's text reads back (and searches) as it was written.
        f.setStyleStrategy(QFont::PreferNoShaping);
        return f;
    }
    const QFont &base() const { return m_base; }
    const QFont &small() const { return m_small; }
    const QFont &smallBold() const { return m_smallBold; }
    const QFont &h1() const { return m_h1; }
    const QFont &h2() const { return m_h2; }
    double px(double cssPixels) const { return cssPixels * m_unit; }
    double width() const { return m_width; }

    // The number goes onto the page being left, so pageNumber() has to come before the device
    // moves on. With m_pageUsed false again, space() adds nothing and fit() asks for no further
    // page until something is drawn.
    void newPage()
    {
        pageNumber();
        m_device.newPage();
        m_y = m_margin;
        m_pageUsed = false;
    }
    // A page of its own for what follows (each ward's pages), unless this one is still empty.
    void startPage()
    {
        if (m_pageUsed)
            newPage();
    }
    // No gap is added at the top of an empty page, so the first text of each page begins at the
    // margin whatever its spacing.
    void space(double cssPixels)
    {
        if (m_pageUsed)
            m_y += px(cssPixels);
    }

    // A paragraph in the font, its runs wrapped at the body's width, marks in red and bold.
    void paragraph(const Runs &runs, const QFont &f, const QColor &color = Qt::black, double before = 6,
                   double after = 6)
    {
        space(before);
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const Run &r : runs) {
            if (r.bold || r.mark) {
                QTextLayout::FormatRange range;
                range.start = int(text.size());
                range.length = int(r.text.size());
                // The bold font is derived from the paragraph's own font, so a mark in a small
                // paragraph stays small.
                QFont rf = f;
                rf.setBold(true);
                range.format.setFont(rf);
                if (r.mark)
                    range.format.setForeground(QColor(0xb0, 0x00, 0x00));
                formats << range;
            }
            text += r.text;
        }
        lines(text, f, color, formats, m_width, m_left);
        // The gap below is added without asking for room. If it passes m_bottom, the next part's
        // own test for room begins the new page.
        m_y += px(after);
    }
    void paragraph(const QString &text, const QFont &f, const QColor &color = Qt::black, double before = 6,
                   double after = 6)
    {
        paragraph(Runs{Run{text}}, f, color, before, after);
    }

    // The report's html text: each of its paragraphs in its font (small ones in grey).
    void html(const QString &text, double before = 6, double after = 6, const QFont *mono = nullptr)
    {
        for (const Paragraph &p : paragraphsOf(text)) {
            Runs runs;
            QString plain;
            for (const auto &[t, style] : p.runs) {
                runs << Run{t, style == 1, style == 2};
                plain += t;
            }
            if (p.pre && mono)
                preformatted(plain, *mono);
            else if (p.heading)
                paragraph(runs, m_h1, Qt::black, 0, 8);
            else if (p.small)
                paragraph(runs, m_small, QColor(0x33, 0x33, 0x33), before, after);
            else
                paragraph(runs, m_base, Qt::black, before, after);
        }
    }

    // A grid table: the columns as wide as their widest cell (the widest shrunk to the body's
    // width where they do not fit, its texts wrapped), the header row again at the top of each
    // page it continues on.
    void table(const Row &header, const QList<Row> &rows)
    {
        const int columns = int(header.size());
        const double padX = px(4);
        QList<double> widths(columns, 0.0);
        auto measure = [&](const Row &row, bool head) {
            for (int c = 0; c < columns && c < row.size(); ++c)
                widths[c] = std::max(widths[c], runsWidth(row[c], head) + 2 * padX);
        };
        auto measureAll = [&] {
            // The widths start from 0 at each measuring, because they only grow while measuring; a
            // second pass in a smaller font would otherwise keep the first pass's widths.
            widths.fill(0.0);
            measure(header, true);
            for (const Row &row : rows)
                measure(row, false);
            return std::accumulate(widths.cbegin(), widths.cend(), 0.0);
        };
        double total = measureAll();
        if (total > m_width) {
            // A column of texts gives way (its texts wrapped); numbers are set smaller instead.
            const auto widest = std::max_element(widths.begin(), widths.end());
            const int at = int(widest - widths.begin());
            // Right-aligned cells hold the numbers, so the first row's cell in the widest column
            // tells whether that column is text. With no rows there is nothing to wrap, and the
            // font is made smaller.
            const bool texts = !rows.isEmpty() && at < rows.first().size() && !rows.first()[at].right;
            if (!texts || *widest - (total - m_width) < px(40)) {
                // The size shrinks in proportion to the excess: a table 2200 wide on a body of
                // 1650 gets 9 * 1650 / 2200 = 6.75 points. Below 5.5 points it does not go.
                cellFont(std::max(5.5, 9 * m_width / total));
                total = measureAll();
            }
        }
        // Tested again because the smaller font need not be enough: the padding does not shrink
        // with it, and the size stops at 5.5. What is still too much is taken from the widest
        // column, down to 40 CSS pixels, and drawRow() wraps its cells.
        if (total > m_width) {
            const auto widest = std::max_element(widths.begin(), widths.end());
            *widest = std::max(px(40), *widest - (total - m_width));
        }
        space(2);
        // Room for the header and one more row of a single line, each a line's height with 2 CSS
        // pixels of padding above and below.
        fit(2 * (m_cellMetrics.lineSpacing() + px(4)));   // the header not alone at a page's foot
        drawRow(header, widths, true, nullptr);
        for (const Row &row : rows)
            drawRow(row, widths, false, &header);
        m_y += px(4);
        // The smaller size holds for this table alone. Back at 9 points, the next table is
        // measured afresh from the usual size.
        cellFont(9);
    }

    // Lines of text in a monospaced font, wrapped where they are longer than the body.
    void preformatted(const QString &text, const QFont &f)
    {
        for (const QString &line : text.split(QLatin1Char('\n')))
            lines(line.isEmpty() ? QStringLiteral(" ") : line, f, Qt::black, {}, m_width, m_left);
        m_y += px(6);
    }

    void image(const QImage &picture, double cssWidth, double cssHeight)
    {
        const QRectF target(m_left, 0, px(cssWidth), px(cssHeight));
        // Room is asked for before m_y is read, since a new page moves it. The rectangle above
        // serves for the size and the left edge; its own top is not used.
        fit(target.height());
        m_painter.drawImage(QRectF(target.left(), m_y, target.width(), target.height()), picture);
        m_y += target.height() + px(6);
        m_pageUsed = true;
    }

    // The bar chart of a ward's totals, as barChart() draws it, in lines: a row per candidate.
    void chart(const ResultsReport::Ward &ward, double cssWidth)
    {
        const double w = std::min(px(cssWidth), m_width);
        const double s = w / 1800.0;   // barChart()'s lengths, at its width of 1800
        QFont f = m_base;
        f.setPixelSize(qMax(1, qRound(38 * s)));
        QFont title = f;
        title.setBold(true);
        const QFontMetricsF fm(f, &m_device);
        const double rowHeight = 72 * s, margin = 16 * s, titleHeight = 64 * s;
        const double labelWidth = w * 32 / 100;
        const double valueWidth = fm.horizontalAdvance(QStringLiteral("0000000")) + margin;
        const double barSpace = w - labelWidth - valueWidth - 2 * margin;
        // Starts at 1, not 0, so that a ward whose totals are all 0 does not divide by zero.
        qint64 max = 1;
        for (const auto &c : ward.candidates)
            max = qMax(max, c.total);
        space(6);
        // The title is drawn only where the first candidate's row fits below it, so it never
        // stands alone at the foot of a page. The rows after that may run on to further pages.
        fit(margin + titleHeight + rowHeight);
        m_y += margin;
        m_painter.setFont(title);
        m_painter.drawText(QRectF(m_left, m_y, w, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
                           QCoreApplication::translate("ReportDocument", "Totals per candidate"));
        m_y += titleHeight;
        m_pageUsed = true;
        m_painter.setFont(f);
        for (const auto &c : ward.candidates) {
            fit(rowHeight);
            const QString label = QStringLiteral("%1  %2").arg(ResultsReport::textOf(c.number), candidateLabel(c));
            m_painter.drawText(QRectF(m_left + margin, m_y, labelWidth - margin, rowHeight),
                               Qt::AlignVCenter | Qt::AlignLeft,
                               fm.elidedText(label, Qt::ElideRight, labelWidth - margin));
            // The largest total fills barSpace and the others are in proportion: with a space of
            // 1000 and a largest total of 120, a total of 30 gives 250. The rectangle below is at
            // least 2 * s wide, so a total of 0 still shows a sliver.
            const double bar = barSpace * double(c.total) / double(max);
            m_painter.fillRect(QRectF(m_left + margin + labelWidth, m_y + 10 * s, qMax(bar, 2 * s), rowHeight - 20 * s),
                               QColor(0x2f, 0x5f, 0x9e));
            m_painter.drawText(QRectF(m_left + margin + labelWidth + bar + 10 * s, m_y, valueWidth, rowHeight),
                               Qt::AlignVCenter | Qt::AlignLeft, QString::number(c.total));
            m_y += rowHeight;
            m_pageUsed = true;
        }
        m_y += margin + px(6);
    }

    // Rows of texts spread over the body's width (the signature lines).
    void spread(const QList<QStringList> &rows)
    {
        const double pad = px(6);
        const QFontMetricsF fm(m_base, &m_device);
        const int columns = rows.isEmpty() ? 0 : int(rows.first().size());
        QList<double> widths(columns, 0.0);
        for (const QStringList &row : rows)
            for (int c = 0; c < columns && c < row.size(); ++c)
                widths[c] = std::max(widths[c], fm.horizontalAdvance(row[c]) + 2 * pad);
        const double total = std::accumulate(widths.cbegin(), widths.cend(), 0.0);
        // What is left of the body's width is shared equally: 300 left over 4 columns gives each
        // 75 more. Texts that already fill the body get nothing extra.
        const double extra = total < m_width && columns > 0 ? (m_width - total) / columns : 0;
        m_painter.setFont(m_base);
        for (const QStringList &row : rows) {
            const double h = fm.height() + 2 * pad;
            fit(h);
            double x = m_left;
            for (int c = 0; c < columns && c < row.size(); ++c) {
                m_painter.drawText(QPointF(x + pad, m_y + pad + fm.ascent()), row[c]);
                x += widths[c] + extra;
            }
            m_y += h;
            m_pageUsed = true;
        }
    }

private:
    // Measures each run with the same choice of bold that drawRow() makes when it draws it. The
    // two must agree, since the columns' widths and the alignment to the right rest on this sum.
    double runsWidth(const Cell &cell, bool head) const
    {
        double w = 0;
        for (const Run &r : cell.runs)
            w += metrics(head || cell.bold || r.bold || r.mark).horizontalAdvance(r.text);
        return w;
    }
    const QFontMetricsF &metrics(bool bold) const { return bold ? m_cellBoldMetrics : m_cellMetrics; }
    // The tables' text size (9 points, smaller for a table of numbers wider than the page).
    void cellFont(double points)
    {
        m_cell = font(points, false);
        m_cellBold = font(points, true);
        m_cellMetrics = QFontMetricsF(m_cell, &m_device);
        m_cellBoldMetrics = QFontMetricsF(m_cellBold, &m_device);
    }
    // A page begun where the row does not fit, with the table's header row again.
    void drawRow(const Row &row, const QList<double> &widths, bool head, const Row *header)
    {
        const double padX = px(4), padY = px(2);
        double h = m_cellMetrics.lineSpacing() + 2 * padY;
        // Cells wider than their column are laid out in lines; the row is as high as its tallest.
        QList<std::shared_ptr<QTextLayout>> wrapped(widths.size());
        for (int c = 0; c < widths.size() && c < row.size(); ++c) {
            // The columns were made from this same sum plus the padding, so the widest cell fits
            // exactly. The 0.01 keeps rounding in the subtraction from wrapping it.
            if (runsWidth(row[c], head) <= widths[c] - 2 * padX + 0.01)
                continue;
            QString text;
            for (const Run &r : row[c].runs)
                text += r.text;
            auto layout = std::make_shared<QTextLayout>(text, head || row[c].bold ? m_cellBold : m_cell, &m_device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
            layout->beginLayout();
            double y = 0;
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLineWidth(widths[c] - 2 * padX);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout->endLayout();
            h = std::max(h, y + 2 * padY);
            wrapped[c] = layout;
        }
        // On an empty page the row is drawn even if it is taller than the page, as another page
        // would not help.
        if (m_pageUsed && m_y + h > m_bottom) {
            newPage();
            // The header is drawn with no header of its own, and newPage() has just marked the
            // page as empty, so this call goes one level deep and cannot begin yet another page.
            if (header)
                drawRow(*header, widths, true, nullptr);
        }
        double x = m_left;
        const QPen border(QColor(0x77, 0x77, 0x77), px(1));
        for (int c = 0; c < widths.size(); ++c) {
            const QRectF box(x, m_y, widths[c], h);
            if (head)
                m_painter.fillRect(box, QColor(0xe4, 0xe8, 0xee));
            m_painter.setPen(border);
            m_painter.drawRect(box);
            // The border's grey pen must not stay in force, or the cell's text would be drawn in
            // grey.
            m_painter.setPen(Qt::black);
            if (c < row.size()) {
                const Cell &cell = row[c];
                if (wrapped[c]) {
                    wrapped[c]->draw(&m_painter, QPointF(x + padX, m_y + padY));
                } else {
                    const double w = runsWidth(cell, head);
                    // Right-aligned cells end at the padding, header cells are centred, others
                    // begin at the padding. In a column at 100, 80 wide with padding 12.5, a text
                    // 30 wide starts at 137.5, 125 or 112.5.
                    double at = cell.right ? x + widths[c] - padX - w : head ? x + (widths[c] - w) / 2 : x + padX;
                    // One baseline serves the whole cell, so that bold runs and marks stand level
                    // with the plain text beside them.
                    const double baseline = m_y + padY + m_cellMetrics.ascent();
                    for (const Run &r : cell.runs) {
                        const bool bold = head || cell.bold || r.bold || r.mark;
                        m_painter.setFont(bold ? m_cellBold : m_cell);
                        if (r.mark)
                            m_painter.setPen(QColor(0xb0, 0x00, 0x00));
                        m_painter.drawText(QPointF(at, baseline), r.text);
                        if (r.mark)
                            m_painter.setPen(Qt::black);
                        at += metrics(bold).horizontalAdvance(r.text);
                    }
                }
            }
            x += widths[c];
        }
        m_y += h;
        m_pageUsed = true;
    }
    // The whole text is laid out before any of it is drawn, in coordinates of its own that start
    // at 0. The drawing loop then places line after line on the page, so a paragraph can go on
    // over a page's end.
    void lines(const QString &text, const QFont &f, const QColor &color, const QList<QTextLayout::FormatRange> &formats,
               double width, double left)
    {
        QTextLayout layout(text, f, &m_device);
        layout.setFormats(formats);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> made;
        double y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            made << line;
        }
        layout.endLayout();
        m_painter.setPen(color);
        for (const QTextLine &line : made) {
            fit(line.height());
            // The line adds its own position within the layout when it draws, so that is taken off
            // again; the line then lands at m_y whatever page it is on.
            line.draw(&m_painter, QPointF(left, m_y - line.y()));
            m_y += line.height();
            m_pageUsed = true;
        }
        m_painter.setPen(Qt::black);
    }
    // A page begun where the height no longer fits on this one (a part taller than a page is
    // given a page of its own).
    void fit(double height)
    {
        if (m_pageUsed && m_y + height > m_bottom)
            newPage();
    }
    // Called once for each page, when it is left, so m_page counts the pages from 1. It leaves
    // m_base and a black pen set in the painter. The number stands below m_bottom, in the margin,
    // where no row or line that fits can reach it.
    void pageNumber()
    {
        ++m_page;
        m_painter.setFont(m_base);
        m_painter.setPen(Qt::black);
        const QString number = QString::number(m_page);
        // The baseline lies 5 points and the font's ascent below the body's end; 5.0 / 72.0 of an
        // inch times the resolution gives the points in device units, about 21 at 300 dpi.
        const double y = m_device.height() - m_margin + m_baseMetrics.ascent() + m_device.logicalDpiY() * 5.0 / 72.0;
        m_painter.drawText(QPointF(m_device.width() - m_margin - m_baseMetrics.horizontalAdvance(number), y), number);
    }

    QPagedPaintDevice &m_device;
    QPainter m_painter;
    double m_unit = 1, m_margin = 0, m_left = 0, m_width = 0, m_bottom = 0, m_y = 0;
    bool m_pageUsed = false;
    int m_page = 0;
    QFont m_base, m_bold, m_small, m_smallBold, m_h1, m_h2;
    // QFontMetricsF has no default constructor, so these start from a default font; the
    // constructor replaces them with the device's metrics.
    QFontMetricsF m_baseMetrics{QFont()};
    QFontMetricsF m_boldMetrics{QFont()};
    QFont m_cell, m_cellBold;
    QFontMetricsF m_cellMetrics{QFont()};
    QFontMetricsF m_cellBoldMetrics{QFont()};
};

}   // namespace

// The chart as a picture, for the html report; print() draws the same chart with
// ReportPainter::chart(). The lengths are in pixels and, apart from the columns' widths, do not
// follow the width argument, so another width gives longer or shorter bars, not a scaled picture.
QImage ReportDocument::barChart(const ResultsReport::Ward &ward, int width)
{
    const int rowHeight = 72;
    const int margin = 16;
    // The heading is part of the picture, so that a page break never parts it from its chart.
    const int titleHeight = 64;
    // At least one row's height is kept for a ward without candidates. Three candidates give 2 *
    // 16 + 64 + 3 * 72 = 312 pixels.
    const int height = margin * 2 + titleHeight + rowHeight * int(qMax<qsizetype>(1, ward.candidates.size()));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = reportFont();
    font.setPixelSize(38);
    font.setStyleStrategy(QFont::PreferNoShaping);
    p.setFont(font);
    const QFontMetrics fm(font);
    QFont title(font);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, width, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QCoreApplication::translate("ReportDocument", "Totals per candidate"));
    p.setFont(font);
    // At a width of 1800 the labels take 576 pixels, and longer ones are cut with an ellipsis. The
    // space for the number is kept free to the right of the longest bar.
    const int labelWidth = width * 32 / 100;
    const int valueWidth = fm.horizontalAdvance(QStringLiteral("0000000")) + margin;
    const int barSpace = width - labelWidth - valueWidth - 2 * margin;
    qint64 max = 1;
    for (const auto &c : ward.candidates)
        max = qMax(max, c.total);
    int y = margin + titleHeight;
    for (const auto &c : ward.candidates) {
        const QString label = QStringLiteral("%1  %2").arg(ResultsReport::textOf(c.number), candidateLabel(c));
        p.setPen(Qt::black);
        p.drawText(QRect(margin, y, labelWidth - margin, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(label, Qt::ElideRight, labelWidth - margin));
        const int bar = int(double(barSpace) * double(c.total) / double(max));
        // A bar is at least 2 pixels wide, so that a candidate with a total of 0 still has a
        // visible mark beside the name.
        p.fillRect(QRect(margin + labelWidth, y + 10, qMax(bar, 2), rowHeight - 20), QColor(0x2f, 0x5f, 0x9e));
        p.drawText(QRect(margin + labelWidth + bar + 10, y, valueWidth, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::number(c.total));
        y += rowHeight;
    }
    return image;
}

// Returns a null image when the text cannot be encoded, for instance because it is too long for a
// QR code; both callers test for that and leave the picture out. The text is read as a C string,
// so it ends at its first zero byte.
QImage ReportDocument::qrCode(const QByteArray &text, int moduleSize)
{
    // The 0 lets the library choose the smallest version that holds the text; level M is the
    // second of the four levels of error correction.
    QRcode *code = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    // The code needs an empty border of 4 modules on each side to be readable. A code of 21
    // modules at 6 pixels each gives (21 + 8) * 6 = 174 pixels.
    constexpr int Quiet = 4;
    const int side = (code->width + 2 * Quiet) * moduleSize;
    QImage image(side, side, QImage::Format_Mono);
    // The image holds indexes into its two colours, not colours: 1 is white and fills the ground,
    // and the loop sets the black modules to 0.
    image.fill(1);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (!(code->data[y * code->width + x] & 1))
                continue;   // the lowest bit marks a black module
            for (int dy = 0; dy < moduleSize; ++dy)
                for (int dx = 0; dx < moduleSize; ++dx)
                    image.setPixel((Quiet + x) * moduleSize + dx, (Quiet + y) * moduleSize + dy, 0);
        }
    }
    // The library allocated the code, so it is released with the library's own function, once its
    // modules have been copied into the image.
    QRcode_free(code);
    return image;
}

// Makes an empty document with the font, the styles and the pictures, but no text. A part below 0
// takes all pictures, otherwise just those of that part. makeParts() must have run before, as it
// fills both picture lists and this method does not call it.
std::unique_ptr<QTextDocument> ReportDocument::newDocument(int part) const
{
    auto doc = std::make_unique<QTextDocument>();
    QFont base = reportFont();
    base.setPointSizeF(9);
    // No ligatures where the script does not need them: the PDF's text then reads back (and
    // searches) as it was written, "Officer" and not "O\uFB03cer".
    base.setStyleStrategy(QFont::PreferNoShaping);
    doc->setDefaultFont(base);
    // The style sheet applies to html set after it, so it has to be in place before the caller's
    // setHtml(). ReportPainter repeats these sizes, colours and paddings in its own code; a change
    // here needs the same change there.
    doc->setDefaultStyleSheet(
        QStringLiteral("h1 { font-size: 16pt; } h2 { font-size: 13pt; margin-top: 6px; } "
                       "table.grid { border-collapse: collapse; } "
                       "table.grid td, table.grid th { border: 1px solid #777; padding: 2px 4px; } "
                       "th { background-color: #e4e8ee; } td.n { text-align: right; } "
                       ".mark { color: #b00000; font-weight: bold; } p.small { font-size: 8pt; color: #333; } "
                       "pre.checkpoint { font-family: 'DejaVu Sans Mono'; white-space: pre-wrap; }"));
    if (part < 0) {
        for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
            doc->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    } else {
        for (const QString &name : m_partImages.value(part))
            doc->addResource(QTextDocument::ImageResource, QUrl(name), m_images.value(name));
    }
    return doc;
}

QString ReportDocument::html() const
{
    makeParts();
    // The break goes between the parts, so each ward after the first begins a new page and no
    // empty page follows the last.
    return m_parts.join(QStringLiteral("<div style=\"page-break-before: always\"></div>"));
}

QTextDocument &ReportDocument::document()
{
    if (!m_document) {
        // Has to come before newDocument(), which copies the pictures that this makes. html()
        // calls it again, which then does nothing.
        makeParts();
        m_document = newDocument(-1);
        m_document->setHtml(html());
    }
    return *m_document;
}

ReportDocument::ReportDocument(const ResultsReport &r) : m_report(r) {}

// Builds the html once, as one part for each ward, with the report's title and introduction in the
// first. m_parts and m_partImages run side by side: entry i of the second names the pictures that
// part i uses. print() lays out the same content without these parts, from the same translated
// texts, so a change to a text or to the order of the sections belongs in both.
void ReportDocument::makeParts() const
{
    // Runs once for each object. What changes in the report after the first call does not reach
    // the html.
    if (m_made)
        return;
    m_made = true;
    const ResultsReport &report = m_report;
    const QString when = Language::displayLocale().toString(report.generated, QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString heading =
        QCoreApplication::translate("ReportDocument",
                                    "<p class=\"small\">Database: %1 &nbsp;&nbsp; Report made: %2</p>"
                                    "<p><b>%3</b></p>")
            .arg(esc(report.databaseName), esc(when), esc(report.statusLine()));
    QString h;
    QList<QString> images;
    h += QCoreApplication::translate("ReportDocument", "<h1>Results report</h1>") + heading;
    if (!report.auditTrail) {
        h += QCoreApplication::translate(
            "ReportDocument",
            "<p class=\"small\">This database has no results audit trail: a booth counts as collected "
            "once one of its counts is other than 0.</p>");
    }
    if (report.wards.isEmpty())
        h += QCoreApplication::translate("ReportDocument",
                                         "<p>There are no booths and no candidates in the database.</p>");

    // The latest checkpoint of the audit trail, printed under each ward's signature lines.
    QString checkpoint;
    if (!report.checkpoint.isEmpty()) {
        // The picture is stored once under one name and listed for each ward's part, so each of
        // them can show it.
        const QImage qr = qrCode(report.checkpoint, 6);
        if (!qr.isNull())
            m_images.insert(QStringLiteral("checkpoint-qr.png"), qr);
        // Each line whole on the page where it can be: the text body is 14 cm wide on A4 (the
        // printer's margins and the document's), a monospaced character 0.6 of the font size.
        qsizetype longest = 1;
        for (const QByteArray &line : report.checkpoint.split('\n'))
            longest = std::max(longest, QString::fromUtf8(line).size());
        // 14 cm are about 397 points, and 0.61 instead of 0.6 leaves a little slack. A longest
        // line of 100 characters gives 397 / 61 = 6.5 points. Up to 81 characters the size stays
        // at 8; beyond 130 it stays at 5 and the lines wrap.
        const double points = std::clamp(14.0 / 2.54 * 72.0 / (0.61 * double(longest)), 5.0, 8.0);
        checkpoint = QCoreApplication::translate(
                         "ReportDocument",
                         "<p class=\"small\"><b>Checkpoint of the results audit trail</b>, signed by this "
                         "host when its last collection completed. Whoever keeps this page can later prove "
                         "that the trail still holds every row it names (kt-audit verify --checkpoint).</p>"
                         "<pre class=\"checkpoint\" style=\"font-size: %3pt\">%1</pre><p>%2</p>")
                         .arg(esc(QString::fromUtf8(report.checkpoint).trimmed()),
                              qr.isNull() ? QString()
                                          : QStringLiteral("<img src=\"checkpoint-qr.png\" width=\"150\" "
                                                           "height=\"150\">"),
                              QString::number(points, 'f', 1));
    }

    for (int w = 0; w < report.wards.size(); ++w) {
        const ResultsReport::Ward &ward = report.wards[w];
        if (w > 0) {
            // Each ward on pages of its own.
            m_parts << h;
            // Appended together with the part, so that the two lists keep the same length; the
            // picture names then start afresh for the next ward.
            m_partImages << images;
            images.clear();
            // Later parts repeat the database, the time and the status line, but not the title, so
            // that a ward's pages still tell which report they belong to.
            h = heading;
        }
        if (!checkpoint.isEmpty() && m_images.contains(QStringLiteral("checkpoint-qr.png")))
            images << QStringLiteral("checkpoint-qr.png");
        h += QStringLiteral("<h2>%1</h2>").arg(esc(ward.shownTitle));
        if (!ward.note.isEmpty())
            h += QCoreApplication::translate("ReportDocument", "<p>Booths %1.</p>").arg(esc(ward.shownNote));

        // The candidates.
        h += QStringLiteral("<p><b>%1</b></p><table class=\"grid\" cellspacing=\"0\">"
                            "<tr><th>%2</th><th>%3</th><th>%4</th><th>%5</th></tr>")
                 .arg(QCoreApplication::translate("ReportDocument", "Candidates"),
                      QCoreApplication::translate("ReportDocument", "No."),
                      QCoreApplication::translate("ReportDocument", "Name"),
                      QCoreApplication::translate("ReportDocument", "Code"),
                      QCoreApplication::translate("ReportDocument", "Total"));
        for (const auto &c : ward.candidates) {
            h += QStringLiteral("<tr><td class=\"n\">%1</td><td>%2</td><td>%3</td><td class=\"n\">%4</td></tr>")
                     .arg(cellText(c.number), esc(candidateLabel(c)), esc(c.code), QString::number(c.total));
        }
        h += QStringLiteral("</table>");

        // Booths by candidates, in tables of at most ColumnsPerTable candidates.
        const int n = int(ward.candidates.size());
        // Runs once even without candidates, so that the booths and their totals are still listed.
        // If ColumnsPerTable were 10, 23 candidates would give the tables 1 to 10, 11 to 20 and 21
        // to 23.
        for (int first = 0; first < qMax(n, 1); first += ColumnsPerTable) {
            const int last = qMin(n, first + ColumnsPerTable);
            // The booths' totals stand in the last table alone, as they are sums over the whole
            // ward and not over one table's candidates.
            const bool lastPart = last >= n;
            h += QStringLiteral("<p><b>%1</b></p><table class=\"grid\" cellspacing=\"0\"><tr><th>%2</th>")
                     .arg(n > ColumnsPerTable
                              ? QCoreApplication::translate("ReportDocument", "Counts by booth, candidates %1 to %2")
                                    .arg(first + 1)
                                    .arg(last)
                              : QCoreApplication::translate("ReportDocument", "Counts by booth"),
                          QCoreApplication::translate("ReportDocument", "Booth"));
            for (int c = first; c < last; ++c)
                h += QStringLiteral("<th>%1</th>").arg(cellText(ward.candidates[c].number));
            if (lastPart)
                h += QStringLiteral("<th>%1</th>").arg(QCoreApplication::translate("ReportDocument", "Booth total"));
            h += QStringLiteral("</tr>");
            for (const auto &b : ward.booths) {
                h +=
                    QStringLiteral("<tr><td class=\"n\">%1%2</td>")
                        .arg(cellText(b.number),
                             b.lastCollectionIncomplete ? QStringLiteral(" <span class=\"mark\">!</span>") : QString());
                for (int c = first; c < last; ++c) {
                    bool numeric = false;
                    // The conversion comes first in the expression, so numeric is already set when
                    // it is read. A missing count or a text does not convert and gets no mark.
                    const bool negative = b.counts.value(c).toLongLong(&numeric) < 0 && numeric;
                    h += QStringLiteral("<td class=\"n\">%1%2%3</td>")
                             .arg(cellText(b.counts.value(c)),
                                  b.unacknowledged.value(c) ? QStringLiteral("<span class=\"mark\">*</span>")
                                                            : QString(),
                                  negative ? QStringLiteral("<span class=\"mark\">#</span>") : QString());
                }
                if (lastPart)
                    h += QStringLiteral("<td class=\"n\"><b>%1</b></td>").arg(b.total);
                h += QStringLiteral("</tr>");
            }
            h += QStringLiteral("<tr><th>%1</th>").arg(QCoreApplication::translate("ReportDocument", "Total"));
            for (int c = first; c < last; ++c)
                h += QStringLiteral("<th class=\"n\">%1</th>").arg(ward.candidates[c].total);
            if (lastPart)
                h += QStringLiteral("<th class=\"n\">%1</th>").arg(ward.total);
            h += QStringLiteral("</tr></table>");
        }

        // What is missing.
        const auto missing = ward.notCollected();
        h += QCoreApplication::translate("ReportDocument", "<p>Booths not yet collected: %1</p>")
                 .arg(missing.isEmpty() ? QCoreApplication::translate("ReportDocument", "none") : joinNumbers(missing));
        // These three lists rest on the audit trail, so they are left out without one, where
        // "none" would claim something not recorded. The negative counts below are listed in
        // either case.
        if (report.auditTrail) {
            const auto incomplete = ward.incomplete();
            h += QCoreApplication::translate(
                     "ReportDocument",
                     "<p>Booths whose last collection did not complete (<span class=\"mark\">!</span>): %1</p>")
                     .arg(incomplete.isEmpty() ? QCoreApplication::translate("ReportDocument", "none")
                                               : joinNumbers(incomplete));
            const QStringList unacked = ward.unacknowledged();
            h += QCoreApplication::translate("ReportDocument",
                                             "<p>Counts echoed to the unit, acknowledgement not recorded (<span "
                                             "class=\"mark\">*</span>): %1</p>")
                     .arg(unacked.isEmpty() ? QCoreApplication::translate("ReportDocument", "none")
                                            : esc(unacked.join(QLatin1String("; "))));
            const QStringList again = ward.collectedAgain();
            if (!again.isEmpty())
                h += QCoreApplication::translate("ReportDocument",
                                                 "<p>Booths collected again (the trail keeps both collections): %1</p>")
                         .arg(esc(again.join(QLatin1String("; "))));
        }
        const QStringList negative = ward.negative();
        if (!negative.isEmpty())
            h += QCoreApplication::translate(
                     "ReportDocument",
                     "<p>Negative counts sent by the unit, stored as sent: check the unit (<span "
                     "class=\"mark\">#</span>): %1</p>")
                     .arg(esc(negative.join(QLatin1String("; "))));

        // The chart, then the signatures: each ward's pages can be signed and handed on alone.
        if (!ward.candidates.isEmpty()) {
            const QString name = QStringLiteral("chart%1.png").arg(w);
            const QImage chart = barChart(ward);
            m_images.insert(name, chart);
            images << name;
            // The height follows from the picture's proportions: 312 pixels at a width of 1800
            // become 312 * 600 / 1800 = 104.
            h += QStringLiteral("<p><img src=\"%1\" width=\"600\" height=\"%2\"></p>")
                     .arg(name, QString::number(chart.height() * 600 / chart.width()));
        }
        h += QStringLiteral("<p>&nbsp;</p><table cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">"
                            "<tr><td>%1</td><td>______________________________</td>"
                            "<td>%3</td><td>______________</td></tr>"
                            "<tr><td>%2</td><td>______________________________</td>"
                            "<td>%3</td><td>______________</td></tr></table>")
                 .arg(QCoreApplication::translate("ReportDocument", "Returning officer:"),
                      QCoreApplication::translate("ReportDocument", "Witness:"),
                      QCoreApplication::translate("ReportDocument", "Date:"));
        h += checkpoint;
    }

    // The loop stores a part when the next ward begins, so the last one is stored here. Without
    // wards this stores the single part that says there is nothing in the database.
    m_parts << h;
    m_partImages << images;
}

ReportDocument::~ReportDocument() = default;

// Draws the report straight onto the device, section by section, in the order that makeParts()
// uses. Texts that hold markup go through page.html() and need their values escaped; the cells,
// titles and lines handed over as runs are drawn as they are and must not be escaped, or "&" would
// print as "&amp;".
void ReportDocument::print(QPagedPaintDevice &device)
{
    const ResultsReport &report = m_report;
    using Run = ReportPainter::Run;
    using Runs = ReportPainter::Runs;
    using Cell = ReportPainter::Cell;
    using Row = ReportPainter::Row;
    // Lives until the end of the method, and its destructor numbers the last page. The device's
    // painting thus ends before the caller goes on.
    ReportPainter page(device);
    const QString when = Language::displayLocale().toString(report.generated, QStringLiteral("yyyy-MM-dd HH:mm"));
    // The texts are the document's (and so its translations'), drawn from their html.
    const QString headingHtml =
        QCoreApplication::translate("ReportDocument",
                                    "<p class=\"small\">Database: %1 &nbsp;&nbsp; Report made: %2</p>"
                                    "<p><b>%3</b></p>")
            .arg(esc(report.databaseName), esc(when), esc(report.statusLine()));
    auto heading = [&] { page.html(headingHtml); };
    auto number = [](const QVariant &v) {
        return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("\u2013");
    };
    // Escapes the joined items, as the result goes into html; the items passed in must therefore
    // be plain.
    auto listOr = [](const QStringList &items, const QString &joiner) {
        return items.isEmpty() ? QCoreApplication::translate("ReportDocument", "none") : esc(items.join(joiner));
    };
    auto numbers = [](const QList<QVariant> &values) {
        QStringList out;
        for (const QVariant &v : values)
            out << ResultsReport::textOf(v);
        return out;
    };

    page.html(QCoreApplication::translate("ReportDocument", "<h1>Results report</h1>"));
    heading();
    if (!report.auditTrail)
        page.html(QCoreApplication::translate(
            "ReportDocument",
            "<p class=\"small\">This database has no results audit trail: a booth counts as collected "
            "once one of its counts is other than 0.</p>"));
    if (report.wards.isEmpty())
        page.html(QCoreApplication::translate("ReportDocument",
                                              "<p>There are no booths and no candidates in the database.</p>"));

    QImage qr;
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    QString checkpointText;
    if (!report.checkpoint.isEmpty()) {
        qr = qrCode(report.checkpoint, 6);
        qsizetype longest = 1;
        for (const QByteArray &line : report.checkpoint.split('\n'))
            longest = std::max(longest, QString::fromUtf8(line).size());
        // Each line whole where it can be: a monospaced character is 0.6 of the font size.
        const double points =
            std::clamp(page.width() / device.logicalDpiX() * 72.0 / (0.61 * double(longest)), 5.0, 8.0);
        mono.setPointSizeF(points);
        mono.setStyleStrategy(QFont::PreferNoShaping);
        checkpointText = QString::fromUtf8(report.checkpoint).trimmed();
    }

    for (int w = 0; w < report.wards.size(); ++w) {
        const ResultsReport::Ward &ward = report.wards[w];
        if (w > 0) {
            // The first ward follows the introduction on the same page, hence the test above.
            page.startPage();   // each ward on pages of its own
            heading();
        }
        page.paragraph(ward.shownTitle, page.h2(), Qt::black, 12, 6);
        if (!ward.note.isEmpty())
            page.html(QCoreApplication::translate("ReportDocument", "<p>Booths %1.</p>").arg(esc(ward.shownNote)));

        // The candidates.
        page.paragraph(Runs{Run{QCoreApplication::translate("ReportDocument", "Candidates"), true}}, page.base());
        {
            const Row header{Cell{{Run{QCoreApplication::translate("ReportDocument", "No.")}}},
                             Cell{{Run{QCoreApplication::translate("ReportDocument", "Name")}}},
                             Cell{{Run{QCoreApplication::translate("ReportDocument", "Code")}}},
                             Cell{{Run{QCoreApplication::translate("ReportDocument", "Total")}}}};
            QList<Row> rows;
            rows.reserve(ward.candidates.size());
            for (const auto &c : ward.candidates)
                rows << Row{Cell{{Run{number(c.number)}}, true}, Cell{{Run{candidateLabel(c)}}}, Cell{{Run{c.code}}},
                            Cell{{Run{QString::number(c.total)}}, true}};
            page.table(header, rows);
        }

        // Booths by candidates, in tables of at most ColumnsPerTable candidates.
        const int n = int(ward.candidates.size());
        for (int first = 0; first < qMax(n, 1); first += ColumnsPerTable) {
            const int last = qMin(n, first + ColumnsPerTable);
            const bool lastPart = last >= n;
            page.paragraph(
                Runs{Run{n > ColumnsPerTable
                             ? QCoreApplication::translate("ReportDocument", "Counts by booth, candidates %1 to %2")
                                   .arg(first + 1)
                                   .arg(last)
                             : QCoreApplication::translate("ReportDocument", "Counts by booth"),
                         true}},
                page.base());
            Row header{Cell{{Run{QCoreApplication::translate("ReportDocument", "Booth")}}}};
            for (int c = first; c < last; ++c)
                header << Cell{{Run{number(ward.candidates[c].number)}}};
            if (lastPart)
                header << Cell{{Run{QCoreApplication::translate("ReportDocument", "Booth total")}}};
            QList<Row> rows;
            // One more than the booths, for the row of totals, which goes through table() like the
            // others and so counts in the columns' widths.
            rows.reserve(ward.booths.size() + 1);
            for (const auto &b : ward.booths) {
                Row row;
                Cell booth{{Run{number(b.number)}}, true};
                // The marks are runs of their own, so that the painter can set them in red beside
                // a number in black.
                if (b.lastCollectionIncomplete)
                    booth.runs << Run{QStringLiteral(" ")} << Run{QStringLiteral("!"), false, true};
                row << booth;
                for (int c = first; c < last; ++c) {
                    bool numeric = false;
                    const bool negative = b.counts.value(c).toLongLong(&numeric) < 0 && numeric;
                    Cell cell{{Run{number(b.counts.value(c))}}, true};
                    if (b.unacknowledged.value(c))
                        cell.runs << Run{QStringLiteral("*"), false, true};
                    if (negative)
                        cell.runs << Run{QStringLiteral("#"), false, true};
                    row << cell;
                }
                if (lastPart)
                    row << Cell{{Run{QString::number(b.total), true}}, true};
                rows << row;
            }
            // Bold but not aligned to the right, being a word; the totals after it are both.
            Row totals{Cell{{Run{QCoreApplication::translate("ReportDocument", "Total")}}, false, true}};
            for (int c = first; c < last; ++c)
                totals << Cell{{Run{QString::number(ward.candidates[c].total)}}, true, true};
            if (lastPart)
                totals << Cell{{Run{QString::number(ward.total)}}, true, true};
            rows << totals;
            page.table(header, rows);
        }

        // What is missing.
        page.html(QCoreApplication::translate("ReportDocument", "<p>Booths not yet collected: %1</p>")
                      .arg(listOr(numbers(ward.notCollected()), QStringLiteral(", "))));
        if (report.auditTrail) {
            page.html(QCoreApplication::translate(
                          "ReportDocument",
                          "<p>Booths whose last collection did not complete (<span class=\"mark\">!</span>): %1</p>")
                          .arg(listOr(numbers(ward.incomplete()), QStringLiteral(", "))));
            page.html(QCoreApplication::translate("ReportDocument",
                                                  "<p>Counts echoed to the unit, acknowledgement not recorded (<span "
                                                  "class=\"mark\">*</span>): %1</p>")
                          .arg(listOr(ward.unacknowledged(), QStringLiteral("; "))));
            const QStringList again = ward.collectedAgain();
            if (!again.isEmpty())
                page.html(QCoreApplication::translate(
                              "ReportDocument", "<p>Booths collected again (the trail keeps both collections): %1</p>")
                              .arg(esc(again.join(QLatin1String("; ")))));
        }
        const QStringList negative = ward.negative();
        if (!negative.isEmpty())
            page.html(QCoreApplication::translate(
                          "ReportDocument",
                          "<p>Negative counts sent by the unit, stored as sent: check the unit (<span "
                          "class=\"mark\">#</span>): %1</p>")
                          .arg(esc(negative.join(QLatin1String("; ")))));

        // The chart, then the signatures: each ward's pages can be signed and handed on alone.
        if (!ward.candidates.isEmpty())
            page.chart(ward, 600);
        page.space(12);
        const QString line(30, QLatin1Char('_'));
        const QString dateLine(14, QLatin1Char('_'));
        page.spread({{QCoreApplication::translate("ReportDocument", "Returning officer:"), line,
                      QCoreApplication::translate("ReportDocument", "Date:"), dateLine},
                     {QCoreApplication::translate("ReportDocument", "Witness:"), line,
                      QCoreApplication::translate("ReportDocument", "Date:"), dateLine}});
        // Printed for each ward, since its pages may be handed on alone. The text, the font and
        // the QR code were made once, before the loop.
        if (!checkpointText.isEmpty()) {
            page.html(QCoreApplication::translate(
                          "ReportDocument",
                          "<p class=\"small\"><b>Checkpoint of the results audit trail</b>, signed by this "
                          "host when its last collection completed. Whoever keeps this page can later prove "
                          "that the trail still holds every row it names (kt-audit verify --checkpoint).</p>"
                          "<pre class=\"checkpoint\" style=\"font-size: %3pt\">%1</pre><p>%2</p>")
                          .arg(esc(checkpointText), QString(), QString::number(mono.pointSizeF(), 'f', 1)),
                      6, 6, &mono);
            if (!qr.isNull())
                page.image(qr, 150, 150);
        }
    }
}

// Writes in three steps: a trial opening, the report itself, then a look at the file's size.
// Failure at either end is thrown as an OperationError that names the path in the platform's own
// form.
void ReportDocument::writePdf(const QString &path)
{
    const QString label = QDir::toNativeSeparators(path);
    {
        // Opening the file for writing gives a reason that can be shown to the user, and it also
        // empties a file already there. The test for size 0 at the end depends on that: an older
        // report under the same name could otherwise pass for the new one. The block closes the
        // file before the writer opens it.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw OperationError(QCoreApplication::translate("ReportDocument", "%1: cannot be written: %2")
                                     .arg(label, probe.errorString()));
    }
    {
        // The block ends the writer's life, and with it the writing, before the file's size is
        // read.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // A4 is 21 cm wide; less 1.5 cm on each side here and 2 cm on each side in ReportPainter,
        // the text body is 14 cm. makeParts() counts on that figure for the checkpoint's font
        // size. Page size, margins and resolution must be set before print(), which reads them at
        // its start.
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(QCoreApplication::translate("ReportDocument", "Results report"));
        writer.setCreator(QStringLiteral("Kestrun Terminal"));
        print(writer);
    }
    if (QFileInfo(path).size() == 0)
        throw OperationError(
            QCoreApplication::translate("ReportDocument", "%1: the PDF could not be written").arg(label));
}
