// SPDX-License-Identifier: GPL-3.0-or-later
// The "Central Results..." dialog: its controls by name, the TLS default that follows the host,
// what OK stores where, the enrolment taken only for this host's own key, and Test Connection
// against a private cluster.
#include "central/centraldialog.h"
#include "central/enrolment.h"
#include "central/pgpassfile.h"
#include "config/settingsstore.h"
#include "signing/signingkey.h"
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

// Drives the dialog through its named child widgets as an operator would, then checks what it
// leaves in the settings file, the password file and the result text. Each case opens its own
// store on a new ini file, so nothing stored there by one is seen by the next. The private server
// started in initTestCase, the password file named by PGPASSFILE and the host that testConnection
// enrols at first need are shared.
class TestCentralDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void controlsAndTheTlsDefault();
    void okStoresSettingsAndThePasswordApart();
    void okRefusesAnIncompleteServer();
    void enrolmentIsTakenForThisHostsKeyOnly();
    void testConnection_data();
    void testConnection();

private:
    // findChild matches both the object name and the type T, so a control that changes its class
    // fails here just as a renamed one does. The warning names it in the log before null is
    // returned.
    template <typename T> T *child(CentralDialog &d, const char *name)
    {
        T *w = d.findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }

    CentralServer server;
    // Empty until the first "tcp" row of testConnection; later rows reuse the host instead of
    // enrolling the same name twice.
    std::optional<CentralServer::Host> enrolled;
    QTemporaryDir dir;
    int inis = 0;
    // Counts up before use, so the first path is s1.ini. The file itself is not created here.
    QString newIni() { return dir.filePath(QStringLiteral("s%1.ini").arg(++inis)); }
};

void TestCentralDialog::initTestCase()
{
    // A failure here ends the run: Qt Test calls no test function after a failed initTestCase.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // libpq takes this path instead of the account's own password file. Set before the first
    // dialog, it keeps the tests away from the real entries of whoever runs them.
    qputenv("PGPASSFILE", dir.filePath(QStringLiteral("pgpass")).toLocal8Bit());
}

