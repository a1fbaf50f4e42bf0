// SPDX-License-Identifier: GPL-3.0-or-later
// The host's signing key and what it signs: the key texts and key ids of signed notes (checked
// against the published example of that format), the key folder (made once, private, a lost key
// kept for checking, two makers at once ending with one key), row signatures and checkpoints.
#include "common/errors.h"
#include "signing/checkpoint.h"
#include "signing/keyfolder.h"
#include "signing/trailsigner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <thread>

namespace {

// The example public key and signed note of the signed-note format's own documentation.
const QString ExamplePublic = QStringLiteral("PeterNeumann+c74f20a3+ARpc2QcUPDhMQegwxbzhKqiBfsVkmqq/LDE4izWy10TW");
// The line break at the end belongs to the signed text: the signature covers the body byte for
// byte, so trimming either line makes the check fail.
const QByteArray ExampleBody = "If you think cryptography is the answer to your problem,\n"
                               "then you don't know what your problem is.\n";
// Base64 of 68 bytes: a 4-byte key id, then the 64-byte signature. The leading x08go/ decodes to
// c7 4f 20 a3, the same id that stands in the middle of ExamplePublic.
const QByteArray ExampleSignature =
    "x08go/ZJkuBS9UG/SffcvIAQxVBtiFupLLr8pAcElZInNIuGUgYN1FFYC2pZSNXgKvqfqdngotpRZb6KE6RyyBwJnAM=";

// Gives only the permission bits, without the file type, so a result compares directly with 0600
// or 0700. A path that cannot be read gives -1, which matches no mode, so a missing file fails the
// comparison.
int modeOf(const QString &path)
{
    // The struct keyword is needed because the function stat() hides the type of the same name.
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// 64 equal characters have the length of a 32-byte hash in hex. Pass a hex digit to keep the text
// well formed.
QByteArray hashHex(char c)
{
    return QByteArray(64, c);
}

}   // namespace

// The slots share one temporary directory, but each test that needs a folder uses a subfolder of
// its own. Keep those names distinct: a key left by one test would otherwise be loaded by another
// instead of being made.
class TestSigning : public QObject
{
    Q_OBJECT
private slots:
    void theSignedNoteExampleComesOut();
    void verifierKeyTextIsChecked_data();
    void verifierKeyTextIsChecked();
    void keyFolderMakesOnePrivateKey();
    void keyOthersCanReadIsRefused();
    void lostKeyIsKeptForChecking();
    void twoMakersAtOnceEndWithOneKey();
    void rowSignatures();
    void checkpointTextAndSignature();
    void checkpointTextIsChecked_data();
    void checkpointTextIsChecked();

private:
    // Lives as long as the test object and is deleted with it, together with the private keys made
    // inside.
    QTemporaryDir dir;
};

void TestSigning::theSignedNoteExampleComesOut()
{
    QString error;
    const auto example = VerifierKey::parse(ExamplePublic, &error);
    QVERIFY2(example, qPrintable(error));
    QCOMPARE(example->keyIdHex(), QStringLiteral("c74f20a3"));
    QCOMPARE(example->text(), ExamplePublic);
    // The example's signature line: key id, then the signature of the body.
    const QByteArray raw = QByteArray::fromBase64(ExampleSignature);
    // The id is stored most significant byte first, so it is read as big endian before comparing
    // it with the number.
    QCOMPARE(qFromBigEndian<quint32>(raw.constData()), example->keyId());
    QVERIFY(example->verify(ExampleBody, raw.mid(4)));
    // One added space must be enough to make the signature fail.
    QVERIFY(!example->verify(ExampleBody + ' ', raw.mid(4)));

    // A key of ours goes through its texts and back, and signs what its public key verifies.
    const auto key = SigningKey::generate(QStringLiteral("booth-host-3"));
    const auto again = SigningKey::fromPrivateText(key->privateText(), &error);
    QVERIFY2(again, qPrintable(error));
    // Compared through the public half: equal verifiers show that the private text brought the
    // same key back.
    QCOMPARE(again->verifier(), key->verifier());
    QCOMPARE(VerifierKey::parse(key->verifier().text()), key->verifier());
    QVERIFY(key->verifier().verify(ExampleBody, again->sign(ExampleBody)));
    // A correct signature by the wrong key must fail too, not only a damaged one.
    QVERIFY(!example->verify(ExampleBody, key->sign(ExampleBody)));
    QVERIFY(!SigningKey::fromPrivateText(key->verifier().text().toLatin1(), &error));
}

// Each row spoils the valid example in one place, and "why" is a piece of the message expected for
// it. The short key and the other key type no longer fit their key id either, yet the message must
// name Ed25519, so that fault has to be reported first.
void TestSigning::verifierKeyTextIsChecked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("two parts") << QStringLiteral("PeterNeumann+ARpc2QcUPDhMQegwxbzhKqiBfsVkmqq/LDE4izWy10TW")
                               << QStringLiteral("expected name+keyid+key");
    QTest::newRow("space in the name") << QStringLiteral(
        "Peter Neumann+c74f20a3+ARpc2QcUPDhMQegwxbzhKqiBfsVkmqq/LDE4izWy10TW")
                                       << QStringLiteral("name");
    QTest::newRow("key id of another key")
        << QStringLiteral("PeterNeumann+c74f20a4+ARpc2QcUPDhMQegwxbzhKqiBfsVkmqq/LDE4izWy10TW")
        << QStringLiteral("does not belong");
    // Key id and key are untouched here. The id is derived from the name as well, so a key cannot
    // be passed on under another name.
    QTest::newRow("renamed key") << QStringLiteral("PaulNeumann+c74f20a3+ARpc2QcUPDhMQegwxbzhKqiBfsVkmqq/LDE4izWy10TW")
                                 << QStringLiteral("does not belong");
    // The full key text is 44 base64 characters, which is 33 bytes: a type byte and a 32-byte key.
    // Without the last two characters only 31 bytes are left.
    QTest::newRow("short key") << QStringLiteral("PeterNeumann+c74f20a3+ARpc2QcUPDhMQegwxbzhKqiBfsVkmqq/LDE4izWy10")
                               << QStringLiteral("Ed25519");
    // Changing AR to Ah turns the first decoded byte from 1 to 2 and leaves the 32 key bytes as
    // they were.
    QTest::newRow("another key type") << QStringLiteral(
        "PeterNeumann+c74f20a3+Ahpc2QcUPDhMQegwxbzhKqiBfsVkmqq/LDE4izWy10TW")
                                      << QStringLiteral("Ed25519");
    QTest::newRow("short key id") << QStringLiteral("PeterNeumann+c74f20+ARpc2QcUPDhMQegwxbzhKqiBfsVkmqq/LDE4izWy10TW")
                                  << QStringLiteral("8 hex digits");
}

