// SPDX-License-Identifier: GPL-3.0-or-later
// The table of the window's controls: each command named once, in the order of its enum, its menu
// item and tool bar button found by their names.
#include "common/controls.h"

#include <QSet>
#include <QtTest>

// Checks that the command table, the names and the tool bar order agree with one another. The
// table is walked by index against the enum; then names of commands, panels, timers, boxes and
// grids are looked up and must give back the value they came from. The tool bar order goes through
// a separate lookup that takes button keys only. The slots share no state, so their order does not
// matter.
class TestControls : public QObject
{
    Q_OBJECT
private slots:
    void tableFollowsTheEnum();
    void namesAreUniqueAndFoundAgain();
    void toolBarKeysAreExact();
};

void TestControls::tableFollowsTheEnum()
{
    int count = 0;
    const CommandInfo *table = commandTable(&count);
    QCOMPARE(count, CommandCount);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(int(table[i].command), i);
        // Comparing addresses shows that commandInfo returns a reference into this same table, not
        // a copy.
        QCOMPARE(&commandInfo(Command(i)), &table[i]);
    }
}

void TestControls::namesAreUniqueAndFoundAgain()
{
    // Menu names and button keys go into one set because commandForName takes both, so a name used
    // twice would be ambiguous.
    QSet<QString> names;
    int count = 0;
    const CommandInfo *table = commandTable(&count);
    for (int i = 0; i < count; ++i) {
        const Command c = table[i].command;
        QVERIFY2(!names.contains(menuName(c)), table[i].menuName);
        names.insert(menuName(c));
        QCOMPARE(commandForName(menuName(c)), std::optional<Command>(c));
        // A command without a button has an empty key; two of those would fail the uniqueness
        // check.
        if (!buttonKey(c).isEmpty()) {
            QVERIFY2(!names.contains(buttonKey(c)), table[i].buttonKey);
            names.insert(buttonKey(c));
            QCOMPARE(commandForName(buttonKey(c)), std::optional<Command>(c));
        }
    }
    for (int i = 0; i < PanelCount; ++i)
        QCOMPARE(panelForKey(panelKey(Panel(i))), std::optional<Panel>(Panel(i)));
    for (WindowTimer t : {WindowTimer::ConnectClock, WindowTimer::StatusReset, WindowTimer::ShortYield})
        QCOMPARE(timerForName(timerName(t)), std::optional<WindowTimer>(t));
    for (HeaderBox b : {HeaderBox::City, HeaderBox::Booth, HeaderBox::WardNo, HeaderBox::Seats, HeaderBox::Candidates})
        QCOMPARE(boxForName(boxName(b)), std::optional<HeaderBox>(b));
    for (Grid g : {Grid::Voters, Grid::Candidates, Grid::Results})
        QCOMPARE(gridForName(gridName(g)), std::optional<Grid>(g));
    for (DataControl d : {DataControl::Voters, DataControl::Candidates, DataControl::Results})
        QCOMPARE(dataControlForName(dataControlName(d)), std::optional<DataControl>(d));
    QVERIFY(!commandForName(u"mnuNothing"));
    QVERIFY(!panelForKey(u"status"));
}

void TestControls::toolBarKeysAreExact()
{
    int count = 0;
    const Command *order = toolBarOrder(&count);
    QCOMPARE(count, 6);
    for (int i = 0; i < count; ++i) {
        const QString key = buttonKey(order[i]);
        QVERIFY(!key.isEmpty());
        QCOMPARE(commandForButtonKey(key), std::optional<Command>(order[i]));
        // This holds only if each key contains a capital letter, as a key in lower case would be
        // found again.
        QVERIFY(!commandForButtonKey(key.toLower()));
        QVERIFY(!commandForButtonKey(menuName(order[i])));   // a menu item's name is not a key
    }
}

QTEST_GUILESS_MAIN(TestControls)
#include "tst_controls.moc"
