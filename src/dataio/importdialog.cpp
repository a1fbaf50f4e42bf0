// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/importdialog.h"

#include "common/background.h"
#include "common/errors.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "dataio/accessdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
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

// Lets the operator choose what to import, previews it, and shows the import's progress and
// refused rows. A chosen file is inspected in the background and sourceRead() keeps the result in
// m_spec; changes of source options, target or mapping lead to refreshPreview(), whose background
// reading ends in previewRead(), where the mapping boxes are built and Import is enabled or not.
// startImport() locks the choices and passes currentRequest() to the handler; importRefused()
// unlocks them, finished() hides the dialog. The readings share the counter m_reading, and
// generation numbers discard overtaken results.
template <class W> W *named(W *w, const char *name, const QString &accessible = QString())
{
    w->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty())
        w->setAccessibleName(accessible);
    return w;
}

}   // namespace

// What reading a chosen file found: its kind with the options detected, its Access tables.
struct ImportDialog::Inspection
{
    SourceSpec source;
    QStringList accessTables;
    // Empty when the file could be read; otherwise sourceRead() shows this text and ignores the
    // other two fields.
    QString error;
};

ImportDialog::ImportDialog(Prompter &prompter, QWidget *parent) : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(tr("Import"));
    resize(960, 680);

    txtSource = named(new QLineEdit, "txtSource", tr("Source file"));
    txtSource->setPlaceholderText(tr("Type the path of a CSV/TSV file or an Access database, or Browse..."));
    auto *cmdBrowse = named(new QPushButton(tr("&Browse...")), "cmdBrowse");
    cboDelimiter = named(new QComboBox, "cboDelimiter");
    // The item data is the delimiter's character code: sourceRead() finds the detected delimiter
    // by it, and sourceOptionsChanged() turns it back into a char. The encodings below work in the
    // same way.
    cboDelimiter->addItem(tr("Comma"), int(','));
    cboDelimiter->addItem(tr("Semicolon"), int(';'));
    cboDelimiter->addItem(tr("Tab"), int('\t'));
    cboEncoding = named(new QComboBox, "cboEncoding");
    cboEncoding->addItem(TextEncodings::name(TextEncoding::Utf8), int(TextEncoding::Utf8));
    cboEncoding->addItem(TextEncodings::name(TextEncoding::Windows1252), int(TextEncoding::Windows1252));
    cboAccessTable = named(new QComboBox, "cboAccessTable");
    cboTarget = named(new QComboBox, "cboTarget");
    cboTarget->addItems(ImportTargets::tableNames());
    optReplace = named(new QRadioButton(tr("&Replace the table's rows")), "optReplace");
    optAppend = named(new QRadioButton(tr("A&ppend to the table")), "optAppend");
    optReplace->setChecked(true);

    // The widgets in this container are locked together during an import. The mapping grid and the
    // check box lie outside it, so setChoicesEnabled() handles them separately.
    m_choices = new QWidget;
    auto *source = new QHBoxLayout;
    source->addWidget(txtSource, 1);
    source->addWidget(cmdBrowse);
    auto *form = new QFormLayout(m_choices);
    form->setContentsMargins(0, 0, 0, 0);
    // The label's buddy is the field itself even when the row shows a layout, so that Alt+S goes
    // to the path and not to the Browse button beside it.
    auto addRow = [form](const QString &text, QWidget *buddy, QLayout *layout = nullptr) {
        auto *label = new QLabel(text);
        label->setBuddy(buddy);
        if (layout)
            form->addRow(label, layout);
        else
            form->addRow(label, buddy);
    };
    addRow(tr("&Source:"), txtSource, source);
    addRow(tr("&Delimiter:"), cboDelimiter);
    addRow(tr("&Encoding:"), cboEncoding);
    addRow(tr("Access &table:"), cboAccessTable);
    addRow(tr("Import &into:"), cboTarget);
    auto *mode = new QHBoxLayout;
    mode->addWidget(optReplace);
    mode->addWidget(optAppend);
    mode->addStretch();
    form->addRow(QString(), mode);

    grdMapping = named(new QTableWidget(0, 2), "grdMapping", tr("Column mapping"));
    grdMapping->setHorizontalHeaderLabels({tr("Column"), tr("From")});
    grdMapping->horizontalHeader()->setStretchLastSection(true);
    grdMapping->verticalHeader()->hide();
    grdPreview = named(new QTableWidget, "grdPreview", tr("Preview of the rows as they will be stored"));
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *tables = new QHBoxLayout;
    tables->addWidget(grdMapping, 1);
    tables->addWidget(grdPreview, 3);

    lblUnmapped = named(new QLabel, "lblUnmapped");
    lblUnmapped->setWordWrap(true);
    lblUnmapped->hide();
    chkAllowEmpty = named(new QCheckBox, "chkAllowEmpty");
    chkAllowEmpty->hide();
    lblStatus = named(new QLabel, "lblStatus");
    lblStatus->setWordWrap(true);
    lblBackup = named(new QLabel, "lblBackup");
    lblBackup->setWordWrap(true);
    prgImport = named(new QProgressBar, "prgImport", tr("Import progress"));
    // Thousandths of the whole: showProgress() turns a fraction of 0.25 into 250.
    prgImport->setRange(0, 1000);
    prgImport->setValue(0);
    lstRefused = named(new QListWidget, "lstRefused", tr("Refused rows"));
    lstRefused->setMaximumHeight(120);
    cmdSaveRefused = named(new QPushButton(tr("&Save List...")), "cmdSaveRefused");
    cmdImportOthers = named(new QPushButton(tr("Import the &Others")), "cmdImportOthers");
    cmdImport = named(new QPushButton(tr("&Import")), "cmdImport");
    cmdCancel = named(new QPushButton(tr("Cancel")), "cmdCancel");
    cmdImport->setDefault(true);
    // These belong to the question about refused rows and stay hidden until askRefusals() shows
    // them.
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
    layout->addWidget(m_choices);
    layout->addLayout(tables, 1);
    layout->addWidget(lblUnmapped);
    layout->addWidget(chkAllowEmpty);
    layout->addWidget(lblStatus);
    layout->addWidget(lblBackup);
    layout->addWidget(prgImport);
    layout->addWidget(lstRefused);
    layout->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, &ImportDialog::browse);
    // A typed path is read when the operator leaves the field or presses Return.
    connect(txtSource, &QLineEdit::editingFinished, this, [this] {
        const QString typed = QDir::fromNativeSeparators(txtSource->text().trimmed());
        // Leaving the field without a change must not read the file again. After a failed reading
        // m_spec.path is empty, so the same path can be tried once more.
        if (!typed.isEmpty() && typed != m_spec.path)
            setSourceFile(typed);
    });
    // activated comes only from the operator's own choice, so sourceRead() can set these boxes
    // without starting another round of reading. The target box below uses currentIndexChanged,
    // which also follows changes made by code.
    connect(cboDelimiter, &QComboBox::activated, this, &ImportDialog::sourceOptionsChanged);
    connect(cboEncoding, &QComboBox::activated, this, &ImportDialog::sourceOptionsChanged);
    connect(cboAccessTable, &QComboBox::activated, this, &ImportDialog::sourceOptionsChanged);
    connect(cboTarget, &QComboBox::currentIndexChanged, this, &ImportDialog::targetChanged);
    // The box decides whether a missing source column blocks the import, which previewRead() works
    // out anew.
    connect(chkAllowEmpty, &QCheckBox::toggled, this, &ImportDialog::refreshPreview);
    connect(cmdSaveRefused, &QPushButton::clicked, this, &ImportDialog::saveRefused);
    connect(cmdImport, &QPushButton::clicked, this, &ImportDialog::startImport);
    connect(cmdImportOthers, &QPushButton::clicked, this, [this] {
        if (!m_refusals)
            return;
        // Disabled at the first press, so that one question gets one answer.
        cmdImportOthers->setEnabled(false);
        if (m_handlers.refusalsAnswered)
            m_handlers.refusalsAnswered(true);
    });
    connect(cmdCancel, &QPushButton::clicked, this, &ImportDialog::reject);
    // Brings the empty dialog into its starting state, with Import disabled. It uses the grids,
    // labels and buttons, so it has to come after they are made.
    targetChanged();
}

