// SPDX-License-Identifier: GPL-3.0-or-later
// The transmission's cancel window: its controls, Cancel by button and Esc, and coming back in
// front when the main window is activated during a transmission.
#include "modem/frmcancelsend.h"
#include "modem/transmitstate.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

class TestFrmCancelSend : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void cancelByButtonAndEsc();
    void comesBackWhileSending_data();
    void comesBackWhileSending();
};

void TestFrmCancelSend::layout()
{
    // Declared before the form, and so destroyed after it, because the form is attached to this
    // object.
    TransmitState transmit;
    FrmCancelSend form;
    form.attach(transmit);
    QCOMPARE(form.objectName(), QStringLiteral("frmCancelSend"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Transmitting Text File - Kestrun Terminal"));
    QVERIFY(!form.isModal());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    // The controls are looked up by type and object name, so renaming one in the form makes
    // findChild() return null. The check below stops the test before a null pointer is used.
    auto *label1 = form.findChild<QLabel *>(QStringLiteral("Label1"));
    auto *command1 = form.findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(label1 && command1);
    QCOMPARE(label1->text(), QString());
    QCOMPARE(command1->text(), QStringLiteral("Cancel"));

    form.setLabelText(QStringLiteral("Transmitting Text File - /tmp/a.txt"));
    QCOMPARE(label1->text(), QStringLiteral("Transmitting Text File - /tmp/a.txt"));
    form.setProgress(512, 2048);
    // The bar counts in thousandths, not percent: 512 of 2048 is a quarter, hence 250.
    QCOMPARE(form.findChild<QProgressBar *>(QStringLiteral("prgSent"))->value(), 250);
    const QString progress = form.findChild<QLabel *>(QStringLiteral("lblProgress"))->text();
    // Only the number of bytes sent is required, which leaves the rest of the wording free.
    QVERIFY2(progress.contains(QStringLiteral("512")), qPrintable(progress));
    form.setNotice(QStringLiteral("waiting for the far end"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lblNotice"))->text(), QStringLiteral("waiting for the far end"));
}

void TestFrmCancelSend::cancelByButtonAndEsc()
{
    TransmitState transmit;
    FrmCancelSend form;
    form.attach(transmit);
    form.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    transmit.cancelTransmit = false;
    form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    QVERIFY(transmit.cancelTransmit);

    // Cleared again, since the click has already set it; otherwise the check after Esc would pass
    // without the key doing anything.
    transmit.cancelTransmit = false;
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(transmit.cancelTransmit);
    // Cancel only sets the flag: the transmission hides the window when it has stopped.
    QVERIFY(form.isVisible());
}

void TestFrmCancelSend::comesBackWhileSending_data()
{
    QTest::addColumn<bool>("sending");
    QTest::newRow("transmission running") << true;
    QTest::newRow("idle") << false;
}

void TestFrmCancelSend::comesBackWhileSending()
{
    QFETCH(bool, sending);
    TransmitState transmit;
    // The flag doubles as the sign of a running transmission: false means one is under way, true
    // means idle or cancelled.
    transmit.cancelTransmit = !sending;
    FrmCancelSend form;
    form.attach(transmit);
    form.showWindow();
    // Hidden after being shown, so a window visible at the end can only have been brought back by
    // mainWindowActivated().
    form.hide();   // pushed away by the window system, or never shown
    form.mainWindowActivated();
    QCOMPARE(form.isVisible(), sending);
}

// The form is a real widget and needs a QApplication, which the guiless variant of this macro does
// not create.
QTEST_MAIN(TestFrmCancelSend)
#include "tst_frmcancelsend.moc"
