/*
 * Checks the key-value stores for settings and secrets: an INI file, a folder of protected files,
 * the system keychain, and FallbackStore, which puts a secure store in front of a plain one. The
 * fallback tests use in-memory stores with failure switches; the file tests work in a temporary
 * folder and also look at the raw files, since a secret must not lie there in plain form. One
 * keychain test starts this same executable again as a separate process with a changed
 * environment, which is why main has two paths. A read has three results that must stay apart: a
 * value, nothing stored, and a failure.
 */
#include "storage/fallback_store.h"
#include "storage/preferences_store.h"
#include "storage/protected_file_store.h"
#include "storage/secure_store.h"
#include "support/keyring_daemon.h"
#include "support/memory_store.h"
#include "support/metatypes.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cstdio>
#include <cstring>

using namespace lv;
using lv::test::KeyringDaemon;
using lv::test::MemoryStore;

namespace {

const QString tokenKey = QStringLiteral("lv.auth.tokens");
const QString tokenPair = QString::fromUtf8(
    R"({"access_token":"eyJhbGciOi.J9\/x+y==","refresh_token":"r-1","expires_at":1700000000,"name":"کاربر\u200cآزمایشی"})");
const QString persian = QString::fromUtf8("می\u200cخواهم فیلم ببینم؛ «سلام»، ۱۲۳");

// A bare std::nullopt has a type of its own and would not match a column of
// std::optional<QString>, so the rows call this instead.
std::optional<QString> absent() { return std::nullopt; }

// Stand-in for the user's data-protection keys: a marker and flipped bits, so
// a plain secret never appears in a file, and switches for each failure.
class StandInProtector final : public DataProtector
{
public:
    // Both switches are read at the time of a call. A test that keeps its shared pointer can break
    // or mend the protector while a store is using it.
    bool failProtect = false;
    bool failUnprotect = false;

    // Static, so a test can work out the bytes it expects in a file. 't' (0x74) becomes 0x2e, and
    // a second XOR with 0x5a brings it back. Empty text gives the marker alone, so its file is not
    // empty.
    static QByteArray seal(const QByteArray &plain)
    {
        QByteArray out = plain;
        for (char &c : out)
            c = char(c ^ 0x5a);
        return QByteArrayLiteral("SEALED:") + out;
    }

    ProtectorResult protect(const QByteArray &plain) const override
    {
        if (failProtect)
            return ProtectorResult::failure(QStringLiteral("protect refused"));
        return ProtectorResult::success(seal(plain));
    }

    ProtectorResult unprotect(const QByteArray &sealed) const override
    {
        // Bytes that seal did not make lack the marker and are refused, so that a foreign file is
        // an error and not a garbled value.
        if (failUnprotect || !sealed.startsWith("SEALED:"))
            return ProtectorResult::failure(QStringLiteral("unprotect refused"));
        QByteArray out = sealed.mid(7);
        for (char &c : out)
            c = char(c ^ 0x5a);
        return ProtectorResult::success(out);
    }
};

// Hidden entries are listed too, so a leftover temporary file would show up even with a dot in
// front. A folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Argument that turns this executable into a one-shot SecureStore client
// (see main), for checks that need a process of their own.
constexpr const char *probeArg = "--probe-secure-store";

} // namespace

// Qt Test finds its cases through the slots declared here, so a new case needs a declaration as
// well as a definition. The definitions follow in the same order, grouped by store.
class StoresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fallbackRead_data();
    void fallbackRead();
    void fallbackWrite_data();
    void fallbackWrite();
    void fallbackRemove_data();
    void fallbackRemove();

    void preferencesRoundTrip_data();
    void preferencesRoundTrip();
    void preferencesKeepsDottedKeysAsIs();
    void preferencesSharedFileAndMissingKeys();
    void preferencesRefusesKeysQSettingsWouldChange_data();
    void preferencesRefusesKeysQSettingsWouldChange();
    void preferencesPlatformErrors_data();
    void preferencesPlatformErrors();

    void protectedFileRoundTrip_data();
    void protectedFileRoundTrip();
    void protectedFileKeysStayApart_data();
    void protectedFileKeysStayApart();
    void protectedFileFailures_data();
    void protectedFileFailures();
    void protectedFileLongTokensSurviveARestart();

    void secureStoreWithoutKeychainFailsAndWritesNothingPlain_data();
    void secureStoreWithoutKeychainFailsAndWritesNothingPlain();
    void secureStoreAgainstSecretService();
};

// ---- FallbackStore ------------------------------------------------------

