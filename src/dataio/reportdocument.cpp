// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/reportdocument.h"

#include "common/errors.h"

#include <QAbstractTextDocumentLayout>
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
#include <QUrl>
#include <algorithm>
#include <qrencode.h>

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString cellText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? esc(v.toString()) : QStringLiteral("&ndash;");
}

QString joinNumbers(const QList<QVariant> &values)
{
    QStringList out;
    for (const QVariant &v : values)
        out << esc(ResultsReport::textOf(v));
    return out.join(QLatin1String(", "));
}

QString candidateLabel(const ResultsReport::Candidate &c)
{
    return c.listed ? c.name : QStringLiteral("(not in CandList)");
}

}   // namespace

QImage ReportDocument::barChart(const ResultsReport::Ward &ward, int width)
{
    const int rowHeight = 72;
    const int margin = 16;
    // The heading is part of the picture, so that a page break never parts it from its chart.
    const int titleHeight = 64;
    const int height = margin * 2 + titleHeight + rowHeight * int(qMax<qsizetype>(1, ward.candidates.size()));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(38);
    font.setStyleStrategy(QFont::PreferNoShaping);
    p.setFont(font);
    const QFontMetrics fm(font);
    QFont title(font);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, width, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Totals per candidate"));
    p.setFont(font);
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
        p.fillRect(QRect(margin + labelWidth, y + 10, qMax(bar, 2), rowHeight - 20), QColor(0x2f, 0x5f, 0x9e));
        p.drawText(QRect(margin + labelWidth + bar + 10, y, valueWidth, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::number(c.total));
        y += rowHeight;
    }
    return image;
}

QImage ReportDocument::qrCode(const QByteArray &text, int moduleSize)
{
    QRcode *code = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    constexpr int Quiet = 4;
    const int side = (code->width + 2 * Quiet) * moduleSize;
    QImage image(side, side, QImage::Format_Mono);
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
    QRcode_free(code);
    return image;
}

std::unique_ptr<QTextDocument> ReportDocument::newDocument(int part) const
{
    auto doc = std::make_unique<QTextDocument>();
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(9);
    // No ligatures where the script does not need them: the PDF's text then reads back (and
    // searches) as it was written, "Officer" and not "O\uFB03cer".
    base.setStyleStrategy(QFont::PreferNoShaping);
    doc->setDefaultFont(base);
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
    return m_parts.join(QStringLiteral("<div style=\"page-break-before: always\"></div>"));
}

QTextDocument &ReportDocument::document()
{
    if (!m_document) {
        m_document = newDocument(-1);
        m_document->setHtml(html());
    }
    return *m_document;
}

