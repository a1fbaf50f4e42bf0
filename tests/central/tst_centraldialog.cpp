// SPDX-License-Identifier: GPL-3.0-or-later
// The "Central Results..." dialog: its controls by name, the TLS default that follows the host,
// what OK stores where, and Test Connection against a private cluster.
#include "central/centraldialog.h"
#include "central/pgpassfile.h"
#include "config/settingsstore.h"
#include "support/centralserver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

class TestCentralDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void controlsAndTheTlsDefault();
    void okStoresSettingsAndThePasswordApart();
    void okRefusesAnIncompleteServer();
    void testConnection_data();
    void testConnection();

private:
    template <typename T> T *child(CentralDialog &d, const char *name)
    {
        T *w = d.findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }

    CentralServer server;
    QTemporaryDir dir;
    int inis = 0;
    QString newIni() { return dir.filePath(QStringLiteral("s%1.ini").arg(++inis)); }
};

void TestCentralDialog::initTestCase()
{
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    qputenv("PGPASSFILE", dir.filePath(QStringLiteral("pgpass")).toLocal8Bit());
}

void TestCentralDialog::controlsAndTheTlsDefault()
{
    SettingsStore store(newIni());
    CentralDialog d(store);
    for (const char *name : {"txtHost", "txtPort", "txtDatabase", "txtUser", "cboSslMode", "txtPassword", "txtHostName",
                             "lblHostId", "cmdTest", "lblTestResult", "cmdOK", "cmdCancel"})
        QVERIFY2(d.findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(child<QPushButton>(d, "cmdTest")->text(), QStringLiteral("Test Connection"));
    QCOMPARE(child<QLineEdit>(d, "txtPassword")->echoMode(), QLineEdit::Password);
    // The host's id is made once and kept.
    const QString id = child<QLabel>(d, "lblHostId")->text();
    QVERIFY(!QUuid::fromString(id).isNull());
    QCOMPARE(store.value(QStringLiteral("Central"), QStringLiteral("HostId")), id);
    QCOMPARE(child<QSpinBox>(d, "txtPort")->value(), 5432);

    auto *host = child<QLineEdit>(d, "txtHost");
    auto *mode = child<QComboBox>(d, "cboSslMode");
    QTest::keyClicks(host, QStringLiteral("results.district.example"));
    QCOMPARE(mode->currentText(), QStringLiteral("verify-full"));
    host->clear();
    QTest::keyClicks(host, QStringLiteral("localhost"));
    QCOMPARE(mode->currentText(), QStringLiteral("prefer"));
    // Once the operator has chosen, the mode stays.
    mode->setCurrentText(QStringLiteral("require"));
    emit mode->activated(mode->currentIndex());
    host->clear();
    QTest::keyClicks(host, QStringLiteral("db.example"));
    QCOMPARE(mode->currentText(), QStringLiteral("require"));
}

void TestCentralDialog::okStoresSettingsAndThePasswordApart()
{
    const QString ini = newIni();
    SettingsStore store(ini);
    CentralDialog d(store);
    QTest::keyClicks(child<QLineEdit>(d, "txtHost"), QStringLiteral("results.district.example"));
    child<QSpinBox>(d, "txtPort")->setValue(6432);
    QTest::keyClicks(child<QLineEdit>(d, "txtDatabase"), QStringLiteral("results"));
    QTest::keyClicks(child<QLineEdit>(d, "txtUser"), QStringLiteral("host17"));
    QTest::keyClicks(child<QLineEdit>(d, "txtHostName"), QStringLiteral("booth-pc-17"));
    QTest::keyClicks(child<QLineEdit>(d, "txtPassword"), QStringLiteral("s3cret:pw"));
    QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));

    const CentralSettings s = CentralSettings::load(SettingsStore(ini));
    QCOMPARE(s.host, QStringLiteral("results.district.example"));
    QCOMPARE(s.port, 6432);
    QCOMPARE(s.database, QStringLiteral("results"));
    QCOMPARE(s.user, QStringLiteral("host17"));
    QCOMPARE(s.sslMode, QStringLiteral("verify-full"));
    QCOMPARE(s.hostName, QStringLiteral("booth-pc-17"));
    QFile iniFile(ini);
    QVERIFY(iniFile.open(QIODevice::ReadOnly));
    QVERIFY(!iniFile.readAll().contains("s3cret"));

    QVERIFY(PgPassFile::hasEntry(s.host, 6432, s.database, s.user));
    QFile pass(PgPassFile::path());
    QVERIFY(pass.open(QIODevice::ReadOnly));
    QVERIFY(pass.readAll().contains("results.district.example:6432:results:host17:s3cret\\:pw"));
    QCOMPARE(pass.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

void TestCentralDialog::okRefusesAnIncompleteServer()
{
    const QString ini = newIni();
    SettingsStore store(ini);
    CentralDialog d(store);
    d.show();
    QTest::keyClicks(child<QLineEdit>(d, "txtHost"), QStringLiteral("db.example"));
    QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    QVERIFY(d.isVisible());
    QVERIFY(child<QLabel>(d, "lblTestResult")->text().contains(QLatin1String("database and the user")));
    QVERIFY(SettingsStore(ini).value(QStringLiteral("Central"), QStringLiteral("Host")).isEmpty());
}

void TestCentralDialog::testConnection_data()
{
    QTest::addColumn<QString>("host");       // "tcp": the cluster's TCP address
    QTest::addColumn<QString>("password");   // typed, not stored
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    QTest::newRow("password typed") << QStringLiteral("tcp") << CentralServer::hostPassword() << true
                                    << QStringLiteral("Connected to PostgreSQL");
    QTest::newRow("wrong password") << QStringLiteral("tcp") << QStringLiteral("wrong") << false
                                    << QStringLiteral("password authentication failed");
    QTest::newRow("no host") << QString() << QString() << false << QStringLiteral("Enter the server's host first.");
}

void TestCentralDialog::testConnection()
{
    QFETCH(QString, host);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    SettingsStore store(newIni());
    CentralDialog d(store);
    if (!host.isEmpty()) {
        CentralSettings s = server.tcpSettings(d.settings().hostId);
        d.setSettings(s);
    }
    QTest::keyClicks(child<QLineEdit>(d, "txtPassword"), password);
    QSignalSpy finished(&d, &CentralDialog::testFinished);
    QTest::mouseClick(child<QPushButton>(d, "cmdTest"), Qt::LeftButton);
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QCOMPARE(finished.first().at(0).toBool(), ok);
    QVERIFY2(d.testResult().contains(expected), qPrintable(d.testResult()));
    QVERIFY(!d.testResult().contains(CentralServer::hostPassword()));
    QVERIFY(child<QPushButton>(d, "cmdTest")->isEnabled());
    // A password only tested is stored nowhere.
    QVERIFY(!QFile::exists(PgPassFile::path())
            || !PgPassFile::hasEntry(QStringLiteral("127.0.0.1"), server.pg.port(), CentralServer::database(),
                                     CentralServer::hostRole()));
}

QTEST_MAIN(TestCentralDialog)
#include "tst_centraldialog.moc"