// Reached from the Cancel button, from Escape and from closing the window, as QDialog sends them
// all here.
void ImportDialog::reject()
{
    if (m_running) {
        // The import rolls back; the dialog closes when it has ended.
        lblStatus->setText(tr("Cancelling: the import is rolled back..."));
        // The disabled button also tells showProgress() to leave the cancelling text in place
        // while late progress reports come in.
        cmdCancel->setEnabled(false);
        if (m_handlers.cancel)
            m_handlers.cancel();
        return;
    }
    // The dialog is hidden before the handler runs, since the command answers with its finished()
    // signal right away.
    QDialog::reject();
    if (m_handlers.cancel)
        m_handlers.cancel();
}

void ImportDialog::browse()
{
    Prompter::FileRequest request;
    request.title = tr("Import from");
    request.filter = tr("Text files (*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|Access databases "
                        "(*.mdb;*.accdb)|*.mdb;*.accdb|All files (*.*)|*.*");
    const Prompter::FileAnswer answer = m_prompter.openFile(request);
    if (!answer.cancelled && !answer.fileName.isEmpty())
        setSourceFile(answer.fileName);
}

void ImportDialog::setSourceFile(const QString &path)
{
    txtSource->setText(QDir::toNativeSeparators(path));
    lblStatus->setText(tr("Reading %1...").arg(QDir::toNativeSeparators(path)));
    // Counts the background readings under way; startImport() refuses to run until it is back at
    // 0.
    ++m_reading;
    // Only the newest reading may set the source. If two files are chosen quickly they get numbers
    // 1 and 2; when the result of 1 arrives, m_sourceGeneration is 2 and the result is dropped.
    const quint64 generation = ++m_sourceGeneration;
    runInBackground<Inspection>(
        this,
        [path] {
            Inspection found;
            // An OperationError is carried back as text in the result, because the dialog's
            // widgets may be touched only on the window's thread.
            try {
                if (!QFileInfo(path).isFile())
                    throw OperationError(tr("%1: the file does not exist").arg(QDir::toNativeSeparators(path)));
                found.source = SourceSpec::detect(path);
                if (found.source.kind == SourceSpec::Kind::Access)
                    found.accessTables = AccessDatabase(path).tableNames();
            } catch (const OperationError &e) {
                found.error = e.message();
            }
            return found;
        },
        [this, path, generation](const Inspection &found) {
            // Counted down for an outdated result too, or the counter would stay above 0 and
            // Import would be blocked for good.
            --m_reading;
            if (generation == m_sourceGeneration)
                sourceRead(path, found);
        });
}