void TestSigning::verifierKeyTextIsChecked()
{
    QFETCH(QString, text);
    QFETCH(QString, why);
    QString error;
    QVERIFY(!VerifierKey::parse(text, &error));
    QVERIFY2(error.contains(why), qPrintable(error));
}

// Neither "made" nor "here" exists at the start, so the folder and its parent have to be created
// along with the key.
void TestSigning::keyFolderMakesOnePrivateKey()
{
    const QString path = dir.filePath(QStringLiteral("made/here"));
    KeyFolder folder(path);
    // Constructing a KeyFolder must not make a key; only loadOrCreate() does.
    QVERIFY(!folder.hasKey());
    const auto made = folder.loadOrCreate();
    QVERIFY(folder.hasKey());
    QCOMPARE(modeOf(folder.secretPath()), 0600);
    QCOMPARE(modeOf(path), 0700);
    QVERIFY(VerifierKey::validName(made->verifier().name()));
    // Read back: the same key; the public file names it for enrolment.
    const auto again = KeyFolder(path).loadOrCreate();
    QCOMPARE(again->verifier(), made->verifier());
    QFile pub(path + QLatin1Char('/') + KeyFolder::publicFileName());
    QVERIFY(pub.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(pub.readAll()).trimmed(), made->verifier().text());
    QCOMPARE(folder.publicKeys(), QList<VerifierKey>{made->verifier()});
}

