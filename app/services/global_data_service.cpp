/*
 * Keeps a performance flag and two optional social links in one process-wide object that QML binds
 * to. init reads the flag from the preferences and each toggle writes it back; the links live only
 * in memory.
 */
#include "services/global_data_service.h"

#include "services/plain_preferences.h"

namespace lv {

namespace {

const QString kPerformanceMode = QStringLiteral("performance_mode");

} // namespace

GlobalDataService &GlobalDataService::instance()
{
    static GlobalDataService *service = new GlobalDataService;
    return *service;
}

GlobalDataService *GlobalDataService::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void GlobalDataService::init()
{
    m_performanceMode = PlainPreferences::instance().readBool(kPerformanceMode).value_or(false);
    Q_EMIT changed();
}

void GlobalDataService::togglePerformanceMode(bool value)
{
    m_performanceMode = value;
    Q_EMIT changed();
    PlainPreferences::instance().writeBool(kPerformanceMode, value);
}

void GlobalDataService::setSocials(std::optional<QString> telegram, std::optional<QString> instagram)
{
    // Both links are replaced together: passing none for one clears it, and QML then reads an
    // empty text.
    m_telegram = std::move(telegram);
    m_instagram = std::move(instagram);
    Q_EMIT changed();
}

void GlobalDataService::reset()
{
    // The stored flag stays, so a later init can bring it back.
    m_performanceMode = false;
    m_telegram.reset();
    m_instagram.reset();
    Q_EMIT changed();
}

} // namespace lv