void ImportDialog::sourceRead(const QString &path, const Inspection &found)
{
    if (!found.error.isEmpty()) {
        // The empty path marks that there is no source, so Import cannot start with the file
        // chosen before.
        m_spec = SourceSpec();
        m_sourceColumns.clear();
        targetChanged();
        // Set after targetChanged(), which may write its own prompt to choose a file into the same
        // label.
        lblStatus->setText(found.error);
        // Without a source refreshPreview() starts no reading, so previewRead() will not emit this
        // signal.
        emit previewShown();
        return;
    }
    m_spec = found.source;
    m_spec.path = path;
    const bool access = m_spec.kind == SourceSpec::Kind::Access;
    cboDelimiter->setEnabled(!access);
    cboEncoding->setEnabled(!access);
    cboAccessTable->setEnabled(access);
    cboAccessTable->clear();
    if (access) {
        cboAccessTable->addItems(found.accessTables);
        cboAccessTable->setCurrentText(m_spec.accessTable);
    } else {
        cboDelimiter->setCurrentIndex(cboDelimiter->findData(int(m_spec.csv.delimiter)));
        cboEncoding->setCurrentIndex(cboEncoding->findData(int(m_spec.csv.encoding)));
    }
    // Forgetting the old columns keeps the previous file's mapping from being applied to this one.
    m_sourceColumns.clear();
    targetChanged();
}