void StoresTest::fallbackRead_data()
{
    QTest::addColumn<std::optional<QString>>("secureValue");
    QTest::addColumn<bool>("secureFails");
    QTest::addColumn<std::optional<QString>>("plainValue");
    QTest::addColumn<bool>("plainFails");
    QTest::addColumn<bool>("expectOk");
    QTest::addColumn<std::optional<QString>>("expected");

    const std::optional<QString> s = QStringLiteral("secure");
    const std::optional<QString> p = QStringLiteral("plain");
    // An optional that holds text of no length. It counts as a stored value and has to win over a
    // plain copy, unlike an optional that holds nothing.
    const std::optional<QString> empty = QString(QLatin1String(""));

    QTest::newRow("secure wins over a plain copy") << s << false << p << false << true << s;
    // The plain store would fail if it were asked, so the ok result shows that a secure value ends
    // the search.
    QTest::newRow("secure value, broken preferences untouched") << s << false << p << true << true << s;
    QTest::newRow("empty text in secure is a value") << empty << false << p << false << true << empty;
    QTest::newRow("secure holds nothing: plain copy") << absent() << false << p << false << true << p;
    QTest::newRow("secure fails: plain copy") << absent() << true << p << false << true << p;
    // A secure store that fails is treated as one that holds nothing, and the caller gets no
    // error. A failure of the preferences is passed on, as there is no further store to ask.
    QTest::newRow("secure fails, no copy: nothing") << absent() << true << absent() << false << true << absent();
    QTest::newRow("neither holds it") << absent() << false << absent() << false << true << absent();
    QTest::newRow("preferences error reaches caller") << absent() << false << p << true << false << absent();
    QTest::newRow("both fail: preferences error") << absent() << true << p << true << false << absent();
}

void StoresTest::fallbackRead()
{
    QFETCH(std::optional<QString>, secureValue);
    QFETCH(bool, secureFails);
    QFETCH(std::optional<QString>, plainValue);
    QFETCH(bool, plainFails);
    QFETCH(bool, expectOk);
    QFETCH(std::optional<QString>, expected);

    // Values are put straight into the maps, and the failure switches are set afterwards, so the
    // read below is the first operation either store sees.
    MemoryStore secure, plain;
    if (secureValue)
        secure.values.insert(tokenKey, *secureValue);
    if (plainValue)
        plain.values.insert(tokenKey, *plainValue);
    secure.failReads = secureFails;
    plain.failReads = plainFails;
    FallbackStore store(secure, plain);

    const StoreRead got = QCoro::waitFor(store.read(tokenKey));
    QCOMPARE(got.ok, expectOk);
    // Compared in the failing rows too: an error comes with no value, even where the plain store
    // does hold one.
    QCOMPARE(got.value, expected);
    if (!expectOk)
        QCOMPARE(got.error, QStringLiteral("read failed"));
}

void StoresTest::fallbackWrite_data()
{
    QTest::addColumn<bool>("secureFails");
    QTest::addColumn<bool>("plainRemoveFails");
    QTest::addColumn<bool>("plainHadCopy");

    QTest::newRow("secure ok, old plain copy removed") << false << false << true;
    QTest::newRow("secure ok, no plain copy") << false << false << false;
    // The old copy has to go even though the new value was not saved. Otherwise the next read
    // would fall back to it and return outdated tokens as if they were current.
    QTest::newRow("secure fails, old plain copy still removed") << true << false << true;
    QTest::newRow("secure fails, no plain copy") << true << false << false;
    QTest::newRow("both fail, still no error") << true << true << true;
}

void StoresTest::fallbackWrite()
{
    QFETCH(bool, secureFails);
    QFETCH(bool, plainRemoveFails);
    QFETCH(bool, plainHadCopy);

    MemoryStore secure, plain;
    // An unusable keychain: every operation fails.
    secure.failReads = secure.failWrites = secure.failRemoves = secureFails;
    // Reads of the plain store are left working, so the read at the end can show what a caller
    // would get after the write.
    plain.failRemoves = plainRemoveFails;
    if (plainHadCopy)
        plain.values.insert(tokenKey, QStringLiteral("old"));
    FallbackStore store(secure, plain);

    const StoreStatus status = QCoro::waitFor(store.write(tokenKey, tokenPair));
    // A write gives ok in each row, even when nothing was stored. The caller cannot learn from the
    // status whether the secret was kept.
    QVERIFY2(status.ok, qPrintable(status.error));
    // Exactly one delete is made, also in the rows where there is no copy: the store does not look
    // first.
    QCOMPARE(plain.removes, 1);
    QCOMPARE(plain.writes, 0); // never a plain copy of the secret
    // The old copy survives in one case, when it was there and its delete failed.
    QCOMPARE(plain.values.contains(tokenKey), plainHadCopy && plainRemoveFails);
    QCOMPARE(secure.values.contains(tokenKey), !secureFails);

    const StoreRead after = QCoro::waitFor(store.read(tokenKey));
    QVERIFY(after.ok);
    // When both stores fail, the old plain copy is still in place and neither branch applies.
    if (secureFails && !plainRemoveFails)
        QCOMPARE(after.value, absent()); // persisted nowhere
    else if (!secureFails)
        QCOMPARE(after.value, std::optional<QString>(tokenPair));
}

