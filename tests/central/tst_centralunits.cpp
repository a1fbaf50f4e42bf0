// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of forwarding that need no server: the [Central] settings, connection strings,
// libpq's password file and the status texts.
#include "central/centralforwarder.h"
#include "central/centralsettings.h"
#include "central/conninfo.h"
#include "central/pgpassfile.h"
#include "config/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

// Checks the parts of forwarding that turn text into settings and back, all within this process
// and without a connection. Files are written to a temporary folder and read again, either through
// the class under test or as raw bytes where the exact format counts. The table-driven tests take
// their cases from the _data slot of the same name. The slots share only the folder and the
// password file path set in initTestCase.
class TestCentralUnits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void settingsRoundTripAndDefaults();
    void hostIdIsCreatedOnce();
    void defaultSslMode_data();
    void defaultSslMode();
    void connInfo_data();
    void connInfo();
    void passwordFileKeepsOtherEntries();
    void statusText_data();
    void statusText();

private:
    QTemporaryDir dir;
};

void TestCentralUnits::initTestCase()
{
    // Has to come before any use of PgPassFile, which would otherwise work on the password file of
    // the user running the tests.
    qputenv("PGPASSFILE", dir.filePath(QStringLiteral("pgpass")).toLocal8Bit());
}

// Goes from an empty settings file to saved values and back, then to a damaged value.
void TestCentralUnits::settingsRoundTripAndDefaults()
{
    const QString ini = dir.filePath(QStringLiteral("a.ini"));
    SettingsStore store(ini);
    // With no host configured, forwarding is off, while the port already has its default.
    QVERIFY(!CentralSettings::load(store).enabled());
    QCOMPARE(CentralSettings::load(store).port, 5432);

    CentralSettings s;
    s.host = QStringLiteral("results.district.example");
    s.port = 6432;
    s.database = QStringLiteral("results");
    s.user = QStringLiteral("host17");
    s.hostName = QStringLiteral("booth-pc-17");
    s.hostId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(s.save(store));
    // Read through a new store on the same path, so the values have to come from the file and not
    // from what the first store holds in memory.
    const CentralSettings back = CentralSettings::load(SettingsStore(ini));
    QCOMPARE(back.host, s.host);
    QCOMPARE(back.port, 6432);
    QCOMPARE(back.database, s.database);
    QCOMPARE(back.user, s.user);
    QCOMPARE(back.hostName, s.hostName);
    QCOMPARE(back.hostId, s.hostId);
    // No SSL mode was set above, so this one is derived from the host name, which is another
    // machine.
    QCOMPARE(back.effectiveSslMode(), QStringLiteral("verify-full"));

    // Provisioned by hand: a port that is no number falls back to libpq's.
    QVERIFY(store.setValue(QStringLiteral("Central"), QStringLiteral("Port"), QStringLiteral("fifty")));
    QCOMPARE(CentralSettings::load(store).port, 5432);
    // An empty host name falls back to the name of the machine.
    QCOMPARE(CentralSettings().effectiveHostName(), QSysInfo::machineHostName());
}

// The server tells hosts apart by this id, so asking again has to give the stored one and not a
// new one.
void TestCentralUnits::hostIdIsCreatedOnce()
{
    SettingsStore store(dir.filePath(QStringLiteral("id.ini")));
    const QString id = CentralSettings::ensureHostId(store);
    // QUuid::fromString() gives a null id for text it cannot read, so this checks the form as well
    // as the presence.
    QVERIFY(!QUuid::fromString(id).isNull());
    QCOMPARE(CentralSettings::ensureHostId(store), id);
    QCOMPARE(CentralSettings::load(store).hostId, id);
    // A value that is no id is replaced by one.
    QVERIFY(store.setValue(QStringLiteral("Central"), QStringLiteral("HostId"), QStringLiteral("pc17")));
    const QString fresh = CentralSettings::ensureHostId(store);
    QVERIFY(!QUuid::fromString(fresh).isNull());
    QVERIFY(fresh != id);
}

