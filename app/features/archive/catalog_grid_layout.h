#pragma once

#include <QObject>
#include <QQmlEngine>

namespace lv {

// The catalogue grid's columns: one per 156 units of width, 2 to 12; tiles are
// 140 wide and the free width is spread between them, so that the outer
// columns touch the edges.
class CatalogGridLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr double kTileWidth = 140;

    explicit CatalogGridLayout(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE static int columns(double width);
    Q_INVOKABLE static double gap(double width);
};

} // namespace lv