// The secure store's error is dropped and the preferences' error is passed on. This differs from
// write, which hides both.
void StoresTest::fallbackRemove_data()
{
    QTest::addColumn<bool>("secureFails");
    QTest::addColumn<bool>("plainFails");
    QTest::addColumn<bool>("expectOk");

    QTest::newRow("both succeed") << false << false << true;
    QTest::newRow("secure error ignored") << true << false << true;
    QTest::newRow("preferences error reaches caller") << false << true << false;
    QTest::newRow("both fail: preferences error") << true << true << false;
}

void StoresTest::fallbackRemove()
{
    QFETCH(bool, secureFails);
    QFETCH(bool, plainFails);
    QFETCH(bool, expectOk);

    MemoryStore secure, plain;
    // Both stores hold the key at the start, so what is left at the end shows which of the two
    // deletes took effect.
    secure.values.insert(tokenKey, QStringLiteral("secure"));
    plain.values.insert(tokenKey, QStringLiteral("plain"));
    secure.failRemoves = secureFails;
    plain.failRemoves = plainFails;
    FallbackStore store(secure, plain);

    const StoreStatus status = QCoro::waitFor(store.remove(tokenKey));
    QCOMPARE(status.ok, expectOk);
    if (!expectOk)
        QCOMPARE(status.error, QStringLiteral("remove failed"));
    // Both deletes are tried whatever the other one did.
    QCOMPARE(secure.removes, 1);
    QCOMPARE(plain.removes, 1);
    QCOMPARE(secure.values.contains(tokenKey), secureFails);
    QCOMPARE(plain.values.contains(tokenKey), plainFails);
}

// ---- PreferencesStore ---------------------------------------------------

void StoresTest::preferencesRoundTrip_data()
{
    // The values imitate INI syntax or the forms QSettings uses for its own types. A value that is
    // not escaped would come back changed, split into a list or turned into another type.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("token pair JSON") << tokenKey << tokenPair;
    QTest::newRow("Persian with ZWNJ") << QStringLiteral("payment.pending") << persian;
    QTest::newRow("telemetry queue") << QStringLiteral("lv.telemetry.queue.v1")
                                     << QStringLiteral(R"([{"e":"a,b","p":{"k":"x;y=z"}},{"e":"\"q\""}])");
    QTest::newRow("empty text") << QStringLiteral("lv.telemetry.opt_out") << QString(QLatin1String(""));
    QTest::newRow("lines, tabs, CR") << QStringLiteral("k") << QStringLiteral("a\nb\r\nc\td\n");
    QTest::newRow("outer spaces") << QStringLiteral("k") << QStringLiteral("  padded  ");
    QTest::newRow("comma list lookalike") << QStringLiteral("k") << QStringLiteral("a, b,c");
    QTest::newRow("quotes and backslashes") << QStringLiteral("k") << QStringLiteral(R"("\x41\n\\" ')");
    QTest::newRow("variant lookalike") << QStringLiteral("k") << QStringLiteral("@Variant(\\0\\0\\0\\x7f)");
    QTest::newRow("bytearray lookalike") << QStringLiteral("k") << QStringLiteral("@ByteArray(abc)");
    QTest::newRow("at sign only") << QStringLiteral("k") << QStringLiteral("@");
    // QSettings writes this character as a \x escape, which goes on for as long as hex digits
    // follow. Without care "beef" would be read as part of the escape.
    QTest::newRow("control char before hex digits") << QStringLiteral("k") << QString(QChar(1)) + QStringLiteral("beef");
    // A text handled as a C string would end at the NUL and come back as "a".
    QTest::newRow("NUL inside") << QStringLiteral("k") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("comment and section marks") << QStringLiteral("k") << QStringLiteral("; #x\n[General]\n=");
    QTest::newRow("emoji and BOM") << QStringLiteral("k") << QString::fromUtf8("\xEF\xBB\xBF\xF0\x9F\x8E\xAC x");
    // Read as a number this would come back as 7, so the leading zeros show that text stays text.
    QTest::newRow("number and bool lookalikes") << QStringLiteral("lv.auth.user_id") << QStringLiteral("007");
    // In an INI key QSettings uses percent escapes, and %41 would decode to "A". The key must come
    // back as it was given, percent sign included.
    QTest::newRow("key with INI syntax") << QStringLiteral("a b=c;d#e[f]%41") << QStringLiteral("v");
    QTest::newRow("Persian key") << QStringLiteral("نام.کاربر") << persian;
    // QSettings keeps keys without a group in a section called General and writes a real group of
    // that name as %General. Neither name may lead a plain key into the wrong section.
    QTest::newRow("key named General") << QStringLiteral("General") << QStringLiteral("v");
    QTest::newRow("key with percent group") << QStringLiteral("%General") << QStringLiteral("v");
}

