#pragma once

#include <QImage>
#include <QQuickItem>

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

} // namespace lv::test