void ImportDialog::sourceOptionsChanged()
{
    if (m_spec.path.isEmpty())
        return;
    // The three options are taken over whatever the kind of source; sourceRead() has disabled the
    // boxes that do not apply to it.
    m_spec.csv.delimiter = char(cboDelimiter->currentData().toInt());
    m_spec.csv.encoding = TextEncoding(cboEncoding->currentData().toInt());
    m_spec.accessTable = cboAccessTable->currentText();
    // Another delimiter, encoding or table can give other columns, so the mapping has to start
    // afresh.
    m_sourceColumns.clear();
    targetChanged();
}

void ImportDialog::targetChanged()
{
    // The mapping choices are made anew once the source's columns are known (refreshPreview).
    for (int t = 0; t < grdMapping->rowCount(); ++t) {
        // Qt deletes a removed cell widget only later. Taking its name away keeps a search by
        // object name from finding the old box instead of its successor.
        if (QWidget *old = grdMapping->cellWidget(t, 1))
            old->setObjectName(QString());
    }
    // A mapping grid without rows is the sign for refreshPreview() that the source's columns are
    // not known yet.
    grdMapping->setRowCount(0);
    refreshPreview();
}

ImportRequest ImportDialog::currentRequest() const
{
    ImportRequest r;
    r.source = m_spec;
    r.table = cboTarget->currentText();
    r.mode = optAppend->isChecked() ? BulkWriter::Mode::Append : BulkWriter::Mode::Replace;
    const QList<TargetColumn> targets = ImportTargets::columns(r.table);
    // Starts from the automatic mapping and lets the boxes override it where they exist; with an
    // empty grid the automatic one stays.
    ColumnMapping m = ColumnMapping::automatic(m_sourceColumns, targets);
    for (int t = 0; t < targets.size(); ++t) {
        if (auto *combo = qobject_cast<QComboBox *>(grdMapping->cellWidget(t, 1)))
            m.setSource(t, combo->currentData().toInt());
    }
    r.mapping = m;
    // Only a visible box counts: a tick left over from an earlier mapping must not allow empty
    // columns while the box is hidden.
    if (!chkAllowEmpty->isHidden() && chkAllowEmpty->isChecked()) {
        for (const TargetColumn &c : targets) {
            if (c.needsSource)
                r.allowEmpty << c.name;
        }
    }
    return r;
}

void ImportDialog::refreshPreview()
{
    const QString table = cboTarget->currentText();
    const QList<TargetColumn> targets = ImportTargets::columns(table);
    QStringList headers;
    for (const TargetColumn &c : targets)
        headers << c.name;
    grdPreview->setColumnCount(int(targets.size()));
    grdPreview->setHorizontalHeaderLabels(headers);
    if (m_spec.path.isEmpty()) {
        grdPreview->setRowCount(0);
        lblUnmapped->hide();
        chkAllowEmpty->hide();
        cmdImport->setEnabled(false);
        // While a file is being read, the label keeps its "Reading..." text.
        if (m_reading == 0)
            lblStatus->setText(tr("Type or choose the file to import from."));
        return;
    }
    // Before the source's columns are known, the mapping is the automatic one.
    const bool known = grdMapping->rowCount() == targets.size();
    const ImportRequest r = currentRequest();
    // Without known columns the request's mapping was made from an empty column list, so none is
    // passed and the preview chooses its own.
    const std::optional<ColumnMapping> mapping = known ? r.mapping : std::nullopt;
    // The worker gets copies of the source, table and mapping, so the operator can go on changing
    // the dialog meanwhile.
    const SourceSpec source = m_spec;
    // Import stays disabled until the preview for the present choices has arrived and shown that
    // no needed column is missing.
    cmdImport->setEnabled(false);
    ++m_reading;
    // As for the source, only the result of the newest request is shown; changing two mapping
    // boxes in a row starts two readings and the first is ignored.
    const quint64 generation = ++m_previewGeneration;
    runInBackground<ImportPreview>(
        this, [source, table, mapping] { return ImportPreview::read(source, table, mapping ? &*mapping : nullptr); },
        [this, generation](const ImportPreview &preview) {
            --m_reading;
            if (generation == m_previewGeneration)
                previewRead(preview);
        });
}

