// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "config/linecontrol.h"
#include "serial/serialport.h"
#include "support/fakeserialdevice.h"
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"

#include <QtTest>

namespace {

// Drives LineControl with a fake device, a scripted prompter and fake window controls, and checks
// the boxes it shows, the value the port ends up with and the check mark in the menu. Each command
// test builds its own Rig, queues the answers before a command that will prompt, runs it and then
// verifies the script. The three numeric commands share one data-driven test, in which a Member
// value picks the getter, setter, command and texts through info().
enum class Member {
    InputLen,
    RThreshold,
    SThreshold
};

// The member pointers let one test body serve all three numbers: (rig.port.*m.set)(7) calls the
// setter the row has chosen. They hold no object; the port and the control are supplied at the
// call.
struct MemberInfo
{
    int (SerialPort::*get)() const;
    void (SerialPort::*set)(int);
    void (LineControl::*command)();
    const char *prompt;
    const char *title;
};

MemberInfo info(Member m)
{
    switch (m) {
    case Member::InputLen:
        return {&SerialPort::inputLen, &SerialPort::setInputLen, &LineControl::inputLen,
                "Enter New InputLen:", "InputLen"};
    case Member::RThreshold:
        return {&SerialPort::rThreshold, &SerialPort::setRThreshold, &LineControl::rThreshold,
                "Enter New RThreshold:", "RThreshold"};
    // Leaves the switch for the return below it. The function thus returns on each path, and the
    // switch needs no default, so a compiler can warn when a new enumerator is not handled.
    case Member::SThreshold: break;
    }
    return {&SerialPort::sThreshold, &SerialPort::setSThreshold, &LineControl::sThreshold, "Enter New SThreshold Value",
            "SThreshold"};
}

// Members are built in the order they are declared, so control stands last: it is made from port,
// prompter and window, and it is destroyed before them.
struct Rig
{
    // The port owns the device through the unique_ptr made on the next line; this pointer only
    // watches it, must be set before port is built and must not be deleted here.
    FakeSerialDevice *device = new FakeSerialDevice;
    SerialPort port{std::unique_ptr<SerialDevice>(device), [](int n) { return QStringLiteral("/dev/fake%1").arg(n); }};
    ScriptedPrompter prompter;
    FakeWindowControls window;
    LineControl control{port, prompter, window};
};

// The text the port itself gives when it refuses a value for a member.
QString refusal(Member m, int value)
{
    // A port of its own keeps the refused value away from the port under test. It is never opened,
    // so it needs no device names.
    SerialPort scratch(std::make_unique<FakeSerialDevice>(), {});
    try {
        (scratch.*info(m).set)(value);
    } catch (const OperationError &e) {
        return e.message();
    }
    // Reached when the setter accepts the value; the empty text then stands for no refusal.
    return {};
}

}   // namespace

// Lets the enum travel through addColumn and QFETCH. The macro belongs at global scope, hence its
// place after the namespace is closed.
Q_DECLARE_METATYPE(Member)

class TestLineControl : public QObject
{
    Q_OBJECT
private slots:
    void defaultText();
    void numberCommand_data();
    void numberCommand();
    void parityReplace_data();
    void parityReplace();
    void dtrToggle();
    void dtrRefused();
    void lineState_data();
    void lineState();
};

void TestLineControl::defaultText()
{
    // A number that is not negative gets a blank where the minus sign would stand, so 17 gives "
    // 17" and -5 stays "-5".
    QCOMPARE(LineControl::defaultText(0), QStringLiteral(" 0"));
    QCOMPARE(LineControl::defaultText(17), QStringLiteral(" 17"));
    QCOMPARE(LineControl::defaultText(-5), QStringLiteral("-5"));
    QCOMPARE(LineControl::defaultText(-32768), QStringLiteral("-32768"));
}

