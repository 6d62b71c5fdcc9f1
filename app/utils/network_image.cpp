/*
 * Decides from its arguments alone, with no stored state, whether a URL may be requested as an
 * image and how large the image is decoded.
 */
#include "utils/network_image.h"

#include <cmath>

namespace lv {

bool NetworkImage::isLoadable(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QSize NetworkImage::decodeSize(qreal width, qreal height, qreal pixelRatio, QSize fallback)
{
    const auto side = [pixelRatio](qreal length, int fallbackSide) {
        // A length of 100.5 at ratio 1.5 gives 150.75, so 150; the upper bound keeps the int cast
        // in range.
        const qreal pixels = std::floor(length * pixelRatio);
        // NaN and negative lengths fall back as well.
        return pixels >= 1 && pixels < 1e6 ? int(pixels) : fallbackSide;
    };
    return {side(width, fallback.width()), side(height, fallback.height())};
}

} // namespace lv
