/*
 * Holds the blur and low-performance switches and keeps them in step with each other, with
 * GlobalDataService and with the stored preferences. init reads the stored values; a setter
 * updates the fields, signals the change and then writes both keys. After a setter has run, the
 * two switches are never both on.
 */
#include "services/app_settings_service.h"

#include "services/global_data_service.h"
#include "services/plain_preferences.h"

#include <QDebug>

namespace lv {

namespace {

const QString kBlur = QStringLiteral("lv_enable_blur_effects");
const QString kLowPerformance = QStringLiteral("lv_low_performance_mode");

} // namespace

AppSettingsService &AppSettingsService::instance()
{
    static AppSettingsService *service = new AppSettingsService;
    return *service;
}

AppSettingsService *AppSettingsService::create(QQmlEngine *, QJSEngine *)
{
    // Without C++ ownership the QML engine would delete the shared instance when it shuts down.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void AppSettingsService::init()
{
    QString error;
    const auto low = PlainPreferences::instance().readBool(kLowPerformance, &error);
    if (!error.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Error initializing AppSettingsService: ") + error;
        return;
    }
    m_lowPerformanceMode = low.value_or(false);
    // With no stored blur value, blur is the opposite of the mode: a stored low performance of
    // true gives blur false.
    m_enableBlur = PlainPreferences::instance().readBool(kBlur).value_or(!m_lowPerformanceMode);
    Q_EMIT changed();
}

void AppSettingsService::setLowPerformanceMode(bool value)
{
    m_lowPerformanceMode = value;
    m_enableBlur = !value;
    GlobalDataService::instance().togglePerformanceMode(value);
    Q_EMIT changed();
    store();
}

void AppSettingsService::setEnableBlur(bool value)
{
    m_enableBlur = value;
    // Turning blur off leaves the mode as it is, so both can be false.
    if (value) {
        m_lowPerformanceMode = false;
        GlobalDataService::instance().togglePerformanceMode(false);
    }
    Q_EMIT changed();
    store();
}

void AppSettingsService::store()
{
    PlainPreferences::instance().writeBool(kBlur, m_enableBlur);
    PlainPreferences::instance().writeBool(kLowPerformance, m_lowPerformanceMode);
}

void AppSettingsService::reset()
{
    // Only memory changes; a later init brings the stored values back.
    m_enableBlur = true;
    m_lowPerformanceMode = false;
    Q_EMIT changed();
}

} // namespace lv
