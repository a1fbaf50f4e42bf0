// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog: the preview marks refused cells with their reason, the mapping can be
// changed per column, columns without a source are named (a name column refused unless allowed
// empty), and File > Import runs through it to the refused rows and the import while the event
// loop goes on.
#include "../dataio/importfixtures.h"

#include "dataio/accessdatabase.h"
#include "dataio/dataiocommands.h"
#include "dataio/importdialog.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ImportFixtures;

namespace {

// Clicks the button once it is visible and enabled (the dialog shows it when the import asks).
void clickWhenShown(QWidget &dialog, const char *name)
{
    auto *timer = new QTimer(&dialog);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &dialog, name] {
        auto *button = dialog.findChild<QPushButton *>(QLatin1String(name));
        if (button && button->isVisible() && button->isEnabled()) {
            timer->stop();
            timer->deleteLater();
            button->click();
        }
    });
    timer->start(10);
}

// Sets the source and waits until its preview is shown (it is read on a thread of its own).
bool showSource(ImportDialog &dialog, const QString &path)
{
    QSignalSpy shown(&dialog, &ImportDialog::previewShown);
    dialog.setSourceFile(path);
    while (dialog.reading() || shown.isEmpty()) {
        if (!shown.wait(20000))
            return false;
    }
    return true;
}

bool settle(ImportDialog &dialog)
{
    QSignalSpy shown(&dialog, &ImportDialog::previewShown);
    while (dialog.reading()) {
        if (!shown.wait(20000))
            return false;
    }
    return true;
}

}   // namespace

class TstImportDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void previewMarksRefusedCells();
    void mappingChangedInTheDialog();
    void importThroughTheDialog();
    void columnsWithoutSource();
    void damagedAccessFileKeepsTheWindowRunning();

private:
    QString db() const { return m_dir->filePath("election1.mdb"); }
    QString csv() const { return m_dir->filePath("cands.csv"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstImportDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    makeDatabase(db());
    writeFile(csv(), "Ward No\tSl No\tF Name\tAge\n7\t1\tDora\t45\n7\tx\tEmil\t52\n7\t2\tSivasubramanianxx\t\n");
}

void TstImportDialog::previewMarksRefusedCells()
{
    ScriptedPrompter prompter;
    ImportDialog dialog(prompter);
    QVERIFY(showSource(dialog, csv()));
    QCOMPARE(dialog.findChild<QComboBox *>("cboDelimiter")->currentText(), QString("Tab"));
    QCOMPARE(dialog.findChild<QComboBox *>("cboEncoding")->currentText(), QString("UTF-8"));
    dialog.findChild<QComboBox *>("cboTarget")->setCurrentText("CandList");
    QVERIFY(settle(dialog));
    auto *grid = dialog.findChild<QTableWidget *>("grdPreview");
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->verticalHeaderItem(1)->text(), QString("3"));   // the line number
    QCOMPARE(grid->item(0, 2)->text(), QString("Dora"));
    QCOMPARE(grid->item(1, 1)->text(), QString("x"));
    QVERIFY(grid->item(1, 1)->toolTip().contains("SlNo: not a whole number"));
    QVERIFY(grid->item(2, 2)->toolTip().contains("longer than the unit's field of 15"));
    QVERIFY(grid->item(0, 2)->toolTip().isEmpty());
    QVERIFY(dialog.findChild<QLabel *>("lblStatus")->text().contains("1 of them would be refused"));
    QVERIFY(prompter.verify());
}

void TstImportDialog::mappingChangedInTheDialog()
{
    ScriptedPrompter prompter;
    ImportDialog dialog(prompter);
    QVERIFY(showSource(dialog, csv()));
    dialog.findChild<QComboBox *>("cboTarget")->setCurrentText("CandList");
    QVERIFY(settle(dialog));
    auto *lname = dialog.findChild<QComboBox *>("cboMapLName");
    QVERIFY(lname);
    QCOMPARE(lname->currentText(), QString("(none)"));
    lname->setCurrentText("F Name");
    emit lname->activated(lname->currentIndex());
    QVERIFY(settle(dialog));
    const ImportRequest r = dialog.currentRequest();
    QCOMPARE(r.mapping->sourceFor(4), 2);   // LName <- F Name
    QCOMPARE(r.mapping->sourceFor(2), 2);   // FName <- F Name, by its name
    QCOMPARE(dialog.findChild<QTableWidget *>("grdPreview")->item(0, 4)->text(), QString("Dora"));
}