void TestSigning::keyOthersCanReadIsRefused()
{
    KeyFolder folder(dir.filePath(QStringLiteral("shared")));
    folder.loadOrCreate();
    // Owner read and write plus read for group and others is mode 0644, the mode the message has
    // to quote.
    QVERIFY(QFile::setPermissions(folder.secretPath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    try {
        folder.loadOrCreate();
        // Reached only if loadOrCreate() did not throw.
        QFAIL("a key others can read was used");
    } catch (const OperationError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("can be read by other users (mode 0644)")),
                 qPrintable(e.message()));
    }
}

// Only the private file is removed. The next loadOrCreate() has to make a new key while the old
// public key stays available, since signatures made earlier can be checked with nothing else.
void TestSigning::lostKeyIsKeptForChecking()
{
    KeyFolder folder(dir.filePath(QStringLiteral("lost")));
    const VerifierKey first = folder.loadOrCreate()->verifier();
    QVERIFY(QFile::remove(folder.secretPath()));
    const VerifierKey second = folder.loadOrCreate()->verifier();
    QVERIFY(!(first == second));
    // The current key comes first, then the older one. The extra parentheses keep the comma inside
    // the braces from splitting the macro's arguments.
    QCOMPARE(folder.publicKeys(), (QList<VerifierKey>{second, first}));
    QVERIFY(QFile::exists(folder.path() + QStringLiteral("/audit-signing-%1.pub").arg(first.keyIdHex())));
}

void TestSigning::twoMakersAtOnceEndWithOneKey()
{
    // Each thread builds its own KeyFolder, so the makers share nothing but the files on disk.
    const QString path = dir.filePath(QStringLiteral("race"));
    constexpr int Makers = 8;
    // Each thread writes only its own element, and the array is read after the joins, so no lock
    // is needed.
    QString made[Makers];
    std::vector<std::thread> threads;
    for (int i = 0; i < Makers; ++i)
        threads.emplace_back([&, i] { made[i] = KeyFolder(path).loadOrCreate()->verifier().text(); });
    // All threads are joined before the first QCOMPARE: a failing check returns from the function,
    // and destroying a thread that is still joinable ends the program.
    for (auto &t : threads)
        t.join();
    for (int i = 1; i < Makers; ++i)
        QCOMPARE(made[i], made[0]);
    // load() reads what is on disk, which shows that the makers agreed on the stored key and not
    // just with each other.
    QCOMPARE(KeyFolder(path).load()->verifier().text(), made[0]);
}

void TestSigning::rowSignatures()
{
    TrailSigner signer(dir.filePath(QStringLiteral("rows")));
    const TrailSigner::RowSignature s = signer.signRow(hashHex('a'));
    const VerifierKey key = signer.publicKey();
    QCOMPARE(s.keyId, key.keyIdHex());
    QVERIFY(TrailSigner::rowSignatureValid(key, hashHex('a'), s.signature));
    QVERIFY(!TrailSigner::rowSignatureValid(key, hashHex('b'), s.signature));
    const auto other = SigningKey::generate(QStringLiteral("other"));
    QVERIFY(!TrailSigner::rowSignatureValid(other->verifier(), hashHex('a'), s.signature));
    // Text that is not base64 counts as an invalid signature; it must give false and not an
    // exception.
    QVERIFY(!TrailSigner::rowSignatureValid(key, hashHex('a'), "not base64!"));
    // What is signed is labelled: a checkpoint body can never pass for a row's hash.
    QCOMPARE(TrailSigner::rowMessage("ab"), QByteArray("kestrun-terminal audit row\nab\n"));
}

