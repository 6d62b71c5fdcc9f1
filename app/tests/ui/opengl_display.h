#pragma once

#include "app_process.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSize>
#include <QTest>

#include <cstdio>

namespace lv::test {

// Makes this process draw on a private X server with OpenGL (Mesa's software
// renderer, as the video item needs). Before the application object exists.
inline void drawOn(const XServer &x)
{
    qputenv("DISPLAY", x.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

// main() of a test that draws on a private X server of `screen`'s size.
template<typename Test>
int runOnPrivateDisplay(int argc, char *argv[], QSize screen)
{
    XServer x;
    if (!x.start(screen)) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    drawOn(x);
    QGuiApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace lv::test
