#pragma once

#include "app_process.h"

#include <QQuickWindow>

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

} // namespace lv::test