void TestLineControl::numberCommand_data()
{
    QTest::addColumn<Member>("member");
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("answer");   // the empty text: cancelled or answered empty
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("warned");

    const std::pair<Member, const char *> members[] = {
        {Member::InputLen, "InputLen"}, {Member::RThreshold, "RThreshold"}, {Member::SThreshold, "SThreshold"}};
    for (const auto &[m, name] : members) {
        // Puts the member's name before the row's, as in "InputLen: from zero", so that the three
        // passes give different tags. The capture is written name = name because a structured
        // binding cannot be captured directly before C++20.
        const auto row = [name = name](const char *what) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), QLatin1String(what))));
        };
        row("from zero") << m << 0 << "12" << 12 << false;
        // An empty answer keeps the 7, whereas "many" two rows below is an answer and stores 0.
        row("cancel or empty") << m << 7 << "" << 7 << false;
        row("blanks between digits") << m << 7 << " 1 0 0" << 100 << false;
        row("letters read as 0") << m << 7 << "many" << 0 << false;
        row("half to even, down") << m << 7 << "2.5" << 2 << false;
        row("half to even, up") << m << 7 << "3.5" << 4 << false;
        // One above the largest 16-bit number: the reading itself fails with "Overflow", and the
        // port keeps 7.
        row("beyond 16 bits") << m << 7 << "32768" << 7 << true;
        // -2.5 is read as -2, which fits into 16 bits, so here it is the port's setter that
        // refuses.
        row("negative refused by the port") << m << 7 << "-2.5" << 7 << true;
    }
}

void TestLineControl::numberCommand()
{
    QFETCH(Member, member);
    QFETCH(int, initial);
    QFETCH(QString, answer);
    QFETCH(int, expected);
    QFETCH(bool, warned);
    const MemberInfo m = info(member);

    Rig rig;
    (rig.port.*m.set)(initial);
    // The script must be complete before the command runs, since the prompter answers from it
    // during the call.
    rig.prompter.expectInput(answer);
    if (warned)
        rig.prompter.expectMessage(Prompter::Answer::Ok);

    (rig.control.*m.command)();

    QString why;
    // A failed check leaves the slot, so first() below is not reached when the question was never
    // asked.
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    const auto &asked = rig.prompter.asked();
    QCOMPARE(asked.first().kind, ScriptedPrompter::Asked::Input);
    QCOMPARE(asked.first().text, QLatin1String(m.prompt));
    QCOMPARE(asked.first().title, QLatin1String(m.title));
    QCOMPARE(asked.first().defaultText, LineControl::defaultText(initial));
    QCOMPARE((rig.port.*m.get)(), expected);

    if (warned) {
        const auto box = rig.prompter.messages().first();
        // The warning has two sources. A negative answer was read as -2 and refused by the port,
        // so the expected text is taken from a scratch port; the other warned row fails while it
        // is read.
        const QString text = answer.startsWith(QLatin1Char('-')) ? refusal(member, -2) : QStringLiteral("Overflow");
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, Prompter::Icon::Warning);
        QCOMPARE(box.buttons, Prompter::Buttons::Ok);
        QCOMPARE(box.title, applicationTitle());
    }
}

void TestLineControl::parityReplace_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one character") << "#"
                                   << "#";
    QTest::newRow("several characters: the first") << "xyz"
                                                   << "x";
    // Blanks are not trimmed: " z" gives the blank, not the z.
    QTest::newRow("a leading blank counts") << " z"
                                            << " ";
    // Unlike in the numeric commands, the empty text is a value here and replaces the character
    // held before.
    QTest::newRow("cancel clears it") << ""
                                      << "";
}

void TestLineControl::parityReplace()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);

    Rig rig;
    rig.prompter.expectInput(answer);
    rig.control.parityReplace();

    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    const auto asked = rig.prompter.asked().first();
    QCOMPARE(asked.text, QStringLiteral("Enter Replace Character"));
    QCOMPARE(asked.title, QStringLiteral("ParityReplace"));
    QCOMPARE(asked.defaultText, QStringLiteral("?"));
    QCOMPARE(rig.port.parityReplace(), expected);
}

