#pragma once

#include "config_mirrors.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lv::testservice {

class TestService;

// What GET "/config" answers. The defaults describe a healthy service.
struct ServerConfigSample
{
    std::optional<QString> platform; // none: the platform of the request's "X-Platform"
    QStringList platformsFirst;      // answered one per request, before `platform` (a stale cache)
    bool maintenance = false;
    QString maintenanceMessage;      // empty: no message
    QString minVersion = QStringLiteral("1.0.0");
    QString latestVersion = QStringLiteral("1.4.2");
    bool forcedUpdate = false;
    QString downloadUrl = QStringLiteral("https://downloads.lv.example/windows/lv-setup-1.4.2.exe");
    QString updateMessage = QStringLiteral("نسخه تازه با پخش روان‌تر آماده است.");
    std::optional<QString> announcement = QStringLiteral("قسمت تازه سریال‌های محبوب هر پنجشنبه منتشر می‌شود.");
    std::optional<QString> telegram = QStringLiteral("https://t.me/lv_app");
    std::optional<QString> instagram = QStringLiteral("https://instagram.com/lv.app");
    bool telemetryEnabled = true;
    int perfSampleRate = 10;
    int batchIntervalSeconds = 300;
    std::optional<MirrorDocument> domains; // the signed configuration pushed along, when set
    // A last change to each answer's data, for documents the service should never send.
    std::function<void(QJsonObject &data)> edit;
};

// The state behind GET "/config"; a child of its TestService.
class SystemDesk : public QObject
{
    Q_OBJECT

public:
    explicit SystemDesk(TestService &service);

    ServerConfigSample config;
    int configRequests = 0;

    QJsonObject configData(const QString &requestPlatform);

private:
    TestService &m_service;
};

// GET "/config" (public). Adding it again replaces the desk and the route.
SystemDesk *addSystemEndpoints(TestService &service);
SystemDesk *systemDesk(TestService &service);

} // namespace lv::testservice
