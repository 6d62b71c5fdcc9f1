#pragma once

#include <QImage>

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

} // namespace lv::test