// A host on the network, by name or by address, gets the strict mode. Loopback names and socket
// folders, which do not leave the machine, get prefer.
void TestCentralUnits::defaultSslMode_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("mode");
    QTest::newRow("another machine") << QStringLiteral("results.district.example") << QStringLiteral("verify-full");
    QTest::newRow("an address") << QStringLiteral("10.1.2.3") << QStringLiteral("verify-full");
    QTest::newRow("localhost") << QStringLiteral("localhost") << QStringLiteral("prefer");
    QTest::newRow("loopback") << QStringLiteral("127.0.0.1") << QStringLiteral("prefer");
    QTest::newRow("loopback v6") << QStringLiteral("::1") << QStringLiteral("prefer");
    QTest::newRow("socket folder") << QStringLiteral("/var/run/postgresql") << QStringLiteral("prefer");
}

void TestCentralUnits::defaultSslMode()
{
    QFETCH(QString, host);
    QFETCH(QString, mode);
    CentralSettings s;
    s.host = host;
    QCOMPARE(s.effectiveSslMode(), mode);
    // A mode that is set wins over the derived one, for each kind of host in the table.
    s.sslMode = QStringLiteral("require");
    QCOMPARE(s.effectiveSslMode(), QStringLiteral("require"));
}

// A row with an empty error text has to parse and is compared by its description. The others have
// to be refused with a message containing the error text.
void TestCentralUnits::connInfo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("described");   // empty: refused
    QTest::addColumn<QString>("error");
    QTest::newRow("keywords") << QStringLiteral("host=db.example port=6432 dbname=results user=district")
                              << QStringLiteral("district@db.example:6432/results") << QString();
    // User and port are not given and are left out of the description. What remains is the folder,
    // a slash and the database.
    QTest::newRow("quoted value") << QStringLiteral("host='/run/my sockets' dbname=r")
                                  << QStringLiteral("/run/my sockets/r") << QString();
    // Must give the same description as the keyword form in the first row.
    QTest::newRow("URI") << QStringLiteral("postgresql://district@db.example:6432/results")
                         << QStringLiteral("district@db.example:6432/results") << QString();
    QTest::newRow("password") << QStringLiteral("host=db password=hunter2") << QString()
                              << QStringLiteral("password file");
    QTest::newRow("password in a URI") << QStringLiteral("postgresql://u:hunter2@db/r") << QString()
                                       << QStringLiteral("password file");
    QTest::newRow("no value") << QStringLiteral("host") << QString() << QStringLiteral("host");
    QTest::newRow("unknown keyword") << QStringLiteral("hots=db") << QString() << QStringLiteral("hots");
}

void TestCentralUnits::connInfo()
{
    QFETCH(QString, text);
    QFETCH(QString, described);
    QFETCH(QString, error);
    ConnInfo info;
    QString why;
    const bool ok = ConnInfo::parse(text, &info, &why);
    // Success is expected exactly when the row names no error.
    QCOMPARE(ok, error.isEmpty());
    if (ok)
        QCOMPARE(info.describe(), described);
    else
        QVERIFY2(why.contains(error), qPrintable(why));
    // Applies to refused strings above all: the message must not repeat the password it objects
    // to.
    QVERIFY(!why.contains(QLatin1String("hunter2")));
}

