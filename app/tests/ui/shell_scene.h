#pragma once

#include <QByteArray>

namespace lv::test {

// The main shell filling a window of the page colour, mirrored right to left
// as the app's root is; with `toasts`, the toast host above it.
inline QByteArray shellScene(bool toasts = false)
{
    return QByteArray(R"(
import QtQuick
import Lumivor
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    MainShell { anchors.fill: parent }
)") + (toasts ? "    ToastHost { anchors.fill: parent }\n" : "") + "}\n";
}

} // namespace lv::test
