#include "main/app_boot.h"

#include <QTest>

using namespace lv;

class BootTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summary_data();
    void summary();
    void missingSettingsMessage();
};

void BootTest::summary_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("summary");

    QTest::newRow("folded white space") << "StateError" << "first line\n\n  second\tline "
                                        << "StateError: first line second line ";
    const QString exact = QString(300 - QString("E: ").size(), 'x');
    QTest::newRow("exactly 300") << "E" << exact << "E: " + exact;
    QTest::newRow("301 is cut") << "E" << exact + "y" << "E: " + exact + "…";
}

void BootTest::summary()
{
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, summary);
    QCOMPARE(AppBoot::summaryOf({type, message}), summary);
}

void BootTest::missingSettingsMessage()
{
    const QString text = AppBoot::summaryOf(
        {"StateError", AppBoot::missingSettingsMessage({"LV_CONFIG_URLS / LV_API_FALLBACKS"})});
    QVERIFY(text.startsWith("StateError: Missing build settings: LV_CONFIG_URLS / LV_API_FALLBACKS"));
    QVERIFY(text.contains("env/<stage>.<platform>.json"));
}

QTEST_GUILESS_MAIN(BootTest)
#include "tst_app_boot.moc"