void ImportDialog::previewRead(const ImportPreview &preview)
{
    const QString table = cboTarget->currentText();
    const QList<TargetColumn> targets = ImportTargets::columns(table);
    // Import is not enabled on this path, so it stays as refreshPreview() left it: disabled.
    if (!preview.error.isEmpty()) {
        grdPreview->setRowCount(0);
        lblUnmapped->hide();
        chkAllowEmpty->hide();
        lblStatus->setText(preview.error);
        emit previewShown();
        return;
    }
    // The source's columns are known now: one choice per target column.
    if (grdMapping->rowCount() != targets.size() || m_sourceColumns != preview.sourceColumns) {
        m_sourceColumns = preview.sourceColumns;
        const ColumnMapping automatic = ColumnMapping::automatic(m_sourceColumns, targets);
        for (int t = 0; t < grdMapping->rowCount(); ++t) {
            if (QWidget *old = grdMapping->cellWidget(t, 1))
                old->setObjectName(QString());
        }
        grdMapping->setRowCount(int(targets.size()));
        for (int t = 0; t < targets.size(); ++t) {
            grdMapping->setItem(t, 0, new QTableWidgetItem(targets[t].name));
            // Enabled alone, without the editable flag, makes the target's name read-only.
            grdMapping->item(t, 0)->setFlags(Qt::ItemIsEnabled);
            auto *combo = new QComboBox;
            combo->setObjectName(QStringLiteral("cboMap") + targets[t].name);
            combo->setAccessibleName(tr("Source of %1").arg(targets[t].name));
            // The item data is the source column's index, 0 for the first, and -1 for no source.
            // currentRequest() reads this data and not the text, so two columns of the same name
            // stay distinct.
            combo->addItem(QStringLiteral("(none)"), -1);
            for (int s = 0; s < m_sourceColumns.size(); ++s)
                combo->addItem(m_sourceColumns[s], s);
            // Set before the connection is made, and by code, so it does not start another
            // preview.
            combo->setCurrentIndex(combo->findData(automatic.sourceFor(t)));
            connect(combo, &QComboBox::activated, this, &ImportDialog::refreshPreview);
            grdMapping->setCellWidget(t, 1, combo);
        }
    }

    grdPreview->setRowCount(int(preview.rows.size()));
    QStringList places;
    int refused = 0;
    for (int row = 0; row < preview.rows.size(); ++row) {
        const ImportPreview::Row &pr = preview.rows[row];
        // The vertical header shows the place given by the preview and not the grid's own row
        // number.
        places << QString::number(pr.place);
        // A row counts as refused once, through its own reason or through a refused cell: two
        // refused cells in one row add 1 to the total, not 2.
        bool rowRefused = !pr.rowReason.isEmpty();
        for (int c = 0; c < pr.cells.size(); ++c) {
            const ImportPreview::Cell &cell = pr.cells[c];
            auto *item = new QTableWidgetItem(cell.text);
            QString tip = cell.reason;
            if (!pr.rowReason.isEmpty())
                tip = pr.rowReason;
            // A reason for the whole row colours each of its cells red and replaces their tool
            // tips. Otherwise a refused cell is red, a cell with only a reason is yellow, and the
            // rest keep their background.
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

    // The columns that stay empty, and a name column that cannot.
    const ImportRequest r = currentRequest();
    const QStringList unmapped = r.mapping->unmapped(targets);
    QStringList nameColumns;
    // Collects the target columns that need a source and have none; they decide whether the check
    // box is offered.
    for (const TargetColumn &c : targets) {
        if (c.needsSource && unmapped.contains(c.name))
            nameColumns << c.name;
    }
    // Ticking the box passes these columns on as allowed to stay empty. With one such column and
    // no tick, it is meant to remain in m_missing and hold back Import; the tick starts a new
    // preview that ends here again.
    m_missing = r.mapping->missingSources(targets, chkAllowEmpty->isChecked() ? nameColumns : QStringList());
    lblUnmapped->setVisible(!unmapped.isEmpty());
    QString unmappedText = ColumnMapping::unmappedWarning(unmapped) + QLatin1Char('.');
    if (!m_missing.isEmpty())
        unmappedText += tr(" Every row would be stored without %1: choose its source column above, or "
                           "tick the box below to import it empty.")
                            .arg(m_missing.join(QLatin1String(", ")));
    lblUnmapped->setText(unmappedText);
    lblUnmapped->setStyleSheet(nameColumns.isEmpty() ? QString() : QStringLiteral("color: #9c2a00"));
    chkAllowEmpty->setVisible(!nameColumns.isEmpty());
    chkAllowEmpty->setText(tr("&Allow %1 to stay empty").arg(nameColumns.join(QLatin1String(", "))));
    // Of the background results only this one enables Import; after a refused start
    // importRefused() does the same by m_missing.
    cmdImport->setEnabled(!m_running && m_missing.isEmpty());

    // The conditional binds more loosely than the plus signs, so encoding and delimiter are joined
    // only for text files; an Access source shows just its table.
    const QString kind = m_spec.kind == SourceSpec::Kind::Access ? tr("Access table %1").arg(m_spec.accessTable)
                                                                 : TextEncodings::name(m_spec.csv.encoding)
            + QStringLiteral(", ") + CsvReader::delimiterName(m_spec.csv.delimiter);
    // The three texts go in with one arg() call, so a percent sign and digit in a table name is
    // not taken for a place to fill.
    lblStatus->setText(tr("%1: the first %2 rows as they will be stored; %3 of them would be refused "
                          "(red; hold the mouse over a cell for the reason). Yellow: stored, with a "
                          "warning.")
                           .arg(kind, QString::number(preview.rows.size()), QString::number(refused)));
    emit previewShown();
}

void ImportDialog::openChoices(const QString &databasePath, Handlers handlers)
{
    m_handlers = std::move(handlers);
    // The name stands in the text twice, and one arg() fills both places. showBackup() later
    // replaces this notice with the actual path.
    lblBackup->setText(tr("Before it writes, %1 is copied beside itself (%1.before-import-<date-time>).")
                           .arg(QFileInfo(databasePath).fileName()));
    // Window-modal, and returns at once: the window's event loop goes on.
    setWindowModality(Qt::WindowModal);
    show();
    raise();
    activateWindow();
}

// The preview, the progress and the buttons are left out, so a running import can still be
// followed and cancelled.
void ImportDialog::setChoicesEnabled(bool enabled)
{
    m_choices->setEnabled(enabled);
    grdMapping->setEnabled(enabled);
    chkAllowEmpty->setEnabled(enabled);
}

void ImportDialog::startImport()
{
    // Return in the path field both ends the editing and presses the default button. The new path
    // has then just begun to be read, and the test of m_reading keeps the previous source from
    // being imported in its place.
    if (m_running || m_spec.path.isEmpty() || m_reading > 0 || !m_missing.isEmpty())
        return;
    // Set before the handler is called, because the command may call importRefused() from within
    // it, and that has to have the last word on the flag and the locked choices.
    m_running = true;
    cmdImport->setEnabled(false);
    setChoicesEnabled(false);
    prgImport->setValue(0);
    lblStatus->setText(tr("Importing..."));
    if (m_handlers.import)
        m_handlers.import(currentRequest());
}

// May be called while startImport() is still in its handler. The source, mapping and target are
// left as they were, so Import can be pressed again.
void ImportDialog::importRefused(const QString &why)
{
    m_running = false;
    setChoicesEnabled(true);
    cmdImport->setEnabled(m_missing.isEmpty());
    lblStatus->setText(why);
}

void ImportDialog::showBackup(const QString &path)
{
    lblBackup->setText(tr("The database before the import is kept as %1.").arg(QDir::toNativeSeparators(path)));
}

void ImportDialog::showProgress(qint64 rowsRead, double fraction)
{
    prgImport->setValue(int(fraction * 1000));
    // After a cancel the bar still moves, but the label goes on saying that the import is rolled
    // back.
    if (cmdCancel->isEnabled())
        lblStatus->setText(tr("%Ln rows read...", nullptr, int(rowsRead)));
}

void ImportDialog::askRefusals(const RefusalLog &refusals, qint64 importable)
{
    // Only a pointer is kept: the log belongs to the job, whose worker waits for the answer. It
    // must not be used after finished().
    m_refusals = &refusals;
    lstRefused->clear();
    for (const RefusalLog::Entry &e : refusals.first())
        lstRefused->addItem(RefusalLog::lineText(e));
    // Only the entries of first() are listed: with 250 refusals and 100 of them in first(), the
    // last line reads "... and 150 more".
    if (refusals.count() > refusals.first().size())
        lstRefused->addItem(
            tr("... and %1 more (Save List... writes them all)").arg(refusals.count() - refusals.first().size()));
    lblStatus->setText(tr("%1 rows are refused; %2 can be imported. Import the others, or Cancel (nothing is "
                          "imported then).")
                           .arg(refusals.count())
                           .arg(importable));
    for (QWidget *w : {static_cast<QWidget *>(lstRefused), static_cast<QWidget *>(cmdSaveRefused),
                       static_cast<QWidget *>(cmdImportOthers)})
        w->setVisible(true);
    // An earlier answer may have disabled the button.
    cmdImportOthers->setEnabled(true);
    cmdImportOthers->setFocus(Qt::OtherFocusReason);
}

// Saving does not answer the question: the import goes on waiting for Import the Others or Cancel.
void ImportDialog::saveRefused()
{
    if (!m_refusals)
        return;
    Prompter::FileRequest request;
    request.title = tr("Save the Refused Rows");
    request.filter = tr("CSV files (*.csv)|*.csv");
    request.defaultExt = QStringLiteral("CSV");
    request.save = true;
    const Prompter::FileAnswer answer = m_prompter.openFile(request);
    // The pointer is tested again because finished() can clear it while the operator is choosing a
    // file name.
    if (answer.cancelled || answer.fileName.isEmpty() || !m_refusals)
        return;
    if (QFileInfo::exists(answer.fileName)
        && m_prompter.message(tr("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(answer.fileName)),
                              Prompter::Buttons::OkCancel, Prompter::Icon::Question, applicationTitle())
            != Prompter::Answer::Ok)
        return;
    StepTrap trap;
    trap.attempt([&] { m_refusals->save(answer.fileName); });
    if (trap.failed())
        m_prompter.warn(trap.lastMessage());
    else
        lblStatus->setText(tr("The refused rows are saved in %1.").arg(QDir::toNativeSeparators(answer.fileName)));
}

void ImportDialog::finished(const ImportJob::Outcome &outcome)
{
    m_running = false;
    // The command destroys the job and its log soon after this call, so the pointer must not
    // outlast it.
    m_refusals = nullptr;
    lblStatus->setText(outcome.message);
    // Hidden directly and not through reject(), which would call the cancel handler for an import
    // that has already ended.
    hide();
}
