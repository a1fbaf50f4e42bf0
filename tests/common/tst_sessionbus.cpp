// SPDX-License-Identifier: GPL-3.0-or-later
// The session bus named before the application starts: never an autolaunch, never a bus the
// environment already names replaced.
#include "common/sessionbus.h"

#include <QTest>

// Checks which bus address SessionBus::addressFor picks. The rows pass the current address, the
// runtime folder and whether the bus exists as plain values, so neither the environment nor the
// disk has to be prepared.
class TestSessionBus : public QObject
{
    Q_OBJECT
private slots:
    void addressFor_data();
    void addressFor();
};

void TestSessionBus::addressFor_data()
{
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("runtimeDir");
    QTest::addColumn<bool>("busExists");
    QTest::addColumn<QByteArray>("expected");
    // The empty result means that there is nothing to set: the given address stays, although the
    // user's socket exists too.
    QTest::newRow("a bus given is kept") << QByteArray("unix:path=/run/user/1000/bus") << QByteArray("/run/user/1000")
                                         << true << QByteArray();
    QTest::newRow("a bus given is kept without a runtime folder")
        << QByteArray("unix:abstract=/tmp/dbus-x") << QByteArray() << false << QByteArray();
    QTest::newRow("the user's bus socket")
        << QByteArray() << QByteArray("/run/user/1000") << true << QByteArray("unix:path=/run/user/1000/bus");
    // Two blanks count as no address, so one is built from the folder: /run/user/7 gives
    // unix:path=/run/user/7/bus.
    QTest::newRow("empty is as unset") << QByteArray("  ") << QByteArray("/run/user/7") << true
                                       << QByteArray("unix:path=/run/user/7/bus");
    // The answer is not empty here, because a D-Bus client that finds no address set may
    // autolaunch a bus.
    QTest::newRow("runtime folder without a bus")
        << QByteArray() << QByteArray("/run/user/1000") << false << QByteArray("disabled:");
    QTest::newRow("no runtime folder") << QByteArray() << QByteArray() << false << QByteArray("disabled:");
}

void TestSessionBus::addressFor()
{
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, runtimeDir);
    QFETCH(bool, busExists);
    QFETCH(QByteArray, expected);
    QCOMPARE(SessionBus::addressFor(current, runtimeDir, busExists), expected);
}

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