void StoresTest::preferencesRoundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        // The writer ends with this block, so the value below has to come from the file and not
        // from the writer's memory.
        PreferencesStore writer(path);
        const StoreStatus status = QCoro::waitFor(writer.write(key, value));
        QVERIFY2(status.ok, qPrintable(status.error));
        // Something else under a neighbouring key must not disturb it.
        QVERIFY(QCoro::waitFor(writer.write(key + QStringLiteral("_other"), QStringLiteral("x"))).ok);
    }
    PreferencesStore reader(path); // a fresh instance, read back from the file
    const StoreRead got = QCoro::waitFor(reader.read(key));
    QVERIFY2(got.ok, qPrintable(got.error));
    QCOMPARE(got.value, std::optional<QString>(value));

    // The key as QSettings sees it: at top level, exactly as given.
    QSettings raw(path, QSettings::IniFormat);
    // childKeys lists the keys of the top level and leaves out groups, so a key that had been
    // split into a group and a name would be missing here.
    QVERIFY(raw.childKeys().contains(key));
}

void StoresTest::preferencesKeepsDottedKeysAsIs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    PreferencesStore store(path);
    // The value is plain letters and digits, so it needs no escaping and can be looked up in the
    // raw file as it stands.
    QVERIFY(QCoro::waitFor(store.write(QStringLiteral("lv.device.id"), QStringLiteral("0123456789abcdef0123456789abcdef"))).ok);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // No prefix, no group: the dotted key is a plain top-level entry.
    QVERIFY2(text.contains("\nlv.device.id=0123456789abcdef0123456789abcdef"), text.constData());
}

void StoresTest::preferencesSharedFileAndMissingKeys()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sub/prefs.ini")); // folder made on first write
    // Two stores share one file in the same process. Each must see the other's latest write, as
    // the steps below check in both directions.
    PreferencesStore core(path), tokens(path);

    // Neither the file nor its folder exists yet. That is an ordinary "nothing stored", so the
    // next line expects ok.
    QCOMPARE(QCoro::waitFor(core.read(tokenKey)).value, absent());
    QVERIFY(QCoro::waitFor(core.read(tokenKey)).ok);
    QVERIFY(QCoro::waitFor(core.remove(tokenKey)).ok); // deleting what is not there

    QVERIFY(QCoro::waitFor(core.write(tokenKey, QStringLiteral("one"))).ok);
    QVERIFY(QCoro::waitFor(core.write(QStringLiteral("lv.domains.current"), QStringLiteral("https://a.example/"))).ok);
    QCOMPARE(QCoro::waitFor(tokens.read(tokenKey)).value, std::optional<QString>(QStringLiteral("one")));

    QVERIFY(QCoro::waitFor(tokens.write(tokenKey, QStringLiteral("two"))).ok);
    QCOMPARE(QCoro::waitFor(core.read(tokenKey)).value, std::optional<QString>(QStringLiteral("two")));

    QVERIFY(QCoro::waitFor(tokens.remove(tokenKey)).ok);
    QCOMPARE(QCoro::waitFor(core.read(tokenKey)).value, absent());
    // Only the one key went.
    QCOMPARE(QCoro::waitFor(core.read(QStringLiteral("lv.domains.current"))).value,
             std::optional<QString>(QStringLiteral("https://a.example/")));
}

void StoresTest::preferencesRefusesKeysQSettingsWouldChange_data()
{
    QTest::addColumn<QString>("key");
    // The keys are ones QSettings would alter. It takes a slash as a group separator, turns a
    // backslash into a slash, and folds repeated slashes: "a//b" would end up as "a/b".
    QTest::newRow("empty") << QString();
    QTest::newRow("slash") << QStringLiteral("lv/auth");
    QTest::newRow("backslash") << QStringLiteral("lv\\auth");
    QTest::newRow("double slash") << QStringLiteral("a//b");
}

void StoresTest::preferencesRefusesKeysQSettingsWouldChange()
{
    QFETCH(QString, key);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    PreferencesStore store(path);

    // The three operations have to refuse alike. If write refused a key that read accepted, a read
    // could return the value of another key.
    const StoreStatus written = QCoro::waitFor(store.write(key, QStringLiteral("v")));
    QVERIFY(!written.ok);
    QVERIFY(!written.error.isEmpty());
    QVERIFY(!QCoro::waitFor(store.read(key)).ok);
    QVERIFY(!QCoro::waitFor(store.remove(key)).ok);
    QVERIFY(!QFile::exists(path)); // nothing was written under a changed key
}

void StoresTest::preferencesPlatformErrors_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("expectOk");
    QTest::addColumn<QString>("reason");

    // "blocked": the file's folder would have to be a regular file (not a
    // read-only folder: tests may run as root). Reading or deleting what is
    // not there is no error.
    // Each row starts from a fresh file: QSettings reports a malformed file
    // only to the first instance in the process that parses it.
    for (const QString &op : {QStringLiteral("read"), QStringLiteral("write"), QStringLiteral("delete")}) {
        // The third column is true for read and delete: only a write has to create the file. In
        // the other two setups something unusable stands in the file's place, and the three
        // operations fail.
        QTest::addRow("file cannot be created, %s", qPrintable(op))
            << "blocked" << op << (op != QLatin1String("write")) << "access error";
        QTest::addRow("malformed file, %s", qPrintable(op)) << "malformed" << op << false << "format error";
        QTest::addRow("folder in the file's place, %s", qPrintable(op))
            << "folder" << op << false << "access error";
    }
}

