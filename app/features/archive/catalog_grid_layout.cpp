#include "catalog_grid_layout.h"

#include <algorithm>
#include <cmath>

namespace lv {

int CatalogGridLayout::columns(double width)
{
    if (!(width > 0))
        return 2;
    return std::clamp(int(std::floor(width / 156.0)), 2, 12);
}

double CatalogGridLayout::gap(double width)
{
    const int n = columns(width);
    // Under 280 units the gap would be negative; the tiles then just touch.
    return std::max(0.0, (width - kTileWidth * n) / (n - 1));
}

} // namespace lv
