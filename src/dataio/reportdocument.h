// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/resultsreport.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

class QTextDocument;
class QPagedPaintDevice;

// The results report as a printable document (QtGui only: it needs a QGuiApplication for its
// fonts, no widgets): a page per ward with its candidates, the table of booths and candidates with
// the counts and the totals, the booths still missing, a bar chart of the candidates' totals; the
// database's file name and the time it was made on every ward's page, and a line for signatures,
// under which stands the latest checkpoint of the audit trail, as text and as a QR code, so that
// whoever holds the paper can later prove the trail still extends it (kt-audit verify --checkpoint).
// The printer, the print preview and the PDF file are painted straight onto their pages, row by
// row with fonts measured once (each ward starts a page of its own), so that a district of any
// size costs the time of drawing its texts and the memory of one page; the document (html()) is
// made only where it is asked for.
class ReportDocument
{
public:
    explicit ReportDocument(const ResultsReport &report);
    ~ReportDocument();

    // The whole report as one document (made at the first call).
    QTextDocument &document();
    QString html() const;
    // Paints the report on the device's pages (a printer or a PDF writer), ward by ward, the
    // pages numbered at their foot as a printed document's are.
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
    // A document with the report's font and style, the pictures of the given part (all: -1).
    std::unique_ptr<QTextDocument> newDocument(int part) const;
    // The html and its pictures, made at the first call of html() or document().
    void makeParts() const;

    ResultsReport m_report;
    std::unique_ptr<QTextDocument> m_document;
    mutable bool m_made = false;
    mutable QStringList m_parts;                  // the html of each ward's pages (the first with the title)
    mutable QList<QList<QString>> m_partImages;   // the pictures each part names
    mutable QHash<QString, QImage> m_images;
};
