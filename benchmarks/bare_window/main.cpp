// The baselines of the start-up and idle benchmarks: a QML window started the
// way the application starts (same graphics back end), which reports its
// first frame.
//   (nothing)        a bare window; ends after its first frame
//   --app-modules    the same window loading the Qt Quick modules, the
//                    Material style and the fonts the application loads
//   --stay           stays open after its first frame (the idle baseline)
//   --list <rows> <columns> <image folder>
//                    a plain ListView of rows of images, Up and Down moving
//                    between rows as the home screen's do; stays open
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

const char *const kBare = "import QtQuick\nWindow { width: 950; height: 650; visible: true; color: \"#0F0F0F\" }";

// The Qt modules the application's views import, its style, and a line in
// its fonts, so that their glyphs are loaded as the splash loads them.
const char *const kAppModules = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import QtQuick.Window
import Qt5Compat.GraphicalEffects
ApplicationWindow {
    width: 950; height: 650; visible: true; color: "#0F0F0F"
    Material.theme: Material.Dark
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    ColumnLayout {
        anchors.centerIn: parent
        Label { text: "در حال بارگذاری"; font.family: "Vazirmatn"; font.pixelSize: 18 }
        Label { text: "Lumivor 0123456789"; font.family: "Vazirmatn"; font.weight: Font.Bold }
    }
}
)";

// Rows of posters scrolled as the home screen's rows: the row brought into
// view by a 250 ms animation of the list's position.
const char *const kList = R"(
import QtQuick
Window {
    // The screen's size, as the app's window takes it.
    width: Screen.width; height: Screen.height; visible: true; color: "#0F0F0F"
    ListView {
        id: rows
        anchors.fill: parent
        focus: true
        clip: true
        cacheBuffer: 1000
        spacing: 24
        model: %1
        Keys.onDownPressed: step(1)
        Keys.onUpPressed: step(-1)
        function step(by) {
            scroll.complete()
            currentIndex = Math.max(0, Math.min(count - 1, currentIndex + by))
            const from = contentY
            positionViewAtIndex(currentIndex, ListView.Contain)
            const to = contentY
            contentY = from
            scroll.from = from
            scroll.to = to
            scroll.start()
        }
        NumberAnimation { id: scroll; target: rows; property: "contentY"; duration: 250; easing.type: Easing.OutCubic }
        delegate: ListView {
            width: rows.width
            height: 260
            orientation: ListView.Horizontal
            spacing: 12
            model: %2
            delegate: Image {
                width: 150
                height: 225
                asynchronous: true
                sourceSize: Qt.size(150, 225)
                source: "file://%3/" + (index % 10) + ".jpg"
            }
        }
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool list = args.contains(QStringLiteral("--list"));
    const bool modules = args.contains(QStringLiteral("--app-modules"));
    const bool stay = list || args.contains(QStringLiteral("--stay"));

    QByteArray qml = kBare;
    if (modules) {
        for (const char *face : {"Regular", "Medium", "Bold"})
            QFontDatabase::addApplicationFont(QStringLiteral(LV_FONT_DIR "/Vazirmatn-%1.ttf").arg(QLatin1String(face)));
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        QQuickStyle::setStyle(QStringLiteral("Material"));
        qml = kAppModules;
    } else if (list) {
        const qsizetype at = args.indexOf(QStringLiteral("--list"));
        if (args.size() < at + 4) {
            std::fprintf(stderr, "--list <rows> <columns> <image folder>\n");
            return 2;
        }
        qml = QString::fromLatin1(kList).arg(args.at(at + 1), args.at(at + 2), QDir(args.at(at + 3)).absolutePath()).toUtf8();
    }

    QQmlApplicationEngine engine;
    engine.loadData(qml);
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    // Reported on the render thread when the frame is swapped, as the
    // application reports its own.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, stay] {
            static std::atomic_bool done = false;
            if (done.exchange(true))
                return;
            std::fprintf(stderr, "first frame\n");
            std::fflush(stderr);
            if (!stay)
                QMetaObject::invokeMethod(window, [] { QTimer::singleShot(200, qApp, &QCoreApplication::quit); });
        },
        Qt::DirectConnection);
    return app.exec();
}
