/*
 * Serves "/config" from a SystemDesk, an object that holds the settings tests may change. The
 * route's handler counts the request and builds the JSON from the desk's current config, so a
 * change shows in the next answer. The desk is a child of the service and is found again by its
 * object name.
 */
#include "system_endpoints.h"

#include "auth_endpoints.h"
#include "test_service.h"

#include <QJsonDocument>

namespace lv::testservice {

namespace {

// The lookup key: the constructor sets it and systemDesk() searches for it.
const char kDeskName[] = "lvSystemDesk";

// An unset text becomes JSON null, so its key stays in the answer.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// The limits come from the authRules constants; the two require flags are literals here and must
// be kept in step by hand.
QJsonObject authRulesJson()
{
    using namespace authRules;
    return {{QStringLiteral("display_name"),
             QJsonObject{{QStringLiteral("min_length"), displayNameMin}, {QStringLiteral("max_length"), displayNameMax}}},
            {QStringLiteral("username"),
             QJsonObject{{QStringLiteral("min_length"), usernameMin},
                         {QStringLiteral("max_length"), usernameMax},
                         {QStringLiteral("pattern"), usernamePattern()}}},
            {QStringLiteral("password"),
             QJsonObject{{QStringLiteral("min_length"), passwordMin},
                         {QStringLiteral("max_length"), passwordMax},
                         {QStringLiteral("require_letter"), true},
                         {QStringLiteral("require_digit"), true}}},
            {QStringLiteral("otp_length"), otpLength},
            {QStringLiteral("otp_resend_after_seconds"), otpResendAfterSeconds},
            {QStringLiteral("easy_login_code_length"), easyLoginCodeLength},
            {QStringLiteral("max_sessions"), maxSessions},
            {QStringLiteral("account_deletion_grace_days"), accountDeletionGraceDays}};
}

} // namespace

SystemDesk::SystemDesk(TestService &service) : QObject(&service), m_service(service)
{
    setObjectName(QLatin1String(kDeskName));
}

// Not a pure read: each call uses up one entry of platformsFirst. With "a" and "b" queued, two
// calls report those, and the third reports config.platform or, if that is unset, the platform of
// the request.
QJsonObject SystemDesk::configData(const QString &requestPlatform)
{
    const QString platform = !config.platformsFirst.isEmpty() ? config.platformsFirst.takeFirst()
                                                              : config.platform.value_or(requestPlatform);
    QJsonObject maintenance{{QStringLiteral("active"), config.maintenance}};
    if (!config.maintenanceMessage.isEmpty())
        maintenance.insert(QStringLiteral("message"), config.maintenanceMessage);
    QJsonObject data{
        {QStringLiteral("platform"), platform},
        {QStringLiteral("maintenance"), maintenance},
        {QStringLiteral("update"),
         QJsonObject{{QStringLiteral("min_version"), config.minVersion},
                     {QStringLiteral("latest_version"), config.latestVersion},
                     {QStringLiteral("is_forced"), config.forcedUpdate},
                     {QStringLiteral("download_url"), config.downloadUrl},
                     {QStringLiteral("message"), config.updateMessage}}},
        {QStringLiteral("auth"), authRulesJson()},
        {QStringLiteral("socials"),
         QJsonObject{{QStringLiteral("telegram"), textOrNull(config.telegram)},
                     {QStringLiteral("instagram"), textOrNull(config.instagram)}}},
        {QStringLiteral("telemetry"),
         QJsonObject{{QStringLiteral("enabled"), config.telemetryEnabled},
                     {QStringLiteral("perf_sample_rate"), config.perfSampleRate},
                     {QStringLiteral("batch_interval_seconds"), config.batchIntervalSeconds}}}};
    // Unlike the socials, an unset announcement or domains leaves its key out altogether.
    if (config.announcement)
        data.insert(QStringLiteral("announcement"), QJsonObject{{QStringLiteral("text"), *config.announcement}});
    if (config.domains) {
        // Signed anew for each answer with the service's own clock, so a shifted test clock also
        // shows in the document. It is then parsed so that it nests as an object instead of a
        // string.
        const QByteArray document = m_service.mirrors().signedDocument(
            *config.domains, QDateTime::fromSecsSinceEpoch(m_service.nowSeconds(), Qt::UTC));
        data.insert(QStringLiteral("domains"), QJsonDocument::fromJson(document).object());
    }
    // Runs last so that it can alter or remove anything built above.
    if (config.edit)
        config.edit(data);
    return data;
}

SystemDesk *addSystemEndpoints(TestService &service)
{
    // Clearing the old desk's name makes systemDesk() find the new one. The old desk is not
    // deleted, as the handler registered with it captured its pointer.
    if (SystemDesk *old = systemDesk(service))
        old->setObjectName(QString());
    auto *desk = new SystemDesk(service);
    service.route("GET", QStringLiteral("/config"), [desk](const Call &call) {
        ++desk->configRequests;
        // The header is passed on as sent; an absent one gives an empty platform unless the config
        // supplies another.
        return Reply::ok(desk->configData(QString::fromUtf8(call.request.header("X-Platform"))));
    });
    return desk;
}

// Null until addSystemEndpoints has run for this service.
SystemDesk *systemDesk(TestService &service)
{
    return service.findChild<SystemDesk *>(QLatin1String(kDeskName), Qt::FindDirectChildrenOnly);
}

} // namespace lv::testservice
