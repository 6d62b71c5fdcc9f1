#include "main/app_boot.h"
#include "support/fire_and_forget.h"
#include "utils/app_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(LumivorPlugin)
Q_IMPORT_QML_PLUGIN(Lumivor_UiKitPlugin)

namespace {

QtMessageHandler previousHandler = nullptr;

// Errors of the views that nobody handled go to the debug log, one line each.
void logMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && context.category && QLatin1String(context.category) == QLatin1String("qml")) {
        fprintf(stderr, "Uncaught view error: %s\n", qPrintable(message));
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    // Video stays blank under other scene-graph back ends.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    lv::registerAppFonts();
    QGuiApplication::setApplicationName(QStringLiteral("Lumivor"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LV_APP_VERSION));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The constructor above reset the locale; libmpv needs C number formatting.
    std::setlocale(LC_NUMERIC, "C");
    QQuickStyle::setStyle(QStringLiteral("Material"));
    previousHandler = qInstallMessageHandler(logMessage);

    QQmlApplicationEngine engine;
    // The static QML modules live at qrc:/<URI>/.
    engine.addImportPath(QStringLiteral("qrc:/"));
    lv::AppBoot boot(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("appBoot"), &boot);
    lv::fireAndForget(boot.boot(), QStringLiteral("Boot"));
    return app.exec();
}