// Stores an entry in a file that already has other content, replaces it, and compares the whole
// file byte for byte.
void TestCentralUnits::passwordFileKeepsOtherEntries()
{
    const QString path = PgPassFile::path();
    // Starts from a known state, whatever was stored at this path before.
    QFile::remove(path);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("other:5432:*:someone:theirs\n# a comment\n");
    }
    QString error;
    // The colon separates the fields of this format and the backslash escapes, so both are used in
    // the values. The host db:1 has to be written as db\:1, and the user, which has one backslash,
    // with two.
    QVERIFY2(PgPassFile::store(QStringLiteral("db:1"), 5432, QStringLiteral("results"), QStringLiteral("u\\x"),
                               QStringLiteral("pa:ss"), &error),
             qPrintable(error));
    QVERIFY(PgPassFile::hasEntry(QStringLiteral("db:1"), 5432, QStringLiteral("results"), QStringLiteral("u\\x")));
    // An unescaped colon would make the host field end after db, and this lookup might then
    // succeed.
    QVERIFY(!PgPassFile::hasEntry(QStringLiteral("db"), 5432, QStringLiteral("results"), QStringLiteral("u\\x")));
    // A new password for the same four fields replaces the line.
    QVERIFY(PgPassFile::store(QStringLiteral("db:1"), 5432, QStringLiteral("results"), QStringLiteral("u\\x"),
                              QStringLiteral("new"), &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The foreign line and the comment stay first and unchanged, and there is one line for the
    // entry, with the new password. A second line would be useless, as libpq takes the first that
    // matches.
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("other:5432:*:someone:theirs\n# a comment\n"
                            "db\\:1:5432:results:u\\\\x:new\n"));
    // libpq ignores a password file that group or others can access. The file was created above
    // without setting permissions, so store() is answerable for them.
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // An entry is one line, so a line break in the password would cut it short and start a bogus
    // second entry.
    QVERIFY(!PgPassFile::store(QStringLiteral("h"), 1, QStringLiteral("d"), QStringLiteral("u"),
                               QStringLiteral("two\nlines"), &error));
}

// The problem travels as an int, for which Qt Test needs no registered type, and is cast back in
// statusText().
void TestCentralUnits::statusText_data()
{
    using P = CentralConnection::Problem;
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("problemText");
    QTest::addColumn<bool>("sentBefore");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing sent yet") << int(P::None) << QString() << false << QStringLiteral("Central: 6 waiting");
    QTest::newRow("sent") << int(P::None) << QString() << true
                          << QStringLiteral("Central: 6 waiting, last sent 12:03:11");
    // The time is cut to minutes, not rounded: trouble since 12:01:40 reads 12:01. The last
    // sending is left out although there was one, and so is the problem text.
    QTest::newRow("unreachable") << int(P::Unreachable) << QStringLiteral("x: timeout expired") << true
                                 << QStringLiteral("Central: unreachable since 12:01 (6 waiting)");
    QTest::newRow("schema missing") << int(P::SchemaMissing) << QStringLiteral("...") << false
                                    << QStringLiteral("Central: schema missing, run kt-central init (6 waiting)");
    // Of libpq's long message only the part after FATAL: is shown. The connection details before
    // it are dropped.
    QTest::newRow("password refused")
        << int(P::Refused)
        << QStringLiteral("u@db:5432/r: connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  "
                          "password authentication failed for user \"u\"")
        << false << QStringLiteral("Central: refused: password authentication failed for user \"u\" (6 waiting)");
}

void TestCentralUnits::statusText()
{
    QFETCH(int, problem);
    QFETCH(QString, problemText);
    QFETCH(bool, sentBefore);
    QFETCH(QString, expected);
    CentralForwarder::Status s;
    s.waiting = 6;
    s.problem = CentralConnection::Problem(problem);
    s.problemText = problemText;
    // Set for each row, also those without a problem, where the expected text shows that it is not
    // used.
    s.troubleSince = QDateTime(QDate(2026, 5, 1), QTime(12, 1, 40));
    // Otherwise lastSent stays an invalid QDateTime, which stands for nothing sent yet.
    if (sentBefore)
        s.lastSent = QDateTime(QDate(2026, 5, 1), QTime(12, 3, 11));
    QCOMPARE(s.text(), expected);
}

QTEST_GUILESS_MAIN(TestCentralUnits)
#include "tst_centralunits.moc"