void StoresTest::preferencesPlatformErrors()
{
    QFETCH(QString, setup);
    QFETCH(QString, op);
    QFETCH(bool, expectOk);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("prefs.ini"));
    // The section header lacks its closing bracket, so the parser reports a format error even
    // though the line after it is well formed.
    const QByteArray malformed = "[General\nlv.auth.user_id=7\n";
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    if (setup == QLatin1String("blocked")) {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The path now leads through a regular file, so the folder for it cannot be made, whatever
        // rights the user has.
        path = blocker + QStringLiteral("/prefs.ini");
    } else if (setup == QLatin1String("malformed")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(malformed);
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("prefs.ini")));
    }
    PreferencesStore store(path);
    const QString key = QStringLiteral("lv.auth.user_id");

    // Reads and changes return different types. Both are reduced to a flag and a text, so that the
    // checks below serve the three operations.
    bool ok = false;
    QString error;
    if (op == QLatin1String("read")) {
        const StoreRead got = QCoro::waitFor(store.read(key));
        // Expected in the failing setups as well: a read that fails gives no value along with its
        // error.
        QCOMPARE(got.value, absent());
        ok = got.ok;
        error = got.error;
    } else {
        // Only the branch that is chosen gets called, so a write row does not also start a delete.
        const StoreStatus status = QCoro::waitFor(
            op == QLatin1String("write") ? store.write(key, QStringLiteral("8")) : store.remove(key));
        ok = status.ok;
        error = status.error;
    }
    QVERIFY2(ok == expectOk, qPrintable(error));
    if (!expectOk)
        QVERIFY2(error.contains(reason), qPrintable(error));

    if (setup == QLatin1String("malformed")) {
        // A file that could not be parsed is not rewritten from a partial read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), malformed);
    }
    if (setup == QLatin1String("blocked") && op == QLatin1String("write")) {
        // The same store works again once the cause is gone.
        QVERIFY(QFile::remove(blocker));
        // Uses the same instance that has just failed, so an earlier error must not stick to it.
        // The name "blocker" is free now, and the store can make its folder there.
        const StoreStatus retried = QCoro::waitFor(store.write(key, QStringLiteral("8")));
        QVERIFY2(retried.ok, qPrintable(retried.error));
        QCOMPARE(QCoro::waitFor(store.read(key)).value, std::optional<QString>(QStringLiteral("8")));
    }
}

// ---- ProtectedFileStore (the secure store's file layer on Windows) --------

void StoresTest::protectedFileRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("overwrite"); // empty: written once

    QTest::newRow("token pair") << tokenPair << "";
    QTest::newRow("Persian text") << persian << "";
    // The file then holds the protector's marker and nothing else. It exists, so the read has to
    // give empty text and not "nothing stored".
    QTest::newRow("empty value is stored, not absent") << "" << "";
    // Longer than the 2560 bytes the Windows credential store accepts.
    QTest::newRow("long token") << QString(6000, QLatin1Char('t')) << "";
    QTest::newRow("overwrite replaces") << "first value" << "second";
}

void StoresTest::protectedFileRoundTrip()
{
    QFETCH(QString, value);
    QFETCH(QString, overwrite);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("secure/Lumivor")); // made on the first write
    ProtectedFileStore store(folder, std::make_shared<StandInProtector>());

    StoreStatus status = QCoro::waitFor(store.write(tokenKey, value));
    QVERIFY2(status.ok, qPrintable(status.error));
    QString expected = value;
    // A second write goes to the same key, and the file count below then shows that it replaced
    // the first file instead of adding another.
    if (!overwrite.isEmpty()) {
        status = QCoro::waitFor(store.write(tokenKey, overwrite));
        QVERIFY2(status.ok, qPrintable(status.error));
        expected = overwrite;
    }

    const StoreRead got = QCoro::waitFor(store.read(tokenKey));
    QVERIFY2(got.ok, qPrintable(got.error));
    QCOMPARE(got.value, std::optional<QString>(expected));

    // One file for the key, holding exactly the protector's bytes: no plain
    // copy, no leftover temporary file of the atomic write.
    QCOMPARE(filesIn(folder).size(), 1);
    QFile file(store.filePath(tokenKey));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The value is turned into UTF-8 before it is protected, so the Persian rows compare bytes
    // here and not characters.
    QCOMPARE(file.readAll(), StandInProtector::seal(expected.toUtf8()));

    status = QCoro::waitFor(store.remove(tokenKey));
    QVERIFY2(status.ok, qPrintable(status.error));
    QCOMPARE(QCoro::waitFor(store.read(tokenKey)).value, absent());
    // A delete removes the file itself. An empty or marked file left behind would show up in this
    // list.
    QCOMPARE(filesIn(folder), QStringList{});
}