void TestSigning::checkpointTextAndSignature()
{
    const auto key = SigningKey::generate(QStringLiteral("PeterNeumann"));
    // The head is 32 bytes. Checkpoint::make() takes it as hex, while the body carries it as
    // base64: 00 11 22 becomes ABEi.
    const QByteArray head = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const QString origin = Checkpoint::originFor(QStringLiteral("6f1c2a4e-0d3b-4f7a-9c55-2b8e1d0a7f31"));
    const Checkpoint c = Checkpoint::make(origin, 130, head.toHex(), *key);
    const QByteArray body = "kestrun-terminal/audit/6f1c2a4e-0d3b-4f7a-9c55-2b8e1d0a7f31\n130\n"
                            "ABEiM0RVZneImaq7zN3u/wARIjNEVWZ3iJmqu8zd7v8=\n";
    QCOMPARE(c.body(), body);
    // The body already ends in a line break, so the added one makes the empty line before the
    // signatures. The three escaped bytes are the UTF-8 form of the long dash that opens a
    // signature line.
    QVERIFY(c.text().startsWith(body + "\n\xE2\x80\x94 PeterNeumann "));
    QVERIFY(c.text().endsWith('\n'));

    QString error;
    auto parsed = Checkpoint::parse(c.text(), &error);
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(parsed->size, 130);
    QCOMPARE(parsed->headHashHex(), head.toHex());
    QCOMPARE(Checkpoint::hostIdOf(parsed->origin), QStringLiteral("6f1c2a4e-0d3b-4f7a-9c55-2b8e1d0a7f31"));
    QCOMPARE(parsed->text(), c.text());
    const auto other = SigningKey::generate(QStringLiteral("other"));
    // The matching key is put second, so signedBy() has to get past a key that does not fit and
    // return the one that does.
    QCOMPARE(parsed->signedBy({other->verifier(), key->verifier()}), key->verifier());
    QVERIFY(!parsed->signedBy({other->verifier()}));
    // Copied through a Windows editor it still checks; with another size it does not.
    QVERIFY(Checkpoint::parse(QByteArray(c.text()).replace("\n", "\r\n"))->signedBy({key->verifier()}));
    // The text still parses, since 129 is a valid size; only the signature fails. The line breaks
    // in the pattern limit the change to the size line.
    QVERIFY(!Checkpoint::parse(QByteArray(c.text()).replace("\n130\n", "\n129\n"))->signedBy({key->verifier()}));
}

// Every row must fail on its form alone. The signature line only has the right shape and was made
// by no key, so a text that parsed by mistake would show up as a failed test.
void TestSigning::checkpointTextIsChecked_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("why");
    const QByteArray hash = "ABEiM0RVZneImaq7zN3u/wARIjNEVWZ3iJmqu8zd7v8=";
    const QByteArray sig = "\xE2\x80\x94 k AAAAAAAA\n";
    QTest::newRow("no empty line") << QByteArray("o\n1\n" + hash + "\n" + sig) << QStringLiteral("no empty line");
    // As a number 01 equals 1, but the text is what gets signed, so a size has just one accepted
    // spelling.
    QTest::newRow("leading zero") << QByteArray("o\n01\n" + hash + "\n\n" + sig) << QStringLiteral("not a number");
    // Eight base64 characters decode to 6 bytes instead of 32.
    QTest::newRow("short hash") << QByteArray("o\n1\nABEiM0RV\n\n" + sig) << QStringLiteral("32-byte hash");
    QTest::newRow("no signature") << QByteArray("o\n1\n" + hash + "\n\n") << QStringLiteral("not signed");
    QTest::newRow("hyphen for the dash") << QByteArray("o\n1\n" + hash + "\n\n- k AAAAAAAA\n")
                                         << QStringLiteral("must start with");
    // Origin and size are there, but the hash line is missing before the empty line.
    QTest::newRow("two lines") << QByteArray("o\n1\n\n" + sig) << QStringLiteral("origin, a size and a hash");
}

void TestSigning::checkpointTextIsChecked()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    QString error;
    QVERIFY(!Checkpoint::parse(text, &error));
    QVERIFY2(error.contains(why), qPrintable(error));
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSigning)
#include "tst_signing.moc"
