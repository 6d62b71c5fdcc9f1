// The baseline of the start-up benchmark: a bare QML window started the way
// the application starts (same graphics back end), which reports its first
// frame and ends.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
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
    // Reported on the render thread when the frame is swapped, as the
    // application reports its own.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window] {
            static std::atomic_bool done = false;
            if (done.exchange(true))
                return;
            std::fprintf(stderr, "first frame\n");
            std::fflush(stderr);
            QMetaObject::invokeMethod(window, [] { QTimer::singleShot(200, qApp, &QCoreApplication::quit); });
        },
        Qt::DirectConnection);
    return app.exec();
}