void StoresTest::protectedFileKeysStayApart_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("other");

    QTest::newRow("dotted keys") << "lv.auth.tokens" << "lv.auth.user_id";
    // Used as file names without change, these would be the folder itself and its parent.
    QTest::newRow("dot segments") << "." << "..";
    // Taken as a path, "../escape" would land beside the folder and "a/b" below it. The folder
    // checks in the test would notice both.
    QTest::newRow("slashes stay in the folder") << "../escape" << "a/b";
    QTest::newRow("backslash and colon") << "a\\b" << "c:d";
    QTest::newRow("case differs") << "lv.Token" << "lv.token";
    // If the slash were encoded but the percent sign left alone, both keys would get the file name
    // a%2Fb and overwrite each other.
    QTest::newRow("encoded look-alike") << "a%2Fb" << "a/b";
}

void StoresTest::protectedFileKeysStayApart()
{
    QFETCH(QString, key);
    QFETCH(QString, other);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("secure"));
    ProtectedFileStore store(folder, std::make_shared<StandInProtector>());

    // Both keys are written before either is read. If they shared a file, the first read would
    // return "two".
    QVERIFY(QCoro::waitFor(store.write(key, QStringLiteral("one"))).ok);
    QVERIFY(QCoro::waitFor(store.write(other, QStringLiteral("two"))).ok);
    QCOMPARE(QCoro::waitFor(store.read(key)).value, std::optional<QString>(QStringLiteral("one")));
    QCOMPARE(QCoro::waitFor(store.read(other)).value, std::optional<QString>(QStringLiteral("two")));

    // Two plain files directly in the folder, nothing beside or below it.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("secure")});
    const QStringList files = filesIn(folder);
    QCOMPARE(files.size(), 2);
    for (const QString &name : files)
        QVERIFY2(QFileInfo(QDir(folder).filePath(name)).isFile(), qPrintable(name));
    // Windows folds case in file names: the two must differ even then.
    QVERIFY(files.at(0).compare(files.at(1), Qt::CaseInsensitive) != 0);
}

void StoresTest::protectedFileFailures_data()
{
    // The fault is set up first, then op runs once against it. An empty error column means that
    // the operation has to succeed.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("error");

    QTest::newRow("protect refused: write fails, old value kept") << "protect" << "write" << "protect refused";
    // A value that cannot be unsealed is there all the same. Reporting it as nothing stored would
    // look like a user who never signed in.
    QTest::newRow("unprotect refused: read fails, not nothing") << "unprotect" << "read" << "unprotect refused";
    QTest::newRow("foreign bytes in the file: read fails") << "foreign" << "read" << "unprotect refused";
    QTest::newRow("folder cannot be made: write fails") << "folder" << "write" << "secure file write failed";
    QTest::newRow("key's file is a folder: read fails") << "dir" << "read" << "secure file read failed";
    QTest::newRow("key's file is a folder: write fails") << "dir" << "write" << "secure file write failed";
    QTest::newRow("key's file is a folder: delete fails") << "dir" << "delete" << "secure file delete failed";
    QTest::newRow("deleting a missing key succeeds") << "missing" << "delete" << "";
}

void StoresTest::protectedFileFailures()
{
    QFETCH(QString, fault);
    QFETCH(QString, op);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto protector = std::make_shared<StandInProtector>();
    QString folder = dir.filePath(QStringLiteral("secure"));
    if (fault == QLatin1String("folder")) {
        // A plain file where the folder should be made.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        folder = blocker.fileName() + QStringLiteral("/secure");
    }
    ProtectedFileStore store(folder, protector);
    // Stores an old value while things still work, so the fault has something to damage. The
    // "folder" setup cannot be written to, and "missing" needs the key to be absent.
    if (fault != QLatin1String("folder") && fault != QLatin1String("missing"))
        QVERIFY(QCoro::waitFor(store.write(tokenKey, QStringLiteral("old"))).ok);

    if (fault == QLatin1String("protect"))
        protector->failProtect = true;
    else if (fault == QLatin1String("unprotect"))
        protector->failUnprotect = true;
    else if (fault == QLatin1String("foreign")) {
        QFile file(store.filePath(tokenKey));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These bytes lack the marker, so the protector refuses them; they stand for a file that
        // something else has written.
        file.write("plain old");
    } else if (fault == QLatin1String("dir")) {
        QVERIFY(QFile::remove(store.filePath(tokenKey)));
        // A folder now has the name of the key's file. The folder inside keeps it from being
        // empty, so it cannot be cleared away as an empty directory.
        QVERIFY(QDir().mkpath(store.filePath(tokenKey) + QStringLiteral("/inside")));
    }

    bool ok = false;
    QString message;
    if (op == QLatin1String("read")) {
        const StoreRead got = QCoro::waitFor(store.read(tokenKey));
        ok = got.ok;
        message = got.error;
        // Checked for the failing reads: the caller gets an error and no value, not part of one.
        QCOMPARE(got.value, absent());
    } else {
        const StoreStatus status = op == QLatin1String("write") ? QCoro::waitFor(store.write(tokenKey, QStringLiteral("new")))
                                                                : QCoro::waitFor(store.remove(tokenKey));
        ok = status.ok;
        message = status.error;
    }
    QCOMPARE(ok, error.isEmpty());
    if (error.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.startsWith(error), qPrintable(message));

    // The refused write must have left the old file in place: the value read back is "old", not
    // "new" and not nothing.
    if (fault == QLatin1String("protect")) {
        protector->failProtect = false;
        QCOMPARE(QCoro::waitFor(store.read(tokenKey)).value, std::optional<QString>(QStringLiteral("old")));
    }
}

