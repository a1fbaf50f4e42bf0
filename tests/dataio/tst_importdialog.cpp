// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog: the preview marks refused cells with their reason, the mapping can be
// changed per column, and File > Import runs through it to the refused rows and the import.
#include "../dataio/importfixtures.h"

#include "dataio/dataiocommands.h"
#include "dataio/importdialog.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ImportFixtures;

namespace {

// Clicks the button once it is visible and enabled (the dialog waits for it in a loop of its own).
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

}   // namespace

class TstImportDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void previewMarksRefusedCells();
    void mappingChangedInTheDialog();
    void importThroughTheDialog();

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
    dialog.setSourceFile(csv());
    QCOMPARE(dialog.findChild<QComboBox *>("cboDelimiter")->currentText(), QString("Tab"));
    QCOMPARE(dialog.findChild<QComboBox *>("cboEncoding")->currentText(), QString("UTF-8"));
    dialog.findChild<QComboBox *>("cboTarget")->setCurrentText("CandList");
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
    dialog.setSourceFile(csv());
    dialog.findChild<QComboBox *>("cboTarget")->setCurrentText("CandList");
    auto *lname = dialog.findChild<QComboBox *>("cboMapLName");
    QVERIFY(lname);
    QCOMPARE(lname->currentText(), QString("(none)"));
    lname->setCurrentText("F Name");
    emit lname->activated(lname->currentIndex());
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
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QPushButton *>("cmdBrowse")->click();
        dialog.findChild<QComboBox *>("cboTarget")->setCurrentText("CandList");
        dialog.findChild<QPushButton *>("cmdImport")->click();
    });
    clickWhenShown(dialog, "cmdImportOthers");
    ImportCommand command(prompter, dialog, db(), [] { return dataCommandBusyReason(false, false); });
    QVERIFY(command.run());
    QVERIFY(
        dialog.findChild<QListWidget *>("lstRefused")->item(0)->text().startsWith("line 3: SlNo: not a whole number"));
    QVERIFY(dialog.findChild<QLabel *>("lblBackup")->text().contains("election1.mdb.before-import-"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(rows(db(), "CandList").size(), 2);
    QVERIFY(prompter.messages().last().text.startsWith("2 rows imported"));
    QVERIFY(prompter.verify());
}

QTEST_MAIN(TstImportDialog)
#include "tst_importdialog.moc"