void TestLineControl::dtrToggle()
{
    Rig rig;
    rig.port.setPortOpen(true);
    // The starting state is read from the port, so the comparisons below state only that it is
    // reversed and then restored.
    const bool before = rig.port.dtrEnable();
    QVERIFY(!rig.window.commandChecked(QStringLiteral("mnuDTREnable")));

    // One call has to change three places together: the port's property, the device's line and the
    // check mark.
    rig.control.dtrEnable();
    QCOMPARE(rig.port.dtrEnable(), !before);
    QCOMPARE(rig.device->dtr(), !before);
    QCOMPARE(rig.window.commandChecked(QStringLiteral("mnuDTREnable")), !before);

    rig.control.dtrEnable();
    QCOMPARE(rig.port.dtrEnable(), before);
    QCOMPARE(rig.device->dtr(), before);
    QCOMPARE(rig.window.commandChecked(QStringLiteral("mnuDTREnable")), before);
    QVERIFY(rig.prompter.asked().isEmpty());
    QVERIFY(rig.port.portOpen());
}

void TestLineControl::dtrRefused()
{
    // The toggle has no failure of its own in the menu; a refusing driver is still told, and the
    // check mark shows what the port holds.
    Rig rig;
    rig.port.setPortOpen(true);
    // Set after the port is open, so that the refusal is met by the toggle.
    rig.device->setDtrError(QStringLiteral("DTR refused"));
    const bool before = rig.port.dtrEnable();
    rig.prompter.expectMessage(Prompter::Answer::Ok);

    rig.control.dtrEnable();

    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    QCOMPARE(rig.prompter.messages().first().text, QStringLiteral("DTR refused"));
    QCOMPARE(rig.port.dtrEnable(), before);
    QCOMPARE(rig.window.commandChecked(QStringLiteral("mnuDTREnable")), before);
}

void TestLineControl::lineState_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("pinsKnown");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("text");

    // Makes six rows, such as "CTSHolding held", which expects "CTSHolding = True".
    for (const char *line : {"CD", "CTS", "DSR"}) {
        const QString name = QLatin1String(line) + QLatin1String("Holding");
        QTest::newRow(qPrintable(name + QLatin1String(" held")))
            << line << true << true << true << name + QLatin1String(" = True");
        QTest::newRow(qPrintable(name + QLatin1String(" not held")))
            << line << true << true << false << name + QLatin1String(" = False");
    }
    // held is true, but the device reports no pins at all; the answer must say so and not show a
    // state.
    QTest::newRow("device without modem lines")
        << "CTS" << true << false << true << "CTSHolding = not available (the device has no modem lines)";
    // The empty text marks the row in which the query is refused.
    QTest::newRow("closed port") << "DSR" << false << true << true << QString();
}

void TestLineControl::lineState()
{
    QFETCH(QString, line);
    QFETCH(bool, open);
    QFETCH(bool, pinsKnown);
    QFETCH(bool, held);
    QFETCH(QString, text);

    Rig rig;
    SerialDevice::Pins pins;
    // Only the asked line carries the state, so a query that reads the wrong one shows.
    pins.cd = line == QLatin1String("CD") ? held : !held;
    pins.cts = line == QLatin1String("CTS") ? held : !held;
    pins.dsr = line == QLatin1String("DSR") ? held : !held;
    // nullopt stands for a device without modem lines, which differs from pins that are all off.
    rig.device->setPins(pinsKnown ? std::optional<SerialDevice::Pins>(pins) : std::nullopt);
    if (open)
        rig.port.setPortOpen(true);
    rig.prompter.expectMessage(Prompter::Answer::Ok);

    if (line == QLatin1String("CD"))
        rig.control.cdHolding();
    else if (line == QLatin1String("CTS"))
        rig.control.ctsHolding();
    else
        rig.control.dsrHolding();

    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    const auto box = rig.prompter.messages().first();
    QCOMPARE(box.buttons, Prompter::Buttons::Ok);
    QCOMPARE(box.title, applicationTitle());
    if (text.isEmpty()) {
        // A query the port refuses (closed port) is reported, not shown as "False".
        QCOMPARE(box.icon, Prompter::Icon::Warning);
        // The wording of the refusal is left open; only the form of an answer, as in "DSRHolding =
        // False", is ruled out.
        QVERIFY(!box.text.contains(QLatin1String(" = ")));
    } else {
        QCOMPARE(box.icon, Prompter::Icon::None);
        QCOMPARE(box.text, text);
    }
}

// No widget is created here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestLineControl)
#include "tst_linecontrol.moc"
