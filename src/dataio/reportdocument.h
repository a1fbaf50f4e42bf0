// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/resultsreport.h"

#include <QImage>
#include <QString>
#include <memory>

class QTextDocument;
class QPagedPaintDevice;

// The results report as a printable document (QtGui only: it needs a QGuiApplication for its
// fonts, no widgets): a page per ward with its candidates, the table of booths and candidates with
// the counts and the totals, the booths still missing, a bar chart of the candidates' totals; the
// database's file name and the time it was made on every ward's page, and a line for signatures,
// under which stands the latest checkpoint of the audit trail, as text and as a QR code, so that
// whoever holds the paper can later prove the trail still extends it (kt-audit verify --checkpoint).
// The same document goes to the print preview, the printer and the PDF file.
class ReportDocument
{
public:
    explicit ReportDocument(const ResultsReport &report);
    ~ReportDocument();

    QTextDocument &document() { return *m_document; }
    QString html() const { return m_html; }
    // Lays the document out on the device's pages and paints it (a printer or a PDF writer).
    void print(QPagedPaintDevice &device);
    // Writes the report as PDF (A4); throws OperationError.
    void writePdf(const QString &path);

    // The bar chart of one ward's candidate totals.
    static QImage barChart(const ResultsReport::Ward &ward, int width = 1800);
    // The text as a QR code (byte mode, error correction M): black modules of the given size on
    // white, with the quiet zone of 4 modules. A null image when the text does not fit.
    static QImage qrCode(const QByteArray &text, int moduleSize = 8);
    // Candidate columns per table: wider wards are split into several tables.
    static constexpr int ColumnsPerTable = 10;

private:
    std::unique_ptr<QTextDocument> m_document;
    QString m_html;
};
