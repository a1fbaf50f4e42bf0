// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/importdialog.h"

#include "common/prompter.h"
#include "common/steptrap.h"
#include "dataio/accessdatabase.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}   // namespace

ImportDialog::ImportDialog(Prompter &prompter, QWidget *parent) : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import"));
    resize(900, 640);

    txtSource = named(new QLineEdit, "txtSource");
    txtSource->setReadOnly(true);
    auto *cmdBrowse = named(new QPushButton(QStringLiteral("Browse...")), "cmdBrowse");
    cboDelimiter = named(new QComboBox, "cboDelimiter");
    cboDelimiter->addItem(QStringLiteral("Comma"), int(','));
    cboDelimiter->addItem(QStringLiteral("Semicolon"), int(';'));
    cboDelimiter->addItem(QStringLiteral("Tab"), int('\t'));
    cboEncoding = named(new QComboBox, "cboEncoding");
    cboEncoding->addItem(TextEncodings::name(TextEncoding::Utf8), int(TextEncoding::Utf8));
    cboEncoding->addItem(TextEncodings::name(TextEncoding::Windows1252), int(TextEncoding::Windows1252));
    cboAccessTable = named(new QComboBox, "cboAccessTable");
    cboTarget = named(new QComboBox, "cboTarget");
    cboTarget->addItems(ImportTargets::tableNames());
    optReplace = named(new QRadioButton(QStringLiteral("Replace the table's rows")), "optReplace");
    optAppend = named(new QRadioButton(QStringLiteral("Append to the table")), "optAppend");
    optReplace->setChecked(true);

    auto *source = new QHBoxLayout;
    source->addWidget(txtSource, 1);
    source->addWidget(cmdBrowse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Source:"), source);
    form->addRow(QStringLiteral("Delimiter:"), cboDelimiter);
    form->addRow(QStringLiteral("Encoding:"), cboEncoding);
    form->addRow(QStringLiteral("Access table:"), cboAccessTable);
    form->addRow(QStringLiteral("Import into:"), cboTarget);
    auto *mode = new QHBoxLayout;
    mode->addWidget(optReplace);
    mode->addWidget(optAppend);
    mode->addStretch();
    form->addRow(QString(), mode);

    grdMapping = named(new QTableWidget(0, 2), "grdMapping");
    grdMapping->setHorizontalHeaderLabels({QStringLiteral("Column"), QStringLiteral("From")});
    grdMapping->horizontalHeader()->setStretchLastSection(true);
    grdMapping->verticalHeader()->hide();
    grdPreview = named(new QTableWidget, "grdPreview");
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *tables = new QHBoxLayout;
    tables->addWidget(grdMapping, 1);
    tables->addWidget(grdPreview, 3);

    lblStatus = named(new QLabel, "lblStatus");
    lblStatus->setWordWrap(true);
    lblBackup = named(new QLabel, "lblBackup");
    lblBackup->setWordWrap(true);
    prgImport = named(new QProgressBar, "prgImport");
    prgImport->setRange(0, 1000);
    prgImport->setValue(0);
    lstRefused = named(new QListWidget, "lstRefused");
    lstRefused->setMaximumHeight(120);
    cmdSaveRefused = named(new QPushButton(QStringLiteral("Save List...")), "cmdSaveRefused");
    cmdImportOthers = named(new QPushButton(QStringLiteral("Import the Others")), "cmdImportOthers");
    cmdImport = named(new QPushButton(QStringLiteral("Import")), "cmdImport");
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    cmdImport->setDefault(true);
    for (QWidget *w : {static_cast<QWidget *>(lstRefused), static_cast<QWidget *>(cmdSaveRefused),
                       static_cast<QWidget *>(cmdImportOthers)})
        w->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSaveRefused);
    buttons->addStretch();
    buttons->addWidget(cmdImportOthers);
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(tables, 1);
    layout->addWidget(lblStatus);
    layout->addWidget(lblBackup);
    layout->addWidget(prgImport);
    layout->addWidget(lstRefused);
    layout->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, &ImportDialog::browse);
    connect(cboDelimiter, &QComboBox::activated, this, &ImportDialog::sourceOptionsChanged);
    connect(cboEncoding, &QComboBox::activated, this, &ImportDialog::sourceOptionsChanged);
    connect(cboAccessTable, &QComboBox::activated, this, &ImportDialog::sourceOptionsChanged);
    connect(cboTarget, &QComboBox::currentIndexChanged, this, &ImportDialog::targetChanged);
    connect(cmdSaveRefused, &QPushButton::clicked, this, &ImportDialog::saveRefused);
    connect(cmdImport, &QPushButton::clicked, this, [this] {
        if (m_wait && !m_running && !txtSource->text().isEmpty())
            m_wait->exit(1);
    });
    connect(cmdImportOthers, &QPushButton::clicked, this, [this] {
        if (m_wait)
            m_wait->exit(1);
    });
    connect(cmdCancel, &QPushButton::clicked, this, &ImportDialog::reject);
    targetChanged();
}