// The fault this store mends: a token pair too long for the Windows credential
// store was hidden by FallbackStore and lost at every restart.
void StoresTest::protectedFileLongTokensSurviveARestart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("secure"));
    // 4000 further characters take the value well past the 2560 bytes named above.
    const QString longPair = tokenPair + QString(4000, QLatin1Char('x'));
    PreferencesStore plain(dir.filePath(QStringLiteral("preferences.ini")));
    {
        // Both stores end with this block. The new pair built below on the same folder has no
        // memory of the write, as after a restart.
        ProtectedFileStore secure(folder, std::make_shared<StandInProtector>());
        FallbackStore tokens(secure, plain);
        QVERIFY(QCoro::waitFor(tokens.write(tokenKey, longPair)).ok);
    }
    ProtectedFileStore secure(folder, std::make_shared<StandInProtector>());
    FallbackStore tokens(secure, plain);
    // The ok of the write above proves little, because FallbackStore hides a failing secure store.
    // This read shows whether the value was kept.
    const StoreRead got = QCoro::waitFor(tokens.read(tokenKey));
    QVERIFY2(got.ok, qPrintable(got.error));
    QCOMPARE(got.value, std::optional<QString>(longPair));
    // With no plain copy present, the value can only have come from the protected file.
    QCOMPARE(QCoro::waitFor(plain.read(tokenKey)).value, absent());
}

// ---- SecureStore --------------------------------------------------------

// The probe (main, below) runs in a process whose session bus does not exist,
// with its own empty home: the keychain is unusable there. QtKeychain picks
// its Linux backend by desktop; each has its own plain-file fallback path.
void StoresTest::secureStoreWithoutKeychainFailsAndWritesNothingPlain_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("kdeVersion");
    QTest::newRow("Secret Service backend") << "GNOME" << "";
    QTest::newRow("KWallet backend") << "KDE" << "4";
}

void StoresTest::secureStoreWithoutKeychainFailsAndWritesNothingPlain()
{
    QFETCH(QString, desktop);
    QFETCH(QString, kdeVersion);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the bus address at a socket that does not exist, so the probe cannot reach the
    // keychain of the user who runs the tests.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    // The home, config and data folders are moved into the temporary folder, so that files written
    // to the usual places land where the search below looks.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    env.insert(QStringLiteral("KDE_SESSION_VERSION"), kdeVersion);
    // Removes what is left of the real desktop session, so that the row's own values describe the
    // desktop to the probe.
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    // A new secret for each run, so a match in a file can only come from this probe.
    const QString secret = QStringLiteral("secret-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(lv::testing::currentTest()), QString::fromLatin1(probeArg), secret});
    QVERIFY(probe.waitForFinished(60'000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    // The probe returns 0 even when the keychain fails, so another code or a crash means that it
    // did not get through its steps. Both output streams are shown in that case.
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
             qPrintable(out + QString::fromUtf8(probe.readAllStandardError())));

    // No plain copy anywhere under the probe's home.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Goes through the files below home, hidden ones included, and looks for the secret as plain
    // bytes and as Base64, two forms in which a settings file might carry it.
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains(secret.toUtf8()) && !bytes.contains(secret.toUtf8().toBase64()),
                 qPrintable(QStringLiteral("secret found in ") + file.fileName()));
    }

    // The probe prints a name, a colon, the outcome and then the error. The three operations must
    // say "failed": an ok would mean that the missing keychain had been papered over.
    QVERIFY2(out.contains(QStringLiteral("delete: failed ")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("write: failed ")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("read: failed ")), qPrintable(out)); // not "nothing"
}

