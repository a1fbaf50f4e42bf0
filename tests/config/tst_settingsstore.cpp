// SPDX-License-Identifier: GPL-3.0-or-later
// The per-user settings store: round trip of the port settings text, missing and garbled files,
// the port device map, replacing the file as a whole when saving, and the monitor pane's keys.
#include "config/monitorsettings.h"
#include "config/settingsstore.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Checks SettingsStore and MonitorSettings through real ini files. Qt Test runs the private slots,
// and a slot ending in _data fills the table of rows for its namesake. Apart from the user
// location check, the tests work in a temporary directory of their own and share no members, so
// none relies on what another wrote. To prove that a value reached the disk, they open a second
// store on the same path and read it there.
class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void missingKeyAndFileReadEmpty();
    void garbledFileReadsAsEmpty();
    void handWrittenCommasStillOneText();
    void portDevices();
    void saveReplacesTheFileWhole();
    void userStoreLocation();
    void monitorSettings_data();
    void monitorSettings();
};

void TestSettingsStore::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("settings text") << "9600,n,8,1";
    // The commas must come back as part of one text, not split the value into a list.
    QTest::newRow("one and a half stop bits") << "115200,e,7,1.5";
    QTest::newRow("boolean") << "True";
    // The outer spaces must survive: the store keeps text exactly, and trimming is left to callers
    // such as setPortDevice.
    QTest::newRow("spaces and equals") << " a = b ";
    QTest::newRow("device path") << "/dev/pts/3";
}

void TestSettingsStore::roundTrip()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString ini = dir.filePath("k.ini");
    {
        // The inner scope destroys the writing store first, so the second one can get the value
        // only from the file.
        SettingsStore store(ini);
        QVERIFY(store.setValue("Properties", "Settings", value));
    }
    SettingsStore again(ini);
    QCOMPARE(again.value("Properties", "Settings"), value);
}

void TestSettingsStore::missingKeyAndFileReadEmpty()
{
    QTemporaryDir dir;
    // The directory "none" does not exist yet: reading must cope with that, and the first save has
    // to create it.
    SettingsStore store(dir.filePath("none/k.ini"));
    QCOMPARE(store.value("Properties", "Settings"), QString());
    QVERIFY(store.setValue("Properties", "Echo", "False"));
    QCOMPARE(SettingsStore(dir.filePath("none/k.ini")).value("Properties", "Echo"), QStringLiteral("False"));
}

void TestSettingsStore::garbledFileReadsAsEmpty()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("k.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An unclosed section header, control bytes and a byte that is not valid UTF-8.
    f.write("[Properties\n\x01\x02\xff garbage = = =\n[[[");
    f.close();
    SettingsStore store(ini);
    QCOMPARE(store.value("Properties", "Settings"), QString());
    // An unreadable old file must not block saving either.
    QVERIFY(store.setValue("Properties", "CommPort", "2"));
    QCOMPARE(SettingsStore(ini).value("Properties", "CommPort"), QStringLiteral("2"));
}

void TestSettingsStore::handWrittenCommasStillOneText()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("k.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written without quotes, as a person would type it.
    f.write("[Properties]\nSettings=9600,n,8,1\n");
    f.close();
    QCOMPARE(SettingsStore(ini).value("Properties", "Settings"), QStringLiteral("9600,n,8,1"));
}

void TestSettingsStore::portDevices()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("k.ini"));
    // A port without a stored device falls back to /dev/ttyS(n-1), so 1 gives ttyS0 and 16 gives
    // ttyS15.
    QCOMPARE(store.portDevice(1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(store.portDevice(16), QStringLiteral("/dev/ttyS15"));
    store.setValue("Ports", "Com3", "/dev/ttyUSB0");
    QCOMPARE(store.portDevice(3), QStringLiteral("/dev/ttyUSB0"));
    // The spaces are dropped on writing: the raw value read back below has none, and value()
    // itself does not trim.
    QVERIFY(store.setPortDevice(4, " /dev/serial/by-id/usb-Maker_A1-if00-port0 "));
    QCOMPARE(SettingsStore(dir.filePath("k.ini")).value("Ports", "Com4"),
             QStringLiteral("/dev/serial/by-id/usb-Maker_A1-if00-port0"));

    // Reconnecting is on unless the store says "False".
    QVERIFY(store.reconnect());
    QVERIFY(store.setReconnect(false));
    QCOMPARE(store.value("Ports", "Reconnect"), QStringLiteral("False"));
    QVERIFY(!SettingsStore(dir.filePath("k.ini")).reconnect());
    // Text that is neither "True" nor "False" counts as on.
    store.setValue("Ports", "Reconnect", "garbled");
    QVERIFY(store.reconnect());
}

void TestSettingsStore::saveReplacesTheFileWhole()
{
    // The file is written beside and renamed over the old one, so a crash while saving leaves the
    // old file complete: the saved file is a new inode, and no temporary file stays behind.
    QTemporaryDir dir;
    const QString ini = dir.filePath("k.ini");
    SettingsStore store(ini);
    QVERIFY(store.setValue("Properties", "Settings", "9600,n,8,1"));
    // The struct keyword is needed because stat is also the name of the function.
    struct stat before
    {
    }, after{};
    QCOMPARE(::stat(QFile::encodeName(ini).constData(), &before), 0);
    QVERIFY(store.setValue("Properties", "Settings", "19200,e,7,2"));
    QCOMPARE(::stat(QFile::encodeName(ini).constData(), &after), 0);
    // Rewriting in place would keep the inode number.
    QVERIFY(before.st_ino != after.st_ino);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"k.ini"});
}

void TestSettingsStore::userStoreLocation()
{
    // Must come before the store is built, so that standard paths resolve to test directories and
    // not to the user's own.
    QStandardPaths::setTestModeEnabled(true);
    SettingsStore store;
    QVERIFY2(store.filePath().endsWith("/Kestrun Terminal/Kestrun Terminal.ini"), qPrintable(store.filePath()));
}

void TestSettingsStore::monitorSettings_data()
{
    QTest::addColumn<QString>("visible");   // "-": no key
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("pixels");
    // The defaults: pane visible, height 0.
    QTest::newRow("nothing stored") << "-"
                                    << "-" << true << 0;
    QTest::newRow("hidden, any letter case") << "false"
                                             << "150" << false << 150;
    QTest::newRow("shown") << "True"
                           << "220" << true << 220;
    QTest::newRow("not a height") << "True"
                                  << "tall" << true << 0;
    // A negative number parses but still reads as 0, just like text that is no number.
    QTest::newRow("no negative height") << "True"
                                        << "-5" << true << 0;
}

void TestSettingsStore::monitorSettings()
{
    QFETCH(QString, visible);
    QFETCH(QString, height);
    QFETCH(bool, shown);
    QFETCH(int, pixels);
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("k.ini"));
    // Skipping the write leaves the key absent, which is a different case from an empty value.
    if (visible != "-")
        store.setValue("Monitor", "Visible", visible);
    if (height != "-")
        store.setValue("Monitor", "Height", height);
    const MonitorSettings read = MonitorSettings::load(store);
    QCOMPARE(read.visible, shown);
    QCOMPARE(read.height, pixels);

    // Saves the opposite of the row's value, and a height no row uses, so a save that did nothing
    // would fail below.
    QVERIFY(MonitorSettings::saveVisible(store, !shown));
    QVERIFY(MonitorSettings::saveHeight(store, 310));
    const MonitorSettings again = MonitorSettings::load(SettingsStore(dir.filePath("k.ini")));
    QCOMPARE(again.visible, !shown);
    QCOMPARE(again.height, 310);
}

// No widgets are used here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
