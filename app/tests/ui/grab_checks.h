#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtMath>

namespace lv::test {

// Share of a grab's pixels that are neither the page background nor black.
inline double drawnShare(const QImage &image)
{
    qint64 drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            drawn += p != 0x0F0F0F && p != 0x000000;
        }
    return double(drawn) / (double(image.width()) * image.height());
}

// Whether no image view in sight below `item` is still loading (2: Image.Loading).
inline bool imagesSettled(QQuickItem *item)
{
    if (!item->isVisible())
        return true;
    if (item->property("loadable").isValid() && item->property("status").toInt() == 2)
        return false;
    for (QQuickItem *child : item->childItems())
        if (!imagesSettled(child))
            return false;
    return true;
}

// The part of a window grab that `item` covers, `margin` scene pixels wider
// on every side (a focus ring is drawn around its control).
inline QImage grabbedPart(const QImage &grab, const QQuickItem *item, qreal margin = 0)
{
    const qreal ratio = grab.devicePixelRatio();
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                             .adjusted(-margin, -margin, margin, margin);
    const QRect pixels(QPoint(qFloor(scene.left() * ratio), qFloor(scene.top() * ratio)),
                       QPoint(qCeil(scene.right() * ratio) - 1, qCeil(scene.bottom() * ratio) - 1));
    return grab.copy(pixels.intersected(grab.rect()));
}

// Share of pixels where two grabs of one place differ by more than
// `tolerance` in a channel; 1 when their sizes differ.
inline double changedShare(const QImage &a, const QImage &b, int tolerance = 24)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            changed += qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance
                || qAbs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return double(changed) / (double(a.width()) * a.height());
}

// Share of pixels within `tolerance` of `colour` in every channel.
inline double colourShare(const QImage &image, const QColor &colour, int tolerance = 40)
{
    if (image.isNull())
        return 0;
    qint64 near = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            near += qAbs(qRed(p) - colour.red()) <= tolerance && qAbs(qGreen(p) - colour.green()) <= tolerance
                && qAbs(qBlue(p) - colour.blue()) <= tolerance;
        }
    return double(near) / (double(image.width()) * image.height());
}

// The mean brightness (0 to 255) of a grab.
inline double meanLightness(const QImage &image)
{
    if (image.isNull())
        return 0;
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (double(image.width()) * image.height());
}

} // namespace lv::test