void TstImportDialog::importThroughTheDialog()
{
    ScriptedPrompter prompter;
    prompter.expectFile(csv());                     // Browse...
    prompter.expectMessage(Prompter::Answer::Ok);   // the closing report
    ImportDialog dialog(prompter);
    ImportCommand command(prompter, dialog, db(), [] { return dataCommandBusyReason(false, false); });
    QSignalSpy done(&command, &ImportCommand::finished);
    QVERIFY(command.start());
    QVERIFY(dialog.isVisible());   // shown, and start() has returned
    QSignalSpy shown(&dialog, &ImportDialog::previewShown);
    dialog.findChild<QPushButton *>("cmdBrowse")->click();
    QVERIFY(shown.wait(20000));
    dialog.findChild<QComboBox *>("cboTarget")->setCurrentText("CandList");
    QVERIFY(settle(dialog));
    clickWhenShown(dialog, "cmdImportOthers");
    dialog.findChild<QPushButton *>("cmdImport")->click();
    QVERIFY(done.wait(60000));
    QCOMPARE(done.first().first().toBool(), true);
    QVERIFY(
        dialog.findChild<QListWidget *>("lstRefused")->item(0)->text().startsWith("line 3: SlNo: not a whole number"));
    QVERIFY(dialog.findChild<QLabel *>("lblBackup")->text().contains("election1.mdb.before-import-"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rows(db(), "CandList").size(), 2);
    QVERIFY(prompter.messages().last().text.startsWith("2 rows imported"));
    QVERIFY(prompter.verify());
}

// "First Name" and its kin fill their columns; a list without a name column is not imported
// until the operator allows the names to stay empty.
void TstImportDialog::columnsWithoutSource()
{
    writeFile(m_dir->filePath("voters.csv"),
              "Ward No,Booth No,Serial No,First Name,Middle Name,Last Name\n7,3,1,Anil,Kumar,Patil\n");
    writeFile(m_dir->filePath("nameless.csv"), "Ward No,Booth No,Sl No,Given\n7,3,1,Anil\n");
    ScriptedPrompter prompter;
    ImportDialog dialog(prompter);
    QVERIFY(showSource(dialog, m_dir->filePath("voters.csv")));
    auto *unmapped = dialog.findChild<QLabel *>("lblUnmapped");
    auto *allow = dialog.findChild<QCheckBox *>("chkAllowEmpty");
    auto *import = dialog.findChild<QPushButton *>("cmdImport");
    QCOMPARE(dialog.findChild<QComboBox *>("cboMapFName")->currentText(), QString("First Name"));
    QCOMPARE(dialog.findChild<QComboBox *>("cboMapSlNo")->currentText(), QString("Serial No"));
    QCOMPARE(dialog.findChild<QTableWidget *>("grdPreview")->item(0, 6)->text(), QString("Patil"));
    QCOMPARE(unmapped->text(),
             QString("City, Sex, Age, DOB, Address1, Address2 have no source column: they will "
                     "be empty."));
    QVERIFY(allow->isHidden());
    QVERIFY(import->isEnabled());

    // A typed path is read like a chosen one.
    auto *source = dialog.findChild<QLineEdit *>("txtSource");
    QSignalSpy shown(&dialog, &ImportDialog::previewShown);
    source->setText(m_dir->filePath("nameless.csv"));
    emit source->editingFinished();
    QVERIFY(shown.wait(20000));
    QVERIFY(settle(dialog));
    QVERIFY2(unmapped->text().startsWith("City, FName, MName, LName"), qPrintable(unmapped->text()));
    QVERIFY(unmapped->text().contains("Every row would be stored without FName"));
    QVERIFY(!allow->isHidden());
    QVERIFY(!import->isEnabled());
    allow->setChecked(true);
    QVERIFY(settle(dialog));
    QVERIFY(import->isEnabled());
    QCOMPARE(dialog.currentRequest().allowEmpty, QStringList{"FName"});
    QVERIFY(prompter.verify());
}

// A truncated Access file makes libmdb loop: the reader stops at its limits while the dialog's
// event loop keeps running, and the dialog says what the file is.
void TstImportDialog::damagedAccessFileKeepsTheWindowRunning()
{
    if (accessFixtures().isEmpty())
        QSKIP("The Access fixtures (../shared/fixtures/access) are not there");
    QFile whole(accessFixtures() + "/jet3-types.mdb");
    QVERIFY(whole.open(QIODevice::ReadOnly));
    writeFile(m_dir->filePath("damaged.mdb"), whole.read(whole.size() * 8 / 10));
    const AccessDatabase::Limits before = AccessDatabase::limits();
    AccessDatabase::Limits limits = before;
    limits.memoryMb = 128;
    limits.catalogueSeconds = 2;
    AccessDatabase::setLimits(limits);
    ScriptedPrompter prompter;
    ImportDialog dialog(prompter);
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QSignalSpy shown(&dialog, &ImportDialog::previewShown);
    dialog.setSourceFile(m_dir->filePath("damaged.mdb"));
    QVERIFY(dialog.reading());
    QVERIFY(shown.wait(30000));
    AccessDatabase::setLimits(before);
    const QString status = dialog.findChild<QLabel *>("lblStatus")->text();
    QVERIFY2(status.contains("damaged Access file"), qPrintable(status));
    QVERIFY2(ticks > 5, qPrintable(QString::number(ticks)));   // the event loop ran meanwhile
    QVERIFY(!dialog.findChild<QPushButton *>("cmdImport")->isEnabled());
    QVERIFY(prompter.verify());
}

QTEST_MAIN(TstImportDialog)
#include "tst_importdialog.moc"
