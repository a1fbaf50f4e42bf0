// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's dialogs as the program shows them: every box takes the keyboard focus, so that
// Return gives its default answer, also when no other window of the program is on screen.
#include "app/qtprompter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

class TestQtPrompter : public QObject
{
    Q_OBJECT
private slots:
    void returnAnswersTheBox_data();
    void returnAnswersTheBox();
    void returnAcceptsTheInputBox();
};

namespace {

// Presses Return on whatever has the keyboard focus once a dialog is active; records whether the
// focus was inside the dialog.
void pressReturnInDialog(bool *focusInDialog)
{
    QTimer::singleShot(50, qApp, [focusInDialog] {
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *focus = QApplication::focusWidget();
        *focusInDialog = modal && focus && modal->isAncestorOf(focus) && QApplication::activeWindow() == modal;
        if (modal)
            QTest::keyClick(focus ? focus : modal, Qt::Key_Return);
    });
}

}   // namespace

void TestQtPrompter::returnAnswersTheBox_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("safe");   // the question's safe answer; -1: a plain message box
    QTest::addColumn<int>("answer");
    using B = Prompter::Buttons;
    using A = Prompter::Answer;
    QTest::newRow("OK") << int(B::Ok) << -1 << int(A::Ok);
    QTest::newRow("OK, Cancel") << int(B::OkCancel) << -1 << int(A::Ok);
    QTest::newRow("Yes, No") << int(B::YesNo) << -1 << int(A::Yes);
    QTest::newRow("Yes, No, Cancel") << int(B::YesNoCancel) << -1 << int(A::Yes);
    QTest::newRow("Retry, Cancel") << int(B::RetryCancel) << -1 << int(A::Retry);
    QTest::newRow("Abort, Retry, Ignore") << int(B::AbortRetryIgnore) << -1 << int(A::Abort);
    // A question that ends or loses something: Return gives the safe answer.
    QTest::newRow("Yes, No: No the safe one") << int(B::YesNo) << int(A::No) << int(A::No);
    QTest::newRow("Yes, No, Cancel: No the safe one") << int(B::YesNoCancel) << int(A::No) << int(A::No);
    QTest::newRow("OK, Cancel: Cancel the safe one") << int(B::OkCancel) << int(A::Cancel) << int(A::Cancel);
}

void TestQtPrompter::returnAnswersTheBox()
{
    QFETCH(int, buttons);
    QFETCH(int, safe);
    QFETCH(int, answer);
    QtPrompter prompter(nullptr);   // as at start-up, before the main window is shown
    bool focusInDialog = false;
    pressReturnInDialog(&focusInDialog);
    const QString text = QStringLiteral("Something to answer");
    const auto got = safe < 0 ? prompter.message(text, Prompter::Buttons(buttons), Prompter::Icon::Warning, QString())
                              : prompter.question(text, Prompter::Buttons(buttons), Prompter::Icon::Question, QString(),
                                                  Prompter::Answer(safe));
    QVERIFY(focusInDialog);
    QCOMPARE(int(got), answer);
}

void TestQtPrompter::returnAcceptsTheInputBox()
{
    QtPrompter prompter(nullptr);
    bool focusInDialog = false;
    pressReturnInDialog(&focusInDialog);
    QCOMPARE(prompter.input(QStringLiteral("Number:"), QString(), QStringLiteral("5550123")),
             QStringLiteral("5550123"));
    QVERIFY(focusInDialog);
}

QTEST_MAIN(TestQtPrompter)
#include "tst_qtprompter.moc"
