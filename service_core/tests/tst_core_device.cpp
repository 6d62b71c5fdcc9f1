/*
 * Checks how a device identity is loaded from a key-value store and turned into JSON. The tests
 * preset the store's values or failure flags, run load() to its end, then look at the returned id,
 * the error text and the write count. They cover an id that is reused, one that is newly made,
 * storage that fails, and both JSON forms with and without device details.
 */
#include "device/device_identity.h"
#include "support/memory_store.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QtTest>

using namespace lv;

namespace {

class FakeDeviceInfo final : public DeviceInfoSource
{
public:
    // Empty unless a test fills it, so a default FakeDeviceInfo stands for a machine whose details
    // can't be read.
    std::optional<WindowsDeviceInfo> info;
    std::optional<WindowsDeviceInfo> query() const override { return info; }
};

// Marks a row whose key is not put in the store at all, which an empty string could not do because
// "empty stored" is a case of its own.
const QString kNotStored = QStringLiteral("<absent>");
const QString storedId = QStringLiteral("00112233445566778899aabbccddeeff");

DeviceIdentityLoad load(test::MemoryStore &store, const DeviceInfoSource &info)
{
    return QCoro::waitFor(DeviceIdentity::load(QStringLiteral("windows"), store, QStringLiteral("1.4.2"), info));
}

} // namespace

class TestCoreDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void id_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("none stored") << kNotStored << false;
        // An empty stored value counts as no id: a new one is made and written over it.
        QTest::newRow("empty stored") << QString("") << false;
        QTest::newRow("stored") << storedId << true;
    }

    void id()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        test::MemoryStore store;
        if (stored != kNotStored)
            store.values.insert(DeviceIdentity::idKey, stored);
        const FakeDeviceInfo info;

        const DeviceIdentityLoad first = load(store, info);
        QVERIFY2(first.ok(), qPrintable(first.error));
        const QString id = first.identity->id;
        if (kept) {
            QCOMPARE(id, storedId);
            // A kept id must not be written back, so the count stays at 0; a new id costs exactly
            // one write.
            QCOMPARE(store.writes, 0);
        } else {
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch(), qPrintable(id));
            QCOMPARE(store.values.value(DeviceIdentity::idKey), id);
            QCOMPARE(store.writes, 1);
        }

        // The next start finds the same id and writes nothing.
        const DeviceIdentityLoad second = load(store, info);
        QVERIFY(second.ok());
        QCOMPARE(second.identity->id, id);
        QCOMPARE(store.writes, kept ? 0 : 1);
    }

    void newIdsDiffer()
    {
        // Two stores are needed, since a second load from the same store would return the id saved
        // by the first.
        test::MemoryStore a;
        test::MemoryStore b;
        const FakeDeviceInfo info;
        QVERIFY(load(a, info).identity->id != load(b, info).identity->id);
    }

    void storeFailureFailsLoad_data()
    {
        QTest::addColumn<bool>("failReads");
        QTest::addColumn<QString>("error");
        QTest::newRow("read fails") << true << "read failed";
        QTest::newRow("write of a new id fails") << false << "write failed";
    }

    void storeFailureFailsLoad()
    {
        QFETCH(bool, failReads);
        QFETCH(QString, error);
        test::MemoryStore store;
        store.failReads = failReads;
        // One side fails per row. The store is empty, so when reads work the load goes on to write
        // a new id and meets the write failure.
        store.failWrites = !failReads;

        const DeviceIdentityLoad result = load(store, FakeDeviceInfo{});
        QVERIFY(!result.ok());
        QCOMPARE(result.error, error);
    }

    void json_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QByteArray>("requestJson");
        QTest::addColumn<QByteArray>("reportJson");

        QTest::newRow("device information available")
            << true
            << QByteArray(R"({"id":"00112233445566778899aabbccddeeff","name":"DESK-7","model":"Windows 10 Pro","os_version":"Windows 22H2"})")
            << QByteArray(R"({"model":"Windows 10 Pro","os_version":"Windows 22H2"})");
        // Without details, name and model are left out of the JSON rather than sent empty, and
        // os_version falls back to the platform text "windows" instead of "Windows " plus "22H2".
        QTest::newRow("device information unavailable")
            << false
            << QByteArray(R"({"id":"00112233445566778899aabbccddeeff","os_version":"windows"})")
            << QByteArray(R"({"os_version":"windows"})");
    }

    void json()
    {
        QFETCH(bool, available);
        QFETCH(QByteArray, requestJson);
        QFETCH(QByteArray, reportJson);
        test::MemoryStore store;
        // A preset id keeps the expected JSON constant; a generated one would differ on each run.
        store.values.insert(DeviceIdentity::idKey, storedId);
        FakeDeviceInfo info;
        if (available)
            info.info = WindowsDeviceInfo{QStringLiteral("DESK-7"), QStringLiteral("Windows 10 Pro"),
                                          QStringLiteral("22H2")};

        const DeviceIdentityLoad result = load(store, info);
        QVERIFY(result.ok());
        const DeviceIdentity &identity = *result.identity;
        QCOMPARE(identity.platform, QStringLiteral("windows"));
        QCOMPARE(identity.appVersion, QStringLiteral("1.4.2"));
        QVERIFY(!identity.ramMb.has_value());
        // Compares bytes, so the order of the keys matters as well as their values.
        QCOMPARE(identity.toJson().toJson(), requestJson);
        QCOMPARE(identity.toReportJson().toJson(), reportJson);
    }
};

QTEST_GUILESS_MAIN(TestCoreDevice)
#include "tst_core_device.moc"
