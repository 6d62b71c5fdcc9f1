// The playing side of the playback benchmark: a process that holds nothing
// but a window of the given size with the video item playing one file, with
// the engine's own settings. Prints "first frame" once the picture is drawn;
// on each "report" read from its input, the frames its window has drawn,
// the video frames shown and the frames libmpv dropped. Ends with its input.
#include "media_kit_engine.h"
#include "mpv_video_item.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSocketNotifier>
#include <QtQml/qqmlextensionplugin.h>

#include <mpv/client.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Lumivor_PlayerPlugin)

namespace {

qint64 intProperty(mpv_handle *h, const char *name)
{
    int64_t value = -1;
    return h && mpv_get_property(h, name, MPV_FORMAT_INT64, &value) >= 0 ? value : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <file> <width> <height>\n", argv[0]);
        return 2;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QSize size(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Lumivor.Player\n"
                      "Item { MpvVideoItem { objectName: \"video\"; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/bench/Play.qml")));
    view.setContent(QUrl(), &component, component.create());
    auto *item = view.rootObject() ? view.rootObject()->findChild<lv::MpvVideoItem *>(QStringLiteral("video")) : nullptr;
    if (!item) {
        std::fprintf(stderr, "no video item: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    std::atomic<qint64> frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&frames] { ++frames; }, Qt::DirectConnection);
    view.show();

    lv::MediaKitEngine engine({QStringLiteral("libmpv"), QStringLiteral("null"), 0, QString()});
    QObject::connect(item, &lv::MpvVideoItem::firstFrameDrawn, &app, [] {
        std::printf("first frame\n");
        std::fflush(stdout);
    });
    item->setEngine(&engine);
    auto opened = engine.openLocalFile(file);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        mpv_handle *h = engine.videoController() ? engine.videoController()->handle().get() : nullptr;
        std::printf("frames %lld video-frames %lld dropped %lld decoder-dropped %lld\n",
                    static_cast<long long>(frames.load()), static_cast<long long>(intProperty(h, "estimated-frame-number")),
                    static_cast<long long>(intProperty(h, "frame-drop-count")),
                    static_cast<long long>(intProperty(h, "decoder-frame-drop-count")));
        std::fflush(stdout);
    });
    const int status = app.exec();
    QCoro::waitFor(engine.dispose());
    return status;
}
