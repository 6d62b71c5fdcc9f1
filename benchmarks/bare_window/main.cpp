// The baseline of the start-up benchmark: a bare QML window started the way
// the application starts (same graphics back end), which reports its first
// frame and ends.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 950; height: 650; visible: true; color: \"#0F0F0F\" }");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            std::fprintf(stderr, "first frame\n");
            std::fflush(stderr);
            QTimer::singleShot(200, qApp, &QCoreApplication::quit);
        },
        Qt::QueuedConnection);
    return app.exec();
}
