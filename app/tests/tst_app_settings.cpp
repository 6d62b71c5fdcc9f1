/*
 * Checks how the two settings singletons load, change and persist the low-performance, blur and
 * performance flags. Each test starts with PlainPreferences pointing at an INI file in a new
 * temporary folder and with both singletons reset, because they outlive the single test. Stored
 * values reach the getters only through init(), while the setters change both services at once and
 * write to the file. A reset followed by init() therefore stands in for a restart of the
 * application.
 */
#include "services/app_settings_service.h"
#include "services/global_data_service.h"
#include "services/plain_preferences.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace lv;

class SettingsServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Assigning the new folder deletes the one of the test before, so no stored value carries
        // over.
        m_dir = std::make_unique<QTemporaryDir>();
        m_file = m_dir->filePath("settings.ini");
        PlainPreferences::instance().setFilePath(m_file);
        AppSettingsService::instance().reset();
        GlobalDataService::instance().reset();
    }

    void initFromStored_data();
    void initFromStored();
    void settersKeepTheFlagsInStep();
    void unreadablePreferencesKeepTheValues();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void SettingsServicesTest::initFromStored_data()
{
    // Stored values: "" absent, else "true"/"false".
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("blur");
    QTest::addColumn<QString>("performance");
    QTest::addColumn<bool>("expectLow");
    QTest::addColumn<bool>("expectBlur");
    QTest::addColumn<bool>("expectPerformance");

    QTest::newRow("first start") << "" << "" << "" << false << true << false;
    // With no stored blur value the default follows the low-performance flag: true gives blur off
    // here, while the first start above gives blur on. A stored blur value wins, as the next row
    // shows.
    QTest::newRow("low-performance stored, no blur") << "true" << "" << "" << true << false << false;
    QTest::newRow("both stored") << "true" << "true" << "true" << true << true << true;
    QTest::newRow("blur off stored") << "false" << "false" << "false" << false << false << false;
}

void SettingsServicesTest::initFromStored()
{
    QFETCH(QString, low);
    QFETCH(QString, blur);
    QFETCH(QString, performance);
    QFETCH(bool, expectLow);
    QFETCH(bool, expectBlur);
    QFETCH(bool, expectPerformance);
    {
        // The inner block ends the life of this QSettings, which writes its values to disk before
        // the services read the file.
        QSettings settings(m_file, QSettings::IniFormat);
        if (!low.isEmpty())
            settings.setValue("lv_low_performance_mode", low);
        if (!blur.isEmpty())
            settings.setValue("lv_enable_blur_effects", blur);
        if (!performance.isEmpty())
            settings.setValue("performance_mode", performance);
    }
    GlobalDataService::instance().init();
    AppSettingsService::instance().init();
    QCOMPARE(AppSettingsService::instance().lowPerformanceMode(), expectLow);
    QCOMPARE(AppSettingsService::instance().enableBlur(), expectBlur);
    QCOMPARE(GlobalDataService::instance().performanceMode(), expectPerformance);
}

void SettingsServicesTest::settersKeepTheFlagsInStep()
{
    auto &settings = AppSettingsService::instance();
    auto &global = GlobalDataService::instance();
    int notified = 0;
    connect(&settings, &AppSettingsService::changed, this, [&notified] { ++notified; });

    settings.setLowPerformanceMode(true);
    QVERIFY(settings.lowPerformanceMode());
    QVERIFY(!settings.enableBlur());
    QVERIFY(global.performanceMode());

    // Blur and low-performance mode exclude each other when switched on: this one call also clears
    // the low-performance flag set above and the performance flag in the global service.
    settings.setEnableBlur(true);
    QVERIFY(!settings.lowPerformanceMode());
    QVERIFY(settings.enableBlur());
    QVERIFY(!global.performanceMode());

    settings.setEnableBlur(false);
    QVERIFY(!settings.lowPerformanceMode());
    QVERIFY(!settings.enableBlur());
    // Three setter calls give three signals, although the first two each change more than one
    // flag.
    QCOMPARE(notified, 3);

    // Persisted: a fresh load sees the same.
    settings.reset();
    global.reset();
    global.init();
    settings.init();
    QVERIFY(!settings.enableBlur());
    QVERIFY(!settings.lowPerformanceMode());
    QVERIFY(!global.performanceMode());
}

void SettingsServicesTest::unreadablePreferencesKeepTheValues()
{
    // A folder where the file should be cannot be read as preferences.
    QDir(m_dir->path()).mkdir("blocked.ini");
    PlainPreferences::instance().setFilePath(m_dir->filePath("blocked.ini"));
    AppSettingsService::instance().setEnableBlur(false);
    // The expected message must be announced before init() logs it; the test also fails if it
    // never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error initializing AppSettingsService: "));
    AppSettingsService::instance().init();
    // Blur is on by default, so the false set above shows that the failed load did not fall back
    // to defaults.
    QVERIFY(!AppSettingsService::instance().enableBlur());
}

QTEST_GUILESS_MAIN(SettingsServicesTest)
#include "tst_app_settings.moc"
