#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QSize>
#include <QUrl>

namespace lv {

// The rules of the one network image view (LvImage).
class NetworkImage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Only http(s) addresses with a host are requested; anything else (empty,
    // file:, qrc:, data:, ...) shows the view's fallback.
    Q_INVOKABLE static bool isLoadable(const QUrl &url);

    // The decode size in device pixels: each side's logical length times the
    // pixel ratio, truncated; a side that comes out below 1 takes the
    // fallback's (0 there leaves that side to the image's aspect ratio).
    Q_INVOKABLE static QSize decodeSize(qreal width, qreal height, qreal pixelRatio, QSize fallback);
};

} // namespace lv