// One dialog goes through three hosts in turn. The order matters: the mode picked by hand before
// the third host must come after the two cases where the default still follows the host.
void TestCentralDialog::controlsAndTheTlsDefault()
{
    SettingsStore store(newIni());
    CentralDialog d(store);
    // Looked up as plain QWidget, so this loop checks names alone; the child calls further down
    // check the types of those they use.
    for (const char *name :
         {"txtHost", "txtPort", "txtDatabase", "txtUser", "cboSslMode", "txtPassword", "txtHostName", "lblHostId",
          "lblHostKey", "txtEnrolment", "cmdEnrol", "cmdTest", "lblTestResult", "cmdOK", "cmdCancel"})
        QVERIFY2(d.findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(child<QPushButton>(d, "cmdTest")->text(), QStringLiteral("Test Connection"));
    QCOMPARE(child<QLineEdit>(d, "txtPassword")->echoMode(), QLineEdit::Password);
    // The host's id is made once and kept.
    const QString id = child<QLabel>(d, "lblHostId")->text();
    // fromString gives a null id for text it cannot parse, so an empty or malformed label fails
    // here.
    QVERIFY(!QUuid::fromString(id).isNull());
    // OK has not been pressed, so the id must have been stored when the dialog was built.
    QCOMPARE(store.value(QStringLiteral("Central"), QStringLiteral("HostId")), id);
    QCOMPARE(child<QSpinBox>(d, "txtPort")->value(), 5432);

    auto *host = child<QLineEdit>(d, "txtHost");
    auto *mode = child<QComboBox>(d, "cboSslMode");
    // Typed key by key because QLineEdit emits textEdited only for a user's edits; setText would
    // give textChanged alone.
    QTest::keyClicks(host, QStringLiteral("results.district.example"));
    QCOMPARE(mode->currentText(), QStringLiteral("verify-full"));
    host->clear();
    QTest::keyClicks(host, QStringLiteral("localhost"));
    QCOMPARE(mode->currentText(), QStringLiteral("prefer"));
    // Once the operator has chosen, the mode stays.
    mode->setCurrentText(QStringLiteral("require"));
    // setCurrentText does not emit activated, which Qt keeps for a choice made by the user, so the
    // test emits it to stand for the operator's click.
    emit mode->activated(mode->currentIndex());
    host->clear();
    // Another remote name, which would give verify-full as the first one did if the default still
    // applied.
    QTest::keyClicks(host, QStringLiteral("db.example"));
    QCOMPARE(mode->currentText(), QStringLiteral("require"));
}

void TestCentralDialog::okStoresSettingsAndThePasswordApart()
{
    const QString ini = newIni();
    SettingsStore store(ini);
    CentralDialog d(store);
    QTest::keyClicks(child<QLineEdit>(d, "txtHost"), QStringLiteral("results.district.example"));
    // Not the default 5432, so a port that was never stored would show.
    child<QSpinBox>(d, "txtPort")->setValue(6432);
    QTest::keyClicks(child<QLineEdit>(d, "txtDatabase"), QStringLiteral("results"));
    QTest::keyClicks(child<QLineEdit>(d, "txtUser"), QStringLiteral("host17"));
    QTest::keyClicks(child<QLineEdit>(d, "txtHostName"), QStringLiteral("booth-pc-17"));
    // The colon is deliberate: it separates the fields of the password file and has to be escaped
    // there.
    QTest::keyClicks(child<QLineEdit>(d, "txtPassword"), QStringLiteral("s3cret:pw"));
    QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));

    // Read through a store newly opened on the same path, not through the one the dialog holds.
    const CentralSettings s = CentralSettings::load(SettingsStore(ini));
    QCOMPARE(s.host, QStringLiteral("results.district.example"));
    QCOMPARE(s.port, 6432);
    QCOMPARE(s.database, QStringLiteral("results"));
    QCOMPARE(s.user, QStringLiteral("host17"));
    // No mode was picked in this test; verify-full comes from the remote host name typed above.
    QCOMPARE(s.sslMode, QStringLiteral("verify-full"));
    QCOMPARE(s.hostName, QStringLiteral("booth-pc-17"));
    QFile iniFile(ini);
    QVERIFY(iniFile.open(QIODevice::ReadOnly));
    // Looks for the part before the colon only, so the password is found even if the rest was
    // written escaped.
    QVERIFY(!iniFile.readAll().contains("s3cret"));

    QVERIFY(PgPassFile::hasEntry(s.host, 6432, s.database, s.user));
    QFile pass(PgPassFile::path());
    QVERIFY(pass.open(QIODevice::ReadOnly));
    // The fields are host, port, database, user and password. The typed s3cret:pw becomes
    // s3cret\:pw in the file.
    QVERIFY(pass.readAll().contains("results.district.example:6432:results:host17:s3cret\\:pw"));
    // On Unix libpq ignores a password file that group or others can access, so the stored
    // password would have no effect with any of these bits set.
    QCOMPARE(pass.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

void TestCentralDialog::okRefusesAnIncompleteServer()
{
    const QString ini = newIni();
    SettingsStore store(ini);
    CentralDialog d(store);
    // A dialog that was never shown is not visible anyway; without this the check after the click
    // could not tell a refusal from an accepted dialog.
    d.show();
    QTest::keyClicks(child<QLineEdit>(d, "txtHost"), QStringLiteral("db.example"));
    QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    QVERIFY(d.isVisible());
    QVERIFY(child<QLabel>(d, "lblTestResult")->text().contains(QLatin1String("database and the user")));
    // Not even the host that was typed may be stored when the rest is missing.
    QVERIFY(SettingsStore(ini).value(QStringLiteral("Central"), QStringLiteral("Host")).isEmpty());
}

// Three inputs in order: an enrolment for another key, text that is no enrolment, and one for this
// key. The first two must leave the fields untouched for the third.
void TestCentralDialog::enrolmentIsTakenForThisHostsKeyOnly()
{
    const QString ini = newIni();
    SettingsStore store(ini);
    CentralDialog d(store, nullptr, dir.filePath(QStringLiteral("key")));
    QVERIFY(VerifierKey::parse(d.hostKey()));
    QCOMPARE(child<QLabel>(d, "lblHostKey")->text(), d.hostKey());

    Enrolment e;
    e.host = QStringLiteral("results.district.example");
    e.port = 6432;
    e.database = QStringLiteral("results");
    e.user = QStringLiteral("booth-17");
    // A new id, different from the one the dialog made for itself, so that the label shows later
    // whether the enrolment's id took its place.
    e.hostId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.hostName = QStringLiteral("booth-17");
    // Another host's key: not taken, nothing changes.
    e.key = SigningKey::generate(QStringLiteral("other"))->verifier().text();
    child<QLineEdit>(d, "txtEnrolment")->setText(e.text());
    QTest::mouseClick(child<QPushButton>(d, "cmdEnrol"), Qt::LeftButton);
    QVERIFY2(d.testResult().contains(QLatin1String("not for this host's key")), qPrintable(d.testResult()));
    QVERIFY(child<QLineEdit>(d, "txtHost")->text().isEmpty());
    QVERIFY(!d.applyEnrolment(QStringLiteral("host=x user=y")));
    QVERIFY2(d.testResult().contains(QLatin1String("not an enrolment")), qPrintable(d.testResult()));

    // Only the key changes. The same host, port and names are now accepted, so the key alone
    // decided the refusal.
    e.key = d.hostKey();
    child<QLineEdit>(d, "txtEnrolment")->setText(e.text());
    QTest::mouseClick(child<QPushButton>(d, "cmdEnrol"), Qt::LeftButton);
    QVERIFY2(d.testResult().startsWith(QLatin1String("Enrolled as host booth-17")), qPrintable(d.testResult()));
    QCOMPARE(child<QLabel>(d, "lblHostId")->text(), e.hostId);
    // The test puts no TLS mode into the enrolment; the mode again fits the remote host.
    QCOMPARE(child<QComboBox>(d, "cboSslMode")->currentText(), QStringLiteral("verify-full"));
    QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    const CentralSettings s = CentralSettings::load(SettingsStore(ini));
    QCOMPARE(s.host, e.host);
    QCOMPARE(s.port, 6432);
    QCOMPARE(s.user, e.user);
    // Replaces the id the dialog had before the enrolment was applied.
    QCOMPARE(s.hostId, e.hostId);
    QCOMPARE(s.hostName, e.hostName);
}

void TestCentralDialog::testConnection_data()
{
    QTest::addColumn<QString>("host");       // "tcp": the cluster's TCP address
    QTest::addColumn<QString>("password");   // typed, not stored
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    QTest::newRow("password typed") << QStringLiteral("tcp") << CentralServer::hostPassword() << true
                                    << QStringLiteral("this host is enrolled to forward its results as dialog-host");
    QTest::newRow("wrong password") << QStringLiteral("tcp") << QStringLiteral("wrong") << false
                                    << QStringLiteral("password authentication failed");
    // The login itself works here, but the host id is the dialog's own and was never enrolled, so
    // the refusal is about the host and not the password.
    QTest::newRow("not enrolled") << QStringLiteral("shared") << CentralServer::hostPassword() << false
                                  << QStringLiteral("is not bound to role kthost");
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
    if (host == QLatin1String("shared")) {
        d.setSettings(server.tcpSettings(d.settings().hostId));
    } else if (!host.isEmpty()) {
        if (!enrolled)
            enrolled = server.enrol(QStringLiteral("dialog-host"));
        QVERIFY2(enrolled, qPrintable(server.errorString()));
        // A copy is changed, so the host kept in enrolled still has its own settings for the next
        // row.
        CentralSettings s = enrolled->settings;
        s.host = QStringLiteral("127.0.0.1");
        s.sslMode = QStringLiteral("disable");
        d.setSettings(s);
    }
    QTest::keyClicks(child<QLineEdit>(d, "txtPassword"), password);
    // Made before the click, since a signal emitted during the click would otherwise be missed.
    QSignalSpy finished(&d, &CentralDialog::testFinished);
    QTest::mouseClick(child<QPushButton>(d, "cmdTest"), Qt::LeftButton);
    // If the result came during the click, wait would look for a second signal and time out after
    // 30 seconds, so the count is tested first.
    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QCOMPARE(finished.first().at(0).toBool(), ok);
    QVERIFY2(d.testResult().contains(expected), qPrintable(d.testResult()));
    QVERIFY(!d.testResult().contains(CentralServer::hostPassword()));
    QVERIFY(child<QPushButton>(d, "cmdTest")->isEnabled());
    // A password only tested is stored nowhere.
    QVERIFY(!QFile::exists(PgPassFile::path())
            || !PgPassFile::hasEntry(QStringLiteral("127.0.0.1"), server.pg.port(), CentralServer::database(),
                                     enrolled ? enrolled->name : CentralServer::hostRole()));
}

// Widgets need a QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCentralDialog)
#include "tst_centraldialog.moc"
