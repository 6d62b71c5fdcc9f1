#include "main/app_boot.h"

#include "core/lv/injector.h"
#include "core/lv/lv.h"
#include "services/app_action_handler.h"
#include "services/app_settings_service.h"
#include "services/global_data_service.h"
#include "support/fire_and_forget.h"
#include "telemetry/app_telemetry.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <atomic>

namespace lv {

AppBoot::AppBoot(QQmlApplicationEngine &engine, QObject *parent) : QObject(parent), m_engine(engine) { }

#ifdef LV_LOCAL_SERVICE
namespace {

// The built-in loopback bases moved to another port.
void useLocalPort(AppEnvironment &environment, int port)
{
    for (QList<QUrl> *urls : {&environment.configUrls, &environment.configSources, &environment.apiFallbacks}) {
        for (QUrl &url : *urls) {
            if (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost"))
                url.setPort(port);
        }
    }
}

} // namespace
#endif

QString AppBoot::missingSettingsMessage(const QStringList &missing)
{
    return QStringLiteral("Missing build settings: ") + missing.join(QStringLiteral(", "))
        + QStringLiteral(". Build with the settings file env/<stage>.<platform>.json of your stage and platform "
                         "(CMake cache variable LV_ENV_FILE).");
}

QString AppBoot::summaryOf(const BootError &error)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString summary = error.type + QStringLiteral(": ") + error.message;
    summary.replace(whiteSpace, QStringLiteral(" "));
    if (summary.size() > 300)
        summary = summary.left(300) + QStringLiteral("…");
    return summary;
}

QString AppBoot::errorSummary() const
{
    return m_error ? summaryOf(*m_error) : QString();
}

void AppBoot::copySummary() const
{
    QGuiApplication::clipboard()->setText(errorSummary());
}

QCoro::Task<std::optional<BootError>> AppBoot::steps()
{
    QString error;
    std::optional<AppEnvironment> environment = AppEnvironment::fromDefines(&error);
    if (!environment)
        co_return BootError{QStringLiteral("FormatException"), error};
#ifdef LV_LOCAL_SERVICE
    // A local test service on a port of its own, so that several can run at once.
    if (const int port = qEnvironmentVariableIntValue("LV_LOCAL_SERVICE_PORT"); port > 0 && port < 65536)
        useLocalPort(*environment, port);
#endif
    if (const QStringList missing = environment->missing(); !missing.isEmpty())
        co_return BootError{QStringLiteral("StateError"), missingSettingsMessage(missing)};

    CorePlatform platform;
    platform.appVersion = QStringLiteral(LV_APP_VERSION);
#ifdef LV_LOCAL_SERVICE
    // The local test service's certificate authority, as an extra trust anchor.
    const QList<QSslCertificate> anchor =
        QSslCertificate::fromPath(qEnvironmentVariable("LV_TRUST_ANCHOR"), QSsl::Pem);
    if (!anchor.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(anchor);
        platform.tls = tls;
        // The installer download has a network manager of its own.
        QSslConfiguration::setDefaultConfiguration(tls);
    }
#endif
    // The window is made, hidden, while the core services start: making it
    // loads the graphics stack, and the core mostly waits for the secure store
    // and the network. It is shown only after they have started.
    QCoro::Task<QString> starting = Lv::start(*environment, platform);
    Injector::window(m_engine);
    AppTelemetry::milestone("window created");
    const QString startError = co_await std::move(starting);
    AppTelemetry::milestone("core services started");
    if (!startError.isEmpty())
        co_return BootError{QStringLiteral("CoreServicesError"), startError};

    GlobalDataService::instance().init();
    AppSettingsService::instance().init();

    if (!Injector::init(m_engine, &error))
        co_return BootError{QStringLiteral("WindowError"), error};
    co_return std::nullopt;
}

QCoro::Task<> AppBoot::boot()
{
    QCoro::Task<std::optional<BootError>> run = m_steps ? m_steps() : steps();
    const std::optional<BootError> failure = co_await std::move(run);
    if (failure) {
        qDebug().noquote() << QStringLiteral("Startup failed: ") + failure->type + QStringLiteral(": ")
                                  + failure->message + QStringLiteral("\n") + QStringLiteral("at the boot step");
        m_error = failure;
        Q_EMIT changed();
        showRoot(QStringLiteral("StartupFailureApp.qml"));
        co_return;
    }
    m_error.reset();
    Q_EMIT changed();
    // Only a successful boot installs these, and a boot succeeds once.
    AppTelemetry::install(Lv::services().telemetry());
    AppActionHandler::listen(Lv::services().events());
    showRoot(QStringLiteral("LumivorApp.qml"));
}

void AppBoot::retry()
{
    if (m_busy)
        return;
    m_busy = true;
    Q_EMIT changed();
    fireAndForget([](AppBoot *self) -> QCoro::Task<> {
        co_await self->boot();
        self->m_busy = false;
        Q_EMIT self->changed();
    }(this), QStringLiteral("Boot retry"));
}

void AppBoot::showRoot(const QString &file)
{
    QQuickWindow *window = Injector::window(m_engine);
    if (!window)
        return;
    if (!window->isVisible()) {
        window->showMaximized();
        window->requestActivate();
    }
    QMetaObject::invokeMethod(window, "showRoot", Q_ARG(QVariant, QVariant(file)));
    AppTelemetry::milestone("root component loaded");
    if (lvStartup().isDebugEnabled()) {
        // Logged on the render thread when the frame is swapped: a queue to
        // this thread would add the time it is busy to the figure.
        auto connection = std::make_shared<QMetaObject::Connection>();
        auto done = std::make_shared<std::atomic_bool>(false);
        *connection = connect(
            window, &QQuickWindow::frameSwapped, this,
            [connection, done, file] {
                if (done->exchange(true))
                    return;
                QObject::disconnect(*connection);
                AppTelemetry::milestone("first frame");
                qCDebug(lvStartup).noquote() << "first frame of" << file;
            },
            Qt::DirectConnection);
    }
    Q_EMIT rootChanged(file);
}

} // namespace lv
