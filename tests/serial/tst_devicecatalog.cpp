// SPDX-License-Identifier: GPL-3.0-or-later
// The devices offered for a port number: the stable by-id name preferred for an adapter that has
// one, and the line that tells the operator what a name stands for.
#include "serial/devicecatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the catalog against folders built in a temporary directory, so no adapter has to be
// plugged in. Two of the cases feed devices() hand-written port entries, with or without a folder
// of by-id links, and compare the name, device and description that come back. The last one gives
// describe() a list made by hand, so its result does not depend on what devices() finds.
class TestDeviceCatalog : public QObject
{
    Q_OBJECT
private slots:
    void byIdNameIsPreferred();
    void descriptions_data();
    void descriptions();
    void describeNames();
};

void TestDeviceCatalog::byIdNameIsPreferred()
{
    // A folder that plays /dev: two adapters, only the first with a by-id link.
    QTemporaryDir dev;
    // Empty ordinary files stand in for the device nodes; only their paths matter here.
    for (const char *name : {"ttyUSB0", "ttyACM0"}) {
        QFile f(dev.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkpath(dev.filePath("serial/by-id")));
    const QString link = dev.filePath("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // The target is relative and resolves from the link's own folder: two levels up from
    // serial/by-id is the temporary folder, which gives the ttyUSB0 made above.
    QVERIFY(QFile::link("../../ttyUSB0", link));
    QVERIFY(QFile::link("../../ttyUSB9", dev.filePath("serial/by-id/usb-gone-if00-port0")));   // dangling

    // ttyACM0 has no link and no texts, so its own path must serve as its name.
    const auto found = DeviceCatalog::devices(
        {{dev.filePath("ttyUSB0"), "FTDI", "FT232R USB UART", "A50285BI"}, {dev.filePath("ttyACM0"), "", "", ""}},
        dev.filePath("serial/by-id"));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].name, link);
    QCOMPARE(found[0].device, dev.filePath("ttyUSB0"));
    QCOMPARE(found[1].name, dev.filePath("ttyACM0"));
    // Two links lie in the folder, but the dangling one must not count.
    QCOMPARE(DeviceCatalog::byIdLinks(dev.filePath("serial/by-id")).size(), 1);
    // A missing folder with no ports gives an empty list, not a failure.
    QVERIFY(DeviceCatalog::devices({}, dev.filePath("no/such/folder")).isEmpty());
}

void TestDeviceCatalog::descriptions_data()
{
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("expected");
    QTest::newRow("maker, product, serial") << "FTDI"
                                            << "FT232R USB UART"
                                            << "A50285BI"
                                            << "FTDI FT232R USB UART, serial A50285BI, /dev/ttyUSB0";
    // The product text already starts with the maker, so "Prolific" appears once, and the empty
    // serial takes its label and comma with it.
    QTest::newRow("product names its maker") << "Prolific"
                                             << "Prolific USB-Serial Controller"
                                             << ""
                                             << "Prolific USB-Serial Controller, /dev/ttyUSB0";
    QTest::newRow("a UART: nothing but its device") << ""
                                                    << ""
                                                    << ""
                                                    << "/dev/ttyUSB0";
}

void TestDeviceCatalog::descriptions()
{
    QFETCH(QString, maker);
    QFETCH(QString, product);
    QFETCH(QString, serial);
    QFETCH(QString, expected);
    const auto found = DeviceCatalog::devices({{"/dev/ttyUSB0", maker, product, serial}}, QString());
    // value(0) yields a default entry when the list is empty, so a device that was not found fails
    // this comparison instead of reading out of range.
    QCOMPARE(found.value(0).description, expected);
}

void TestDeviceCatalog::describeNames()
{
    QTemporaryDir dir;
    const QString device = dir.filePath("ttyUSB0");
    QFile f(device);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QString link = dir.filePath("usb-link");
    QVERIFY(QFile::link(device, link));
    const QString dangling = dir.filePath("usb-dangling");
    // ttyUSB5 is never created, so the link exists while its target does not.
    QVERIFY(QFile::link(dir.filePath("ttyUSB5"), dangling));
    const QList<DeviceCatalog::Device> found{{link, device, "Maker Adapter, " + device}};

    QCOMPARE(DeviceCatalog::describe(link, found), "Maker Adapter, " + device);
    QCOMPARE(DeviceCatalog::describe(device, found), "Maker Adapter, " + device);   // the same device by its own name
    // The text names the missing target, not the link.
    QCOMPARE(DeviceCatalog::describe(dangling, found),
             QStringLiteral("points to %1, which is not present").arg(dir.filePath("ttyUSB5")));
    // Neither a file, a link nor a listed device has this name, so the answer differs from that
    // for a dangling link.
    QCOMPARE(DeviceCatalog::describe(dir.filePath("ttyS9"), found), QStringLiteral("not present on this machine"));
    QCOMPARE(DeviceCatalog::describe(QString(), found), QString());
}

QTEST_GUILESS_MAIN(TestDeviceCatalog)
#include "tst_devicecatalog.moc"