void ImportDialog::reject()
{
    if (m_running) {
        m_cancelRequested = true;   // the import rolls back at its next progress report
        if (m_wait)
            m_wait->exit(0);
        return;
    }
    if (m_wait)
        m_wait->exit(0);
    QDialog::reject();
}

void ImportDialog::browse()
{
    Prompter::FileRequest request;
    request.title = QStringLiteral("Import from");
    request.filter = QStringLiteral("Text files (*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|Access databases "
                                    "(*.mdb;*.accdb)|*.mdb;*.accdb|All files (*.*)|*.*");
    const Prompter::FileAnswer answer = m_prompter.openFile(request);
    if (!answer.cancelled && !answer.fileName.isEmpty())
        setSourceFile(answer.fileName);
}

void ImportDialog::setSourceFile(const QString &path)
{
    StepTrap trap;
    trap.attempt([&] { m_spec = SourceSpec::detect(path); });
    if (trap.failed()) {
        lblStatus->setText(trap.lastMessage());
        return;
    }
    txtSource->setText(QDir::toNativeSeparators(path));
    const bool access = m_spec.kind == SourceSpec::Kind::Access;
    cboDelimiter->setEnabled(!access);
    cboEncoding->setEnabled(!access);
    cboAccessTable->setEnabled(access);
    cboAccessTable->clear();
    if (access) {
        trap.attempt([&] { cboAccessTable->addItems(AccessDatabase(path).tableNames()); });
        cboAccessTable->setCurrentText(m_spec.accessTable);
    } else {
        cboDelimiter->setCurrentIndex(cboDelimiter->findData(int(m_spec.csv.delimiter)));
        cboEncoding->setCurrentIndex(cboEncoding->findData(int(m_spec.csv.encoding)));
    }
    targetChanged();
}

void ImportDialog::sourceOptionsChanged()
{
    if (m_spec.path.isEmpty())
        return;
    m_spec.csv.delimiter = char(cboDelimiter->currentData().toInt());
    m_spec.csv.encoding = TextEncoding(cboEncoding->currentData().toInt());
    m_spec.accessTable = cboAccessTable->currentText();
    targetChanged();
}

void ImportDialog::targetChanged()
{
    const QString table = cboTarget->currentText();
    const QList<TargetColumn> targets = ImportTargets::columns(table);
    const ImportPreview preview =
        m_spec.path.isEmpty() ? ImportPreview() : ImportPreview::read(m_spec, table, nullptr, 0);
    m_sourceColumns = preview.sourceColumns;
    const ColumnMapping automatic = ColumnMapping::automatic(m_sourceColumns, targets);
    // The table deletes replaced cell widgets later: the old choices lose their names now.
    for (int t = 0; t < grdMapping->rowCount(); ++t) {
        if (QWidget *old = grdMapping->cellWidget(t, 1))
            old->setObjectName(QString());
    }
    grdMapping->setRowCount(int(targets.size()));
    for (int t = 0; t < targets.size(); ++t) {
        grdMapping->setItem(t, 0, new QTableWidgetItem(targets[t].name));
        grdMapping->item(t, 0)->setFlags(Qt::ItemIsEnabled);
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("cboMap%1").arg(targets[t].name));
        combo->addItem(QStringLiteral("(none)"), -1);
        for (int s = 0; s < m_sourceColumns.size(); ++s)
            combo->addItem(m_sourceColumns[s], s);
        combo->setCurrentIndex(combo->findData(automatic.sourceFor(t)));
        connect(combo, &QComboBox::activated, this, &ImportDialog::refreshPreview);
        grdMapping->setCellWidget(t, 1, combo);
    }
    refreshPreview();
}

ImportRequest ImportDialog::currentRequest() const
{
    ImportRequest r;
    r.source = m_spec;
    r.table = cboTarget->currentText();
    r.mode = optAppend->isChecked() ? BulkWriter::Mode::Append : BulkWriter::Mode::Replace;
    const QList<TargetColumn> targets = ImportTargets::columns(r.table);
    ColumnMapping m = ColumnMapping::automatic(m_sourceColumns, targets);
    for (int t = 0; t < targets.size(); ++t) {
        if (auto *combo = qobject_cast<QComboBox *>(grdMapping->cellWidget(t, 1)))
            m.setSource(t, combo->currentData().toInt());
    }
    r.mapping = m;
    return r;
}

