#include "main/app_boot.h"
#include "support/fire_and_forget.h"

#include <QScopeGuard>
#include <QQmlApplicationEngine>
#include <QTest>

#include <stdexcept>

using namespace lv;

class BootTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summary_data();
    void summary();
    void missingSettingsMessage();
    void retryReportsWhatItThrows();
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

// Nothing a retry throws is lost: it reaches the uncaught-error handler.
void BootTest::retryReportsWhatItThrows()
{
    QQmlApplicationEngine engine;
    AppBoot boot(engine);
    boot.setSteps([]() -> QCoro::Task<std::optional<BootError>> {
        throw std::runtime_error("the steps broke");
        co_return std::nullopt;
    });
    QStringList reported;
    const UncaughtErrorHandler previous =
        setUncaughtErrorHandler([&reported](const QString &, const QString &message, const QString &) {
            reported << message;
            return true;
        });
    const auto restore = qScopeGuard([&previous] { setUncaughtErrorHandler(previous); });
    boot.retry();
    QTRY_COMPARE(reported, QStringList{"the steps broke"});
}

QTEST_GUILESS_MAIN(BootTest)
#include "tst_app_boot.moc"
