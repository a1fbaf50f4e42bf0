// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/reportviewer.h"

#include "dataio/reportdocument.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

// What the open preview shows, kept as long as it is open.
struct Shown
{
    // Members are initialised in the order they are declared, not in the order of this list, so
    // report has to stand before document, which is built from it.
    explicit Shown(const ResultsReport &r) : report(r), document(report), printer(QPrinter::HighResolution) {}
    ResultsReport report;
    ReportDocument document;
    QPrinter printer;
};

}   // namespace

ReportViewer::ReportViewer(Prompter &prompter, QString databasePath, QWidget *parent,
                           std::function<void(const QString &)> said)
    : m_prompter(prompter), m_databasePath(std::move(databasePath)), m_parent(parent), m_said(std::move(said))
{}

// Sets up the preview and returns while it is still open. The buttons and the paint handler
// therefore hold copies or shared data and never this object; only the prompter is held by
// reference, so it must outlive the preview.
void ReportViewer::show(const ResultsReport &report)
{
    auto shown = std::make_shared<Shown>(report);
    shown->printer.setPageSize(QPageSize(QPageSize::A4));
    shown->printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    auto *preview = new QPrintPreviewDialog(&shown->printer, m_parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setObjectName(QStringLiteral("frmResultsReport"));
    preview->setWindowTitle(QCoreApplication::translate("ReportViewer", "Results Report"));
    // The preview asks for painting again whenever its pages have to be remade, such as after a
    // change of page setup, so print() may run many times on the same document.
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [shown](QPrinter *p) { shown->document.print(*p); });
    // The preview keeps what it shows (its connections hold it) until it closes.
    Prompter &prompter = m_prompter;
    const QString databasePath = m_databasePath;
    const auto said = m_said;
    // The buttons go into the tool bar the dialog builds for itself. If none is found, the preview
    // still opens, without the exports.
    if (auto *bar = preview->findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QCoreApplication::translate("ReportViewer", "Export &PDF..."));
        pdf->setObjectName(QStringLiteral("cmdExportPdf"));
        QObject::connect(pdf, &QAction::triggered, preview, [&prompter, shown, databasePath, said] {
            const QString path = exportReportPdf(prompter, shown->report, databasePath);
            // An empty path from the export leaves the status line as it was.
            if (!path.isEmpty() && said)
                said(QCoreApplication::translate("ReportViewer", "Status: The results report is written to %1")
                         .arg(QDir::toNativeSeparators(path)));
        });
        QAction *csv = bar->addAction(QCoreApplication::translate("ReportViewer", "Export &CSV..."));
        csv->setObjectName(QStringLiteral("cmdExportCsv"));
        QObject::connect(csv, &QAction::triggered, preview, [&prompter, shown, databasePath, said] {
            const QString path = exportReportCsv(prompter, shown->report, databasePath);
            // The first CSV row holds the column names, so 1 is taken off: 41 rows are reported as
            // 40.
            if (!path.isEmpty() && said)
                said(QCoreApplication::translate("ReportViewer", "Status: The results are written to %1 (%2 rows)")
                         .arg(QDir::toNativeSeparators(path), QString::number(shown->report.csvRows().size() - 1)));
        });
        QAction *nist = bar->addAction(QCoreApplication::translate("ReportViewer", "Export &NIST JSON..."));
        nist->setObjectName(QStringLiteral("cmdExportNist"));
        // Unlike the two exports above, this one is given the database path alone and not the
        // report on show.
        QObject::connect(nist, &QAction::triggered, preview, [&prompter, databasePath, said] {
            const QString path = exportResultsNistJson(prompter, databasePath);
            if (!path.isEmpty() && said)
                said(QCoreApplication::translate("ReportViewer",
                                                 "Status: The results in the NIST format are written to %1")
                         .arg(QDir::toNativeSeparators(path)));
        });
    }
    // Large, and the page as wide as the preview: readable at once.
    if (const QScreen *screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen()) {
        // Multiplying before dividing keeps the integer arithmetic exact enough: 1920 by 1080
        // gives 1536 by 972.
        const QRect area = screen->availableGeometry();
        preview->resize(area.width() * 8 / 10, area.height() * 9 / 10);
    }
    if (auto *pages = preview->findChild<QPrintPreviewWidget *>()) {
        pages->setZoomMode(QPrintPreviewWidget::FitToWidth);
        // The pages get their final width only once the dialog is laid out, so the fit is repeated
        // from the event loop. With pages as the context, the call is dropped if the preview is
        // gone by then.
        QTimer::singleShot(0, pages, [pages] { pages->fitToWidth(); });
    }
    // Modality has to be set before the window is shown to take effect.
    preview->setWindowModality(Qt::WindowModal);
    preview->show();
}