void ImportDialog::refreshPreview()
{
    const QString table = cboTarget->currentText();
    const QList<TargetColumn> targets = ImportTargets::columns(table);
    grdPreview->clear();
    grdPreview->setColumnCount(int(targets.size()));
    QStringList headers;
    for (const TargetColumn &c : targets)
        headers << c.name;
    grdPreview->setHorizontalHeaderLabels(headers);
    if (m_spec.path.isEmpty()) {
        grdPreview->setRowCount(0);
        lblStatus->setText(QStringLiteral("Choose the file to import from."));
        return;
    }
    const ImportRequest r = currentRequest();
    const ImportPreview preview = ImportPreview::read(m_spec, table, &*r.mapping);
    if (!preview.error.isEmpty()) {
        grdPreview->setRowCount(0);
        lblStatus->setText(preview.error);
        return;
    }
    grdPreview->setRowCount(int(preview.rows.size()));
    QStringList places;
    int refused = 0;
    for (int row = 0; row < preview.rows.size(); ++row) {
        const ImportPreview::Row &pr = preview.rows[row];
        places << QString::number(pr.place);
        bool rowRefused = !pr.rowReason.isEmpty();
        for (int c = 0; c < pr.cells.size(); ++c) {
            const ImportPreview::Cell &cell = pr.cells[c];
            auto *item = new QTableWidgetItem(cell.text);
            QString tip = cell.reason;
            if (!pr.rowReason.isEmpty())
                tip = pr.rowReason;
            if (cell.refused || !pr.rowReason.isEmpty())
                item->setBackground(QColor(0xf4, 0xc7, 0xc3));
            else if (!cell.reason.isEmpty())
                item->setBackground(QColor(0xfc, 0xe8, 0xb2));
            item->setToolTip(tip);
            grdPreview->setItem(row, c, item);
            rowRefused = rowRefused || cell.refused;
        }
        refused += rowRefused ? 1 : 0;
    }
    grdPreview->setVerticalHeaderLabels(places);
    lblStatus->setText(
        QStringLiteral("%1, %2: the first %3 rows as they will be stored; %4 of them would be refused "
                       "(red; hold the mouse over a cell for the reason). Yellow: stored, with a warning.")
            .arg(m_spec.kind == SourceSpec::Kind::Access ? QStringLiteral("Access table ") + m_spec.accessTable
                                                         : TextEncodings::name(m_spec.csv.encoding),
                 m_spec.kind == SourceSpec::Kind::Access ? QString() : CsvReader::delimiterName(m_spec.csv.delimiter))
            .arg(preview.rows.size())
            .arg(refused));
}

bool ImportDialog::choose(ImportRequest &request)
{
    const QString database = request.databasePath;
    lblBackup->setText(QStringLiteral("Before it writes, %1 is copied beside itself (%1.before-import-<date-time>).")
                           .arg(QFileInfo(database).fileName()));
    setModal(true);
    show();
    QEventLoop wait;
    m_wait = &wait;
    const int chosen = wait.exec();
    m_wait = nullptr;
    if (chosen != 1) {
        hide();
        return false;
    }
    request = currentRequest();
    request.databasePath = database;
    m_running = true;
    m_cancelRequested = false;
    cmdImport->setEnabled(false);
    return true;
}

void ImportDialog::showBackup(const QString &path)
{
    lblBackup->setText(
        QStringLiteral("The database before the import is kept as %1.").arg(QDir::toNativeSeparators(path)));
}

bool ImportDialog::progress(qint64 rowsRead, double fraction)
{
    prgImport->setValue(int(fraction * 1000));
    lblStatus->setText(QStringLiteral("%1 rows read...").arg(rowsRead));
    QCoreApplication::processEvents();
    return !m_cancelRequested;
}

bool ImportDialog::acceptRefusals(const RefusalLog &refusals, qint64 importable)
{
    m_refusals = &refusals;
    lstRefused->clear();
    for (const RefusalLog::Entry &e : refusals.first())
        lstRefused->addItem(RefusalLog::lineText(e));
    if (refusals.count() > refusals.first().size())
        lstRefused->addItem(QStringLiteral("... and %1 more (Save List... writes them all)")
                                .arg(refusals.count() - refusals.first().size()));
    lblStatus->setText(
        QStringLiteral("%1 rows are refused; %2 can be imported. Import the others, or Cancel (nothing is "
                       "imported then).")
            .arg(refusals.count())
            .arg(importable));
    for (QWidget *w : {static_cast<QWidget *>(lstRefused), static_cast<QWidget *>(cmdSaveRefused),
                       static_cast<QWidget *>(cmdImportOthers)})
        w->setVisible(true);
    QEventLoop wait;
    m_wait = &wait;
    const bool others = wait.exec() == 1;
    m_wait = nullptr;
    cmdImportOthers->setEnabled(false);
    return others && !m_cancelRequested;
}

void ImportDialog::saveRefused()
{
    if (!m_refusals)
        return;
    Prompter::FileRequest request;
    request.title = QStringLiteral("Save the Refused Rows");
    request.filter = QStringLiteral("CSV files (*.csv)|*.csv");
    request.defaultExt = QStringLiteral("CSV");
    const Prompter::FileAnswer answer = m_prompter.openFile(request);
    if (answer.cancelled || answer.fileName.isEmpty())
        return;
    StepTrap trap;
    trap.attempt([&] { m_refusals->save(answer.fileName); });
    if (trap.failed())
        m_prompter.warn(trap.lastMessage());
}

void ImportDialog::finished(const ImportJob::Outcome &outcome)
{
    m_running = false;
    m_refusals = nullptr;
    lblStatus->setText(outcome.message);
    hide();
}
