#include "main/static_qml_modules.h"
#include "main/app_boot.h"
#include "main/journey_log.h"
#include "main/object_census.h"
#include "support/fire_and_forget.h"
#include "telemetry/app_telemetry.h"
#include "utils/app_fonts.h"
#include "utils/network_image_factory.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>

#include <clocale>


namespace {

QtMessageHandler previousHandler = nullptr;

// Errors of the views that nobody handled go to the debug log, one line each.
void logMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (lv::AppTelemetry::isViewError(type, context)) {
        QString line = QStringLiteral("Uncaught view error: ") + message;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        fprintf(stderr, "%s\n", qPrintable(line));
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Errors of tasks nobody awaited, until the telemetry hooks take them over.
bool logUncaught(const QString &type, const QString &message, const QString &what)
{
    QString line = QStringLiteral("Uncaught async error: ") + type + QStringLiteral(": ") + message
        + QStringLiteral(" (") + what + QStringLiteral(")");
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    fprintf(stderr, "%s\n", qPrintable(line));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    lv::AppTelemetry::markLaunch();
    lv::AppTelemetry::milestone("main entered");
    // Video stays blank under other scene-graph back ends.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    lv::AppTelemetry::milestone("application object");
    lv::registerAppFonts();
    lv::AppTelemetry::milestone("fonts registered");
    QGuiApplication::setApplicationName(QStringLiteral("Lumivor"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LV_APP_VERSION));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The constructor above reset the locale; libmpv needs C number formatting.
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Material"));
    previousHandler = qInstallMessageHandler(logMessage);
    lv::setUncaughtErrorHandler(logUncaught);
    lv::journey::install();
    lv::census::install();

    QQmlApplicationEngine engine;
    lv::AppTelemetry::milestone("engine created");
    // The static QML modules live at qrc:/<URI>/.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Network images go through the app's disk cache, before anything loads.
    lv::NetworkImageFactory::install(engine);
    lv::AppBoot boot(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("appBoot"), &boot);
    lv::fireAndForget(boot.boot(), QStringLiteral("Boot"));
    return app.exec();
}