ReportDocument::ReportDocument(const ResultsReport &report)
{
    const QString when = QLocale::c().toString(report.generated, QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString heading = QStringLiteral("<p class=\"small\">Database: %1 &nbsp;&nbsp; Report made: %2</p>"
                                           "<p><b>%3</b></p>")
                                .arg(esc(report.databaseName), esc(when), esc(report.statusLine()));
    QString h;
    QList<QString> images;
    h += QStringLiteral("<h1>Results report</h1>") + heading;
    if (!report.auditTrail) {
        h += QStringLiteral("<p class=\"small\">This database has no results audit trail: a booth counts as collected "
                            "once one of its counts is other than 0.</p>");
    }
    if (report.wards.isEmpty())
        h += QStringLiteral("<p>There are no booths and no candidates in the database.</p>");

    // The latest checkpoint of the audit trail, printed under each ward's signature lines.
    QString checkpoint;
    if (!report.checkpoint.isEmpty()) {
        const QImage qr = qrCode(report.checkpoint, 6);
        if (!qr.isNull())
            m_images.insert(QStringLiteral("checkpoint-qr.png"), qr);
        // Each line whole on the page where it can be: the text body is 14 cm wide on A4 (the
        // printer's margins and the document's), a monospaced character 0.6 of the font size.
        qsizetype longest = 1;
        for (const QByteArray &line : report.checkpoint.split('\n'))
            longest = std::max(longest, QString::fromUtf8(line).size());
        const double points = std::clamp(14.0 / 2.54 * 72.0 / (0.61 * double(longest)), 5.0, 8.0);
        checkpoint = QStringLiteral("<p class=\"small\"><b>Checkpoint of the results audit trail</b>, signed by this "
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
            m_partImages << images;
            images.clear();
            h = heading;
        }
        if (!checkpoint.isEmpty() && m_images.contains(QStringLiteral("checkpoint-qr.png")))
            images << QStringLiteral("checkpoint-qr.png");
        h += QStringLiteral("<h2>%1</h2>").arg(esc(ward.title));
        if (!ward.note.isEmpty())
            h += QStringLiteral("<p>Booths %1.</p>").arg(esc(ward.note));

        // The candidates.
        h += QStringLiteral("<p><b>Candidates</b></p><table class=\"grid\" cellspacing=\"0\">"
                            "<tr><th>No.</th><th>Name</th><th>Code</th><th>Total</th></tr>");
        for (const auto &c : ward.candidates) {
            h += QStringLiteral("<tr><td class=\"n\">%1</td><td>%2</td><td>%3</td><td class=\"n\">%4</td></tr>")
                     .arg(cellText(c.number), esc(candidateLabel(c)), esc(c.code), QString::number(c.total));
        }
        h += QStringLiteral("</table>");

        // Booths by candidates, in tables of at most ColumnsPerTable candidates.
        const int n = int(ward.candidates.size());
        for (int first = 0; first < qMax(n, 1); first += ColumnsPerTable) {
            const int last = qMin(n, first + ColumnsPerTable);
            const bool lastPart = last >= n;
            h += QStringLiteral(
                     "<p><b>Counts by booth%1</b></p><table class=\"grid\" cellspacing=\"0\"><tr><th>Booth</th>")
                     .arg(n > ColumnsPerTable ? QStringLiteral(", candidates %1 to %2").arg(first + 1).arg(last)
                                              : QString());
            for (int c = first; c < last; ++c)
                h += QStringLiteral("<th>%1</th>").arg(cellText(ward.candidates[c].number));
            if (lastPart)
                h += QStringLiteral("<th>Booth total</th>");
            h += QStringLiteral("</tr>");
            for (const auto &b : ward.booths) {
                h +=
                    QStringLiteral("<tr><td class=\"n\">%1%2</td>")
                        .arg(cellText(b.number),
                             b.lastCollectionIncomplete ? QStringLiteral(" <span class=\"mark\">!</span>") : QString());
                for (int c = first; c < last; ++c) {
                    bool numeric = false;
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
            h += QStringLiteral("<tr><th>Total</th>");
            for (int c = first; c < last; ++c)
                h += QStringLiteral("<th class=\"n\">%1</th>").arg(ward.candidates[c].total);
            if (lastPart)
                h += QStringLiteral("<th class=\"n\">%1</th>").arg(ward.total);
            h += QStringLiteral("</tr></table>");
        }

        // What is missing.
        const auto missing = ward.notCollected();
        h += QStringLiteral("<p>Booths not yet collected: %1</p>")
                 .arg(missing.isEmpty() ? QStringLiteral("none") : joinNumbers(missing));
        if (report.auditTrail) {
            const auto incomplete = ward.incomplete();
            h += QStringLiteral(
                     "<p>Booths whose last collection did not complete (<span class=\"mark\">!</span>): %1</p>")
                     .arg(incomplete.isEmpty() ? QStringLiteral("none") : joinNumbers(incomplete));
            const QStringList unacked = ward.unacknowledged();
            h += QStringLiteral("<p>Counts echoed to the unit, acknowledgement not recorded (<span "
                                "class=\"mark\">*</span>): %1</p>")
                     .arg(unacked.isEmpty() ? QStringLiteral("none") : esc(unacked.join(QLatin1String("; "))));
            const QStringList again = ward.collectedAgain();
            if (!again.isEmpty())
                h += QStringLiteral("<p>Booths collected again (the trail keeps both collections): %1</p>")
                         .arg(esc(again.join(QLatin1String("; "))));
        }
        const QStringList negative = ward.negative();
        if (!negative.isEmpty())
            h += QStringLiteral("<p>Negative counts sent by the unit, stored as sent: check the unit (<span "
                                "class=\"mark\">#</span>): %1</p>")
                     .arg(esc(negative.join(QLatin1String("; "))));

        // The chart, then the signatures: each ward's pages can be signed and handed on alone.
        if (!ward.candidates.isEmpty()) {
            const QString name = QStringLiteral("chart%1.png").arg(w);
            const QImage chart = barChart(ward);
            m_images.insert(name, chart);
            images << name;
            h += QStringLiteral("<p><img src=\"%1\" width=\"600\" height=\"%2\"></p>")
                     .arg(name, QString::number(chart.height() * 600 / chart.width()));
        }
        h += QStringLiteral("<p>&nbsp;</p><table cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">"
                            "<tr><td>Returning officer:</td><td>______________________________</td>"
                            "<td>Date:</td><td>______________</td></tr>"
                            "<tr><td>Witness:</td><td>______________________________</td>"
                            "<td>Date:</td><td>______________</td></tr></table>");
        h += checkpoint;
    }

    m_parts << h;
    m_partImages << images;
}

ReportDocument::~ReportDocument() = default;

void ReportDocument::print(QPagedPaintDevice &device)
{
    QPainter painter(&device);
    // As a document prints itself: 2 cm inside the device's page (in the layout's units of 1/96
    // inch, which it scales to the device), the page's number at its foot.
    const double dpiy = device.logicalDpiY();
    const int margin = int((2 / 2.54) * 96);
    const double scale = double(device.logicalDpiX()) / 96.0;
    const QRectF body(0, 0, device.width(), device.height());
    int page = 0;
    for (int part = 0; part < m_parts.size(); ++part) {
        const std::unique_ptr<QTextDocument> doc = newDocument(part);
        doc->setHtml(m_parts[part]);
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        layout->setPaintDevice(&device);
        QTextFrameFormat frame = doc->rootFrame()->frameFormat();
        frame.setMargin(margin);
        doc->rootFrame()->setFrameFormat(frame);
        doc->setPageSize(body.size());
        const QPointF numberAt(body.width() - margin * scale,
                               body.height() - margin * dpiy / 96.0 + QFontMetrics(doc->defaultFont(), &device).ascent()
                                   + 5 * dpiy / 72.0);
        const int pages = doc->pageCount();
        for (int i = 0; i < pages; ++i) {
            if (page > 0)
                device.newPage();
            ++page;
            painter.save();
            painter.translate(0, -i * body.height());
            const QRectF view(0, i * body.height(), body.width(), body.height());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            context.palette.setColor(QPalette::Text, Qt::black);
            layout->draw(&painter, context);
            painter.setClipping(false);
            painter.setFont(doc->defaultFont());
            const QString number = QString::number(page);
            painter.drawText(qRound(numberAt.x() - painter.fontMetrics().horizontalAdvance(number)),
                             qRound(numberAt.y() + view.top()), number);
            painter.restore();
        }
    }
}

void ReportDocument::writePdf(const QString &path)
{
    const QString label = QDir::toNativeSeparators(path);
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, probe.errorString()));
    }
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Results report"));
        writer.setCreator(QStringLiteral("Kestrun Terminal"));
        print(writer);
    }
    if (QFileInfo(path).size() == 0)
        throw OperationError(QStringLiteral("%1: the PDF could not be written").arg(label));
}