void StoresTest::secureStoreAgainstSecretService()
{
    // start returns a reason when no keyring can be run here, and empty text when it works.
    // Without a daemon the test is skipped, not failed.
    KeyringDaemon daemon;
    if (const QString reason = daemon.start(); !reason.isEmpty())
        QSKIP(qPrintable(reason));

    // The service name is new for each run, so entries left by another run cannot be found under
    // it.
    const QString service = QStringLiteral("LumivorTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SecureStore store(service);
    // Uses the same key under another service name. Its read further down must find nothing, which
    // shows that the service is part of an entry's identity.
    SecureStore otherService(service + QStringLiteral("-other"));

    StoreRead got = QCoro::waitFor(store.read(tokenKey));
    QVERIFY2(got.ok, qPrintable(got.error));
    QCOMPARE(got.value, absent());
    StoreStatus status = QCoro::waitFor(store.remove(tokenKey));
    QVERIFY2(status.ok, qPrintable(status.error)); // deleting what is not there

    status = QCoro::waitFor(store.write(tokenKey, tokenPair));
    QVERIFY2(status.ok, qPrintable(status.error));
    got = QCoro::waitFor(store.read(tokenKey));
    QVERIFY2(got.ok, qPrintable(got.error));
    QCOMPARE(got.value, std::optional<QString>(tokenPair));
    QCOMPARE(QCoro::waitFor(otherService.read(tokenKey)).value, absent());

    // Overwrites the entry that exists, and the read after it must give the new text and not the
    // old pair.
    status = QCoro::waitFor(store.write(tokenKey, persian));
    QVERIFY2(status.ok, qPrintable(status.error));
    QCOMPARE(QCoro::waitFor(store.read(tokenKey)).value, std::optional<QString>(persian));

    // The token store over the real keychain: the plain copy goes on write.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PreferencesStore plain(dir.filePath(QStringLiteral("prefs.ini")));
    QVERIFY(QCoro::waitFor(plain.write(QStringLiteral("lv.auth.user_id"), QStringLiteral("41"))).ok);
    FallbackStore tokens(store, plain);
    // At this point only the plain store holds the id, so the keychain gives nothing and 41 comes
    // from the fallback. The write of 42 then goes to the keychain and takes the plain copy away.
    QCOMPARE(QCoro::waitFor(tokens.read(QStringLiteral("lv.auth.user_id"))).value, std::optional<QString>(QStringLiteral("41")));
    QVERIFY(QCoro::waitFor(tokens.write(QStringLiteral("lv.auth.user_id"), QStringLiteral("42"))).ok);
    QCOMPARE(QCoro::waitFor(plain.read(QStringLiteral("lv.auth.user_id"))).value, absent());
    QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("lv.auth.user_id"))).value, std::optional<QString>(QStringLiteral("42")));
    QVERIFY(QCoro::waitFor(tokens.remove(QStringLiteral("lv.auth.user_id"))).ok);

    status = QCoro::waitFor(store.remove(tokenKey));
    QVERIFY2(status.ok, qPrintable(status.error));
    got = QCoro::waitFor(store.read(tokenKey));
    QVERIFY2(got.ok, qPrintable(got.error));
    QCOMPARE(got.value, absent());
    // The delete went through FallbackStore and must have reached the keychain as well, or 42
    // would still be found here.
    QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("lv.auth.user_id"))).value, absent());
}

// The probe: a delete, a write and a read through SecureStore, each outcome
// on its own line. The write comes after the delete so that a plain copy, if
// one were made, would still be there for the caller to find.
static int runSecureStoreProbe(const QString &secret)
{
    SecureStore store(QStringLiteral("LumivorProbe"));
    // The caller searches the output for texts such as "write: failed ", with the space at the
    // end, so this format and those checks have to change together.
    const auto line = [](const char *what, bool ok, const QString &error) {
        std::printf("%s: %s %s\n", what, ok ? "ok" : "failed", qPrintable(error));
    };
    // A step that fails does not stop the next one, so the caller gets three lines whatever the
    // keychain does.
    const StoreStatus removed = QCoro::waitFor(store.remove(tokenKey));
    line("delete", removed.ok, removed.error);
    const StoreStatus written = QCoro::waitFor(store.write(tokenKey, secret));
    line("write", written.ok, written.error);
    const StoreRead got = QCoro::waitFor(store.read(tokenKey));
    // A successful read also says whether there was a value, so that "nothing stored" and "could
    // not be read" cannot be confused in the output.
    line("read", got.ok, got.ok ? (got.value ? QStringLiteral("found") : QStringLiteral("nothing")) : got.error);
    return 0;
}

LV_TEST_MAIN(argc, argv)
{
    // Created before the two paths part, because both wait on coroutines and need an event loop
    // for that.
    QCoreApplication app(argc, argv);
    // Matches the program name, probeArg and the secret, three entries in all. With other
    // arguments the tests run, and Qt Test reads the arguments itself.
    if (argc == 3 && std::strcmp(argv[1], probeArg) == 0)
        return runSecureStoreProbe(QString::fromLocal8Bit(argv[2]));
    StoresTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_core_stores.moc"
